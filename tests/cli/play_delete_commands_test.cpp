// play and delete, run as the real command line on a temporary device whose library file is
// read at start, with a recording opener.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/registry.h"
#include "preferences/preferences.h"
#include "resources/program_resources.h"
#include "support/program_test.h"
#include "support/support.h"

namespace {

// The T line counts 3 songs in total, 2 of them mp3 and 1 ogg, which matches the S lines. Tests
// compare the file on the device with this text byte for byte to show that a run did not rewrite
// it.
constexpr std::string_view kLibrary =
    "V\t1.0\t" MARROWTUNE_VERSION "\r\nT\t3\t2\t0\t1\r\n"
    "S\tAnn\tFirst\tOne\t1\t0\t0\tmp3\t1\t1\tRock\t\\Music\\One.mp3\r\n"
    "S\tAnn\tFirst\tTwo\t2\t0\t0\togg\t1\t2\tRock\t\\Music\\Two.ogg\r\n"
    "S\tBen\tSecond\tThree\t1\t0\t0\tmp3\t1\t3\tJazz\t\\Music\\Three.mp3\r\n";

// Each test gets its own device with settings, songs, a library, a playlist and an opener script.
// The environment variables belong to the whole process, so TearDown has to undo them.
class CliPlayAndDelete : public test::ProgramTest {
 protected:
  void SetUp() override {
    {
      // The braces end the key's life before SaveRegistry is called. With rebuild at 0 a run takes
      // its songs from the library file; the song files hold only placeholder bytes, so titles
      // such as One can come from nowhere else.
      platform::RegistryKey key = platform::CreateRegistryKey(kPreferencesKey);
      key.WriteDword(u"rebuild", 0);
      key.WriteString(u"defaultPlaylistPath", u"\\Lists\\");
    }
    ASSERT_TRUE(platform::SaveRegistry());
    for (std::u16string_view song : {u"\\Music\\One.mp3", u"\\Music\\Two.ogg", u"\\Music\\Three.mp3"}) {
      test::WriteDeviceFile(song, "song bytes");
    }
    test::WriteDeviceFile(u"\\My Documents\\Marrowtune.tsv", kLibrary);
    test::WriteDeviceFile(u"\\Lists\\mix.m3u", "\\Music\\Three.mp3\r\n\\Music\\One.mp3\r\n");
    test::WriteDeviceScript(u"\\Tools\\open.sh", test::RecordingScript(Record()));
    setenv("MARROWTUNE_OPEN", test::HostPath(u"\\Tools\\open.sh").c_str(), 1);
    // The value is copied into a string before setenv runs, because the pointer from getenv may
    // not stay valid once the variable is changed.
    if (const char* runtime = getenv("XDG_RUNTIME_DIR")) savedRuntime_ = runtime;
    setenv("XDG_RUNTIME_DIR", Base().c_str(), 1);
  }
  void TearDown() override {
    unsetenv("MARROWTUNE_OPEN");
    // An empty string stands for "was not set", so the variable is removed again instead of being
    // left behind as an empty value.
    if (savedRuntime_.empty()) {
      unsetenv("XDG_RUNTIME_DIR");
    } else {
      setenv("XDG_RUNTIME_DIR", savedRuntime_.c_str(), 1);
    }
  }
  // The parent of the device root: files placed here are on the host but not on the device.
  std::filesystem::path Base() const { return device_.Root().parent_path(); }
  std::filesystem::path Record() const { return Base() / "record.txt"; }
  test::CliResult Run(const std::vector<std::string>& arguments) {
    return test::RunCli(arguments, device_.Root(), device_.RegistryPath());
  }
  // Reads in binary mode so that line ends are compared exactly as they were written.
  static std::string HostFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  // canonical resolves symbolic links and throws if the path does not exist, so this is only for
  // files and folders that are already on the device.
  std::string Host(std::u16string_view devicePath) const {
    return std::filesystem::canonical(device_.Host(devicePath)).string();
  }
  test::TempDevice device_;
  std::string savedRuntime_;
};

TEST_F(CliPlayAndDelete, PlayWritesThePlayersPlaylistAndOpensItsHostCopy) {
  // Sources are added in the order given: the playlist brings Three and One, then the selected
  // node brings Two. That is neither the library's order nor an alphabetical one, so the expected
  // output proves the order of the arguments is kept.
  test::CliResult result = Run({"play", "--player", "wpl", "--playlist", "\\Lists\\mix.m3u",
                                "--view", "2", "--select", "Ann > First > Two"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "Three\t\\Music\\Three.mp3\nOne\t\\Music\\One.mp3\nTwo\t\\Music\\Two.ogg\n"
            "Playlist: \\My Documents\\Marrowtune.wpl\n");
  EXPECT_EQ(result.err, "");
  std::filesystem::path copy = Base() / "marrowtune" / "Marrowtune.m3u8";
  // The record starts with the host path of \Lists, the defaultPlaylistPath from SetUp, followed
  // by the file handed to the opener and a closing "end".
  EXPECT_EQ(test::WaitForHostFile(Record()), Host(u"\\Lists") + "\n" + copy.string() + "\nend\n");
  // The copy names songs by host path so that a host program can find them, while the wpl file on
  // the device keeps device paths.
  EXPECT_EQ(HostFile(copy), "#EXTM3U\n" + Host(u"\\Music\\Three.mp3") + "\n" +
                                Host(u"\\Music\\One.mp3") + "\n" + Host(u"\\Music\\Two.ogg") + "\n");
  std::string wpl = test::ReadDeviceFile(u"\\My Documents\\Marrowtune.wpl");
  EXPECT_NE(wpl.find("\\Music\\Two.ogg"), std::string::npos) << wpl;
  EXPECT_EQ(test::ReadDeviceFile(u"\\My Documents\\Marrowtune.tsv"), kLibrary)
      << "the library is left alone";
}

TEST_F(CliPlayAndDelete, PlayStartsAProgramPlayerAndRefusesBadArguments) {
  // The program's file is a script here, so starting the player leaves a record. The GSPlayer
  // setting must name this same path.
  test::WriteDeviceScript(u"\\Program Files\\GSPlayer2.exe", test::RecordingScript(Record()));
  {
    platform::RegistryKey key = platform::CreateRegistryKey(kPreferencesKey);
    key.WriteString(u"GSPlayer", u"\\Program Files\\GSPlayer2.exe");
  }
  ASSERT_TRUE(platform::SaveRegistry());
  test::CliResult result = Run({"play", "--player", "gsplayer", "--all"});
  ASSERT_EQ(result.status, 0) << result.err;
  // With this player the playlist lies next to the program and shares its name: GSPlayer2.exe
  // gives GSPlayer2.m3u.
  EXPECT_EQ(result.out,
            "One\t\\Music\\One.mp3\nTwo\t\\Music\\Two.ogg\nThree\t\\Music\\Three.mp3\n"
            "Playlist: \\Program Files\\GSPlayer2.m3u\nPlayer: \\Program Files\\GSPlayer2.exe\n");
  // Unlike the opener's record, this one has no line for a file: the player is started without the
  // playlist as an argument.
  EXPECT_EQ(test::WaitForHostFile(Record()), Host(u"\\Lists") + "\nend\n");

  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string err;
  };
  // Status 2 is for a command line that is itself wrong, status 1 for a well-formed one that names
  // something the device or library lacks. Neither may print song rows first.
  const Case cases[] = {
      {{"play"}, 2, "expects at least one source"},
      {{"play", "--player", "mp4", "--all"}, 2, "--player takes 0 to 6"},
      {{"play", "--all", "extra"}, 2, "unexpected argument \"extra\""},
      {{"play", "--select", "Nobody"}, 1, "no node \"Nobody\""},
      {{"play", "--playlist", "\\Lists\\none.m3u"}, 1, "none.m3u"},
  };
  for (const Case& c : cases) {
    test::CliResult refused = Run(c.arguments);
    EXPECT_EQ(refused.status, c.status) << c.arguments.back();
    EXPECT_NE(refused.err.find(c.err), std::string::npos) << refused.err;
    EXPECT_EQ(refused.out, "") << c.arguments.back();
  }

  // A player that is not there, or an opener that cannot start: the playlist is written, and
  // the run fails saying what did not start.
  const Case unstarted[] = {
      {{"play", "--player", "lst", "--all"}, 1,
       "\\Program Files\\WinamPAQ.exe could not be started"},
      {{"play", "--player", "m3u", "--all"}, 1, "the opener (xdg-open or MARROWTUNE_OPEN)"},
  };
  // Only the m3u row reaches the opener; the lst row fails because its own program is not on the
  // device. TearDown unsets the variable, so the broken path does not outlast the test.
  setenv("MARROWTUNE_OPEN", (Base() / "no-such-opener").c_str(), 1);
  for (const Case& c : unstarted) {
    test::CliResult result = Run(c.arguments);
    // The player's name is the label, since both rows end in the same --all.
    EXPECT_EQ(result.status, c.status) << c.arguments[2];
    EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
    EXPECT_NE(result.out.find("Playlist: "), std::string::npos) << result.out;
  }
}

TEST_F(CliPlayAndDelete, DeleteTakesTheSongsFileAndItsLibraryLine) {
  // The path is typed in another case than the library has it. Matching ignores case, and the
  // messages and the trash use the stored spelling, Two.ogg.
  test::CliResult result = Run({"delete", "\\music\\two.OGG"});
  ASSERT_EQ(result.status, 0) << result.err;
  // The file went to the home trash, from where moving it back restores it.
  const std::filesystem::path trashed =
      std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Trash" / "files" / "Two.ogg";
  EXPECT_EQ(result.out, "Deleted \\Music\\Two.ogg\nMoved to the trash: " + trashed.string() +
                            "\nLibrary file: \\My Documents\\Marrowtune.tsv\n");
  EXPECT_TRUE(std::filesystem::exists(trashed));
  // The question goes to standard error, which leaves standard output with the result lines alone.
  EXPECT_EQ(result.err, "Delete File: Delete File \\Music\\Two.ogg?\n");
  EXPECT_FALSE(test::DeviceFileExists(u"\\Music\\Two.ogg"));
  EXPECT_TRUE(test::DeviceFileExists(u"\\Music\\One.mp3"));
  EXPECT_TRUE(test::DeviceFileExists(u"\\Music\\Three.mp3"));
  EXPECT_TRUE(test::DeviceFileExists(u"\\Lists\\mix.m3u"));
  // The counts follow the removed line: 3 songs with 1 ogg become 2 songs with 0 ogg, and the 2
  // mp3 stay. The other S lines keep their text and order.
  EXPECT_EQ(test::ReadDeviceFile(u"\\My Documents\\Marrowtune.tsv"),
            "V\t1.0\t" MARROWTUNE_VERSION "\r\nT\t2\t2\t0\t0\r\n"
            "S\tAnn\tFirst\tOne\t1\t0\t0\tmp3\t1\t1\tRock\t\\Music\\One.mp3\r\n"
            "S\tBen\tSecond\tThree\t1\t0\t0\tmp3\t1\t3\tJazz\t\\Music\\Three.mp3\r\n");
}

TEST_F(CliPlayAndDelete, DeleteFailuresKeepTheSongAndTheLibraryFile) {
  // Replaces the permissions with read-only. On a POSIX host, removing or moving a file depends on
  // its folder's permissions and not on its own, so the refusal has to come from the program.
  std::filesystem::permissions(device_.Host(u"\\Music\\One.mp3"), std::filesystem::perms::owner_read);
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string err;
  };
  // The last row names two songs, one of which could be deleted. The whole command is refused, so
  // Two.ogg must still be there afterwards.
  const Case cases[] = {
      {{"delete", "\\Music\\One.mp3"}, 1, "Error 1016: Couldn't Delete File!\n"},
      {{"delete", "\\Music\\Gone.mp3"}, 1, "no song \\Music\\Gone.mp3 in the library"},
      {{"delete"}, 2, "usage: marrowtune-cli delete PATH"},
      {{"delete", "\\Music\\One.mp3", "\\Music\\Two.ogg"}, 2, "usage: marrowtune-cli delete PATH"},
  };
  for (const Case& c : cases) {
    test::CliResult result = Run(c.arguments);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
  }
  EXPECT_TRUE(test::DeviceFileExists(u"\\Music\\One.mp3"));
  EXPECT_TRUE(test::DeviceFileExists(u"\\Music\\Two.ogg"));
  EXPECT_EQ(test::ReadDeviceFile(u"\\My Documents\\Marrowtune.tsv"), kLibrary);
}

}  // namespace

