// The whole window under the Qt backend: start-up on a device of real songs, the tree shown,
// tabs and view orders switched through the real tab bar and menus, a screenshot of each view
// order, Quit; and the single-instance socket.

#include <QElapsedTimer>
#include <QImage>
#include <QMenu>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>

#include "platform/qt/qt_single_instance.h"
#include "platform/qt/qt_window.h"
#include "platform/registry.h"
#include "platform/ui/ui_menu.h"
#include "platform/ui/ui_tree_view.h"
#include "preferences/preferences.h"
#include "qt_test_support.h"
#include "shell/main_window.h"
#include "shell/start_up.h"
#include "support/support.h"
#include "views/library_tree.h"

namespace {

using platform::WindowHandle;

class MainWindowQtTest : public qttest::QtTest {
 protected:
  void SetUp() override {
    QtTest::SetUp();
    for (const char* name : {"mp3/lame_id3v23.mp3", "mp3/mutagen_id3v24_utf8.mp3",
                             "mp3/id3v22.mp3", "wma/ffmpeg_tags.wma", "ogg/oggenc_tags.ogg"}) {
      std::string file(name);
      test::CopyFixture(name, u"\\My Documents\\Demo\\" + test::Wide(file.substr(4)));
    }
  }
  void TearDown() override {
    platform::InstallInstanceChannel(nullptr);
    QtTest::TearDown();
  }

  // The menu-bar buttons from left to right.
  static std::vector<QToolButton*> MenuBarButtons() {
    std::vector<QToolButton*> buttons;
    QWidget* screen = platform::qt::ScreenWidget();
    for (QToolButton* button : screen->findChildren<QToolButton*>()) {
      if (button->isVisibleTo(screen) &&
          button->mapTo(screen, QPoint(0, 0)).y() >= platform::kScreenHeight - 26) {
        buttons.push_back(button);
      }
    }
    std::sort(buttons.begin(), buttons.end(),
              [](QToolButton* a, QToolButton* b) { return a->x() < b->x(); });
    return buttons;
  }

  // Opens the menu of menu-bar button `button` as a tap does and chooses the item `text` (the
  // shortcut shown after a tab aside).
  static bool ChooseMenuItem(size_t button, const QString& text) {
    platform::qt::FlushChanges();
    std::vector<QToolButton*> buttons = MenuBarButtons();
    if (button >= buttons.size()) return false;
    bool chosen = false;
    QTimer::singleShot(0, [text, &chosen] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      for (QAction* action : menu->actions()) {
        if (action->text().section(QLatin1Char('\t'), 0, 0) == text && action->isEnabled()) {
          menu->close();
          action->trigger();
          chosen = true;
          return;
        }
      }
      menu->close();
    });
    qttest::Tap(buttons[button]);
    platform::qt::FlushChanges();
    return chosen;
  }

  static QTabBar* TabBar() { return platform::qt::ScreenWidget()->findChild<QTabBar*>(); }

  static std::filesystem::path ScreenshotFolder() {
    std::filesystem::path folder = std::filesystem::current_path() / "screenshots" / "main_window";
    std::filesystem::create_directories(folder);
    return folder;
  }

  test::TempDevice device_;
};

