// Documents opened through the host's opener, programs started at device paths, and the
// windows of started players found by title and closed, with real processes.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/shell_execution.h"
#include "support/program_test.h"
#include "support/support.h"

using namespace platform;

namespace {

// Each test starts a real script as opener or player and judges it by the record that script
// writes: its working folder, then one line per argument, then "end".
class ShellExecutionTest : public test::ProgramTest {
 protected:
  // Beside the device root, not in it, so the record is no part of the device's own files.
  std::filesystem::path Record() const { return device.Root().parent_path() / "record.txt"; }
  // The recording opener at "\Tools\open.sh", used for documents from now on.
  void UseRecordingOpener(std::string_view extraWords = "") {
    test::WriteDeviceScript(u"\\Tools\\open.sh", test::RecordingScript(Record()));
    std::string command = test::HostPath(u"\\Tools\\open.sh").string();
    if (!extraWords.empty()) command += " " + std::string(extraWords);
    // The final 1 overwrites an earlier value; NothingStartsWithoutAnOpenerOrAnExecutableProgram
    // first sets a missing opener and relies on this call to replace it.
    setenv("MARROWTUNE_OPEN", command.c_str(), 1);
  }
  // A player that records how it was started and then keeps running.
  void PutPlayer(std::u16string_view devicePath) {
    test::WriteDeviceScript(devicePath, test::RecordingScript(Record(), true));
  }
  // canonical() resolves symbolic links in the temporary root, so the text can be compared with
  // the folder the script reports; it throws when the folder is missing, so create the folder
  // first.
  std::string Canonical(std::u16string_view deviceFolder) const {
    return std::filesystem::canonical(test::HostPath(deviceFolder)).string();
  }
  // An ended child keeps its /proc entry as a zombie until its parent waits for it, so a vanished
  // entry proves both the end and the reaping.
  static bool ProcessGone(int pid) {
    return test::WaitUntil([pid] { return !std::filesystem::exists("/proc/" + std::to_string(pid)); });
  }

  test::TempDevice device;
};

}  // namespace

TEST_F(ShellExecutionTest, TheOpenerGetsTheDocumentAsOneArgumentInTheWorkingFolder) {
  UseRecordingOpener("--new-window\t-q");
  // A shell would split this name at the spaces and run what follows the semicolon; the record
  // below must hold it whole on one line.
  test::WriteDeviceFile(u"\\My Documents\\My List; rm -rf ~.m3u", "x");
  test::MakeDeviceFolder(u"\\Playlists");
  // Device paths match without regard to case; the working folder's trailing "\" is allowed.
  ASSERT_TRUE(OpenDocument(u"\\my documents\\My List; rm -rf ~.m3u", u"\\PLAYLISTS\\"));
  std::string expected = Canonical(u"\\Playlists") + "\n--new-window\n-q\n" +
                         test::HostPath(u"\\My Documents\\My List; rm -rf ~.m3u").string() +
                         "\nend\n";
  EXPECT_EQ(test::WaitForHostFile(Record()), expected);
}

TEST_F(ShellExecutionTest, AnOpenerThatEndsIsReapedAndLeavesNoWindow) {
  UseRecordingOpener();
  test::WriteDeviceFile(u"\\help.htm", "<html></html>");
  StartedWindow window = OpenDocument(u"\\help.htm", {}, u"Help");
  int pid = StartedProcessId(window);
  test::WaitForHostFile(Record());
  // Without this guard an id of 0 would look for /proc/0, which does not exist, and the reaping
  // check would pass for nothing.
  ASSERT_GT(pid, 0);
  // ProcessGone polls while the two checks after it look just once, so it has to come first.
  EXPECT_TRUE(ProcessGone(pid)) << "the ended opener is left as a zombie";
  EXPECT_FALSE(StartedWindowAlive(window));
  EXPECT_EQ(FindStartedWindow(u"Help"), 0u);
}