namespace {

// FLAC and Opus songs go into the playlists of every player and are played as the others are.
TEST_F(CliPlayAndDelete, EveryPlayerTakesFlacAndOpusSongs) {
  // Two further counts follow the usual four on the T line, here 1 flac and 1 opus beside 1 mp3,
  // for a total of 3. The file replaces the one from SetUp and is read by each run below.
  const std::string library =
      "V\t1.0\t" MARROWTUNE_VERSION "\r\nT\t3\t1\t0\t0\t1\t1\r\n"
      "S\tAnn\tFirst\tOne\t1\t0\t0\tmp3\t1\t1\tRock\t\\Music\\One.mp3\r\n"
      "S\tAnn\tFirst\tFour\t2\t0\t0\tflac\t1\t4\tRock\t\\Music\\Four.flac\r\n"
      "S\tAnn\tFirst\tFive\t2\t0\t0\topus\t1\t5\tRock\t\\Music\\Five.opus\r\n";
  test::WriteDeviceFile(u"\\My Documents\\Marrowtune.tsv", library);
  test::WriteDeviceFile(u"\\Music\\Four.flac", "song bytes");
  test::WriteDeviceFile(u"\\Music\\Five.opus", "song bytes");
  const std::string songs =
      "One\t\\Music\\One.mp3\nFour\t\\Music\\Four.flac\nFive\t\\Music\\Five.opus\n";
  for (const char* player : {"asx", "pdl", "m3u", "plt", "lst", "gsplayer", "wpl"}) {
    SCOPED_TRACE(player);
    // The player's name is part of the file name, so every pass saves under a new name and never
    // meets a file left by the pass before.
    const test::CliResult saved =
        Run({"playlist", "save", std::string("\\Lists\\all-") + player, "--player", player,
             "--all"});
    ASSERT_EQ(saved.status, 0) << saved.err;
    // Skips whatever comes before the first song row and compares up to the end, so nothing may
    // follow the rows. If there is no such row, substr throws and the test fails.
    EXPECT_EQ(saved.out.substr(saved.out.find("One\t")), songs);
  }
  const test::CliResult played = Run({"play", "--player", "m3u", "--all"});
  ASSERT_EQ(played.status, 0) << played.err;
  EXPECT_EQ(played.out, songs + "Playlist: \\My Documents\\Marrowtune.m3u\n");
}

}  // namespace
