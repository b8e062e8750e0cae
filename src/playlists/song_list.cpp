/*
 * Keeps the Song List as two linked parts: entries in SongListTable, which name songs by index,
 * and list rows, whose parameter is the index of their entry. Sorting and moving change the row
 * order and leave entries in place; removing rows closes the table up and rewrites the parameters.
 * Cell texts are looked up through entry and song when asked for. The marks in the library tree
 * are worked out from the entries, so RefreshTreeMarks has to run after the table has changed. The
 * name and the unsaved flag live here as well.
 */
#include "playlists/song_list.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "library/tables.h"
#include "platform/code_page.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_list_view.h"
#include "platform/ui/ui_model.h"
#include "platform/ui/ui_tree_view.h"
#include "playlists/song_list_order.h"
#include "playlists/song_list_page.h"
#include "playlists/sort_order_dialog.h"
#include "playlists/tree_selection.h"
#include "text/messages.h"
#include "text/text_helpers.h"
#include "views/library_tree.h"

platform::WindowHandle SongListPage = 0;

namespace {

using platform::WindowHandle;

constexpr size_t kShownNameLength = 64;
constexpr int kErrorGrowingSongList = 2057;
constexpr int kErrorRenumbering = 2073;
constexpr int kErrorDeletingChecked = 1013;
constexpr int kErrorRemovingTemporary = 1007;
constexpr int kErrorSettingChecks = 1011;
constexpr std::u16string_view kErrorGettingItem = u"Error Getting Item!";

std::u16string songListName = u"Untitled";
// Rows were added since the Song List was last empty, saved or opened.
bool unsavedRows = false;
int sortColumn = 0;
bool descending = false;
// The album title shown for an album whose title index names no record.
std::u16string lastAlbumTitle;

std::u16string AlbumTitleOf(const SongRecord& song) {
  // The result depends on earlier calls: a title that is found is remembered, and an album or
  // title index without a record gives the remembered one. After a song from "Blue", a song
  // without a valid album shows "Blue" too; before a first find the text is empty.
  if (!AlbumTable.Holds(song.AlbumIndex)) return lastAlbumTitle;
  int32_t title = AlbumTable[song.AlbumIndex].TitleIndex;
  if (AlbumTitleTable.Holds(title)) lastAlbumTitle = AlbumTitleTable[title].Title;
  return lastAlbumTitle;
}

std::u16string ArtistNameOf(const SongRecord& song) {
  return ArtistTable.Holds(song.ArtistIndex) ? ArtistTable[song.ArtistIndex].Name
                                                : std::u16string();
}

std::u16string GenreNameOf(const SongRecord& song) {
  return GenreTable.Holds(song.GenreIndex) ? GenreTable[song.GenreIndex].Name
                                              : std::u16string();
}

// --- Removing rows -----------------------------------------------------------------------

// Deletes the rows (ascending row numbers) and their entries; the remaining entries close up
// in table order and the remaining rows' parameters follow them.
void RemoveRows(WindowHandle list, const std::vector<int>& doomed) {
  if (doomed.empty()) return;
  size_t count = static_cast<size_t>(std::max(SongListTable.count, 0));
  // Entries to drop are noted first, because the row parameters that name them are gone once the
  // rows are deleted.
  std::vector<bool> dropped(count, false);
  for (int row : doomed) {
    uint64_t entry = platform::ListRowParam(list, row);
    if (entry < count) dropped[entry] = true;
  }
  // Deleting from the bottom up keeps the row numbers still to come valid, which is why `doomed`
  // has to be ascending. Taking row 1 first would turn row 3 into row 2.
  for (auto row = doomed.rbegin(); row != doomed.rend(); ++row) platform::ListDeleteRow(list, *row);

  // Maps old entry indexes to new ones, -1 for dropped. With five entries and 1 and 3 dropped it
  // becomes 0, -1, 1, -1, 2 and `kept` ends at 3.
  std::vector<int32_t> renamed(count, -1);
  int32_t kept = 0;
  for (size_t entry = 0; entry < count; ++entry) {
    if (dropped[entry]) continue;
    renamed[entry] = kept;
    // `kept` is at most `entry`, so a move goes to a slot whose content was already moved or
    // dropped. An entry already in place is skipped, since moving it onto itself could lose its
    // text.
    if (static_cast<size_t>(kept) != entry) {
      SongListTable[kept] = std::move(SongListTable[static_cast<int32_t>(entry)]);
    }
    ++kept;
  }
  // The slots past the kept ones still hold dropped or moved-from entries; they are emptied so
  // that later additions start from clean records.
  for (size_t entry = static_cast<size_t>(kept); entry < count; ++entry) {
    SongListTable[static_cast<int32_t>(entry)] = SongListEntry{};
  }
  SongListTable.count = kept;
  // An index from before the closing up could now name another song or lie past the end, so it
  // goes back to the start.
  SongListTable.currentIndex = 0;
  for (int row = 0, rows = platform::ListRowCount(list); row < rows; ++row) {
    uint64_t entry = platform::ListRowParam(list, row);
    // Rows still carry the old indexes here. In the example above, the row with parameter 4 gets 2
    // and the one with 0 is left alone.
    if (entry < count && renamed[entry] >= 0 && static_cast<uint64_t>(renamed[entry]) != entry) {
      platform::ListSetRowParam(list, row, static_cast<uint64_t>(renamed[entry]));
    }
  }
}

// The rows whose image is `image`, from the top; a row that cannot be read is reported with
// `code` and stays.
std::vector<int> RowsWithImage(WindowHandle list, int image, int code) {
  std::vector<int> rows;
  for (int row = 0, count = platform::ListRowCount(list); row < count; ++row) {
    int found = platform::ListRowImage(list, row);
    if (found < 0) {
      ReportError(kErrorGettingItem, code);
      continue;
    }
    if (found == image) rows.push_back(row);
  }
  return rows;
}

// --- Tree marks --------------------------------------------------------------------------

constexpr int kDeepestMarkedLevel = 9;

// Together with MarkedImage this makes marking repeatable: MarkNode first takes an image back to
// its plain form, then decides anew, so an earlier mark does not linger. An open folder stays open
// and a closed one closed.
int UnmarkedImage(int image) {
  switch (image) {
    case kImageArtistMarked: return kImageArtist;
    case kImageAlbumMarked: return kImageAlbum;
    case kImageSongMarked: return kImageSong;
    case kImageGenreMarked: return kImageGenre;
    case kImageFolderMarkedClosed: return kImageFolderClosed;
    case kImageFolderMarkedOpen: return kImageFolderOpen;
    default: return image;
  }
}

// Songs have no case here because MarkNode picks their image itself, from the song's own flag
// instead of from the nodes below.
int MarkedImage(int image) {
  switch (image) {
    case kImageArtist: return kImageArtistMarked;
    case kImageAlbum: return kImageAlbumMarked;
    case kImageGenre: return kImageGenreMarked;
    case kImageFolderClosed: return kImageFolderMarkedClosed;
    case kImageFolderOpen: return kImageFolderMarkedOpen;
    default: return image;
  }
}

void ShowImage(WindowHandle tree, TreeItemHandle node, int image) {
  // Nodes that already show the right image are left alone, which spares needless updates when a
  // refresh walks the whole tree. The selected image is set as well, or a node would look
  // different while selected.
  if (platform::TreeItemImage(tree, node) != image ||
      platform::TreeItemSelectedImage(tree, node) != image) {
    platform::TreeSetItemImage(tree, node, image, image);
  }
}

// Gives `node` (at `level`, the top being 1) and the nodes below it down to the ninth level
// their images. A song node shows whether its song is listed; any other node is marked when a
// listed song lies below it. True when the node or a node below it is a listed song.
bool MarkNode(WindowHandle tree, TreeItemHandle node, int level,
              const std::vector<bool>& listed) {
  bool below = false;
  if (level < kDeepestMarkedLevel) {
    for (int row = 0, count = platform::TreeChildCount(tree, node); row < count; ++row) {
      // The recursive call stands to the left of `|| below` on purpose: the other way round, the
      // first listed child would short-circuit the rest and their images would not be brought up
      // to date.
      below = MarkNode(tree, platform::TreeChildAt(tree, node, row), level + 1, listed) || below;
    }
  }
  int image = UnmarkedImage(platform::TreeItemImage(tree, node));
  if (image == kImageSong) {
    int32_t song = NodeRecordIndex(platform::TreeItemParam(tree, node));
    // Node parameters are checked against the size of `listed`, so a node without a valid song
    // record shows as not listed.
    bool isListed = song >= 0 && static_cast<size_t>(song) < listed.size() &&
                    listed[static_cast<size_t>(song)];
    ShowImage(tree, node, isListed ? kImageSongMarked : kImageSong);
    return isListed || below;
  }
  ShowImage(tree, node, below ? MarkedImage(image) : image);
  return below;
}

}  // namespace

