// Find and Statistics as the user sees them: opened from the Tools menu's commands over the real
// window, typed into and tapped through their widgets, and written as screenshots.

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QTableView>
#include <QImage>
#include <filesystem>
#include <functional>

#include "platform/qt/qt_window.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_tree_view.h"
#include "qt_test_support.h"
#include "shell/commands.h"
#include "shell/main_window.h"
#include "shell/start_up.h"
#include "support/support.h"
#include "views/library_tree.h"

namespace {

using platform::WindowHandle;

// Runs Find and Statistics as modal dialogs over a started main window whose library holds five
// songs. Each test passes WhileOpen a command and a callback; the callback works the widgets while
// HandleCommand is still inside the dialog, and its last tap closes it. Checks after WhileOpen
// therefore see the state the dialog left behind, with results carried out through locals captured
// by reference.
class FindStatisticsQtTest : public qttest::QtTest {
 protected:
  void SetUp() override {
    QtTest::SetUp();
    test::PutFiveSongsInTwoFolders();
    // The songs are put on the device first because the tests count on StartUp to have them in the
    // library.
    ASSERT_TRUE(StartUp());
    SetViewOrder(kViewGenreArtistAlbum);
    platform::qt::FlushChanges();
  }

  static WindowHandle OpenDialog(int number) { return qttest::OpenModalDialog(number); }

  // Runs `command`; once its dialog is up, `user` acts on it through the widgets.
  static void WhileOpen(int command, int number, std::function<void(WindowHandle)> user) {
    qttest::WhileOpen(number, [command] { HandleCommand(command); }, user);
  }

  static std::filesystem::path Screenshot(const std::string& name) {
    std::filesystem::path folder = std::filesystem::current_path() / "screenshots" / "dialogs";
    // An existing folder is no error here, so repeated runs reuse it.
    std::filesystem::create_directories(folder);
    return folder / name;
  }

  template <typename Widget>
  static Widget* Control(WindowHandle dialog, int id) {
    platform::qt::FlushChanges();
    // The cast gives null when the control is another kind of widget, which is what the callers'
    // ASSERT_NE catches.
    return qobject_cast<Widget*>(platform::qt::WidgetOf(platform::DialogItem(dialog, id)));
  }

  // As a member it exists before SetUp runs and outlives TearDown.
  test::TempDevice device_;
};

TEST_F(FindStatisticsQtTest, FindTypedAndTappedShowsItsHitsAndSelectsOne) {
  // Starts at -1 because an ASSERT inside the callback only leaves the callback; the count check
  // below then still fails.
  int rows = -1;
  std::filesystem::path shot = Screenshot("find_142.png");
  WhileOpen(kCommandFind, 142, [&](WindowHandle dialog) {
    auto* edit = Control<QLineEdit>(dialog, 1065);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->insert(QStringLiteral("title"));
    qttest::Tap(Control<QWidget>(dialog, 1067));
    auto* list = Control<QListWidget>(dialog, 1069);
    ASSERT_NE(list, nullptr);
    rows = list->count();
    EXPECT_EQ(list->item(0)->text().toStdString(),
              "FFmpeg Title [Rock - FFmpeg Artist - FFmpeg Album]");
    EXPECT_TRUE(platform::qt::SaveScreenshot(shot.string()));
    // Row 1 is the second of the three hits, the song the tree must have selected once Find
    // closes.
    list->setCurrentRow(1);
    qttest::Tap(Control<QWidget>(dialog, 1005));
  });
  EXPECT_EQ(rows, 3);
  // A missing or unreadable file loads as a null image of size 0 by 0, so this also proves the
  // screenshot was written.
  EXPECT_EQ(QImage(QString::fromStdString(shot.string())).size(), QSize(240, 320));
  EXPECT_EQ(test::Printable(platform::TreeItemText(
                LibraryTreeView(), platform::TreeSelection(LibraryTreeView()))),
            "Quiet Title");
  EXPECT_EQ(OpenDialog(142), 0u);
}

TEST_F(FindStatisticsQtTest, StatisticsShowsTheCountsAndGenreRows) {
  std::filesystem::path shot = Screenshot("statistics_131.png");
  WhileOpen(kCommandStatistics, 131, [&](WindowHandle dialog) {
    EXPECT_EQ(Control<QLabel>(dialog, 1007)->text().toStdString(), "3");
    EXPECT_EQ(Control<QLabel>(dialog, 1009)->text().toStdString(), "5");
    auto* genres = Control<QTableView>(dialog, 1052);
    ASSERT_NE(genres, nullptr);
    // The model's row count leaves out the header, so 2 means two genres.
    EXPECT_EQ(genres->model()->rowCount(), 2);
    EXPECT_TRUE(platform::qt::SaveScreenshot(shot.string()));
    qttest::Tap(Control<QWidget>(dialog, 1005));
  });
  EXPECT_EQ(QImage(QString::fromStdString(shot.string())).size(), QSize(240, 320));
  EXPECT_EQ(OpenDialog(131), 0u);
}

}  // namespace
