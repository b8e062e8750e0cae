// The playlist contents view (dialog 132) and the Playlists tab's commands, in the started
// program on the headless backend.

#include "library/tables.h"
#include "platform/ui/ui_list_view.h"
#include "playlists/playlists_tab.h"
#include "scan/song_intake.h"
#include "shell/commands.h"
#include "shell/main_window.h"
#include "shell/menus.h"
#include "shell/playlist_contents_dialog.h"
#include "shell/playlists_tab_commands.h"
#include "shell/start_up.h"
#include "shell_test_support.h"

namespace {

using namespace shell_test;
using platform::WindowHandle;

// Runs the playlist contents view and the Playlists tab's commands in the started program. The
// fixture writes playlist files to the device, starts the program, moves to the Playlists tab and
// clears both logs, so a test sees just what its own commands cause. A test selects rows by name,
// scripts the dialog and only then sends the command: the script runs while the dialog is open and
// copies what it shows into the fixture, where the test reads it once the command has returned.
std::string Utf16le(std::string_view ascii) {
  std::string bytes;
  for (char c : ascii) {
    bytes.push_back(c);
    bytes.push_back('\0');
  }
  return bytes;
}

class PlaylistContentsTest : public ShellTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, and the files are written before StartUp, so they are on the
    // device when the program starts.
    ShellTest::SetUp();
    test::WriteDeviceFile(u"\\Lists\\mix.m3u",
                          "#EXTM3U\r\n#EXTINF:215,Artist - One\r\n\\Music\\one.mp3\r\n"
                          "#EXTINF:-1,Two\r\n\\Music\\two.mp3\r\n");
    // The PDL is written as two bytes for each character, low byte first and without a byte order
    // mark, while the other files are plain single-byte text.
    test::WriteDeviceFile(u"\\Lists\\single.pdl",
                          Utf16le("\\Music\\one.mp3\r\n\\My Documents\\PocketMVPFiller.ogg\r\n"));
    test::WriteDeviceFile(u"\\Lists\\gone.asx", "<asx>");
    test::WriteDeviceFile(u"\\Lists\\notes.txt", "\\Music\\one.mp3\r\n");
    ASSERT_TRUE(StartUp());
    // A save under another extension lists such a file too.
    AddPlaylistToIndex(u"\\Lists\\notes.txt", u"notes.txt");
    platform::UserChooseTab(TabControl, kTabPlaylists);
    ASSERT_EQ(SelectedTab(), kTabPlaylists);
    view_ = PlaylistsControl();
    // Cleared last, so that what the start and the tab change logged is not counted against a
    // test.
    platform::ClearMessageLog();
    platform::ClearUiEventLog();
  }

  // Sets the state of each row, not just the matching one, so an earlier selection goes away. With
  // an empty name no named row matches, and nothing is left selected.
  void Select(std::u16string_view name) {
    for (int row = 0; row < platform::ListRowCount(view_); ++row) {
      platform::ListSetRowSelected(
          view_, row, platform::ListCellText(view_, row, kPlaylistsColumnName) == name);
    }
  }

  struct Shown {
    std::u16string caption;
    std::u16string text;
    // Starts as true, so the check that the main window is disabled fails if the script never ran.
    bool mainWindowEnabled = true;
    platform::Rect rect;
  };
  // The next opening of dialog 132, as it shows, then closed with its Done button.
  Shown& WatchContents() {
    // Only registers the script; the dialog opens later, with the caller's command. The returned
    // reference is to the fixture's own record, so the caller reads the new values through it
    // after that command. The texts are taken before the tap on Done, while the controls still
    // exist.
    platform::ScriptDialog(kPlaylistContentsDialog,
                           {platform::RunAction([this](WindowHandle dialog) {
                              shown_.caption = platform::WindowText(dialog);
                              shown_.text = platform::ItemText(dialog, kPlaylistContentsEdit);
                              shown_.mainWindowEnabled =
                                  platform::IsWindowEnabled(platform::MainWindow());
                              shown_.rect = platform::WindowRect(dialog);
                            }),
                            platform::TapAction(platform::kIdOk)});
    return shown_;
  }

  WindowHandle view_ = 0;
  Shown shown_;
};

