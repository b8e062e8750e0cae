#pragma once
// The playlist contents view (dialog 132): the song paths of the playlist of the Playlists
// tab's first selected row, read-only, one per line, as the playlist reader finds them.

#include "resources/resource_ids.h"

inline constexpr int kPlaylistContentsEdit = 1018;

// Opens the view (modal) over the main window. Without a selected row it says so, captioned
// "View File Data"; else its caption is the playlist's file name.
void ShowPlaylistContents();
