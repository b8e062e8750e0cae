// The window driven from the keyboard, keys pressed through the real widgets: where the focus
// goes, Escape in dialogs, the shortcuts and the menus that show them, and the question before
// Song List rows that were never saved are lost.

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QWindow>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTimer>
#include <functional>

#include "filedialog/new_folder_dialog.h"
#include "platform/qt/qt_message_box.h"
#include "platform/qt/qt_window.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_headless.h"
#include "platform/ui/ui_tree_view.h"
#include "playlists/song_list.h"
#include "qt_test_support.h"
#include "shell/commands.h"
#include "shell/main_window.h"
#include "shell/menus.h"
#include "shell/start_up.h"
#include "support/support.h"
#include "views/library_tree.h"

namespace {

using platform::WindowHandle;

class KeyboardQtTest : public qttest::QtTest {
 protected:
  void SetUp() override {
    QtTest::SetUp();
    test::PutFiveSongsInTwoFolders();
    ASSERT_TRUE(StartUp());
    // The focus is only had by a shown, active window.
    QWidget* screen = platform::qt::ScreenWidget();
    screen->show();
    screen->activateWindow();
    QApplication::setActiveWindow(screen);
    platform::qt::FlushChanges();
  }

  static QWidget* Screen() { return platform::qt::ScreenWidget(); }

  static WindowHandle OpenDialog(int number) { return qttest::OpenModalDialog(number); }
  // Presses the key as the user would, at whatever has the focus (else the screen).
  static void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    qttest::Press(focus != nullptr ? focus : Screen(), key, modifiers);
    platform::qt::FlushChanges();
  }

  static QWidget* FocusedControl(WindowHandle dialog, int id) {
    platform::qt::FlushChanges();
    return platform::qt::WidgetOf(platform::DialogItem(dialog, id));
  }

  // The texts of the items of the menu that opens now, once `open` has run; closed again.
  static QStringList MenuTexts(const std::function<void()>& open) {
    QStringList texts;
    QTimer::singleShot(0, [&texts] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      for (QAction* action : menu->actions()) texts << action->text();
      menu->close();
    });
    open();
    return texts;
  }

  // Songs of the first artist in the Song List, as Copy Selection puts them there.
  static void FillSongList() {
    platform::TreeSelectItem(LibraryTreeView(), platform::TreeFirstRoot(LibraryTreeView()));
    ASSERT_TRUE(HandleCommand(40035));
    ASSERT_GT(SongListTable.count, 0);
    ASSERT_TRUE(SongListHasUnsavedRows());
  }

  test::TempDevice device_;
};

// Find's search text has the focus when Find opens and again after a radio button is tapped,
// so typing goes into it; Escape is Cancel.
TEST_F(KeyboardQtTest, FindKeepsTheFocusOnItsSearchTextAndEscapeCancels) {
  QWidget* atOpen = nullptr;
  QWidget* afterRadio = nullptr;
  QWidget* search = nullptr;
  bool endedByEscape = false;
  qttest::WhileOpen(142, [] { Press(Qt::Key_F, Qt::ControlModifier); }, [&](WindowHandle dialog) {
    search = FocusedControl(dialog, 1065);
    atOpen = QApplication::focusWidget();
    qttest::Tap(FocusedControl(dialog, 1062));  // the Album radio button
    platform::qt::FlushChanges();
    afterRadio = QApplication::focusWidget();
    Press(Qt::Key_Escape);
    endedByEscape = OpenDialog(142) == 0;
  });
  ASSERT_NE(search, nullptr) << "Ctrl+F opened no Find";
  EXPECT_EQ(atOpen, search);
  EXPECT_EQ(afterRadio, search);
  EXPECT_TRUE(endedByEscape);
}

// A dialog with an edit has it focused at once (New Folder names it; Rename and the others get
// their first edit): what the user types goes in without a tap first. Escape is Cancel.
TEST_F(KeyboardQtTest, TheNewFolderNameTakesTypingAtOnceAndEscapeCancels) {
  std::u16string path = u"\\My Documents\\";
  QWidget* focused = nullptr;
  QWidget* edit = nullptr;
  bool asked = true;
  qttest::WhileOpen(144, [&] { asked = AskNewFolderName(0, path); }, [&](WindowHandle dialog) {
    edit = FocusedControl(dialog, 1079);
    focused = QApplication::focusWidget();
    Press(Qt::Key_Escape);
  });
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(focused, edit);
  EXPECT_FALSE(asked) << "Escape did not cancel";
  EXPECT_EQ(path, u"\\My Documents\\");
}

