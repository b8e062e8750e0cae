// The file browser under the Qt backend on a small device: the dialog drawn with its entries
// and their images (written as screenshots), a real double tap into a folder, and Cancel.

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <filesystem>

#include "filedialog/file_browser.h"
#include "platform/qt/qt_screen.h"
#include "platform/qt/qt_window.h"
#include "qt_test_support.h"
#include "support/support.h"

namespace {

// Fills a small music folder and offers helpers that find and tap the real widgets, since the
// dialog is driven from inside its own event loop.
class FileBrowserQtTest : public qttest::QtTest {
 protected:
  void SetUp() override {
    QtTest::SetUp();
    for (const char16_t* file : {u"\\Music\\a.mp3", u"\\Music\\b.asx", u"\\Music\\c.xml",
                                 u"\\Music\\party.m3u", u"\\Music\\d.txt"}) {
      test::WriteDeviceFile(file, "x");
    }
    // The inner folder gives Live exactly one entry, so the list after the double tap is easy to
    // tell from the one before.
    test::MakeDeviceFolder(u"\\Music\\Live\\Encores");
  }

  // Returns the first widget of the type that is shown on the screen, or null. A text narrows the
  // search, but just for types that have text(); for others, such as QTreeView, the check is
  // compiled out.
  template <typename Widget>
  static Widget* Visible(const QString& text = {}) {
    for (Widget* widget : platform::qt::ScreenWidget()->findChildren<Widget*>()) {
      if (!widget->isVisibleTo(platform::qt::ScreenWidget())) continue;
      if constexpr (requires { widget->text(); }) {
        if (!text.isEmpty() && widget->text() != text) continue;
      }
      return widget;
    }
    return nullptr;
  }

  static std::filesystem::path Screenshot(const std::string& name) {
    std::filesystem::path folder = std::filesystem::current_path() / "screenshots" / "file_browser";
    std::filesystem::create_directories(folder);
    return folder / name;
  }

  static void DoubleTap(QTreeView* view, const QModelIndex& index) {
    QWidget* viewport = view->viewport();
    // visualRect is given in the viewport's coordinates, so the events must go to the viewport and
    // not to the view.
    QPointF at(view->visualRect(index).center());
    QPointF global(viewport->mapToGlobal(at));
    // The order in which Qt delivers a real double click: the second press arrives as the
    // double-click event. On a release the button is no longer among those held down.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
      bool down = type != QEvent::MouseButtonRelease;
      QMouseEvent event(type, at, global, Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton,
                        Qt::NoModifier);
      QApplication::sendEvent(viewport, &event);
    }
  }

  test::TempDevice device_;
};

TEST_F(FileBrowserQtTest, ShowsTheFolderWithItsImagesAndFollowsADoubleTap) {
  // Filled while the dialog is open and compared after it has closed, so a wrong value can't leave
  // the dialog waiting.
  struct Seen {
    QStringList rows;
    int withIcon = 0;
    QStringList lookIn;
    QString title;
    QStringList lookInAfter;
    QStringList rowsAfter;
    bool cancelled = false;
  } seen;

  // A failed ASSERT returns from this lambda alone, so the caller below still gets to tap Cancel.
  auto inspect = [&seen] {
    platform::qt::FlushChanges();
    std::filesystem::path shot = Screenshot("select_playlist.png");
    EXPECT_TRUE(platform::qt::SaveScreenshot(shot.string()));
    EXPECT_EQ(QImage(QString::fromStdString(shot.string())).size(), QSize(240, 320));

    auto* view = Visible<QTreeView>();
    auto* lookIn = Visible<QComboBox>();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(lookIn, nullptr);
    for (int row = 0; row < view->model()->rowCount(); ++row) {
      QModelIndex index = view->model()->index(row, 0);
      seen.rows << index.data().toString();
      if (index.data(Qt::DecorationRole).isValid()) ++seen.withIcon;
    }
    for (int i = 0; i < lookIn->count(); ++i) seen.lookIn << lookIn->itemText(i);
    if (QLabel* title = Visible<QLabel>(QStringLiteral("Select Playlist File:"))) {
      seen.title = title->text();
    }

    // indexOf gives -1 when the folder isn't listed, and there would be nothing to tap.
    int live = static_cast<int>(seen.rows.indexOf(QStringLiteral("Live")));
    ASSERT_GE(live, 0);
    DoubleTap(view, view->model()->index(live, 0));
    platform::qt::FlushChanges();
    EXPECT_TRUE(platform::qt::SaveScreenshot(Screenshot("live_folder.png").string()));
    for (int i = 0; i < lookIn->count(); ++i) seen.lookInAfter << lookIn->itemText(i);
    for (int row = 0; row < view->model()->rowCount(); ++row) {
      seen.rowsAfter << view->model()->index(row, 0).data().toString();
    }
  };
  // BrowseFor doesn't return while the dialog is open. The timer is therefore queued first and
  // fires inside the dialog's event loop.
  QTimer::singleShot(0, [&seen, inspect] {
    inspect();
    // Cancel ends the dialog; without the button the run is ended another way.
    if (QPushButton* cancel = Visible<QPushButton>(QStringLiteral("Cancel"))) {
      qttest::Tap(cancel);
      seen.cancelled = true;
    } else {
      platform::PostQuitMessage(1);
    }
  });
  EXPECT_FALSE(BrowseFor(BrowseRequest::SelectPlaylistFile, u"\\Music\\"));
  ASSERT_TRUE(seen.cancelled);

  // Names are ordered without regard to case, with the folder among the files: "Live" comes
  // between "d.txt" and "party.m3u".
  EXPECT_EQ(seen.rows, (QStringList{"a.mp3", "b.asx", "c.xml", "d.txt", "Live", "party.m3u"}));
  EXPECT_EQ(seen.withIcon, seen.rows.size());
  EXPECT_EQ(seen.lookIn, (QStringList{"\\", "Music"}));
  EXPECT_EQ(seen.title, QStringLiteral("Select Playlist File:"));
  // Entering the folder adds one level to the path in the box, and the list then shows just what
  // Live holds.
  EXPECT_EQ(seen.lookInAfter, (QStringList{"\\", "Music", "Live"}));
  EXPECT_EQ(seen.rowsAfter, QStringList{"Encores"});
}

}  // namespace
