#pragma once
// The steps of loading and rebuilding the library that belong to other pieces of the program:
// the library tree, the Song List and Playlists views, the main window and the file browser.
// Each is one function here so that the load and the scans call them in one way; each does the
// simplest sound thing until its piece exists.

#include <cstdint>
#include <string>

// The file browser asking for the library database file when it is missing ("Library File Not
// Found", buttons "Select" and "Rebuild", starting in the folder of `path`). True with `path`
// set to the chosen file after "Select"; false after "Rebuild" or cancel.
bool ChooseMissingLibraryFile(std::u16string& path);

// Builds the library tree from the tables (in the current view order).
void BuildTreeFromTables();

// The Song List view: its item count (LVM_SETITEMCOUNT) and its redrawing (WM_SETREDRAW).
void SetSongListItemCount(int32_t count);
void SetSongListRedraw(bool on);

// The Playlists view: emptied (and its page repainted) before a playlist scan; a row for the
// playlist index record `index` appended after it was added.
void ClearPlaylistsList();
void AddPlaylistRow(int32_t index);

// The main window, its tab control and its three pages, disabled while a scan runs.
void SetMainWindowEnabled(bool enabled);
// Repaints the page that is showing (after a stop question closed over it).
void RepaintCurrentPage();
