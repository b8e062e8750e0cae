#include "library/later_hooks.h"

#include "platform/ui_model.h"
#include "shell/main_window.h"
#include "shell/menus.h"
#include "views/library_tree.h"

bool ChooseMissingLibraryFile(std::u16string& /*path*/) {
  // Until the file browser exists the user cannot pick another file: the library is rebuilt.
  return false;
}

void BuildTreeFromTables() {
  if (LibraryTreeView() != 0) {
    BuildLibraryTree();
    return;
  }
  // Without a window there is no tree, but the songs still take the order the tree would give
  // them, so that a library saved from the command line is the one the window would save.
  if (SongSortKey >= kSortByDate && SongSortKey <= kSortByAlbumAndTrack &&
      SongSortKey != AppliedSortKey) {
    SortSongTable(SongSortKey);
    AppliedSortKey = SongSortKey;
  }
}

void SetSongListItemCount(int32_t /*count*/) {}

void SetSongListRedraw(bool /*on*/) {}

void ClearPlaylistsList() {
  // The Playlists list view is not made yet; its page is repainted all the same.
  if (PlaylistsPage != 0) platform::UpdateWindow(PlaylistsPage);
}

void AddPlaylistRow(int32_t /*index*/) {}

void SetMainWindowEnabled(bool enabled) {
  // The current page too, also before the three pages exist (a page of a test or of the
  // command line's window).
  for (platform::WindowHandle window :
       {platform::MainWindow(), TabControl, PageOfTab(kTabSongLibrary), PageOfTab(kTabPlaylists),
        PageOfTab(kTabSongList), platform::CurrentPage()}) {
    if (window != 0) platform::EnableWindow(window, enabled);
  }
}

void RepaintCurrentPage() {
  platform::WindowHandle page = platform::CurrentPage();
  if (page != 0) platform::UpdateWindow(page);
}
