// card and the storage card in a whole run of the command line: a folder of real songs bound as
// "\Storage Card", rebuilt, played and saved to, and left as it was unless asked.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/storage_card.h"
#include "support/program_test.h"
#include "support/support.h"

namespace {

// Every entry below a folder with its kind, size, modification time and bytes.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder) {
  // Keys are paths relative to the folder, and a map sorts them, so two snapshots compare equal
  // whatever order the directory is walked in. The folder itself is not an entry.
  std::map<std::string, std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    struct stat status {};
    // lstat describes a symbolic link itself instead of its target. With the nanoseconds of the
    // modification time included, a file rewritten with identical bytes still shows up as changed.
    lstat(entry.path().c_str(), &status);
    std::ostringstream state;
    state << status.st_mode << ' ' << status.st_size << ' ' << status.st_mtim.tv_sec << '.'
          << status.st_mtim.tv_nsec;
    if (entry.is_regular_file()) state << ' ' << std::ifstream(entry.path(), std::ios::binary).rdbuf();
    entries[std::filesystem::relative(entry.path(), folder).string()] = state.str();
  }
  return entries;
}

// The card folder lies beside the device root and not in it, so a run sees its songs only when the
// folder is bound as the storage card. No test starts with a binding: each sets up its own.
class CliStorageCard : public test::ProgramTest {
 protected:
  void SetUp() override {
    card_ = Base() / "Music";
    std::filesystem::create_directories(card_ / "Rock");
    std::filesystem::create_directories(card_ / "Jazz");
    // These are real audio files, one each of mp3, ogg and wma, because a rebuild scans the songs
    // instead of taking them from a prepared library. The counts expected below follow from them.
    std::filesystem::copy_file(test::FixturePath("mp3/lame_id3v23.mp3"), card_ / "Rock" / "a.mp3");
    std::filesystem::copy_file(test::FixturePath("ogg/oggenc_tags.ogg"), card_ / "Rock" / "b.ogg");
    std::filesystem::copy_file(test::FixturePath("wma/ffmpeg_tags.wma"), card_ / "Jazz" / "c.wma");
    // One entry is relative to the playlist and one is a full device path, so both ways of
    // reaching a song on the card are covered.
    std::ofstream(card_ / "mix.m3u", std::ios::binary) << "Rock\\b.ogg\r\n\\Storage Card\\Jazz\\c.wma\r\n";
    test::WriteDeviceScript(u"\\Tools\\open.sh", test::RecordingScript(Base() / "record.txt"));
    setenv("MARROWTUNE_OPEN", test::HostPath(u"\\Tools\\open.sh").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", Base().c_str(), 1);
  }
  void TearDown() override { unsetenv("XDG_RUNTIME_DIR"); }
  std::filesystem::path Base() const { return device_.Root().parent_path(); }
  test::CliResult Run(const std::vector<std::string>& arguments) {
    return test::RunCli(arguments, device_.Root(), device_.RegistryPath());
  }
  test::TempDevice device_;
  std::filesystem::path card_;
};

}  // namespace

