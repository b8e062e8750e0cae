// The Song List in the real window under the Qt backend: rows come from a tap on the library
// tree, a tap on a header sorts them, a tap on the check column unchecks one; and rows of the
// tree and the list look selected exactly when the model has them selected.

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QImage>
#include <QTabBar>
#include <QTableView>
#include <QTreeView>
#include <algorithm>

#include "library/tables.h"
#include "platform/qt/qt_window.h"
#include "platform/ui/ui_list_view.h"
#include "platform/ui/ui_tree_view.h"
#include "playlists/song_list.h"
#include "playlists/tree_selection.h"
#include "qt_test_support.h"
#include "shell/main_window.h"
#include "shell/start_up.h"
#include "support/support.h"
#include "views/library_tree.h"

namespace {

class SongListQtTest : public qttest::QtTest {
 protected:
  void SetUp() override {
    QtTest::SetUp();
    for (const char* name : {"mp3/lame_id3v23.mp3", "mp3/lame_id3v1.mp3", "mp3/id3v22.mp3",
                             "wma/ffmpeg_tags.wma", "ogg/oggenc_tags.ogg"}) {
      std::string file(name);
      test::CopyFixture(name, u"\\Music\\" + test::Wide(file.substr(4)));
    }
    test::MakeDeviceFolder(u"\\My Documents");
  }

  // Pixels of the widget drawn in the highlight colour of the selection.
  static int HighlightedPixels(QWidget* widget) {
    QImage image = widget->grab().toImage();
    QRgb highlight = widget->palette().color(QPalette::Active, QPalette::Highlight).rgb();
    QRgb inactive = widget->palette().color(QPalette::Inactive, QPalette::Highlight).rgb();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        QRgb pixel = image.pixel(x, y);
        if (pixel == highlight || pixel == inactive) ++count;
      }
    }
    return count;
  }
  // The keyboard focus arriving at the view, and Qt making the first row its own current and
  // selected row, as it may do on its own when a view gets the focus or its model is reset.
  static void GiveFocus(QAbstractItemView* view) {
    platform::qt::FlushChanges();
    QWidget* window = view->window();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    view->setFocus(Qt::ActiveWindowFocusReason);
    view->selectionModel()->setCurrentIndex(view->model()->index(0, 0),
                                            QItemSelectionModel::ClearAndSelect);
  }

  // The (top-level) rows of a tree or list drawn highlighted, sampled at the right end of each
  // row's cell in `column`.
  static std::vector<int> HighlightedRows(QAbstractItemView* view, int column) {
    QImage image = view->viewport()->grab().toImage();
    QRgb highlight = view->palette().color(QPalette::Active, QPalette::Highlight).rgb();
    QRgb inactive = view->palette().color(QPalette::Inactive, QPalette::Highlight).rgb();
    std::vector<int> rows;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
      QRect cell = view->visualRect(view->model()->index(row, column));
      if (!cell.isValid() || cell.bottom() >= image.height()) continue;
      QRgb pixel = image.pixel(cell.right() - 2, cell.center().y());
      if (pixel == highlight || pixel == inactive) rows.push_back(row);
    }
    return rows;
  }

  static std::filesystem::path Screenshot(const std::string& name) {
    std::filesystem::path folder = std::filesystem::current_path() / "screenshots" / "song_list";
    std::filesystem::create_directories(folder);
    return folder / name;
  }

  test::TempDevice device_;
};

TEST_F(SongListQtTest, NothingLooksSelectedUntilTheModelSelectsIt) {
  ASSERT_TRUE(StartUp());
  auto* tree = qobject_cast<QTreeView*>(platform::qt::WidgetOf(LibraryTreeView()));
  ASSERT_NE(tree, nullptr);
  GiveFocus(tree);
  ASSERT_EQ(platform::TreeSelection(LibraryTreeView()), 0u);
  EXPECT_EQ(HighlightedPixels(tree->viewport()), 0) << "a tree row looks selected";

  // Selected in the model: drawn so; another selected: the first no longer.
  TreeItemHandle first = platform::TreeChildAt(LibraryTreeView(), 0, 0);
  platform::TreeSelectItem(LibraryTreeView(), first);
  platform::qt::FlushChanges();
  EXPECT_EQ(HighlightedRows(tree, 0), std::vector<int>{0});
  platform::TreeSelectItem(LibraryTreeView(), platform::TreeChildAt(LibraryTreeView(), 0, 2));
  platform::qt::FlushChanges();
  EXPECT_EQ(HighlightedRows(tree, 0), std::vector<int>{2});
  platform::TreeSelectItem(LibraryTreeView(), 0);
  platform::qt::FlushChanges();
  EXPECT_EQ(HighlightedPixels(tree->viewport()), 0);

  // The Song List: no row highlighted until one is selected in the model.
  platform::TreeSelectItem(LibraryTreeView(), first);
  CollectTreeSelection(kSongRowChecked, true);
  QTabBar* tabs = platform::qt::ScreenWidget()->findChild<QTabBar*>();
  tabs->setCurrentIndex(2);
  auto* list = qobject_cast<QTableView*>(platform::qt::WidgetOf(SongListControl()));
  ASSERT_NE(list, nullptr);
  GiveFocus(list);
  ASSERT_GT(list->model()->rowCount(), 0);
  EXPECT_TRUE(HighlightedRows(list, 1).empty());
  platform::ListSetRowSelected(SongListControl(), 0, true);
  platform::qt::FlushChanges();
  EXPECT_EQ(HighlightedRows(list, 1), std::vector<int>{0});
}

