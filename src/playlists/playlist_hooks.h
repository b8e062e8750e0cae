#pragma once
// What the playlist writer and reader need of the Song List page and the Playlists tab, as
// functions that can be replaced (tests drive the writer and reader over a list view of their
// own). By default they are the pages' own functions; a hook left empty does nothing (without
// a Song List view there are no rows to write).

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/ui/ui_types.h"

struct PlaylistHooks {
  // The Song List's list view: its rows in the order shown, each row's image its check image
  // and its parameter the index of its SongListTable entry.
  std::function<platform::WindowHandle()> songListView;
  // Appends a row for the song with the given check image (and its table entry).
  std::function<void(int32_t songIndex, int checkImage)> appendSongListRow;
  // Empties the Song List; its name becomes "Untitled".
  std::function<void()> clearSongList;
  std::function<void(std::u16string_view path)> setSongListName;
  // Every row's entry gets its row's place as its position.
  std::function<void()> renumberSongList;
  std::function<void()> refreshTreeMarks;
  // The Playlists tab's list view: each row's parameter the index of its PlaylistIndexTable
  // record. Without it the index's records that are not removed count as shown.
  std::function<platform::WindowHandle()> playlistsView;
  // Whether a row of the Playlists tab names a record of exactly this path. When set it
  // answers instead of a walk over the rows of playlistsView.
  std::function<bool(std::u16string_view path)> playlistListed;
  std::function<void()> sortPlaylistsByName;
};

// The pages' own functions, where they have them.
PlaylistHooks DefaultPlaylistHooks();
void SetPlaylistHooks(PlaylistHooks hooks);
// Back to DefaultPlaylistHooks().
void ResetPlaylistHooks();
const PlaylistHooks& CurrentPlaylistHooks();

// The Song List's list view, 0 when there is none.
platform::WindowHandle SongListView();
