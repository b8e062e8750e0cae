// A screenshot run: message boxes are answered with their default button and drawn into the
// screenshot, so the window program always ends, also when a box comes up at start-up.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <string>
#include <vector>

#include "platform/qt/qt_message_box.h"
#include "platform/qt/qt_window.h"
#include "platform/registry.h"
#include "platform/ui/message_box.h"
#include "preferences/preferences.h"
#include "qt_test_support.h"
#include "support/support.h"

using qttest::QtTest;

namespace {

class ScreenshotRunTest : public QtTest {
 protected:
  void TearDown() override {
    platform::qt::AnswerMessageBoxesAtOnce(false);
    QtTest::TearDown();
  }
};

// Runs the window program; its exit status, or -1 when it was still running after a minute
// (then it is killed).
int RunWindowProgram(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {MARROWTUNE_WINDOW};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> pointers;
  for (std::string& argument : argv) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  pid_t child = fork();
  if (child == 0) {
    int quiet = open("/dev/null", O_RDWR);
    dup2(quiet, 0);
    dup2(quiet, 2);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    execv(pointers[0], pointers.data());
    _exit(127);
  }
  if (child < 0) return -2;
  int status = 0;
  for (int i = 0; i < 6000; ++i) {
    if (waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
    usleep(10000);
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return -1;
}

}  // namespace

TEST_F(ScreenshotRunTest, AStartUpBoxIsAnsweredAndTheRunEnds) {
  test::TempDevice device;
  // Without a rebuild at start and without a library file, start-up asks before anything else.
  platform::RegistryKey key = platform::CreateRegistryKey(kPreferencesKey);
  key.WriteDword(u"rebuild", 0);
  key.Close();
  std::string shot = TempFile("shot.png").string();
  int status = RunWindowProgram({"--root", device.Root().string(), "--registry",
                                 device.RegistryPath().string(), "--scale", "1",
                                 "--screenshot", shot});
  EXPECT_EQ(status, 0) << "-1: the run did not end";
  QImage image(QString::fromStdString(shot));
  ASSERT_FALSE(image.isNull()) << "no screenshot";
  EXPECT_EQ(image.size(), QSize(240, 320));
}

TEST_F(ScreenshotRunTest, BoxesGetTheirDefaultButtonAndShowInTheScreenshot) {
  std::string before = TempFile("before.png").string();
  std::string after = TempFile("after.png").string();
  ASSERT_TRUE(platform::qt::SaveScreenshot(before));
  platform::qt::AnswerMessageBoxesAtOnce(true);
  struct Case {
    uint32_t style;
    int answer;
  };
  for (const Case& c : {Case{platform::kMbOk, platform::kIdOk},
                        Case{platform::kMbYesNo | platform::kMbDefaultButton2, platform::kIdNo},
                        Case{platform::kMbOkCancel | platform::kMbIconWarning, platform::kIdOk}}) {
    EXPECT_EQ(platform::MessageBox(u"Library Database will be created", u"Note", c.style), c.answer);
  }
  ASSERT_TRUE(platform::qt::SaveScreenshot(after));
  QImage plain(QString::fromStdString(before));
  QImage boxed(QString::fromStdString(after));
  ASSERT_EQ(plain.size(), boxed.size());
  int changed = 0;
  for (int y = 0; y < plain.height(); ++y) {
    for (int x = 0; x < plain.width(); ++x) changed += plain.pixel(x, y) != boxed.pixel(x, y);
  }
  EXPECT_GT(changed, plain.width() * 20) << "the last box is drawn over the screen";
}