TEST_F(CliStorageCard, TheCardIsScannedPlayedAndSavedToButNeverWrittenUnasked) {
  test::CliResult bound = Run({"card", card_.string()});
  ASSERT_EQ(bound.status, 0) << bound.err;
  EXPECT_EQ(bound.out, "Bound \\Storage Card to " + card_.string() + "\n");
  // Taken once the card is bound, and used as the reference for both comparisons below.
  const std::map<std::string, std::string> before = Snapshot(card_);

  test::CliResult rebuilt = Run({"rebuild"});
  ASSERT_EQ(rebuilt.status, 0) << rebuilt.err;
  // The library file is written to the device's own folder even though all three songs are on the
  // card.
  EXPECT_EQ(rebuilt.out,
            "MP3 files: 1\nWMA files: 1\nOGG files: 1\nTotal files: 3\nPlaylists found: 1\n"
            "Library file: \\My Documents\\Marrowtune.tsv\n");
  EXPECT_EQ(rebuilt.err, "");
  EXPECT_NE(test::ReadDeviceFile(u"\\My Documents\\Marrowtune.tsv").find("\\Storage Card\\Rock\\a.mp3"),
            std::string::npos);
  EXPECT_EQ(Run({"playlists"}).out, "mix\t\\Storage Card\\mix.m3u\n");
  // show prints the lines as they stand in the file, so the relative entry stays relative.
  EXPECT_EQ(Run({"playlist", "show", "\\Storage Card\\mix.m3u"}).out,
            "Rock\\b.ogg\n\\Storage Card\\Jazz\\c.wma\n");

  test::CliResult played = Run({"play", "--player", "wpl", "--playlist", "\\Storage Card\\mix.m3u"});
  ASSERT_EQ(played.status, 0) << played.err;
  EXPECT_NE(played.out.find("Playlist: \\My Documents\\Marrowtune.wpl\n"), std::string::npos);
  // Waits for the opener's record before the second snapshot, so that the started program has had
  // its chance to touch the card.
  test::WaitForHostFile(Base() / "record.txt");
  EXPECT_EQ(Snapshot(card_), before) << "a rebuild and a play leave the card as it was";

  // Asked for, a playlist is saved there; one saved in the device stays in the device.
  ASSERT_EQ(Run({"playlist", "save", "\\My Documents\\Kept.m3u", "--player", "m3u", "--all"}).status, 0);
  ASSERT_EQ(Run({"playlist", "save", "\\Storage Card\\Saved.m3u", "--player", "m3u", "--all"}).status, 0);
  std::map<std::string, std::string> after = Snapshot(card_);
  // erase returns how many entries it removed, so 1 proves the playlist was saved on the card.
  // With it taken out, everything else must equal the first snapshot, which also shows that
  // Kept.m3u did not go there.
  EXPECT_EQ(after.erase("Saved.m3u"), 1u);
  EXPECT_EQ(after, before);
  EXPECT_TRUE(test::DeviceFileExists(u"\\My Documents\\Kept.m3u"));

  test::CliResult info = Run({"info"});
  EXPECT_NE(info.out.find("Storage card:     \\Storage Card = " + card_.string() + "\n"),
            std::string::npos)
      << info.out;
  test::CliResult removed = Run({"card", "--remove"});
  EXPECT_EQ(removed.status, 0) << removed.err;
  // The binding is stored between runs, so a second removal finds nothing left to remove and
  // fails.
  EXPECT_EQ(Run({"card", "--remove"}).status, 1);
  test::CliResult empty = Run({"rebuild"});
  // With the card gone no songs remain, which shows that all three came from it.
  EXPECT_NE(empty.out.find("Total files: 0\n"), std::string::npos) << empty.out;
  EXPECT_EQ(empty.err,
            "The library is empty: `marrowtune-cli card DIR` puts the folder DIR of your music "
            "into the device as \\Storage Card (or --card DIR for one run).\n");
}

TEST_F(CliStorageCard, TheOptionBindsForOneRunAndMistakesAreRefused) {
  test::CliResult once = Run({"--card", card_.string(), "info"});
  EXPECT_NE(once.out.find("\\Storage Card = " + card_.string() + " (for this run)\n"),
            std::string::npos)
      << once.out;
  // The next run, without the option, has no card: --card stored nothing.
  EXPECT_NE(Run({"info"}).out.find("Storage card:     none"), std::string::npos);

  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string complaint;
  };
  // A missing folder and a missing binding give status 1, while a malformed command line gives 2.
  // The --remove row relies on no earlier run in this test having stored a card.
  const Case cases[] = {
      {{"--card", (Base() / "nowhere").string(), "info"}, 1, "is not a folder"},
      {{"card", (Base() / "nowhere").string()}, 1, "no such folder"},
      {{"card", "--remove"}, 1, "no storage card is stored"},
      {{"card", "a", "b"}, 2, "expects one folder or --remove"},
      {{"info", "--card"}, 2, "--card needs a folder"},
  };
  for (const Case& c : cases) {
    test::CliResult result = Run(c.arguments);
    EXPECT_EQ(result.status, c.status) << c.arguments.front();
    EXPECT_NE(result.err.find(c.complaint), std::string::npos) << result.err;
  }
}

