/*
 * Keeps the main window's shared state in globals and file-local variables, with small accessors
 * over it. Other shell code asks SelectedTab for the tab number and turns it into a page handle
 * with PageOfTab. A handle of 0 stands for a window that does not exist, which is why the pages
 * are tested before use.
 */
#include "shell/main_window.h"

#include "platform/ui/ui_menu.h"
#include "platform/ui/ui_model.h"
#include "playlists/playlists_tab.h"
#include "playlists/song_list.h"
#include "views/library_tree.h"

using platform::WindowHandle;

WindowHandle TabControl = 0;

// Tahoma, OEM_CHARSET (255), FF_ROMAN (0x10).
ShellFont TitleFont{u"Tahoma", 14, 800, 255, 0x10, false};
ShellFont NormalFont{u"Tahoma", 12, 0, 255, 0x10, false};

namespace {

// The item may be gone from the tree by the time it is read back; OnActivate tests that it still
// exists before selecting it.
TreeItemHandle rememberedTreeItem = 0;

}  // namespace

WindowHandle PageOfTab(int tab) {
  switch (tab) {
    case kTabSongLibrary:
      return LibraryPage;
    case kTabPlaylists:
      return PlaylistsPage;
    case kTabSongList:
      return SongListPage;
    default:
      return 0;
  }
}

int SelectedTab() {
  // Before the tab control exists, and when it reports a negative index, the answer is the Song
  // Library tab, so callers never get a negative number.
  int tab = TabControl == 0 ? kTabSongLibrary : platform::CurrentTab(TabControl);
  return tab < 0 ? kTabSongLibrary : tab;
}

void SetMainWindowEnabled(bool enabled) {
  // The current page too, also before the three pages exist (a page of a test or of the
  // command line's window).
  for (WindowHandle window :
       {platform::MainWindow(), TabControl, PageOfTab(kTabSongLibrary), PageOfTab(kTabPlaylists),
        PageOfTab(kTabSongList), platform::CurrentPage()}) {
    // The current page is usually one of the three pages and is then set twice, to the same state.
    if (window != 0) platform::EnableWindow(window, enabled);
  }
}

void EnableMainWindowAndPage(bool enabled) {
  platform::EnableWindow(platform::MainWindow(), enabled);
  if (platform::CurrentPage() != 0) platform::EnableWindow(platform::CurrentPage(), enabled);
}

void BringMainWindowToFront() {
  if (platform::MainWindow() != 0) platform::SetForegroundWindow(platform::MainWindow());
}

bool MainWindowHasMenuBar() { return platform::CurrentMenuBar() != nullptr; }

void RememberLibraryTreeItem(TreeItemHandle item) { rememberedTreeItem = item; }

TreeItemHandle RememberedLibraryTreeItem() { return rememberedTreeItem; }

void ResetMainWindowState() {
  TabControl = 0;
  rememberedTreeItem = 0;
  // Only the marks are cleared; face, height and weight stay for the next creation.
  TitleFont.created = false;
  NormalFont.created = false;
}