// --- The list view -------------------------------------------------------------------------

WindowHandle SongListControl() {
  return SongListPage == 0 ? 0 : platform::DialogItem(SongListPage, kSongListViewId);
}

void AppendSongListRow(int32_t songIndex, int checkImage) {
  if (!GrowTableIfFull(SongListTable, kErrorGrowingSongList)) return;
  int32_t entryIndex = SongListTable.count;
  if (WindowHandle list = SongListControl()) {
    int row = platform::ListRowCount(list);
    // The row is inserted with the index the entry is about to have. If the list refuses it, the
    // count has not moved yet and the table is as before. Without a list view the entry is still
    // added.
    if (platform::ListInsertRow(list, row, checkImage, static_cast<uint64_t>(entryIndex)) < 0) {
      return;
    }
  }
  SongListEntry& entry = SongListTable[entryIndex];
  entry.SongIndex = songIndex;
  SetSongListPosition(entry, entryIndex);
  ++SongListTable.count;
  // Temporary rows do not count as a change by the user, so adding them causes no unsaved state.
  if (checkImage != kCheckImageTemporary) unsavedRows = true;
}

void RemoveSongListRow(int row) {
  WindowHandle list = SongListControl();
  if (row < 0 || row >= platform::ListRowCount(list)) return;
  RemoveRows(list, {row});
}

