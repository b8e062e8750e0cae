#pragma once
// The stop check that every long library operation polls, and the two dialogs that show a
// scan's or a load's progress: the search dialog (template 119: looking for playlists, counting
// song files) and the progress dialog (template 116: reading the library file, reading song
// files).

#include <cstdint>
#include <string_view>

#include "platform/ui/ui_types.h"

// What a scan or a stop check is about; it chooses the root folder of a scan and the words of
// the stop question.
enum class ScanKind { Library = 0, Playlists = 1, FileTags = 2 };

// Set when the user has confirmed a stop; while it is set every stop check answers "stop".
extern bool StopFlag;

// The stop check: true while the user has not asked to stop. A tap on the screen since the
// last poll asks the question of `kind`; Yes sets StopFlag.
bool ContinueScan(ScanKind kind);
// Repaints the page that is showing (after a stop question closed over it).
void RepaintCurrentPage();

// The two dialogs; 0 while not shown.
extern platform::WindowHandle SearchDialog;
extern platform::WindowHandle ProgressDialog;

// The three reports of long work below are shown, and their dialogs repainted, at most every
// 50 ms of the tick count (the first into a new dialog at once), and whatever is still to be
// shown goes up before the dialogs are disabled for a question and before a step is shown.
//
// Moves the current progress bar (that of whichever progress dialog is up) to `position`.
// Used between the lines of the library file and the files of a scan.
void MoveScanProgress(int32_t position);
// The search dialog's running count, "Found: <count>".
void ShowFoundCount(int32_t count);
// The song file being read in the progress dialog, with the progress bar at `position`.
void ShowSongBeingRead(std::u16string_view path, int32_t position);
// Disables both dialogs (while a question is up), or enables and repaints them; both show
// what was reported to them first.
void SetScanDialogsEnabled(bool enabled);
// Destroys both dialogs where they exist.
void DestroyScanDialogs();

// The search dialog shown (a shown one made anew), or destroyed.
void CreateSearchDialog();
void DestroySearchDialog();
// The search dialog's status line ("Looking for Song Files"), repainted.
void SetSearchStatus(std::u16string_view text);

// What the progress dialog shows: a scan building the library (its counts from the song
// counters) or the library file being read (`announcedTotal` songs).
enum class ProgressMode { Building = 0, Reading = 1 };
// Shows the progress dialog (a shown one made anew). False, after "Error Creating Dialog!"
// with `failureCode`, when it could not be made; the work goes on without it.
bool CreateProgressDialog(ProgressMode mode, int failureCode, int32_t announcedTotal = 0);
void DestroyProgressDialog();
// Back to a run's start: no dialog, no progress bar, StopFlag off.
void ResetScanProgress();

// The progress dialog's subject line (the library file, the song being read).
void SetProgressSubject(std::u16string_view text);
// A step that cannot be stopped (saving the library, building the tree) in the progress
// dialog's subject line, its stop hint gone.
void ShowProgressStep(std::u16string_view text);
