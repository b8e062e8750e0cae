#pragma once
// The Song List: the songs the user gathers into a playlist. Two halves kept in step: the
// entries of SongListTable and the rows of the list view on the Song List tab (control 1004),
// each row showing its check image and naming its entry by its parameter. Without the list
// view (before the page exists) only the table entries are made.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/ui_types.h"
#include "resources/resource_ids.h"

// The widest the Song List's name may be drawn, in pixels.
inline constexpr int kSongListNameWidth = 220;
// The list view on the Song List page.
inline constexpr int kSongListViewId = 1004;

// Check images of the rows (the list's image list: ticked box, empty box, "no" sign, notes).
inline constexpr int kSongRowChecked = 0;
inline constexpr int kSongRowUnchecked = 1;
inline constexpr int kSongRowTemporary = 3;

// The columns: 0 the check image, then the song's texts, 11 the hidden "listSort" position.
enum SongListColumn : int {
  kColumnCheck = 0,
  kColumnSong = 1,
  kColumnAlbum = 2,
  kColumnArtist = 3,
  kColumnGenre = 4,
  kColumnTrack = 5,
  kColumnSize = 6,
  kColumnDate = 7,
  kColumnType = 8,
  kColumnSort = 9,
  kColumnPath = 10,
  kColumnPosition = 11,
  kSongListColumnCount = 12,
};

// The Song List page; 0 while it does not exist.
extern platform::WindowHandle SongListPage;
// Its list view; 0 while there is none.
platform::WindowHandle SongListControl();

// Appends a row for the song at the end with the check image, and its entry (position = its
// row). When the table cannot grow, "Error Reallocating Memory!" (2057) and nothing is added.
void AppendSongListRow(int32_t songIndex, int checkImage);
// Deletes the row and its entry; every other row keeps its song, image, place and position.
void RemoveSongListRow(int row);
// Empty table and rows, the name "Untitled". When no fresh table can be had the error (1018)
// is shown and the table stays empty with no room: appends are refused until the next clear.
void ClearSongList();
// Rows were added (not the temporary rows of a play) since the Song List was last cleared, or
// since MarkSongListSaved: the user would lose them with the list.
bool SongListHasUnsavedRows();
// The Song List as it is now has been saved or opened.
void MarkSongListSaved();
// Every row's entry gets its row's place as its position.
void RenumberSongList();
// Sorts the rows by the column's key, ascending or descending by the direction flag, then
// renumbers.
void SortSongListByColumn(int column);
// A tap on the column's header: the same column again reverses the direction, then the sort.
void ClickSongListColumn(int column);
// The highlighted rows moved one place up or down, as the positions say (no renumbering).
void MoveSongListSelectionUp();
void MoveSongListSelectionDown();
// Every row's check image set to `image`; false (error 1011 shown) when a row refused.
bool SetAllSongListChecks(int image);
// Asks, then removes every checked row and refreshes the tree marks.
void DeleteCheckedSongListRows();
// Removes the rows a Play Selection added (image 3).
void RemoveTemporarySongListRows();
// Appends every song of the library tree, top-level node by node, then refreshes the marks.
void CopyAllSongsToSongList();
// The library tree's nodes marked where their songs are in the Song List.
void RefreshTreeMarks();

// A tap on column 0: image 0 and 1 swap, 3 stays.
void ToggleSongListCheck(int row);
// The "Sort" column's edit: dialog 101 with the song's sort order text.
void EditSongListSortOrder(int row);

// The text of column 1..11 for the row naming entry `entry`.
std::u16string SongListCellText(uint64_t entry, int column);

// The last column clicked and the direction flag.
int SongListSortColumn();
bool SongListDescending();

// The Song List's file name ("Untitled" without a file), kept and shown in label 1016.
void SetSongListName(std::u16string_view name);
const std::u16string& SongListName();
// Shows the end of `name` in label 1016, cut from the front to fit 220 pixels.
void ShowSongListName(std::u16string_view name);
// The part of `name` ShowSongListName shows.
std::u16string FittedSongListName(std::u16string_view name);

// The Song List view: its item count (LVM_SETITEMCOUNT) and its redrawing (WM_SETREDRAW).
void SetSongListItemCount(int32_t count);
void SetSongListRedraw(bool on);

// The Song List's own part of a table reset (installed as the tables' Song List reset hook):
// rows deleted, entries dropped, the name "Untitled".
void ResetSongListRows();

// Back to a run's start: no page, the name "Untitled", the sort state and drag idle.
void ResetSongListState();
