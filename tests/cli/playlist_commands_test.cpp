// playlists and playlist show|read|save|export, run as the real command line on a temporary
// device holding a library file and playlists of several formats.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/registry.h"
#include "preferences/preferences.h"
#include "playlists/playlist_hooks.h"
#include "resources/program_resources.h"
#include "shell/main_window.h"
#include "support/program_test.h"
#include "support/support.h"

namespace {

// Every test starts from the same three songs, a library that lists them, three playlists in
// different formats and two files that are not playlists. Tests may change the device freely, as
// the next one gets a new device.
class CliPlaylists : public test::ProgramTest {
 protected:
  void SetUp() override {
    {
      // The library is read from its file, as when it is not rebuilt at every start.
      platform::RegistryKey key = platform::CreateRegistryKey(kPreferencesKey);
      key.WriteDword(u"rebuild", 0);
    }
    // Saved only after the block above has ended the key's life, and before any run is started
    // with this registry's path.
    ASSERT_TRUE(platform::SaveRegistry());
    for (std::u16string_view song : {u"\\Music\\One.mp3", u"\\Music\\Two.ogg", u"\\Music\\Three.mp3"}) {
      test::WriteDeviceFile(song, "not read: the library file has its tags");
    }
    test::WriteDeviceFile(u"\\My Documents\\Marrowtune.tsv",
                          "V\t1.0\t" MARROWTUNE_VERSION "\r\nT\t3\t2\t0\t1\r\n"
                          "S\tAnn\tFirst\tOne\t1\t0\t0\tmp3\t1\t1\tRock\t\\Music\\One.mp3\r\n"
                          "S\tAnn\tFirst\tTwo\t2\t0\t0\togg\t1\t2\tRock\t\\Music\\Two.ogg\r\n"
                          "S\tBen\tSecond\tThree\t1\t0\t0\tmp3\t1\t3\tJazz\t\\Music\\Three.mp3\r\n");
    // The songs stand in the reverse of the library's order, so output in the order Two, One can
    // only come from following the playlist.
    test::WriteDeviceFile(u"\\Lists\\mix.m3u",
                          "#EXTM3U\r\n#EXTINF:215,Ann - Two\r\n\\Music\\Two.ogg\r\n"
                          "#EXTINF:-1,One\r\n\\Music\\One.mp3\r\n");
    // Gone.mp3 is neither on the device nor in the library, which lets the tests tell commands
    // that only print paths from those that look songs up.
    test::WriteDeviceFile(u"\\Lists\\Zed.lst", "\\Music\\Three.mp3\r\n\\Music\\Gone.mp3\r\n");
    test::WriteDeviceFile(u"\\abc.asx",
                          "<asx version=\"3.0\">\r\n<entry><ref href=\"\\Music\\One.mp3\"/></entry>\r\n"
                          "</asx>\r\n");
    // Both files hold the path of a real song, so how a command treats them depends on their names
    // and not on their content.
    test::WriteDeviceFile(u"\\Lists\\notes.txt", "\\Music\\One.mp3\r\n");
    test::WriteDeviceFile(u"\\Lists\\README", "\\Music\\One.mp3\r\n");
  }
  test::CliResult Run(const std::vector<std::string>& arguments) {
    return test::RunCli(arguments, device_.Root(), device_.RegistryPath());
  }
  static std::string HostFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  test::TempDevice device_;
};

TEST_F(CliPlaylists, PrintTheTabTheEntriesAndTheSongs) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string out;
    std::string err;  // a part of standard error; "" when it must be empty
  };
  // The rows only read, so they can share one device in any order. notes.txt shows nothing yet
  // succeeds, while README, which has no extension, is an error. Reading Zed.lst still ends with
  // status 0: Gone.mp3 is asked about on standard error and the remaining song is printed.
  const Case cases[] = {
      // The Playlists tab after start-up: sorted by name without regard to case.
      {{"playlists"}, 0, "abc\t\\abc.asx\nmix\t\\Lists\\mix.m3u\nZed\t\\Lists\\Zed.lst\n", ""},
      // View mode: the path lines only, also of a song not in the library.
      {{"playlist", "show", "\\Lists\\mix.m3u"}, 0, "\\Music\\Two.ogg\n\\Music\\One.mp3\n", ""},
      {{"playlist", "show", "\\Lists\\Zed.lst"}, 0, "\\Music\\Three.mp3\n\\Music\\Gone.mp3\n", ""},
      {{"playlist", "show", "\\Lists\\notes.txt"}, 0, "", ""},
      {{"playlist", "show", "\\Lists\\none.m3u"}, 1, "",
       "Error 1061: \\Lists\\none.m3u does not exist!"},
      // No extension: no format to read it by.
      {{"playlist", "show", "\\Lists\\README"}, 1, "", "\\Lists\\README could not be read"},
      // Song List mode: the library's songs; the missing one is asked about and passed.
      {{"playlist", "read", "\\Lists\\mix.m3u"}, 0,
       "Two\t\\Music\\Two.ogg\nOne\t\\Music\\One.mp3\n", ""},
      {{"playlist", "read", "\\Lists\\Zed.lst"}, 0, "Three\t\\Music\\Three.mp3\n",
       "Path:\\Music\\Gone.mp3"},
      {{"playlist", "read", "\\Lists\\none.m3u"}, 1, "", "does not exist!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    test::CliResult result = Run(c.arguments);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(result.out, c.out);
    // An empty expectation needs its own check, because searching for an empty string succeeds in
    // any text and would let unexpected messages through.
    if (c.err.empty()) {
      EXPECT_EQ(result.err, "");
    } else {
      EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
    }
  }
}