TEST_F(SongListQtTest, FillsFromATreeTapSortsByAHeaderTapAndUnchecksByATap) {
  ASSERT_TRUE(StartUp());
  auto* tree = qobject_cast<QTreeView*>(platform::qt::WidgetOf(LibraryTreeView()));
  ASSERT_NE(tree, nullptr);
  platform::qt::FlushChanges();

  // A real tap on the top-level node of "Lame Artist" (two songs), then every other artist
  // by the model, and their songs collected as Copy Selection does.
  int lameRow = -1;
  for (int row = 0; row < tree->model()->rowCount(); ++row) {
    if (tree->model()->index(row, 0).data().toString() == QStringLiteral("Lame Artist")) {
      lameRow = row;
    }
  }
  ASSERT_GE(lameRow, 0);
  qttest::Tap(tree->viewport(), tree->visualRect(tree->model()->index(lameRow, 0)).center());
  EXPECT_EQ(platform::TreeSelection(LibraryTreeView()),
            platform::TreeChildAt(LibraryTreeView(), 0, lameRow));
  ASSERT_EQ(CollectTreeSelection(kSongRowChecked, true), 0);
  EXPECT_EQ(SongListTable.count, 2);
  for (int row = 0; row < platform::TreeChildCount(LibraryTreeView(), 0); ++row) {
    if (row == lameRow) continue;
    platform::TreeSelectItem(LibraryTreeView(), platform::TreeChildAt(LibraryTreeView(), 0, row));
    CollectTreeSelection(kSongRowChecked, true);
  }
  RefreshTreeMarks();
  ASSERT_EQ(SongListTable.count, 5);

  QTabBar* tabs = platform::qt::ScreenWidget()->findChild<QTabBar*>();
  tabs->setCurrentIndex(2);
  platform::qt::FlushChanges();
  auto* list = qobject_cast<QTableView*>(platform::qt::WidgetOf(SongListControl()));
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->isVisibleTo(platform::qt::ScreenWidget()));
  ASSERT_EQ(list->model()->rowCount(), 5);
  EXPECT_TRUE(list->isColumnHidden(kColumnPosition));
  EXPECT_EQ(list->model()->headerData(kColumnSong, Qt::Horizontal).toString(), "Song");

  // A tap on the "Song" header sorts by title; the view shows the model's new order.
  QHeaderView* header = list->horizontalHeader();
  int x = header->sectionViewportPosition(kColumnSong) + header->sectionSize(kColumnSong) / 2;
  qttest::Tap(header->viewport(), QPoint(x, header->height() / 2));
  platform::qt::FlushChanges();
  std::vector<QString> shown;
  for (int row = 0; row < list->model()->rowCount(); ++row) {
    shown.push_back(list->model()->index(row, kColumnSong).data().toString());
  }
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end(), [](const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  })) << shown.front().toStdString();
  EXPECT_EQ(SongListSortColumn(), kColumnSong);

  // A tap on row 1's check column unchecks it: the image changes, the row is selected.
  QRect check = list->visualRect(list->model()->index(1, kColumnCheck));
  qttest::Tap(list->viewport(), check.center());
  EXPECT_EQ(platform::ListRowImage(SongListControl(), 1), kSongRowUnchecked);
  platform::qt::FlushChanges();
  EXPECT_EQ(HighlightedRows(list, 1), std::vector<int>{1});

  ASSERT_TRUE(platform::qt::SaveScreenshot(Screenshot("sorted.png").string()));
  QImage saved(QString::fromStdString(Screenshot("sorted.png").string()));
  EXPECT_EQ(saved.size(), QSize(240, 320));
}

}  // namespace
