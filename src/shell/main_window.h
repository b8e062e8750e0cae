#pragma once
// The main window's state: its tab control and the three pages, the fonts, the enabling of
// window and pages, and the tree item chosen again when the window is next activated.

#include <string_view>

#include "platform/ui/ui_types.h"
#include "resources/program_resources.h"

// The tabs of the main window.
inline constexpr int kTabSongLibrary = 0;
inline constexpr int kTabPlaylists = 1;
inline constexpr int kTabSongList = 2;
inline constexpr int kTabCount = 3;

// The tab control (the pages are the library tree's LibraryPage, the Playlists tab's
// PlaylistsPage and the Song List's SongListPage); 0 while it does not exist.
extern platform::WindowHandle TabControl;

// The page of tab 0, 1 or 2 (0 for another number or a page that does not exist).
platform::WindowHandle PageOfTab(int tab);
// The tab selected in the tab control (0 before it exists).
int SelectedTab();

// The two fonts of headings and small labels.
struct ShellFont {
  std::u16string_view face;
  int height = 0;
  int weight = 0;
  int charSet = 0;
  int pitchAndFamily = 0;
  bool created = false;
};
extern ShellFont TitleFont;
extern ShellFont NormalFont;

// The main window, its tab control, its three pages and the current page, disabled while a scan
// runs.
void SetMainWindowEnabled(bool enabled);
// The main window and the current page enabled or disabled together (while a dialog of the
// shell is up).
void EnableMainWindowAndPage(bool enabled);

void BringMainWindowToFront();
// The main window has its menu bar.
bool MainWindowHasMenuBar();

// The tree item selected again when the main window is next activated on the Song Library tab
// (a dialog that chose it while the main window was inactive); 0 for none.
void RememberLibraryTreeItem(TreeItemHandle item);
TreeItemHandle RememberedLibraryTreeItem();

// Back to a run's start: no tab control or remembered tree item, fonts not made.
void ResetMainWindowState();