void ResetSongListRows() {
  // The rows go before the table is replaced, so that no row is left naming an entry that no
  // longer exists.
  if (WindowHandle list = SongListControl()) platform::ListDeleteAll(list);
  // Until a fresh table is had, the Song List has no room: nothing is added to the old one.
  SongListTable = {};
  SetSongListName(u"Untitled");
  unsavedRows = false;
}

// Removing rows does not clear the flag; the count test is what makes an emptied list report
// nothing unsaved.
bool SongListHasUnsavedRows() { return unsavedRows && SongListTable.count > 0; }

void MarkSongListSaved() { unsavedRows = false; }

void ClearSongList() {
  ResetSongList();  // runs ResetSongListRows through the tables' reset hook
}

void RenumberSongList() {
  WindowHandle list = SongListControl();
  for (int row = 0, count = platform::ListRowCount(list); row < count; ++row) {
    uint64_t entry = platform::ListRowParam(list, row);
    // A row whose parameter names no entry is reported and skipped, while the rows after it still
    // get their numbers.
    if (!SongListTable.Holds(static_cast<int64_t>(entry))) {
      ReportError(kErrorGettingItem, kErrorRenumbering);
      continue;
    }
    SongListEntry& record = SongListTable[static_cast<int32_t>(entry)];
    // Positions follow the rows and not the table order: if a sort brings entry 7 to the top,
    // entry 7 gets position 0. Entries already right are left alone, but one whose text is still
    // empty is filled in even when its number matches.
    if (record.Position != row || record.PositionText.empty()) SetSongListPosition(record, row);
  }
}

void SortSongListByColumn(int column) {
  WindowHandle list = SongListControl();
  if (list == 0 || column < 0 || column >= kSongListColumnCount) return;
  platform::Cursor previous = platform::SetWaitCursor();
  // Sorting leaves the entries where they are and changes which row shows them, so the positions
  // must be renumbered straight afterwards.
  SortRowsByColumn(list, column, descending);
  RenumberSongList();
  platform::SetCursor(previous);
}