// A named root must exist; missing device folders in one are made once, and said so.
TEST_F(CliStorageCard, ANamedRootIsNeverMadeAndItsMissingFoldersAreMadeOnce) {
  // This folder is never created; it stands for a mistyped root.
  const std::filesystem::path typo = Base() / "Musik";
  for (const char* command : {"info", "rebuild"}) {  // without the store's lock, and with it
    test::CliResult refused = test::RunCli({command}, typo, device_.RegistryPath(), false);
    EXPECT_EQ(refused.status, 1);
    // Compares the first line only, newline included. If there were no newline, npos + 1 wraps to
    // 0 and the empty piece fails the comparison.
    EXPECT_EQ(refused.err.substr(0, refused.err.find('\n') + 1),
              "Error 1049: Error Finding First File!\n");
    EXPECT_FALSE(std::filesystem::exists(typo));
    EXPECT_FALSE(std::filesystem::exists(device_.RegistryPath().string() + ".lock")) << command;
  }

  // The card folder serves as the root here: it exists but has none of the device's folders, so
  // they are made and named on standard error.
  test::CliResult first = test::RunCli({"info"}, card_, device_.RegistryPath(), false);
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.err, "marrowtune-cli: made \\My Documents, "
                       "\\Program Files\\Marrowtune\\Help\\marrowtune.htm and \\Windows in the "
                       "device root " + card_.string() + "\n");
  // The folders now exist, so the same command has nothing left to report.
  EXPECT_EQ(test::RunCli({"info"}, card_, device_.RegistryPath(), false).err, "");
}

// A home folder taken as the card (the folder the music folder offer starts in) holds the
// desktop's hidden folders: the home trash, where a deleted song waits, and caches.
TEST_F(CliStorageCard, AHomeFolderAsTheCardKeepsItsHiddenFoldersOutOfTheLibrary) {
  const std::filesystem::path home = Base() / "home";
  std::filesystem::create_directories(home / ".cache" / "marrowtune");
  std::filesystem::copy(card_, home / "Music", std::filesystem::copy_options::recursive);
  // If hidden folders were scanned, this song would raise the mp3 count to 2, and the playlist
  // written below would raise the playlists found to 2.
  std::filesystem::copy_file(test::FixturePath("mp3/id3v22.mp3"), home / ".cache" / "hidden.mp3");
  std::ofstream(home / ".cache" / "marrowtune" / "Marrowtune.m3u8") << "../../Music/Rock/a.mp3\n";
  // Moves the trash inside the folder that becomes the card, so a deleted song is still below the
  // scanned folder.
  setenv("XDG_DATA_HOME", (home / ".local" / "share").c_str(), 1);
  ASSERT_EQ(Run({"card", home.string()}).status, 0);

  const std::string built = "MP3 files: 1\nWMA files: 1\nOGG files: 1\nTotal files: 3\n"
                            "Playlists found: 1\nLibrary file: \\My Documents\\Marrowtune.tsv\n";
  EXPECT_EQ(Run({"rebuild"}).out, built);
  EXPECT_EQ(Run({"playlists"}).out, "mix\t\\Storage Card\\Music\\mix.m3u\n");
  test::CliResult deleted = Run({"delete", "\\Storage Card\\Music\\Rock\\b.ogg"});
  ASSERT_EQ(deleted.status, 0) << deleted.err;
  // The next check means something only if the song really lies in the trash under the card, so
  // the test stops here if it does not.
  ASSERT_TRUE(std::filesystem::exists(home / ".local/share/Trash/files/b.ogg")) << deleted.out;
  // Although b.ogg still exists below the card, the ogg count falls from 1 to 0 and the total from
  // 3 to 2.
  EXPECT_EQ(Run({"rebuild"}).out,
            "MP3 files: 1\nWMA files: 1\nOGG files: 0\nTotal files: 2\nPlaylists found: 1\n"
            "Library file: \\My Documents\\Marrowtune.tsv\n")
      << "the deleted song stays out of the library";

  // The device's own folders show such names as they are.
  test::WriteDeviceFile(u"\\My Documents\\.keep", "");
  // The listings below are made by the test itself and not through a command, so the card is bound
  // here directly.
  platform::SetStorageCardForRun(home);
  // home also holds .cache and .local at this point, yet the listing of the card gives Music
  // alone.
  EXPECT_EQ(test::ListDevice(u"\\Storage Card\\*"), std::vector<std::string>{"Music\\"});
  EXPECT_EQ(test::ListDevice(u"\\My Documents\\.*"), std::vector<std::string>{".keep"});
}
