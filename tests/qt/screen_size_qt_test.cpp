// The device screen at its own 240 by 320 and at VGA's 480 by 640: every dialog laid out as its
// template says on the first, filling the larger one without a control outside it; the main
// window following a resized window; --screen and the size remembered between runs.

#include <QImage>
#include <QTreeView>
#include <string>

#include "platform/qt/qt_window.h"
#include "platform/ui/ui_model.h"
#include "qt_test_support.h"
#include "resources/program_resources.h"
#include "shell/main_window.h"
#include "shell/start_up.h"
#include "support/support.h"
#include "views/library_tree.h"

using namespace platform;
using qttest::QtTest;

namespace {

bool Inside(const Rect& inner, const Rect& outer) {
  return inner.x >= 0 && inner.y >= 0 && inner.x + inner.width <= outer.width &&
         inner.y + inner.height <= outer.height;
}

// Every control of every dialog: at 240x320 exactly where its template puts it, widget and all;
// at 480x640 inside its dialog, the full-screen dialogs filling the screen's page area, and the
// widgets where the model has them.
TEST_F(QtTest, EveryDialogLaysOutAtBothScreenSizes) {
  struct Size {
    int width;
    int height;
  };
  for (const Size& size : {Size{240, 320}, Size{480, 640}}) {
    SetScreenSize(size.width, size.height);
    for (const DialogTemplate& dialog : ProgramResources().dialogs) {
      SCOPED_TRACE(std::to_string(dialog.number) + " at " + std::to_string(size.width));
      WindowHandle shown = ShowDialog(dialog.number);
      const Window* record = FindWindow(shown);
      ASSERT_NE(record, nullptr);
      if (dialog.style & kDsFullScreen) {
        EXPECT_EQ(record->rect.width, FullScreenRect().width);
        EXPECT_EQ(record->rect.height, FullScreenRect().height);
      }
      for (size_t i = 0; i < dialog.controls.size(); ++i) {
        const ControlTemplate& control = dialog.controls[i];
        const Rect& rect = FindWindow(record->children[i])->rect;
        if (size.width == kScreenWidth) {
          EXPECT_EQ(rect.x, control.x) << control.id;
          EXPECT_EQ(rect.y, control.y) << control.id;
          EXPECT_EQ(rect.width, control.width) << control.id;
          EXPECT_EQ(rect.height, control.height) << control.id;
        } else if (control.x + control.width <= dialog.width &&
                   control.y + control.height <= dialog.height) {
          EXPECT_TRUE(Inside(rect, record->rect)) << control.id;
        }
        QWidget* widget = qt::WidgetOf(record->children[i]);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->x(), rect.x) << control.id;
        EXPECT_EQ(widget->width(), rect.width) << control.id;
      }
      DestroyWindow(shown);
    }
  }
}

// Resizing the window grows the device screen: the main window, its page and the library tree
// grow by as much, and shrink back to the very pixels of the handheld's layout.
TEST_F(QtTest, AResizedWindowGrowsTheMainWindowAndItsTree) {
  test::TempDevice device;
  test::PutFiveSongsInTwoFolders();
  ASSERT_TRUE(StartUp());
  qt::ScreenWidget()->show();  // a hidden widget is told of its new size only when shown
  qt::FlushChanges();
  auto* tree = qobject_cast<QTreeView*>(qt::WidgetOf(LibraryTreeView()));
  ASSERT_NE(tree, nullptr);
  const QRect small = tree->geometry();
  const Rect page = WindowRect(LibraryPage);

  qt::ScreenWidget()->resize(480, 640);
  qt::FlushChanges();
  EXPECT_EQ(ScreenWidth(), 480);
  EXPECT_EQ(ScreenHeight(), 640);
  EXPECT_EQ(tree->width(), small.width() + 240);
  EXPECT_EQ(tree->height(), small.height() + 320);
  EXPECT_EQ(WindowRect(LibraryPage).height, page.height + 320);

  qt::ScreenWidget()->resize(240, 320);
  qt::FlushChanges();
  EXPECT_EQ(tree->geometry(), small);
  EXPECT_EQ(WindowRect(LibraryPage).width, page.width);
  EXPECT_EQ(WindowRect(LibraryPage).height, page.height);
}

// --screen gives the screenshot's size, and the next run without it keeps that size.
TEST_F(QtTest, TheScreenSizeIsTakenFromTheOptionAndRemembered) {
  test::TempDevice device;
  auto shot = [&](std::vector<std::string> extra) {
    std::string file = TempFile("shot.png").string();
    std::vector<std::string> arguments = {MARROWTUNE_WINDOW, "--root", device.Root().string(),
                                          "--registry", device.RegistryPath().string(),
                                          "--scale", "1", "--screenshot", file};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    qttest::ProcessResult run = qttest::RunProcess(arguments, {});
    EXPECT_EQ(run.status, 0) << run.output;
    return QImage(QString::fromStdString(file)).size();
  };
  EXPECT_EQ(shot({"--screen", "480x640"}), QSize(480, 640));
  EXPECT_EQ(shot({}), QSize(480, 640));
  EXPECT_EQ(shot({"--screen", "240x320"}), QSize(240, 320));
  qttest::ProcessResult refused = qttest::RunProcess(
      {MARROWTUNE_WINDOW, "--screen", "100x100", "--screenshot", TempFile("x.png").string()}, {});
  EXPECT_EQ(refused.status, 2);
}

}  // namespace
