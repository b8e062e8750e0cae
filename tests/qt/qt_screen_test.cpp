// The screen under the Qt backend: screenshots, the menu bar and its toolbar, real message
// boxes, and taps during long work.

#include <QAbstractButton>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include "platform/qt/qt_images.h"
#include "platform/qt/qt_message_box.h"
#include "platform/qt/qt_window.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_menu.h"
#include "qt_test_support.h"

using namespace platform;
using qttest::QtTest;

namespace {

// Checks the Qt backend by changing the platform's model and looking at the real widgets, and the
// other way round. A test makes a window, menu bar or dialog through model calls, applies pending
// changes with qt::FlushChanges, then reads or clicks the widgets. Commands come back through the
// window procedure given at creation, which records or counts them. Images and screenshots are
// checked by their size, and strip images also by their pixels.
TEST_F(QtTest, ScreenshotsAreWritten) {
  WindowHandle dialog = ShowDialog(131);
  std::string screen = TempFile("screen.png").string();
  std::string single = TempFile("dialog.png").string();
  ASSERT_TRUE(qt::SaveScreenshot(screen));
  ASSERT_TRUE(qt::SaveWindowScreenshot(dialog, single));
  QImage whole(QString::fromStdString(screen));
  QImage part(QString::fromStdString(single));
  EXPECT_EQ(whole.size(), QSize(240, 320));
  EXPECT_EQ(part.size(), QSize(240, 268));
  // Handle 0 names no window and nothing creates missing/folder, so both calls have to report
  // failure through their result.
  EXPECT_FALSE(qt::SaveWindowScreenshot(0, single));
  EXPECT_FALSE(qt::SaveScreenshot(TempFile("missing/folder/x.png").string()));
}

std::vector<QToolButton*> MenuBarButtons() {
  std::vector<QToolButton*> buttons;
  for (QToolButton* button : qt::ScreenWidget()->findChildren<QToolButton*>()) {
    // A button counts when its top edge, in screen coordinates, falls at or below the start of the
    // bottom kMenuBarHeight pixels; one placed above its parent's top edge is left out.
    if (button->isVisibleTo(qt::ScreenWidget()) && button->y() >= 0 &&
        button->mapTo(qt::ScreenWidget(), QPoint(0, 0)).y() >= qt::kScreenHeight - qt::kMenuBarHeight) {
      buttons.push_back(button);
    }
  }
  // findChildren follows the object tree, not the layout, so sorting by x is what makes an index
  // mean a place counted from the left.
  std::sort(buttons.begin(), buttons.end(), [](QToolButton* a, QToolButton* b) { return a->x() < b->x(); });
  return buttons;
}

TEST_F(QtTest, MenuBarShowsNineButtonsAndSendsToolbarCommands) {
  std::vector<int> commands;
  WindowHandle main = CreateMainWindow(u"Marrowtune", {0, 26, 240, 268},
                                       [&commands](WindowHandle, const Message& message) {
                                         if (message.kind == MessageKind::Command) {
                                           commands.push_back(message.id);
                                         }
                                         return true;
                                       });
  ASSERT_TRUE(CreateMenuBar(main, kMenuMain, kBitmapToolbarPlaylists));
  SetToolbarTooltips(ToolbarTooltips(kBitmapToolbarPlaylists));
  qt::FlushChanges();
  std::vector<QToolButton*> buttons = MenuBarButtons();
  ASSERT_EQ(buttons.size(), 9u);
  EXPECT_EQ(buttons[0]->text().toStdString(), "File");
  EXPECT_EQ(buttons[1]->text().toStdString(), "Tools");
  EXPECT_EQ(buttons[4]->toolTip().toStdString(), "View Playlist Contents");
  // QRect::right() is left plus width minus one, so a button ending exactly at the edge of a
  // 240-pixel screen gives 239 and passes.
  EXPECT_LE(buttons[8]->geometry().right(), qt::kScreenWidth - 1) << "last button cut off";
  buttons[4]->click();
  EXPECT_EQ(commands, (std::vector<int>{40041}));

  // The File menu reaches the Player sub-menu's items by command, as the resource has them.
  MenuHandle file = MenuBarSubMenu(40001);
  ASSERT_NE(FindMenuItem(file, 40058), nullptr);
  EXPECT_EQ(FindMenuItem(file, 40058)->text, u"GSPlayer2 (m3u)");
  EXPECT_TRUE(IsMenuItemChecked(file, 40052));
  EXPECT_FALSE(IsMenuItemChecked(file, 40060));
  EXPECT_NE(FindMenuItem(MenuBarSubMenu(40039), 40047), nullptr);

  EnableMenuBarButton(40039, false);
  qt::FlushChanges();
  EXPECT_FALSE(MenuBarButtons()[2]->isEnabled());
}

// Every drawing loads as a picture of its stated size, each image with some opaque pixels.
TEST_F(QtTest, EveryImageResourceLoads) {
  for (const ImageTemplate& image : ProgramResources().images) {
    QPixmap whole = qt::ResourcePixmap(image.number);
    ASSERT_FALSE(whole.isNull()) << image.number;
    // A resource holds its images side by side in one strip: three images 16 wide make a picture
    // 48 wide.
    EXPECT_EQ(whole.size(), QSize(image.imageWidth * image.count, image.imageHeight))
        << image.number;
    for (int index = 0; index < image.count; ++index) {
      QImage part = qt::StripImage(image.number, index).toImage();
      int opaque = 0;
      for (int y = 0; y < part.height(); ++y) {
        // The comparison adds 1 for each pixel that is not fully transparent, so a blank cut from
        // the strip stays at 0 and fails below.
        for (int x = 0; x < part.width(); ++x) opaque += qAlpha(part.pixel(x, y)) > 0;
      }
      EXPECT_GT(opaque, 20) << image.number << " image " << index;
    }
  }
  EXPECT_TRUE(qt::StripImage(kBitmapToolbarLibrary, 7).isNull());
  EXPECT_TRUE(qt::ResourcePixmap(999).isNull());
}

TEST_F(QtTest, MessageBoxIsARealBoxAndReturnsTheButton) {
  // The click is queued before the box opens because MessageBox returns only once it has an
  // answer; the timer fires while the box is waiting.
  QTimer::singleShot(0, [] {
    if (QAbstractButton* no = qt::MessageBoxButton(kIdNo)) no->click();
  });
  int answer = MessageBox(u"Stop Building Library?", u"Build Library", kMbYesNo | kMbIconQuestion);
  EXPECT_EQ(answer, kIdNo);
  ASSERT_EQ(MessageLog().size(), 1u);
  EXPECT_EQ(MessageLog()[0].answer, kIdNo);
}

// During long work a tap is kept for the stop check and the widget under it never sees it.
TEST_F(QtTest, TapDuringLongWorkGoesOnlyToTheStopCheck) {
  int commands = 0;
  WindowHandle dialog = ShowDialog(130, [&commands](WindowHandle, const Message& message) {
    if (message.kind == MessageKind::Command) ++commands;
    return true;
  });
  QWidget* ok = qt::WidgetOf(DialogItem(dialog, 1));
  ASSERT_NE(ok, nullptr);
  QPointF centre(ok->rect().center());
  // Posted events wait in Qt's queue, as input does while the program is busy, and the queue
  // deletes them, hence `new`. sendEvent would deliver them to the button at once.
  QCoreApplication::postEvent(ok, new QMouseEvent(QEvent::MouseButtonPress, centre,
                                                  ok->mapToGlobal(centre), Qt::LeftButton,
                                                  Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(ok, new QMouseEvent(QEvent::MouseButtonRelease, centre,
                                                  ok->mapToGlobal(centre), Qt::LeftButton,
                                                  Qt::NoButton, Qt::NoModifier));
  QThread::msleep(40);  // past the merging interval, so the poll looks at the input
  EXPECT_TRUE(ScreenTappedSinceLastPoll());
  EXPECT_FALSE(ScreenTappedSinceLastPoll());
  EXPECT_EQ(commands, 0);

  // Outside long work the same tap reaches the procedure.
  qttest::Tap(ok);
  // A count of exactly 1 also shows that the earlier tap has not reached the procedure late.
  EXPECT_EQ(commands, 1);
}

}  // namespace
