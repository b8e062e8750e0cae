#pragma once
// The commands that act on the Playlists tab's selected row while that tab shows: Rename
// Playlist (40038, toolbar 40040) and View Playlist Contents (40033, toolbar 40041).

#include "resources/resource_ids.h"

// Runs the command when the Playlists tab shows and the command is one of these; false
// otherwise (the other tabs give these numbers their own meaning).
bool HandlePlaylistsTabCommand(int command);