TEST_F(PlaylistContentsTest, CaptionIsTheFileNameAndTheTextItsPaths) {
  // Removed after the start, so its row is still in the list and the view meets a file that is no
  // longer there.
  std::filesystem::remove(device_.Host(u"\\Lists\\gone.asx"));
  struct Case {
    std::u16string selected;  // empty: no row selected
    std::string caption;
    std::string text;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {u"", "View File Data", "No Playlist file was selected!", {}},
      // Only the path lines of an M3U.
      {u"mix", "mix.m3u", "\\Music\\one.mp3\r\n\\Music\\two.mp3\r\n", {}},
      // A one-song PDL shows its song without the filler.
      {u"single", "single.pdl", "\\Music\\one.mp3\r\n", {}},
      // An extension of none of the six formats: an empty view named by the file.
      {u"notes", "notes.txt", "", {}},
      {u"gone", "gone.asx", "", {"Error 1061: \\Lists\\gone.asx does not exist!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    Select(c.selected);
    platform::ClearMessageLog();
    Shown& shown = WatchContents();
    ASSERT_TRUE(HandleCommand(kCommandViewFileData));
    EXPECT_EQ(test::Printable(shown.caption), c.caption);
    EXPECT_EQ(test::Printable(shown.text), c.text);
    EXPECT_EQ(test::LoggedMessages(), c.messages);
    // The first value was taken while the dialog was open, the second is read after it closed: the
    // main window is disabled just for that time.
    EXPECT_FALSE(shown.mainWindowEnabled);
    EXPECT_TRUE(platform::IsWindowEnabled(platform::MainWindow()));
  }
  // Over the main window, ending 26 pixels higher.
  platform::Rect main = platform::WindowRect(platform::MainWindow());
  // A main window of 240 by 320 would give a dialog of 240 by 294 at the same corner.
  EXPECT_EQ(shown_.rect, (platform::Rect{main.x, main.y, main.width, main.height - 26}));
}

TEST_F(PlaylistContentsTest, TheTabsCommandsRenameAndShowOnlyOnThePlaylistsTab) {
  Select(u"mix");
  struct Case {
    int tab;
    int command;
    bool handled;
    std::vector<int> dialogs;
  };
  // A toolbar button's meaning depends on the tab: the fifth one opens 132 on the Playlists tab
  // and 142 on the Song Library tab. A command that does not belong to the tab returns false and
  // opens nothing.
  const Case cases[] = {
      {kTabPlaylists, kCommandViewFileData, true, {132}},
      {kTabPlaylists, kToolbarFifth, true, {132}},
      {kTabPlaylists, kCommandRenamePlaylist, true, {150}},
      {kTabPlaylists, kToolbarFourth, true, {150}},
      {kTabSongList, kCommandRenamePlaylist, false, {}},
      {kTabSongLibrary, kCommandRenamePlaylist, false, {}},
      {kTabSongLibrary, kToolbarFifth, true, {142}},  // Find on that tab
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // The tab is chosen before the log is cleared, so the comparison covers the command alone.
    platform::UserChooseTab(TabControl, c.tab);
    platform::ClearUiEventLog();
    platform::ScriptDialog(150, {platform::TapAction(platform::kIdCancel)});
    EXPECT_EQ(HandleCommand(c.command), c.handled);
    EXPECT_EQ(DialogsAfterPages(), c.dialogs);
    // Rows that never open dialog 150 leave its script unused; without this it would wait for a
    // later row.
    platform::ClearDialogScripts();
  }
  // Both renames were cancelled, so the file keeps its name.
  EXPECT_TRUE(test::DeviceFileExists(u"\\Lists\\mix.m3u"));
}

}  // namespace