TEST_F(CliPlaylists, ExportWritesTheHostCopy) {
  // The output file is a host path beside the device root, not a path on the device.
  std::filesystem::path out = device_.Root().parent_path() / "mix.m3u8";
  test::CliResult result = Run({"playlist", "export", "\\Lists\\mix.m3u", out.string()});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "Exported 2 entries to " + out.string() + "\n");
  std::string root = device_.Root().string();
  // Each device path becomes an absolute host path with forward slashes, the #EXTINF lines are
  // dropped and lines end in a bare newline.
  EXPECT_EQ(HostFile(out), "#EXTM3U\n" + root + "/Music/Two.ogg\n" + root + "/Music/One.mp3\n");

  // A song the device does not hold is left out and named.
  test::CliResult zed = Run({"playlist", "export", "\\Lists\\Zed.lst", out.string()});
  EXPECT_EQ(zed.status, 0) << zed.err;
  EXPECT_EQ(zed.out, "Exported 1 entries to " + out.string() +
                         " (1 left out: not on the device)\nLeft out: \\Music\\Gone.mp3\n");
  // This export went to the same output file as the first. Comparing the whole text shows that the
  // two older entries were replaced and not added to.
  EXPECT_EQ(HostFile(out), "#EXTM3U\n" + root + "/Music/Three.mp3\n");

  test::CliResult missing = Run({"playlist", "export", "\\Lists\\none.m3u", out.string()});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("does not exist!"), std::string::npos) << missing.err;
}

TEST_F(CliPlaylists, UsageErrors) {
  struct Case {
    std::vector<std::string> arguments;
    std::string complaint;
  };
  // The rows with a bad option value are otherwise complete, with a file and a source, so the
  // complaint can only be about that value: 9 lies above the players 0 to 6, and 0 lies below the
  // repeat counts 1 to 25. In the row with only --all, the option is not mistaken for the file
  // name.
  const Case cases[] = {
      {{"playlists", "x"}, "takes no arguments"},
      {{"playlist"}, "expects show, read, save or export"},
      {{"playlist", "list"}, "unknown action \"list\""},
      {{"playlist", "show"}, "show expects one playlist file"},
      {{"playlist", "read", "a", "b"}, "read expects one playlist file"},
      {{"playlist", "export", "a"}, "export expects a playlist file and an output file"},
      {{"playlist", "save", "\\x.m3u"}, "at least one source"},
      {{"playlist", "save", "--all"}, "save expects the playlist file"},
      {{"playlist", "save", "\\x", "--player", "9", "--all"}, "--player takes 0 to 6"},
      {{"playlist", "save", "\\x", "--repeat", "0", "--all"}, "--repeat takes a count from 1 to 25"},
      {{"playlist", "save", "\\x", "--view", "7", "--select", "Ann"}, "--view takes a view order"},
      {{"playlist", "save", "\\x", "--select"}, "--select needs a value"},
      {{"playlist", "save", "\\x", "--all", "--bogus"}, "unexpected argument \"--bogus\""},
  };
  for (const Case& c : cases) {
    test::CliResult result = Run(c.arguments);
    EXPECT_EQ(result.status, 2) << c.complaint;
    EXPECT_NE(result.err.find(c.complaint), std::string::npos) << result.err;
    // A usage error must leave standard output empty, so a script reading it never takes a
    // complaint for a song.
    EXPECT_EQ(result.out, "");
  }
}

