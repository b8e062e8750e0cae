#pragma once
// The Playlists tab: its page with the list view of the playlist index (control 1004), one row
// per playlist the playlist search found or a save added, each row showing its check image
// and naming its PlaylistIndexTable record by its parameter. On this list the user checks
// playlists and copies their songs, renames a playlist file or deletes the checked ones.

#include <cstdint>
#include <string_view>

#include "platform/ui/ui_types.h"

inline constexpr int kPlaylistsViewId = 1004;

// Check images of the rows: the ticked and the empty box of the Song List's images.
inline constexpr int kPlaylistChecked = 0;
inline constexpr int kPlaylistUnchecked = 1;

enum PlaylistsColumn : int {
  kPlaylistsColumnCheck = 0,
  kPlaylistsColumnName = 1,
  kPlaylistsColumnPath = 2,
};

// The Playlists page; 0 while it does not exist.
extern platform::WindowHandle PlaylistsPage;
// Its list view; 0 while there is none.
platform::WindowHandle PlaylistsControl();

// Makes the list view on `page` (nothing when a step fails: no list is shown).
void CreatePlaylistsPageContent(platform::WindowHandle page);
// The page's own messages: Init (the content made, the page remembered), the list's
// notifications (header taps, taps on the check column, double taps), the input panel.
bool PlaylistsPageProc(platform::WindowHandle page, const platform::Message& message);

// What a double tap on a row's path opens: the playlist contents view, installed by the shell.
void SetPlaylistContentsOpener(void (*open)());

// The list emptied (and its page repainted) before a playlist search.
void ClearPlaylistsList();
// A row (unchecked) for record `index` of PlaylistIndexTable, appended after the record was
// added.
void AddPlaylistRow(int32_t index);
// True when a row names a record with exactly this path (case counts): a hash lookup. Without
// a list view every record added and not deleted counts as a row.
bool PlaylistListed(std::u16string_view path);
// The rows the list shows (without a list view, one per record added and not deleted).
int32_t PlaylistsRowCount();

// The last column clicked becomes 0, the direction ascending, and the rows are sorted by name.
void SortPlaylistsByName();
// Sorts by the column's key in the current direction (0 the check image, 1 the name, 2 the
// path, both without regard to case).
void SortPlaylistsByColumn(int column);
// A tap on the column's header: the same column again reverses the direction, then the sort.
void ClickPlaylistsColumn(int column);
int PlaylistsSortColumn();
bool PlaylistsDescending();

// A tap on column 0: images 0 and 1 swap.
void TogglePlaylistCheck(int row);
// Every row's image set to `image`; false (error 1012 shown) when a row refused.
bool SetAllPlaylistChecks(int image);

// Reads every checked playlist, top to bottom, into the Song List with `checkImage` (3: the
// temporary rows of a Play Selection). False when no row is checked ("No Items Were Checked!"),
// a row could not be read, or a reading stopped (the rest are then left unread).
bool CopyCheckedPlaylists(int checkImage);
// Renames the file of the first selected row after asking for the new name (dialog 150) and
// for confirmation; the playlist keeps its folder and its type's extension.
void RenamePlaylist();
// Asks, then deletes the file of every checked row and the row with it.
void DeleteCheckedPlaylists();

// The first selected row's record, -1 when no row is selected.
int32_t SelectedPlaylistRecord();

// Back to a run's start: no page, the sort state at column 0 ascending, no rows.
void ResetPlaylistsTabState();
