#pragma once
// What loading, rebuilding and resetting the library cause in the pieces above the library: the
// library tree, the Song List and Playlists views, the main window, and the song scan the load
// falls back to. Those pieces install their functions; a hook that is not installed does nothing.

#include <cstdint>
#include <functional>
#include <utility>

struct LibraryHooks {
  // The tables were filled anew: the library tree is built from them in the current view order.
  std::function<void()> buildTree;
  // The Song List view: its item count (LVM_SETITEMCOUNT) and its redrawing (WM_SETREDRAW).
  std::function<void(int32_t count)> setSongListItemCount;
  std::function<void(bool on)> setSongListRedraw;
  // The Playlists view: emptied (and its page repainted) before a playlist scan; a row for
  // record `index` of PlaylistIndexTable appended after it was added.
  std::function<void()> clearPlaylistsList;
  std::function<void(int32_t index)> addPlaylistRow;
  // The main window, its tab control and its pages, disabled while a scan runs.
  std::function<void(bool enabled)> setMainWindowEnabled;
  // Rebuilds the library by a song scan (the load does when the file is missing or corrupt).
  std::function<bool()> rebuildLibrary;
  // Gives back the folder listings a playlist scan kept for a song scan that is not coming (the
  // library is read from its file instead).
  std::function<void()> forgetScanListings;
  // The Song List's own reset (its name, its list view), run before SongListTable is emptied.
  std::function<void()> resetSongListRows;
};

void InstallLibraryHooks(LibraryHooks hooks);
const LibraryHooks& InstalledLibraryHooks();

// Runs `hook` (a member of the installed hooks) when it is installed.
template <class Hook, class... Args>
void RunLibraryHook(Hook LibraryHooks::*hook, Args&&... args) {
  const Hook& function = InstalledLibraryHooks().*hook;
  if (function) function(std::forward<Args>(args)...);
}
