// A screenshot run: message boxes are answered with their default button and drawn into the
// screenshot, so the window program always ends, also when a box comes up at start-up.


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
    // The setting outlives the screen and the model, so it is turned off here even when a test
    // stops early. Left on, it would answer boxes in later tests that press a button themselves.
    platform::qt::AnswerMessageBoxesAtOnce(false);
    QtTest::TearDown();
  }
};

}  // namespace

TEST_F(ScreenshotRunTest, AStartUpBoxIsAnsweredAndTheRunEnds) {
  test::TempDevice device;
  // Without a rebuild at start and without a library file, start-up asks before anything else.
  platform::RegistryKey key = platform::CreateRegistryKey(kPreferencesKey);
  key.WriteDword(u"rebuild", 0);
  // The key is closed before the child process starts, as the child is given the path of the same
  // registry.
  key.Close();
  std::string shot = TempFile("shot.png").string();
  // No extra environment is passed. The child inherits ours, including the offscreen platform set
  // at start-up.
  qttest::ProcessResult run = qttest::RunProcess(
      {MARROWTUNE_WINDOW, "--root", device.Root().string(), "--registry",
       device.RegistryPath().string(), "--scale", "1", "--screenshot", shot},
      {});
  EXPECT_EQ(run.status, 0) << "-1: the run did not end\n" << run.output;
  QImage image(QString::fromStdString(shot));
  ASSERT_FALSE(image.isNull()) << "no screenshot";
  EXPECT_EQ(image.size(), QSize(240, 320));
}

TEST_F(ScreenshotRunTest, BoxesGetTheirDefaultButtonAndShowInTheScreenshot) {
  std::string before = TempFile("before.png").string();
  std::string after = TempFile("after.png").string();
  // This picture is taken before any box, as the ground for the pixel comparison at the end.
  ASSERT_TRUE(platform::qt::SaveScreenshot(before));
  platform::qt::AnswerMessageBoxesAtOnce(true);
  struct Case {
    uint32_t style;
    int answer;
  };
  // Each case pairs a style with its default button. Yes and No with kMbDefaultButton2 gives No,
  // the second; without such a flag the first button answers.
  for (const Case& c : {Case{platform::kMbOk, platform::kIdOk},
                        Case{platform::kMbYesNo | platform::kMbDefaultButton2, platform::kIdNo},
                        Case{platform::kMbOkCancel | platform::kMbIconWarning, platform::kIdOk}}) {
    // No timer presses a button here, so a box that waited for input would hang the test.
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
  // On a screen 240 wide the limit is 4800 changed pixels out of 76800, far more than a stray
  // redraw of a small control.
  EXPECT_GT(changed, plain.width() * 20) << "the last box is drawn over the screen";
}
