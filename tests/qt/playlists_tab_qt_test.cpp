// The Playlists tab in the real window: after start-up's playlist search it lists the device's
// playlists sorted by name; a tap on a check box checks it and header taps sort. Screenshots of
// the tab as found and as sorted.

#include <QHeaderView>
#include <QImage>
#include <QTabBar>
#include <QTableView>

#include "platform/qt/qt_window.h"
#include "platform/single_instance.h"
#include "platform/ui/ui_list_view.h"
#include "playlists/playlists_tab.h"
#include "qt_test_support.h"
#include "shell/main_window.h"
#include "shell/menus.h"
#include "shell/start_up.h"
#include "support/support.h"

namespace {

class PlaylistsTabQtTest : public qttest::QtTest {
 protected:
  void SetUp() override {
    QtTest::SetUp();
    test::CopyFixture("mp3/lame_id3v23.mp3", u"\\Music\\a.mp3");
    test::WriteDeviceFile(u"\\Music\\Road Trip.m3u", "\\Music\\a.mp3\r\n");
    test::WriteDeviceFile(u"\\My Documents\\evening.wpl", "<?wpl version=\"1.0\"?>\r\n");
    test::WriteDeviceFile(u"\\Lists\\Dance.asx", "<asx version=\"3.0\">\r\n</asx>\r\n");
    test::WriteDeviceFile(u"\\Lists\\notes.txt", "not a playlist");
  }
  void TearDown() override {
    platform::InstallInstanceChannel(nullptr);
    QtTest::TearDown();
  }

  static std::filesystem::path Screenshot(const std::string& name) {
    std::filesystem::path folder = std::filesystem::current_path() / "screenshots" / "playlists_tab";
    std::filesystem::create_directories(folder);
    return folder / name;
  }

  // The names the widget shows, top to bottom.
  static std::vector<std::string> ShownNames(QTableView* view) {
    platform::qt::FlushChanges();
    std::vector<std::string> names;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
      names.push_back(view->model()->index(row, kPlaylistsColumnName).data().toString().toStdString());
    }
    return names;
  }

  test::TempDevice device_;
};

TEST_F(PlaylistsTabQtTest, ShowsTheSearchsPlaylistsAndTakesTapsOnChecksAndHeaders) {
  ASSERT_TRUE(StartUp());
  auto* tabs = platform::qt::ScreenWidget()->findChild<QTabBar*>();
  ASSERT_NE(tabs, nullptr);
  tabs->setCurrentIndex(kTabPlaylists);
  platform::qt::FlushChanges();
  ASSERT_EQ(SelectedTab(), kTabPlaylists);

  auto* view = qobject_cast<QTableView*>(platform::qt::WidgetOf(PlaylistsControl()));
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->isVisibleTo(platform::qt::ScreenWidget()));
  EXPECT_EQ(ShownNames(view), (std::vector<std::string>{"Dance", "evening", "Road Trip"}));
  EXPECT_EQ(view->model()->headerData(kPlaylistsColumnName, Qt::Horizontal).toString(),
            QStringLiteral("Playlist"));
  EXPECT_EQ(view->model()->index(2, kPlaylistsColumnPath).data().toString(),
            QStringLiteral("\\Music\\Road Trip.m3u"));
  ASSERT_TRUE(platform::qt::SaveScreenshot(Screenshot("found.png").string()));
  EXPECT_EQ(QImage(QString::fromStdString(Screenshot("found.png").string())).size(),
            QSize(240, 320));

  // A real tap on the second row's check box checks that row alone.
  QModelIndex box = view->model()->index(1, kPlaylistsColumnCheck);
  qttest::Tap(view->viewport(), view->visualRect(box).center());
  platform::qt::FlushChanges();
  EXPECT_EQ(platform::ListRowImage(PlaylistsControl(), 1), kPlaylistChecked);
  EXPECT_EQ(platform::ListRowImage(PlaylistsControl(), 0), kPlaylistUnchecked);

  // Two taps on the "Playlist" header: ascending, then descending.
  QHeaderView* header = view->horizontalHeader();
  for (int tap = 0; tap < 2; ++tap) {
    qttest::Tap(header->viewport(),
                QPoint(header->sectionViewportPosition(kPlaylistsColumnName) + 20,
                       header->height() / 2));
  }
  EXPECT_TRUE(PlaylistsDescending());
  EXPECT_EQ(ShownNames(view), (std::vector<std::string>{"Road Trip", "evening", "Dance"}));
  EXPECT_EQ(platform::ListRowImage(PlaylistsControl(), 1), kPlaylistChecked);
  ASSERT_TRUE(platform::qt::SaveScreenshot(Screenshot("sorted.png").string()));
}

}  // namespace