void ClickSongListColumn(int column) {
  if (column < 0 || column >= kSongListColumnCount) return;
  // The start state is column 0 ascending, so a first tap on column 0 already reverses to
  // descending. A tap on another column keeps the current direction.
  if (column == sortColumn) descending = !descending;
  sortColumn = column;
  SortSongListByColumn(column);
}

void MoveSongListSelectionDown() { MoveSelectedRows(SongListControl(), true); }

void MoveSongListSelectionUp() { MoveSelectedRows(SongListControl(), false); }

bool SetAllSongListChecks(int image) {
  WindowHandle list = SongListControl();
  for (int row = 0, count = platform::ListRowCount(list); row < count; ++row) {
    if (!platform::ListSetRowImage(list, row, image)) {
      ReportError(u"Error Setting Item!", kErrorSettingChecks);
      return false;
    }
  }
  return true;
}

void DeleteCheckedSongListRows() {
  int answer = ShowMessage(u"Delete ALL checked items?", u"Confirm Delete Items",
                           platform::kMbOkCancel | platform::kMbIconQuestion);
  if (answer != platform::kIdOk) return;
  platform::Cursor previous = platform::SetWaitCursor();
  WindowHandle list = SongListControl();
  // The rows are collected completely before the first is deleted. Deleting during the search
  // would shift the rows below and make it skip some.
  RemoveRows(list, RowsWithImage(list, kSongRowChecked, kErrorDeletingChecked));
  RefreshTreeMarks();
  platform::SetCursor(previous);
}

void RemoveTemporarySongListRows() {
  WindowHandle list = SongListControl();
  RemoveRows(list, RowsWithImage(list, kSongRowTemporary, kErrorRemovingTemporary));
}

void CopyAllSongsToSongList() {
  WindowHandle tree = LibraryTreeView();
  WindowHandle list = SongListControl();
  platform::Cursor previous = platform::SetWaitCursor();
  // Redrawing is held back while many rows are added and has to be switched on again below, or the
  // list would stay frozen on screen.
  if (list != 0) platform::SetRedraw(list, false);
  for (int row = 0, count = platform::TreeChildCount(tree, 0); row < count; ++row) {
    // CollectTreeSelection is given no node, so each top node is selected before its call.
    platform::TreeSelectItem(tree, platform::TreeChildAt(tree, 0, row));
    CollectTreeSelection(kSongRowChecked, true);
  }
  if (list != 0) platform::SetRedraw(list, true);
  RefreshTreeMarks();
  platform::SetCursor(previous);
}

void RefreshTreeMarks() {
  WindowHandle tree = LibraryTreeView();
  if (tree == 0) return;
  // One flag per song, built once, lets MarkNode answer with a lookup instead of searching the
  // Song List at each node. A song listed twice sets the same flag, and entries naming no song are
  // passed over.
  std::vector<bool> listed(static_cast<size_t>(std::max(SongTable.count, 0)), false);
  for (int32_t entry = 0; entry < SongListTable.count; ++entry) {
    int32_t song = SongListTable[entry].SongIndex;
    if (SongTable.Holds(song)) listed[static_cast<size_t>(song)] = true;
  }
  for (int row = 0, count = platform::TreeChildCount(tree, 0); row < count; ++row) {
    MarkNode(tree, platform::TreeChildAt(tree, 0, row), 1, listed);
  }
}

void ToggleSongListCheck(int row) {
  WindowHandle list = SongListControl();
  int image = platform::ListRowImage(list, row);
  // A temporary row carries neither box image and so keeps its own; toggling it would hide it from
  // RemoveTemporarySongListRows, which finds rows by that image.
  if (image != kSongRowChecked && image != kSongRowUnchecked) return;
  platform::ListSetRowImage(list, row,
                            image == kSongRowChecked ? kSongRowUnchecked : kSongRowChecked);
  platform::ListRedrawRows(list, row, row);
}

