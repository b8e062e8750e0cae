#pragma once
// Reading the library at start-up or rebuilding it by a scan of the device, with the two
// progress dialogs and the stop check that every long library operation polls.

#include <cstdint>
#include <string_view>

#include "platform/ui_types.h"

// What a scan or a stop check is about; it chooses the root folder of a scan and the words of
// the stop question.
enum class ScanKind { Library = 0, Playlists = 1, FileTags = 2 };

// Set when the user has confirmed a stop; while it is set every stop check answers "stop".
extern bool StopFlag;

// The stop check: true while the user has not asked to stop. A tap on the screen since the
// last poll asks the question of `kind`; Yes sets StopFlag.
bool ContinueScan(ScanKind kind);

// The search dialog (template 119: looking for playlists, counting song files) and the progress
// dialog (template 116: reading the library file, reading song files); 0 while not shown.
extern platform::WindowHandle SearchDialog;
extern platform::WindowHandle ProgressDialog;

// Moves the current progress bar (that of whichever progress dialog is up) to `position` and
// repaints its dialog. Used between the lines of the library file and the files of a scan.
void MoveScanProgress(int32_t position);

// The search dialog's running count, "Found: <count>", repainted.
void ShowFoundCount(int32_t count);
// The song file being read in the progress dialog, with the progress bar at `position`.
void ShowSongBeingRead(std::u16string_view path, int32_t position);
// Disables both dialogs (while a question is up), or enables and repaints them.
void SetScanDialogsEnabled(bool enabled);
// Destroys both dialogs where they exist.
void DestroyScanDialogs();

// Shows the search dialog and rebuilds the playlist index by a playlist scan. The dialog stays
// up for the load or the song scan that follows.
void BuildPlaylistIndex();

// Brings the library into the tables at start-up: read from the library database file, or
// rebuilt by a song scan when the `rebuild` preference is on, `forceRebuild` is true, or the
// file is missing or corrupt. Returns where the library came from.
enum class LibrarySource { File, Scan };
LibrarySource LoadSongLibrary(bool forceRebuild);

// ScanKind::Library: rebuilds the library from the song files under `defaultSourcePath` (a
// counting pass, then a reading pass). ScanKind::Playlists: rebuilds the playlist index from the
// playlist files under `defaultPlaylistPath`. False when the scan could not be made: its table
// could not be had, or a song scan's root could not be listed or its songs could not be given
// room (the error was shown). A scan the user stopped counts as made.
bool RunScan(ScanKind kind);
