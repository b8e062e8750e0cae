/*
 * Routes the messages of the main window and its pages to the commands, menus and page contents,
 * and decides when a close request may end the program. Handlers that may run long open a
 * WorkScope, which counts nested work in one shared depth. RequestClose exits at once at depth 0;
 * otherwise it sets a flag that the outermost WorkScope acts on when it ends.
 * CreateMainWindowPages must run after the menu bar is made, since the pages are sized to the
 * window only when there is one.
 */
#include "shell/main_window_proc.h"

#include "platform/ui/ui_model.h"
#include "platform/ui/ui_tree_view.h"
#include "playlists/playlists_tab.h"
#include "playlists/song_list.h"
#include "playlists/song_list_page.h"
#include "preferences/preferences.h"
#include "shell/commands.h"
#include "shell/main_window.h"
#include "shell/menus.h"
#include "shell/player_launch.h"
#include "shell/playlist_file_commands.h"
#include "shell/shut_down.h"
#include "views/library_tree.h"

using platform::Message;
using platform::MessageKind;
using platform::WindowHandle;

namespace {

constexpr int kTabStripAllowance = 47;

// The number of WorkScope objects alive. A command that makes a page handle a message raises it to
// 2, and the close waits until it is back at 0.
int workDepth = 0;
bool closeHeld = false;

// A page's procedure: the content's own; Close is handed to the main window, and an activated
// page makes the main window the active one.
template <bool (*Content)(WindowHandle, const Message&)>
bool PageProc(WindowHandle page, const Message& message) {
  // Close never reaches the content. Activate does: after bringing the main window forward it goes
  // on to Content like other messages.
  if (message.kind == MessageKind::Close) {
    Message close;
    close.kind = MessageKind::Close;
    platform::SendWindowMessage(platform::MainWindow(), close);
    return true;
  }
  if (message.kind == MessageKind::Activate && message.code != 0) BringMainWindowToFront();
  return Content(page, message);
}

WindowHandle CreatePage(platform::WindowProc proc) {
  // What a page does for the user counts as work under way; its close goes to the main window.
  auto working = [proc](WindowHandle page, const Message& message) {
    // Close is passed on without a WorkScope. Counted as work, it would make RequestClose find a
    // depth above 0 and hold the close on account of the close itself.
    if (message.kind == MessageKind::Close) return proc(page, message);
    WorkScope work;
    return proc(page, message);
  };
  WindowHandle page =
      platform::CreateDialogWindow(kPageTemplate, platform::MainWindow(), std::move(working));
  // Without a menu bar the page keeps the size its template gave it.
  if (page != 0 && MainWindowHasMenuBar()) {
    platform::Rect rect = platform::WindowRect(platform::MainWindow());
    rect.height -= kTabStripAllowance;
    platform::MoveWindow(page, rect);
  }
  return page;
}

void OnActivate(bool activated) {
  int tab = SelectedTab();
  if (!activated) {
    // The selection is saved on leaving. A dialog that then calls RememberLibraryTreeItem replaces
    // it, and its choice is selected on return.
    if (tab == kTabSongLibrary) RememberLibraryTreeItem(platform::TreeSelection(LibraryTreeView()));
    return;
  }
  UpdateMenus(tab);
  if (tab == kTabSongLibrary) {
    WindowHandle tree = LibraryTreeView();
    TreeItemHandle remembered = RememberedLibraryTreeItem();
    // The tree may have been refilled while the window was inactive, so a remembered handle is
    // used only if its item still exists.
    if (remembered != 0 && platform::TreeItemExists(tree, remembered)) {
      platform::TreeSelectItem(tree, remembered);
    }
  }
  platform::UpdateWindow(PageOfTab(tab));
  platform::UpdateWindow(TabControl);
  BringMainWindowToFront();
}

}  // namespace

WorkScope::WorkScope() { ++workDepth; }

WorkScope::~WorkScope() {
  // The count drops first, so just the outermost scope sees 0. The flag is cleared before the
  // question about the Song List: if the user refuses, the close is dropped and the next piece of
  // work does not ask again.
  if (--workDepth == 0 && closeHeld) {
    closeHeld = false;
    if (!ShutDownDone() && MayDiscardSongList()) QuitProgram();
  }
}

// The Playlists page, the Song List page with its name label, the Song Library page.
void CreateMainWindowPages() {
  PlaylistsPage = CreatePage(PageProc<PlaylistsPageProc>);
  SongListPage = CreatePage(PageProc<SongListPageProc>);
  SetSongListName(u"Untitled");
  // The name label is stretched from the left edge over the main window's width; a page without
  // the label is left alone.
  if (WindowHandle label = platform::DialogItem(SongListPage, kSongListNameLabel)) {
    platform::ShowWindow(label, true);
    platform::Rect rect = platform::WindowRect(label);
    rect.x = 0;
    rect.width = platform::WindowRect(platform::MainWindow()).width;
    platform::MoveWindow(label, rect);
  }
  // This page is made without PageProc, so LibraryPageProc itself receives Close and Activate.
  CreatePage(LibraryPageProc);
  FitLibraryTreeToPage();
}

bool MainWindowProc(WindowHandle, const Message& message) {
  switch (message.kind) {
    case MessageKind::Command: {
      // Quit is handled before the WorkScope is opened, so that it can exit at once when nothing
      // else is running.
      if (message.id == kCommandQuit) {
        RequestClose();
        return true;
      }
      WorkScope work;
      return HandleCommand(message.id);
    }
    case MessageKind::Notify: {
      if (message.id != kTabControlId || message.notify.code != platform::kTcnSelChange) {
        return false;
      }
      WorkScope work;
      // The user has already moved the tab control, so ShowTab is enough here and SwitchToTab is
      // not needed.
      ShowTab(SelectedTab());
      return true;
    }
    case MessageKind::KeyDown: {
      if (!Preferences.useAction || SelectedTab() != kTabSongLibrary) return false;
      WorkScope work;
      return HandleActionKey(message.id) != 0;
    }
    case MessageKind::Close:
    // Destroy takes the same way as Close; once the shutdown is done RequestClose returns without
    // doing anything.
    case MessageKind::Destroy:
      RequestClose();
      return true;
    case MessageKind::Activate:
      OnActivate(message.code != 0);
      return true;
    case MessageKind::Timer: {
      WorkScope work;
      return HandlePlayerLaunchTimer(message.id);
    }
    case MessageKind::ButtonDown:
      if (SelectedTab() != kTabSongList) return false;
      BeginSongListDragAt(message.x, message.y);
      return true;
    default:
      return false;
  }
}

void RequestClose() {
  if (ShutDownDone()) return;
  if (workDepth == 0) {
    if (MayDiscardSongList()) QuitProgram();
    return;
  }
  // Set before the tap, so that code run by the tap already sees CloseHeld() as true. Further
  // requests during the same work leave one held close, not several.
  closeHeld = true;
  // A stoppable piece of work asks whether to stop, as for a tap on the screen.
  platform::UserTapScreen();
}

bool CloseHeld() { return closeHeld; }

// Leaves the depth alone, so it can be called inside a WorkScope; ResetWorkUnderWay also zeroes
// the depth and would unbalance a scope still open.
void ForgetHeldClose() { closeHeld = false; }

void ResetWorkUnderWay() {
  workDepth = 0;
  closeHeld = false;
}
