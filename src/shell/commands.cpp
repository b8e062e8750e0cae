/*
 * Routes a command number from the main window to the code that runs it. HandleCommand first
 * offers it to four specialised handlers, then to its own switch, and last to the lookups that map
 * a number to a view order or a player type; the first taker ends the search. Toolbar buttons and
 * some commands depend on the selected tab. The toggles and the player choice change the global
 * Preferences and then bring the menu checks in line. The rebuild empties the views and tables
 * before it scans again.
 */
#include "shell/commands.h"

#include "library/tables.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_model.h"
#include "platform/ui/ui_tree_view.h"
#include "playlists/playlists_tab.h"
#include "playlists/song_list.h"
#include "preferences/preferences.h"
#include "resources/product.h"
#include "resources/resource_ids.h"
#include "scan/scan_sequence.h"
#include "shell/find_dialog.h"
#include "shell/help.h"
#include "shell/main_window.h"
#include "shell/menus.h"
#include "shell/network_dialog.h"
#include "shell/notice_dialog.h"
#include "shell/player_launch.h"
#include "shell/playlist_file_commands.h"
#include "shell/playlists_tab_commands.h"
#include "shell/preferences_dialog.h"
#include "shell/repeat_dialog.h"
#include "shell/selection_commands.h"
#include "shell/shut_down.h"
#include "shell/statistics_dialog.h"
#include "tags/tag_update_driver.h"
#include "views/library_tree.h"

namespace {

using platform::WindowHandle;

constexpr std::u16string_view kBuild = u"1012031000";

// Init disables the main window and its page, and the exits below enable them again before the
// dialog ends. A new way out must do the same, or the main window stays disabled.
bool AboutProc(WindowHandle dialog, const platform::Message& message) {
  switch (message.kind) {
    case platform::MessageKind::Init:
      platform::InitShellDialog(dialog, platform::kDsDoneButton);
      platform::SetFont(platform::DialogItem(dialog, kAboutTitle), platform::FontRole::Title);
      platform::SetItemText(dialog, kVersionText, u"Version " + std::u16string(kProductVersion));
      platform::SetItemText(dialog, kAboutBuild, u"Build " + std::u16string(kBuild));
      platform::SetFont(platform::DialogItem(dialog, kVersionText), platform::FontRole::Normal);
      platform::SetFont(platform::DialogItem(dialog, kAboutBuild), platform::FontRole::Normal);
      EnableMainWindowAndPage(false);
      return true;
    case platform::MessageKind::Command:
      if (message.id != platform::kIdOk && message.id != platform::kIdCancel) return false;
      // OK and Cancel close the box just as Close does.
      [[fallthrough]];
    case platform::MessageKind::Close:
      EnableMainWindowAndPage(true);
      platform::EndDialog(dialog, platform::kIdOk);
      return true;
    default:
      return false;
  }
}

}  // namespace

void ShowAboutBox() { platform::RunModalDialog(kAboutDialog, platform::CurrentPage(), AboutProc); }

void QuitProgram() {
  DestroyMenuBar();
  ShutDown();
  // Posted last, so the teardown is done by the time the message loop receives the quit message.
  platform::PostQuitMessage(0);
}

void RebuildLibrary() {
  // A hidden notice counts as agreement; otherwise only the result 1 goes on. Both questions come
  // before anything is cleared, so a refusal leaves the library as it was.
  if (!Preferences.hideRebuildMessage && RunNoticeDialog(NoticeMode::Rebuild) != 1) return;
  if (!MayDiscardSongList()) return;
  RebuildLibraryNow();
}