TEST_F(MainWindowQtTest, StartsShowsTheTreeAndSwitchesTabsAndViewOrdersThroughItsMenus) {
  ASSERT_TRUE(StartUp());
  platform::qt::FlushChanges();

  auto* tree = qobject_cast<QTreeView*>(platform::qt::WidgetOf(LibraryTreeView()));
  ASSERT_NE(tree, nullptr);
  EXPECT_TRUE(tree->isVisibleTo(platform::qt::ScreenWidget()));
  ASSERT_GT(tree->model()->rowCount(), 0);
  EXPECT_EQ(tree->model()->rowCount(), platform::TreeChildCount(LibraryTreeView(), 0));

  // Every view order from the view-order menu (button 3), each written as a screenshot.
  std::vector<QImage> shots;
  for (int32_t view : {0, 1, 2, 3, 4, 5, 6}) {
    QString name = QString::fromStdU16String(std::u16string(ViewOrderName(view)));
    SCOPED_TRACE(name.toStdString());
    ASSERT_TRUE(ChooseMenuItem(2, name));
    EXPECT_EQ(ViewOrder, view);
    EXPECT_EQ(tree->model()->rowCount(), platform::TreeChildCount(LibraryTreeView(), 0));
    EXPECT_GT(tree->model()->rowCount(), 0);
    std::filesystem::path file =
        ScreenshotFolder() / ("view_" + std::to_string(view) + ".png");
    ASSERT_TRUE(platform::qt::SaveScreenshot(file.string()));
    shots.emplace_back(QString::fromStdString(file.string()));
    EXPECT_EQ(shots.back().size(), QSize(240, 320));
  }
  EXPECT_NE(shots[2], shots[5]) << "Artist-Album and Directory-Filename look alike";

  // The tabs, through the real tab bar: each brings its page and its toolbar.
  QTabBar* tabs = TabBar();
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->count(), 3);
  const std::pair<int, int> tabBitmaps[] = {{2, 115}, {1, 116}, {0, 114}};
  for (auto [tab, bitmap] : tabBitmaps) {
    tabs->setCurrentIndex(tab);
    platform::qt::FlushChanges();
    EXPECT_EQ(SelectedTab(), tab);
    EXPECT_EQ(platform::CurrentMenuBar()->bitmap, bitmap);
    EXPECT_EQ(platform::CurrentPage(), PageOfTab(tab));
    QWidget* page = platform::qt::WidgetOf(PageOfTab(tab));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisibleTo(platform::qt::ScreenWidget())) << tab;
  }
  EXPECT_TRUE(tree->isVisibleTo(platform::qt::ScreenWidget()));

  // Quit from the File menu: the loop ends and the view order shown is stored.
  ASSERT_TRUE(ChooseMenuItem(0, QStringLiteral("Quit")));
  EXPECT_EQ(RunMainMessageLoop(), 0);
  platform::RegistryKey key = platform::OpenRegistryKey(kPreferencesKey);
  ASSERT_TRUE(key);
  EXPECT_EQ(key.ReadDword(u"viewOrder"), 6u);
}

TEST_F(MainWindowQtTest, ALaterStartReachesTheRunningOneThroughTheLocalSocket) {
  auto first = platform::qt::MakeLocalSocketInstanceChannel();
  EXPECT_FALSE(first->SignalRunningInstance());
  int fronts = 0;
  first->Claim([&fronts] { ++fronts; });

  auto later = platform::qt::MakeLocalSocketInstanceChannel();
  EXPECT_TRUE(later->SignalRunningInstance());
  QElapsedTimer waited;
  waited.start();
  while (fronts == 0 && waited.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  EXPECT_EQ(fronts, 1);

  {
    // Another user store is another program.
    test::TempDevice other;
    EXPECT_FALSE(platform::qt::MakeLocalSocketInstanceChannel()->SignalRunningInstance());
  }
  first->Release();
  EXPECT_FALSE(later->SignalRunningInstance());
}

}  // namespace

namespace {

// While the window holds its channel, command runs that would change the registry it works on
// refuse; once it lets go they work again.
TEST_F(MainWindowQtTest, CommandRunsLeaveTheRegistryToARunningWindow) {
  test::TempDevice device;
  auto window = platform::qt::MakeLocalSocketInstanceChannel();
  window->Claim([] {});
  test::CliResult refused =
      test::RunCli({"prefs", "set", "viewOrder", "5"}, device.Root(), device.RegistryPath());
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("Marrowtune is open"), std::string::npos) << refused.err;
  window->Release();
  EXPECT_EQ(test::RunCli({"prefs", "set", "viewOrder", "5"}, device.Root(), device.RegistryPath())
                .status,
            0);
}

}  // namespace
