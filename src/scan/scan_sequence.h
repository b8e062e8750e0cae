#pragma once
// A scan from start to end: the tables prepared, the walk (a counting and a reading pass for
// songs, one pass for playlists), the library tree built and the library saved, the dialogs
// taken down.

#include "library/scan_progress.h"

// Shows the search dialog and rebuilds the playlist index by a playlist scan. The dialog stays
// up for the load or the song scan that follows.
void BuildPlaylistIndex();

// ScanKind::Library: rebuilds the library from the song files under `defaultSourcePath` (a
// counting pass, then a reading pass). ScanKind::Playlists: rebuilds the playlist index from the
// playlist files under `defaultPlaylistPath`. False when the scan could not be made: its table
// could not be had, or a song scan's root could not be listed or its songs could not be given
// room (the error was shown). A scan the user stopped counts as made.
bool RunScan(ScanKind kind);