void RebuildLibraryNow() {
  platform::SetWaitCursor();
  // The song list, the tree and the playlists list are emptied before the tables are reset, so
  // they do not go on showing entries from the old tables.
  ClearSongList();
  platform::TreeDeleteAll(LibraryTreeView());
  ClearPlaylistsList();
  if (!ResetAllTables()) {
    // The tables are gone: scanning into them would lose the preset genres.
    platform::SetArrowCursor();
    return;
  }

  platform::UpdateWindow(LibraryPage);
  if (SelectedTab() != kTabSongLibrary) SwitchToTab(kTabSongLibrary);
  if (LibraryPage != 0) platform::ShowWindow(LibraryPage, true);
  if (TabControl != 0) platform::UpdateWindow(TabControl);
  UpdateMenus(kTabSongLibrary);
  // Keeps the user out of the page while the scan runs. It is disabled only after the early return
  // above, which therefore has just the cursor to restore.
  if (LibraryPage != 0) platform::EnableWindow(LibraryPage, false);

  AppliedSortKey = -1;
  SongSortKey = Preferences.sortByDate;
  BuildPlaylistIndex();
  // A stop already requested skips the scan, but the cursor and the page are still restored below.
  if (!StopFlag) RunScan(ScanKind::Library);

  platform::SetArrowCursor();
  if (LibraryPage != 0) platform::EnableWindow(LibraryPage, true);
}

void ToggleRepeat() {
  if (Preferences.repeat) {
    // Switching off needs no dialog; switching on takes effect only when the dialog returns 1.
    Preferences.repeat = false;
  } else if (RunRepeatDialog(platform::MainWindow()) == 1) {
    Preferences.repeat = true;
  }
  platform::CheckMenuItem(ToolsMenu, kCommandRepeat, Preferences.repeat);
  // The label is built after the flag is settled, and refreshed even when the dialog was
  // cancelled.
  platform::SetMenuItemText(ToolsMenu, kCommandRepeat, RepeatMenuLabel());
}

void ToggleShuffle() {
  Preferences.shuffle = !Preferences.shuffle;
  platform::CheckMenuItem(ToolsMenu, kCommandShuffle, Preferences.shuffle);
}

void ChoosePlayer(int command) {
  int32_t type = PlaylistTypeOfCommand(command);
  // A command that maps to no player type leaves the preference, the menu and the saved file
  // untouched.
  if (type < 0) return;
  Preferences.playlistType = type;
  CheckPlayerMenuItem(type);
  SavePreferences();
}

bool HandleCommand(int command) {
  if (HandlePlayerLaunchCommand(command)) return true;
  if (HandlePlaylistsTabCommand(command)) return true;
  if (HandlePlaylistFileCommand(command)) return true;
  if (HandleSelectionCommand(command)) return true;
  switch (command) {
    case kCommandAbout:
      ShowAboutBox();
      return true;
    case kCommandQuit:
      QuitProgram();
      return true;
    case kCommandRebuildLibrary:
      RebuildLibrary();
      return true;
    case kCommandPreferences:
      RunPreferencesDialog();
      return true;
    case kCommandRepeat:
      ToggleRepeat();
      return true;
    case kCommandHelp:
      ShowHelp();
      return true;
    case kCommandMapNetwork:
      MapNetworkConnection();
      return true;
    case kCommandShuffle:
      ToggleShuffle();
      return true;
    case kCommandViewFileData:
    case kToolbarFourth:
      // The fourth button moves the selection up on the Song List tab and edits tags on the
      // library tab. On another tab the command falls through to the lookups after the switch.
      if (command == kToolbarFourth && SelectedTab() == kTabSongList) {
        MoveSongListSelectionUp();
        return true;
      }
      if (SelectedTab() != kTabSongLibrary) break;
      EditSongTags();
      return true;
    case kToolbarFifth:
      if (SelectedTab() == kTabSongLibrary) {
        RunFindDialog();
        return true;
      }
      if (SelectedTab() != kTabSongList) break;
      MoveSongListSelectionDown();
      return true;
    case kCommandStatistics:
      RunStatisticsDialog();
      return true;
    case kCommandFind:
      // Reported as handled on every tab, though the dialog opens only over the library.
      if (SelectedTab() == kTabSongLibrary) RunFindDialog();
      return true;
    default:
      break;
  }
  // Zero is a valid view order, so only a negative result means no match.
  if (int32_t view = ViewOrderOfCommand(command); view >= 0) {
    SetViewOrder(view);
    return true;
  }
  // Tested here as well because ChoosePlayer returns nothing, and an unknown command must end in
  // false.
  if (PlaylistTypeOfCommand(command) >= 0) {
    ChoosePlayer(command);
    return true;
  }
  return false;
}
