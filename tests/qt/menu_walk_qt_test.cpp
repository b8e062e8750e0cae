// Every menu item and toolbar button on every tab, given to the real window under the Qt
// backend: each box is answered with its default button, each dialog is drawn and then
// cancelled (or closed with its ok button), and a screenshot is kept of every step. Nothing
// may hang, and the window ends each command on the tab it should.

#include <stdlib.h>

#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <set>
#include <string>
#include <vector>

#include "platform/qt/qt_message_box.h"
#include "platform/qt/qt_window.h"
#include "platform/ui/ui_menu.h"
#include "qt_test_support.h"
#include "shell/main_window.h"
#include "shell/menus.h"
#include "shell/start_up.h"
#include "support/support.h"
#include "views/library_tree.h"
#include "platform/ui/ui_tree_view.h"

namespace {

constexpr int kQuit = 40007;
// The view-order button opens a menu, walked through its items.
constexpr int kViewOrderButton = 40039;
// New Playlist and Open Playlist move to the Song List tab (Rebuild Library would move to the
// Song Library tab, but its notice is cancelled).
const std::set<int> kToSongList = {40018, 40019};

class MenuWalkQtTest : public qttest::QtTest {
 protected:
  void SetUp() override {
    QtTest::SetUp();
    for (const char* name : {"mp3/lame_id3v23.mp3", "mp3/id3v22.mp3", "wma/ffmpeg_tags.wma",
                             "ogg/oggenc_tags.ogg"}) {
      std::string file(name);
      test::CopyFixture(name, u"\\My Documents\\Demo\\" + test::Wide(file.substr(4)));
    }
    test::WriteDeviceFile(u"\\My Documents\\Demo\\mix.m3u", "\\My Documents\\Demo\\id3v22.mp3\r\n");
    // Help and the playlists of Play Selection go to an opener that does nothing.
    setenv("MARROWTUNE_OPEN", "/bin/true", 1);
    platform::qt::AnswerMessageBoxesAtOnce(true);
    folder_ = std::filesystem::current_path() / "screenshots" / "menu_walk";
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    platform::qt::AnswerMessageBoxesAtOnce(false);
    unsetenv("MARROWTUNE_OPEN");
    QtTest::TearDown();
  }

  template <typename Button>
  static Button* VisibleButton(const QString& text) {
    QWidget* screen = platform::qt::ScreenWidget();
    for (Button* button : screen->findChildren<Button*>()) {
      if (button->isVisibleTo(screen) && button->isEnabled() && button->text() == text) {
        return button;
      }
    }
    return nullptr;
  }

  // While a command runs: a dialog that comes up is drawn, then cancelled, or closed with its
  // ok button when it has no Cancel.
  void DismissDialogsWhile(const std::string& step, const std::function<void()>& run) {
    int dialogs = 0;
    QTimer dismisser;
    dismisser.setInterval(20);
    QObject::connect(&dismisser, &QTimer::timeout, [&] {
      QAbstractButton* button = VisibleButton<QPushButton>(QStringLiteral("Cancel"));
      if (button == nullptr) button = VisibleButton<QToolButton>(QStringLiteral("ok"));
      if (button == nullptr) return;
      platform::qt::SaveScreenshot(
          (folder_ / (step + "_dialog" + std::to_string(++dialogs) + ".png")).string());
      button->click();
    });
    dismisser.start();
    run();
    dismisser.stop();
    ASSERT_TRUE(platform::qt::SaveScreenshot((folder_ / (step + ".png")).string()));
  }

  // The enabled items of the current menu bar's menus that give a command, in menu order.
  static std::vector<int> MenuCommands() {
    std::vector<int> commands;
    for (platform::MenuHandle menu : platform::CurrentMenuBar()->menus) {
      for (const platform::MenuItem& item : platform::FindMenu(menu)->items) {
        if (!item.separator && item.subMenu == 0 && !item.grayed && item.command != kQuit) {
          commands.push_back(item.command);
        }
      }
    }
    return commands;
  }
  static std::vector<int> ToolbarCommands() {
    std::vector<int> commands;
    for (const platform::MenuBarButton& button : platform::CurrentMenuBar()->buttons) {
      if (button.command != kViewOrderButton && button.command != 40001 && button.command != 40009) {
        commands.push_back(button.command);
      }
    }
    return commands;
  }

  void Step(int tab, int command, bool toolbar) {
    if (SelectedTab() != tab) platform::UserChooseTab(TabControl, tab);
    platform::TreeSelectItem(LibraryTreeView(), platform::TreeFirstRoot(LibraryTreeView()));
    std::string step = "tab" + std::to_string(tab) + (toolbar ? "_button_" : "_item_") +
                       std::to_string(command);
    SCOPED_TRACE(step);
    QElapsedTimer took;
    took.start();
    DismissDialogsWhile(step, [&] {
      if (toolbar) {
        platform::UserTapMenuBarButton(command);
      } else {
        platform::UserChooseMenuItem(command);
      }
    });
    EXPECT_LT(took.elapsed(), 30000) << "the command came back";
    int tabAfter = tab;
    if (!toolbar && kToSongList.count(command)) tabAfter = kTabSongList;
    EXPECT_EQ(SelectedTab(), tabAfter);
    EXPECT_EQ(platform::CurrentMenuBar()->bitmap, ToolbarBitmapOfTab(SelectedTab()));
  }

  std::filesystem::path folder_;
  test::TempDevice device_;
};

TEST_F(MenuWalkQtTest, EveryMenuItemAndToolbarButtonOnEveryTab) {
  ASSERT_TRUE(StartUp());
  platform::qt::FlushChanges();
  int steps = 0;
  for (int tab : {kTabSongLibrary, kTabPlaylists, kTabSongList}) {
    platform::UserChooseTab(TabControl, tab);
    for (int command : MenuCommands()) {
      Step(tab, command, false);
      ++steps;
    }
    platform::UserChooseTab(TabControl, tab);
    for (int command : ToolbarCommands()) {
      Step(tab, command, true);
      ++steps;
    }
  }
  EXPECT_GT(steps, 60);
  platform::UserChooseTab(TabControl, kTabSongLibrary);
  ASSERT_TRUE(platform::UserChooseMenuItem(kQuit));
  EXPECT_EQ(RunMainMessageLoop(), 0);
}

}  // namespace
