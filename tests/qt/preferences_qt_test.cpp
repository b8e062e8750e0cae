// The Preferences, advanced preferences and Select dialogs under the Qt backend, filled by their
// own procedures, tapped through their widgets and written as screenshots; and the window's
// close box during a long read of the library file.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <filesystem>

#include "library/database_file.h"
#include "library/scan_progress.h"
#include "library/tables.h"
#include "platform/qt/qt_message_box.h"
#include "platform/qt/qt_screen.h"
#include "platform/qt/qt_window.h"
#include "platform/registry.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_tree_view.h"
#include "preferences/preferences.h"
#include "qt_test_support.h"
#include "shell/main_window.h"
#include "shell/preferences_dialog.h"
#include "shell/select_dialog.h"
#include "shell/start_up.h"
#include "support/support.h"
#include "views/library_tree.h"

namespace {

using platform::WindowHandle;

// The modal dialog `number` that is up (0 when none).
WindowHandle OpenDialog(int number) {
  WindowHandle found = 0;
  for (WindowHandle handle = 1; handle < 100000; ++handle) {
    const platform::Window* window = platform::FindWindow(handle);
    if (window != nullptr && window->role == platform::WindowRole::Dialog && window->id == number &&
        window->modal && !window->ended) {
      found = handle;
    }
  }
  return found;
}

QWidget* Widget(WindowHandle dialog, int id) {
  platform::qt::FlushChanges();
  return platform::qt::WidgetOf(platform::DialogItem(dialog, id));
}

std::filesystem::path Screenshot(const std::string& name) {
  std::filesystem::path folder = std::filesystem::current_path() / "screenshots" / "preferences";
  std::filesystem::create_directories(folder);
  return folder / name;
}

void SaveShot(const std::string& name) {
  platform::qt::FlushChanges();
  std::filesystem::path shot = Screenshot(name);
  EXPECT_TRUE(platform::qt::SaveScreenshot(shot.string()));
  EXPECT_EQ(QImage(QString::fromStdString(shot.string())).size(), QSize(240, 320));
}

class PreferencesQtTest : public qttest::QtTest {
 protected:
  test::TempDevice device_;
};

TEST_F(PreferencesQtTest, TheDialogsAreFilledTappedAndDrawn) {
  DetectPlatform();
  Preferences.defaultPath = u"\\Lib\\Songs.xml";
  struct Seen {
    QString libraryText, documentsEdit;
    bool advancedSeen = false;
  } seen;
  QTimer::singleShot(0, [&seen] {
    WindowHandle preferences = OpenDialog(141);
    ASSERT_NE(preferences, 0u);
    SaveShot("preferences.png");
    if (auto* label = qobject_cast<QLabel*>(Widget(preferences, 1057))) {
      seen.libraryText = label->text();
    }
    qttest::Tap(Widget(preferences, 1046));  // "Rebuild Library on Startup" off
    // "Adv Prefs" opens the advanced dialog over this one; it is looked at and cancelled.
    QTimer::singleShot(0, [&seen] {
      WindowHandle advanced = OpenDialog(151);
      ASSERT_NE(advanced, 0u);
      seen.advancedSeen = true;
      SaveShot("advanced_preferences.png");
      if (auto* edit = qobject_cast<QLineEdit*>(Widget(advanced, 1144))) {
        seen.documentsEdit = edit->text();
      }
      qttest::Tap(Widget(advanced, platform::kIdCancel));
    });
    qttest::Tap(Widget(preferences, 1153));
    qttest::Tap(Widget(preferences, 1005));
  });
  RunPreferencesDialog();
  EXPECT_EQ(seen.libraryText.toStdString(), "\\Lib\\Songs.tsv");
  EXPECT_TRUE(seen.advancedSeen);
  EXPECT_EQ(seen.documentsEdit.toStdString(), "\\My Documents\\");
  EXPECT_FALSE(Preferences.rebuild);
  EXPECT_EQ(test::Printable(Preferences.defaultPath), "\\Lib\\Songs.tsv");
  EXPECT_TRUE(LibraryChanged);

  QTimer::singleShot(0, [] {
    WindowHandle select = OpenDialog(130);
    ASSERT_NE(select, 0u);
    qttest::Tap(Widget(select, 1015));
    SaveShot("select.png");
    qttest::Tap(Widget(select, platform::kIdOk));
  });
  EXPECT_EQ(RunSelectDialog(0), SelectChoice::ClearAll);
}

// The host window's close box while the library file is being read: the read goes on over
// live tables (the stop question answered No), and the program ends once it is done.
TEST_F(PreferencesQtTest, TheCloseBoxDuringTheReadWaitsForItsEnd) {
  constexpr int32_t kSongs = 300000;
  constexpr int32_t kArtists = 300;
  test::MakeDeviceFolder(u"\\My Documents");
  ASSERT_TRUE(ResetAllTables());
  ASSERT_TRUE(AllocateSongTable(kSongs));
  for (int32_t i = 0; i < kSongs; ++i) {
    SongInfo info;
    info.artist = u"Artist " + test::Wide(std::to_string(i % kArtists));
    info.album = u"Album " + test::Wide(std::to_string(i % 1000));
    info.title = u"Song " + test::Wide(std::to_string(i));
    info.fileType = u"mp3";
    info.path = u"\\Music\\" + test::Wide(std::to_string(i)) + u".mp3";
    ASSERT_TRUE(AddSong(info));
  }
  Mp3Count = kSongs;
  SaveLibrary();
  ASSERT_TRUE(ResetAllTables());
  const std::string libraryBytes = test::ReadDeviceFile(u"\\My Documents\\Marrowtune.tsv");
  platform::CreateRegistryKey(kPreferencesKey).WriteDword(u"rebuild", 0);

  // 50 ms into the read, the close box; the stop question it brings is answered No.
  QElapsedTimer sinceRead;
  bool closed = false;
  int32_t songsAtClose = 0;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (platform::qt::ShownMessageBox() != nullptr) {
      // No to the stop question; any other box (there should be none) gets its first button.
      QAbstractButton* answer = platform::qt::MessageBoxButton(platform::kIdNo);
      if (answer == nullptr) {
        answer = platform::qt::ShownMessageBox()->findChild<QAbstractButton*>();
      }
      if (answer != nullptr) answer->click();
      return;
    }
    if (closed || ProgressDialog == 0) return;
    if (!sinceRead.isValid()) sinceRead.start();
    if (sinceRead.elapsed() < 50) return;
    closed = true;
    QCloseEvent close;
    QApplication::sendEvent(platform::qt::ScreenWidget(), &close);
    songsAtClose = SongTable.count;
  });
  watch.start(5);
  // Should the close be lost, the loop still ends, with 1.
  QTimer::singleShot(60000, [] { platform::PostQuitMessage(1); });

  ASSERT_TRUE(StartUp());
  ASSERT_TRUE(closed) << "the read ended before the close came";
  EXPECT_GT(songsAtClose, 0) << "the tables were freed under the read";
  EXPECT_EQ(test::LoggedMessages(),
            std::vector<std::string>{"Build Library: Stop Building Library?"});
  EXPECT_EQ(platform::TreeChildCount(LibraryTreeView(), 0), kArtists);
  EXPECT_EQ(RunMainMessageLoop(), 0);
  EXPECT_EQ(test::ReadDeviceFile(u"\\My Documents\\Marrowtune.tsv"), libraryBytes);
}

}  // namespace