TEST_F(CliPlaylists, SaveBuildsTheSongListFromItsSourcesAndReadsTheFileBack) {
  test::CliResult saved =
      Run({"playlist", "save", "\\Lists\\new.m3u", "--player", "wpl", "--view", "2", "--select",
           "Ben > Second", "--playlist", "\\Lists\\mix.m3u", "--view", "2", "--select",
           "Ann > First > One"});
  // Ben > Second gives Three, the playlist gives Two and One, and the last selection gives One
  // again. The repeated song is kept, which makes four rows from three songs.
  EXPECT_EQ(saved.status, 0) << saved.err;
  EXPECT_EQ(saved.out,
            "Three\t\\Music\\Three.mp3\nTwo\t\\Music\\Two.ogg\nOne\t\\Music\\One.mp3\n"
            "One\t\\Music\\One.mp3\n");
  // The player decides the format and with it the extension, so the .m3u that was asked for
  // becomes .wpl and no file of the typed name appears.
  EXPECT_TRUE(test::DeviceFileExists(u"\\Lists\\new.wpl"));
  EXPECT_FALSE(test::DeviceFileExists(u"\\Lists\\new.m3u"));
  // A later run finds the new file and sorts it between mix and Zed.
  EXPECT_EQ(Run({"playlists"}).out,
            "abc\t\\abc.asx\nmix\t\\Lists\\mix.m3u\nnew\t\\Lists\\new.wpl\nZed\t\\Lists\\Zed.lst\n");

  // --all in tree order; repeat for this run only: the list written twice.
  test::CliResult all = Run({"playlist", "save", "\\all", "--player", "lst", "--repeat", "1", "--all"});
  EXPECT_EQ(all.status, 0) << all.err;
  // The repeat count is the number of additional copies: 1 turns 3 songs into 6 lines, and 0 is
  // refused as a usage error.
  EXPECT_EQ(test::ReadDeviceFile(u"\\all.lst"),
            "\\Music\\One.mp3\r\n\\Music\\Two.ogg\r\n\\Music\\Three.mp3\r\n"
            "\\Music\\One.mp3\r\n\\Music\\Two.ogg\r\n\\Music\\Three.mp3\r\n");

  // The extension leads to a file the user did not name: it stays.
  test::WriteDeviceFile(u"\\keep.asx", "mine");
  // Without --player the default format turns \keep.m3u into \keep.asx. That file exists but was
  // not the one named, so the save is refused and its content must survive.
  test::CliResult refused = Run({"playlist", "save", "\\keep.m3u", "--all"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(test::ReadDeviceFile(u"\\keep.asx"), "mine");

  test::CliResult noNode = Run({"playlist", "save", "\\x", "--select", "Nobody"});
  EXPECT_EQ(noNode.status, 1);
  EXPECT_NE(noNode.err.find("no node \"Nobody\""), std::string::npos) << noNode.err;
}

// A reading that stops keeps what it read: the rows are printed, then where and why it stopped.
TEST_F(CliPlaylists, ReadTellsWhereAReadingStoppedAndWhenAFileGivesNoSongs) {
  struct Case {
    const char16_t* file;
    std::string bytes;
    int status;
    std::string out;
    std::string err;  // a part of standard error
  };
  // In blank.m3u the empty second line counts as an entry and stops the reading, so Two is never
  // reached. In info.m3u the line after the first #EXTINF is taken as a path, which makes
  // "#EXTINF:2,b" entry 2. In comment.m3u the unknown # line is entry 1, so no row is printed. The
  // blank line in the m3u8 file, by contrast, is passed over and counts as no entry.
  const Case cases[] = {
      {u"\\Lists\\blank.m3u", "\\Music\\One.mp3\r\n\r\n\\Music\\Two.ogg\r\n", 1, "One\t\\Music\\One.mp3\n",
       "the reading stopped at entry 2 \"\": its file name has no \".\""},
      {u"\\Lists\\info.m3u", "#EXTM3U\r\n\\Music\\Two.ogg\r\n#EXTINF:1,a\r\n#EXTINF:2,b\r\n\\Music\\One.mp3\r\n",
       1, "Two\t\\Music\\Two.ogg\n", "stopped at entry 2 \"#EXTINF:2,b\""},
      {u"\\Lists\\comment.m3u", "#EXTM3U\r\n#PLAYLIST:Mine\r\n\\Music\\One.mp3\r\n", 1, "",
       "stopped at entry 1 \"#PLAYLIST:Mine\""},
      {u"\\Lists\\gone.lst", "\\Music\\Gone.mp3\r\n", 0, "", "gone.lst gives no songs (1 entries found)"},
      {u"\\Lists\\empty.m3u8", "#EXTM3U\n\n", 0, "", "empty.m3u8 gives no songs (0 entries found)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(test::Printable(c.file));
    test::WriteDeviceFile(c.file, c.bytes);
    test::CliResult result = Run({"playlist", "read", test::Printable(c.file)});
    // A reading that stopped gives status 1 even when it printed rows; one that reached the end
    // gives 0 even when it found no songs.
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(result.out, c.out);
    EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
  }
}

// Host paths under the device root stand for their device paths wherever a command takes one;
// a host path elsewhere is refused with where the device is.
TEST_F(CliPlaylists, HostPathArgumentsNameTheirDevicePaths) {
  const std::string root = device_.Root().string();
  // This path and the one below lie beside the device root. As an export's output file such a path
  // is accepted, but as a playlist argument it is refused.
  const std::filesystem::path out = device_.Root().parent_path() / "out.m3u8";
  const std::string elsewhere = device_.Root().parent_path().string() + "/elsewhere.m3u";
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string out;  // a part of standard output
  };
  // The rows run in order on one device, and the delete comes last so that the rows before it
  // still find every song. "/Lists/mix.m3u" does not start with the root and is taken as a device
  // path with forward slashes; the row with ".." shows that a host path is simplified before it is
  // matched.
  const Case taken[] = {
      {{"playlist", "show", root + "/Lists/mix.m3u"}, 0, "\\Music\\Two.ogg\n\\Music\\One.mp3\n"},
      {{"playlist", "show", "/Lists/mix.m3u"}, 0, "\\Music\\Two.ogg\n\\Music\\One.mp3\n"},
      {{"playlist", "read", root + "/Lists/../Lists/mix.m3u"}, 0, "Two\t\\Music\\Two.ogg\n"},
      {{"playlist", "export", root + "/Lists/mix.m3u", out.string()}, 0, "Exported 2 entries"},
      {{"playlist", "save", root + "/Lists/copy.lst", "--player", "lst", "--playlist", root + "/Lists/mix.m3u"},
       0, "Two\t\\Music\\Two.ogg\nOne\t\\Music\\One.mp3\n"},
      {{"tags", root + "/Music/Two.ogg", "--track", "5", "--file-tags", "off"}, 0, "Two"},
      {{"delete", root + "/Music/Three.mp3"}, 0, "Deleted \\Music\\Three.mp3\n"},
  };
  for (const Case& c : taken) {
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
    test::CliResult result = Run(c.arguments);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_NE(result.out.find(c.out), std::string::npos) << result.out;
  }
  // The arguments were host paths, yet the saved playlist holds device paths.
  EXPECT_EQ(test::ReadDeviceFile(u"\\Lists\\copy.lst"), "\\Music\\Two.ogg\r\n\\Music\\One.mp3\r\n");
  EXPECT_FALSE(test::DeviceFileExists(u"\\Music\\Three.mp3"));

  // Each command that takes a device path gets the same outside path, and all must refuse it with
  // status 2 before doing any work.
  const std::vector<std::vector<std::string>> refused = {
      {"playlist", "show", elsewhere},
      {"playlist", "read", elsewhere},
      {"playlist", "export", elsewhere, out.string()},
      {"playlist", "save", elsewhere, "--all"},
      {"playlist", "save", "\\x.m3u", "--playlist", elsewhere},
      {"tags", elsewhere, "--track", "1"},
      {"delete", elsewhere},
  };
  for (const std::vector<std::string>& arguments : refused) {
    test::CliResult result = Run(arguments);
    EXPECT_EQ(result.status, 2) << arguments[0];
    EXPECT_NE(result.err.find(elsewhere + " is not on the device (\\ is " + root + ")"), std::string::npos)
        << result.err;
    EXPECT_EQ(result.out, "");
  }
  // The file never existed, so finding it now would mean that the refused save had written outside
  // the device.
  EXPECT_FALSE(std::filesystem::exists(elsewhere));
}

TEST_F(CliPlaylists, M3u8AndPlsFilesAreListedAndCounted) {
  // The paths are relative to the playlist's own folder: from \Lists, "../Music/Two.ogg" leads to
  // \Music\Two.ogg, as the read at the end shows.
  test::WriteDeviceFile(u"\\Lists\\linux.m3u8", "../Music/One.mp3\n");
  test::WriteDeviceFile(u"\\Lists\\Old.PLS", "[playlist]\nFile1=../Music/Two.ogg\n");
  // The extension is matched without regard to case, so Old.PLS is listed under its own spelling.
  // Sorting by plain character codes would put Old and Zed ahead of abc.
  EXPECT_EQ(Run({"playlists"}).out,
            "abc\t\\abc.asx\nlinux\t\\Lists\\linux.m3u8\nmix\t\\Lists\\mix.m3u\nOld\t\\Lists\\Old.PLS\n"
            "Zed\t\\Lists\\Zed.lst\n");
  test::CliResult stats = Run({"stats"});
  // Three playlists come from SetUp and two were written above; notes.txt and README are not
  // counted.
  EXPECT_NE(stats.out.find("Playlists: 5"), std::string::npos) << stats.out;
  EXPECT_EQ(Run({"playlist", "read", "\\Lists\\Old.PLS"}).out, "Two\t\\Music\\Two.ogg\n");
}

}  // namespace
