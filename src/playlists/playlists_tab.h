#pragma once
// The Playlists tab: its page and the list of the playlists the playlist search found.

#include <cstdint>

#include "platform/ui/ui_types.h"

// The Playlists page; 0 while it does not exist.
extern platform::WindowHandle PlaylistsPage;

// The page's content, made when the page is created. Nothing yet.
void CreatePlaylistsPageContent(platform::WindowHandle page);

// The list emptied (and its page repainted) before a playlist search.
void ClearPlaylistsList();
// A row for record `index` of PlaylistIndexTable, appended after the record was added.
void AddPlaylistRow(int32_t index);
// The list sorted by name after the playlist search.
void SortPlaylistsByName();

// Back to a run's start: no page.
void ResetPlaylistsTabState();