TEST_F(ShellExecutionTest, NothingStartsWithoutAnOpenerOrAnExecutableProgram) {
  test::WriteDeviceFile(u"\\list.m3u", "x");
  setenv("MARROWTUNE_OPEN", "/nonexistent/opener", 1);
  EXPECT_EQ(OpenDocument(u"\\list.m3u"), 0u);
  UseRecordingOpener();
  EXPECT_EQ(OpenDocument(u"\\..\\list.m3u"), 0u) << "no path outside the device";

  test::WriteDeviceFile(u"\\Program Files\\plain.exe", "#!/bin/sh\n");
  test::MakeDeviceFolder(u"\\Program Files\\Folder.exe");
  // One case each for no file, a file not written by WriteDeviceScript, a folder named like a
  // program, and an empty path.
  for (std::u16string_view program :
       {u"\\Program Files\\missing.exe", u"\\Program Files\\plain.exe",
        u"\\Program Files\\Folder.exe", u""}) {
    EXPECT_EQ(StartProgram(program, u"\\", u"Player"), 0u) << test::Printable(program);
  }
  EXPECT_EQ(FindStartedWindow(u"Player"), 0u);
}

TEST_F(ShellExecutionTest, AStartedPlayerRunsInItsFolderAndASentCloseWaitsForItsEnd) {
  PutPlayer(u"\\Program Files\\GSPlayer2.exe");
  test::MakeDeviceFolder(u"\\My Documents");
  ASSERT_TRUE(StartProgram(u"\\program files\\gsplayer2.EXE", u"\\My Documents\\", u"GSPlayer"));
  EXPECT_EQ(test::WaitForHostFile(Record()), Canonical(u"\\My Documents") + "\nend\n")
      << "started without arguments";

  StartedWindow window = FindStartedWindow(u"GSPlayer");
  ASSERT_NE(window, 0u);
  EXPECT_EQ(FindStartedWindow(u"GSPlayer2"), 0u) << "found by the exact title";
  EXPECT_EQ(FindStartedWindow(u"gsplayer"), 0u);
  int pid = StartedProcessId(window);
  CloseStartedWindow(window, CloseRequest::Send);
  // No polling here, unlike after a posted close: the check itself proves that Send waited.
  EXPECT_FALSE(StartedWindowAlive(window)) << "a sent close returns once the player ended";
  EXPECT_TRUE(ProcessGone(pid));
  EXPECT_EQ(FindStartedWindow(u"GSPlayer"), 0u);
}

TEST_F(ShellExecutionTest, TheFirstLongEnoughTitleHoldingTheTextIsFoundAndAPostedCloseEndsIt) {
  PutPlayer(u"\\Program Files\\withMP3\\withMP3.exe");
  ASSERT_TRUE(StartProgram(u"\\Program Files\\withMP3\\withMP3.exe", u"\\", u"withMP3"));
  // The three titles hold 7, 14 and 11 characters. With a minimum of 8 the first drops out, and
  // the second wins over the third because it started earlier.
  ASSERT_TRUE(StartProgram(u"\\Program Files\\withMP3\\withMP3.exe", u"\\", u"withMP3 Player"));
  ASSERT_TRUE(StartProgram(u"\\Program Files\\withMP3\\withMP3.exe", u"\\", u"The withMP3"));
  StartedWindow shortTitle = FindStartedWindow(u"withMP3");
  StartedWindow found = FindStartedWindowContaining(u"withMP3", 8);
  ASSERT_NE(found, 0u);
  EXPECT_NE(found, shortTitle) << "a seven-character title is too short";
  EXPECT_EQ(found, FindStartedWindow(u"withMP3 Player")) << "the first one started";

  CloseStartedWindow(found, CloseRequest::Post);
  EXPECT_TRUE(test::WaitUntil([found] { return !StartedWindowAlive(found); }));
  EXPECT_TRUE(StartedWindowAlive(shortTitle));
  // With the second player gone, the same search moves on to the third.
  EXPECT_EQ(FindStartedWindowContaining(u"withMP3", 8), FindStartedWindow(u"The withMP3"));

  int pid = StartedProcessId(shortTitle);
  EndStartedProcesses();
  EXPECT_TRUE(ProcessGone(pid));
  EXPECT_EQ(FindStartedWindow(u"withMP3"), 0u);
}