void EditSongListSortOrder(int row) {
  WindowHandle list = SongListControl();
  if (row < 0 || row >= platform::ListRowCount(list)) return;
  uint64_t entry = platform::ListRowParam(list, row);
  // This test covers both the entry and its song, so the two table lookups below need no checks of
  // their own.
  if (SongOfSongListEntry(entry) == nullptr) return;
  int32_t songIndex = SongListTable[static_cast<int32_t>(entry)].SongIndex;
  // A copy of the text and the song's index are held across the dialog, and the record is looked
  // up again afterwards, so no reference into SongTable has to survive while the dialog runs.
  std::u16string text = SongTable[songIndex].SortOrderText;
  RunSortOrderDialog(text, platform::CurrentPage());
  // The dialog hands back a new number or the old text; the song changes only with a new one.
  SongRecord& song = SongTable[songIndex];
  if (text != song.SortOrderText) {
    // Text and number are changed together, since the text is what the cell shows. Both belong to
    // the song and not to the entry, so entries naming the same song share them, and the library
    // counts as changed.
    song.SortOrderText = text;
    song.SortOrder = SortOrderValue(text);
    LibraryChanged = true;
  }
  platform::ListRedrawRows(list, row, row);
}

std::u16string SongListCellText(uint64_t entry, int column) {
  const SongRecord* song = SongOfSongListEntry(entry);
  // An entry or song that cannot be found gives an empty cell. Past this line `entry` is known to
  // be valid, which the position column relies on when it indexes the table directly.
  if (song == nullptr) return {};
  switch (column) {
    case kColumnSong: return song->Title;
    case kColumnAlbum: return AlbumTitleOf(*song);
    case kColumnArtist: return ArtistNameOf(*song);
    case kColumnGenre: return GenreNameOf(*song);
    case kColumnTrack: return song->TrackText;
    case kColumnSize: return song->SizeText;
    case kColumnDate: return song->DateText;
    case kColumnType: return song->FileType;
    case kColumnSort: return song->SortOrderText;
    case kColumnPath: return song->Path;
    case kColumnPosition: return SongListTable[static_cast<int32_t>(entry)].PositionText;
    default: return {};
  }
}

int SongListSortColumn() { return sortColumn; }
bool SongListDescending() { return descending; }

void SetSongListItemCount(int32_t count) {
  if (WindowHandle list = SongListControl()) platform::ListSetItemCount(list, count);
}

void SetSongListRedraw(bool on) {
  if (WindowHandle list = SongListControl()) platform::SetRedraw(list, on);
}

// --- The name ------------------------------------------------------------------------------

void SetSongListName(std::u16string_view name) {
  // The stored name is cut at 511 characters. The shorter form made for the label does not touch
  // it, so SongListName returns more than the page may show.
  songListName = std::u16string(name.substr(0, 511));
  ShowSongListName(songListName);
}

const std::u16string& SongListName() { return songListName; }

std::u16string FittedSongListName(std::u16string_view name) {
  // The cut to the last 64 characters bounds the number of width measurements below. A name of 100
  // characters starts at its character 36 and then loses more from the front until it fits; the
  // end of a path, where the file name stands, stays visible.
  if (name.size() > kShownNameLength) name = name.substr(name.size() - kShownNameLength);
  auto width = [](std::u16string_view text) {
    return platform::TextWidth(text, platform::FontRole::Dialog);
  };
  // The longest end of the name that fits: characters are dropped from the front.
  size_t start = 0;
  while (start < name.size() && width(name.substr(start)) > kSongListNameWidth) ++start;
  return std::u16string(name.substr(start));
}

void ShowSongListName(std::u16string_view name) {
  // Without a page nothing is shown, but SetSongListName has already stored the name by then.
  if (SongListPage == 0) return;
  platform::SetItemText(SongListPage, kSongListNameLabel, FittedSongListName(name));
}

void ResetSongListState() {
  SongListPage = 0;
  unsavedRows = false;
  // The name is set directly because the page handle is already 0 and there is no label to update.
  // SongListTable and the list rows are not touched here; ResetSongListRows deals with those.
  songListName = u"Untitled";
  sortColumn = 0;
  descending = false;
  lastAlbumTitle.clear();
  ResetSongListDrag();
}
