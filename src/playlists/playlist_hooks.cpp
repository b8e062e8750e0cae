/*
 * Keeps one set of replaceable functions for the whole program, which every function but
 * DefaultPlaylistHooks reaches through Hooks().
 */
#include "playlists/playlist_hooks.h"

#include <utility>

#include "playlists/playlists_tab.h"
#include "playlists/song_list.h"

namespace {

PlaylistHooks& Hooks() {
  // Filled on the first call, so use does not depend on the order in which files initialise their
  // statics.
  static PlaylistHooks hooks = DefaultPlaylistHooks();
  return hooks;
}

}  // namespace

PlaylistHooks DefaultPlaylistHooks() {
  PlaylistHooks hooks;
  hooks.songListView = SongListControl;
  hooks.appendSongListRow = AppendSongListRow;
  hooks.clearSongList = ClearSongList;
  hooks.setSongListName = SetSongListName;
  hooks.renumberSongList = RenumberSongList;
  hooks.refreshTreeMarks = RefreshTreeMarks;
  hooks.playlistsView = PlaylistsControl;
  hooks.playlistListed = PlaylistListed;
  hooks.sortPlaylistsByName = SortPlaylistsByName;
  return hooks;
}

void ResetPlaylistHooks() { Hooks() = DefaultPlaylistHooks(); }

void SetPlaylistHooks(PlaylistHooks hooks) { Hooks() = std::move(hooks); }

const PlaylistHooks& CurrentPlaylistHooks() { return Hooks(); }

// Calling an empty std::function throws, so an unset hook gives 0 instead.
platform::WindowHandle SongListView() {
  return Hooks().songListView ? Hooks().songListView() : 0;
}