// F10, and Alt pressed and let go alone, open the File menu, which shows its shortcuts beside
// its items.
TEST_F(KeyboardQtTest, AltAndF10OpenTheFileMenuWithItsShortcuts) {
  QStringList byF10 = MenuTexts([] { Press(Qt::Key_F10); });
  QStringList byAlt = MenuTexts([] {
    qttest::Press(Screen(), Qt::Key_Alt, Qt::AltModifier);
  });
  for (const QString& item : {QStringLiteral("New Playlist\tCtrl+N"),
                              QStringLiteral("Open Playlist\tCtrl+O"),
                              QStringLiteral("Save Playlist\tCtrl+S"),
                              QStringLiteral("Save Selected to Playlist\tCtrl+Shift+S"),
                              QStringLiteral("Delete Selection\tDel"), QStringLiteral("Quit\tCtrl+Q")}) {
    EXPECT_TRUE(byF10.contains(item)) << item.toStdString();
  }
  EXPECT_EQ(byAlt, byF10);
  // Alt as part of another key opens nothing.
  QStringList none = MenuTexts([] {
    QWidget* screen = Screen();
    QKeyEvent altDown(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QApplication::sendEvent(screen, &altDown);
    qttest::Press(screen, Qt::Key_X, Qt::AltModifier);
    QKeyEvent altUp(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QApplication::sendEvent(screen, &altUp);
  });
  EXPECT_TRUE(none.isEmpty());
}

// The shortcuts give the commands of their menu items, on the tabs where those are enabled.
TEST_F(KeyboardQtTest, ShortcutsGiveTheirCommandsWhereTheItemIsEnabled) {
  struct Case {
    int key;
    Qt::KeyboardModifiers modifiers;
    int tab;
    int dialog;  // what it opens; 0 for nothing
  };
  const Case cases[] = {
      {Qt::Key_F, Qt::ControlModifier, kTabSongLibrary, 142},
      {Qt::Key_F, Qt::ControlModifier, kTabPlaylists, 0},  // Find is grayed there
      {Qt::Key_O, Qt::ControlModifier, kTabSongLibrary, 143},
      {Qt::Key_S, Qt::ControlModifier, kTabSongList, 143},
      {Qt::Key_F1, Qt::NoModifier, kTabSongLibrary, 149},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    platform::UserChooseTab(TabControl, c.tab);
    platform::qt::FlushChanges();
    ASSERT_EQ(SelectedTab(), c.tab);
    platform::ClearUiEventLog();
    QTimer::singleShot(0, [] {
      Press(Qt::Key_Escape);
      for (int number : {142, 143, 149}) {
        if (WindowHandle open = OpenDialog(number)) platform::EndDialog(open, platform::kIdCancel);
      }
    });
    Press(c.key, c.modifiers);
    std::vector<int> opened = platform::DialogsOpened();
    std::erase(opened, 117);
    EXPECT_EQ(opened, c.dialog == 0 ? std::vector<int>{} : std::vector<int>{c.dialog});
  }
}

// Return in an open drop-down list chooses its item and nothing else: the dialog's default
// button below is not pressed. (Qt's list takes the key at its shortcut override, sent to its
// window, the list and its frame in turn, and closes; the press comes after.)
TEST_F(KeyboardQtTest, ReturnInAnOpenDropDownListOnlyChooses) {
  static constexpr platform::ControlTemplate kControls[] = {
      {1010, platform::ControlKind::DropDownList, u"", 10, 10, 200, 120},
      {1, platform::ControlKind::Button, u"OK", 10, 60, 70, 22, platform::kCsDefaultButton},
  };
  static constexpr platform::DialogTemplate kDialog = {900, u"Choose", 0, 0, 26, 240, 120,
                                                       u"Tahoma", 8, kControls};
  int commands = 0;
  bool open = false;
  QTimer::singleShot(0, [&] {
    WindowHandle dialog = qttest::OpenModalDialog(900);
    auto* combo = qobject_cast<QComboBox*>(FocusedControl(dialog, 1010));
    ASSERT_NE(combo, nullptr);
    combo->showPopup();
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    combo->view()->setCurrentIndex(combo->model()->index(1, 0));
    for (QObject* target : {static_cast<QObject*>(popup->windowHandle()),
                            static_cast<QObject*>(combo->view()), static_cast<QObject*>(popup)}) {
      QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(target, &override);
    }
    combo->hidePopup();  // as the list does on Return
    qttest::Press(combo, Qt::Key_Return);
    open = qttest::OpenModalDialog(900) != 0;
    platform::EndDialog(dialog, platform::kIdCancel);
  });
  platform::RunModalDialogFromTemplate(kDialog, 0, [&](WindowHandle dialog, const platform::Message& m) {
    if (m.kind == platform::MessageKind::Init) {
      for (const char16_t* genre : {u"Rock", u"Rock & Roll", u"Jazz"}) {
        platform::AddListString(platform::DialogItem(dialog, 1010), genre);
      }
    }
    if (m.kind == platform::MessageKind::Command && m.id == 1) ++commands;
    return true;
  });
  EXPECT_TRUE(open) << "Return went on to the dialog";
  EXPECT_EQ(commands, 0);
}

// Rows copied into the Song List and never saved: New Playlist from the Song Library tab,
// Rebuild Library and Quit ask first, and No keeps them (and the program).
TEST_F(KeyboardQtTest, UnsavedSongListRowsAreAskedForAndNoKeepsThem) {
  FillSongList();
  const int32_t rows = SongListTable.count;
  const std::string question = "Clear Song List?: The Song List contains " +
                               std::to_string(rows) +
                               " items which will be erased if you proceed. Continue?";
  struct Case {
    int key;
    Qt::KeyboardModifiers modifiers;
  };
  for (const Case& c : {Case{Qt::Key_N, Qt::ControlModifier}, Case{Qt::Key_F5, Qt::NoModifier},
                        Case{Qt::Key_Q, Qt::ControlModifier}}) {
    SCOPED_TRACE(c.key);
    platform::ClearMessageLog();
    // The Rebuild notice, when it comes, gets OK; the question gets No.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [] {
      if (WindowHandle notice = OpenDialog(149)) platform::EndDialog(notice, 1);
      if (QAbstractButton* no = platform::qt::MessageBoxButton(platform::kIdNo)) no->click();
    });
    watch.start(5);
    Press(c.key, c.modifiers);
    EXPECT_EQ(test::LoggedMessages(), std::vector<std::string>{question});
    EXPECT_EQ(SongListTable.count, rows);
    EXPECT_EQ(SelectedTab(), kTabSongLibrary);
    EXPECT_FALSE(platform::QuitRequested());
  }
}

}  // namespace
