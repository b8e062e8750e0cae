#include "playlists/song_list.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "library/tables.h"
#include "platform/code_page.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_list_view.h"
#include "platform/ui/ui_model.h"
#include "platform/ui/ui_tree_view.h"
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
int sortColumn = 0;
bool descending = false;
// The album title shown for an album whose title index names no record.
std::u16string lastAlbumTitle;

template <class Record>
bool InTable(const Table<Record>& table, int64_t index) {
  return index >= 0 && index < table.count;
}

const SongRecord* SongOfEntry(uint64_t entry) {
  if (!InTable(SongListTable, static_cast<int64_t>(entry))) return nullptr;
  int32_t song = SongListTable[static_cast<int32_t>(entry)].SongIndex;
  return InTable(SongTable, song) ? &SongTable[song] : nullptr;
}

void SetPosition(SongListEntry& entry, int32_t position) {
  entry.Position = position;
  entry.PositionText = DecimalText(position);
}

std::u16string AlbumTitleOf(const SongRecord& song) {
  if (!InTable(AlbumTable, song.AlbumIndex)) return lastAlbumTitle;
  int32_t title = AlbumTable[song.AlbumIndex].TitleIndex;
  if (InTable(AlbumTitleTable, title)) lastAlbumTitle = AlbumTitleTable[title].Title;
  return lastAlbumTitle;
}

std::u16string ArtistNameOf(const SongRecord& song) {
  return InTable(ArtistTable, song.ArtistIndex) ? ArtistTable[song.ArtistIndex].Name
                                                : std::u16string();
}

std::u16string GenreNameOf(const SongRecord& song) {
  return InTable(GenreTable, song.GenreIndex) ? GenreTable[song.GenreIndex].Name
                                              : std::u16string();
}

// --- Sorting -----------------------------------------------------------------------------

// A unit put where its code point sorts: surrogates (code points above U+FFFF) after every
// unit from E000 up. Keys of such units compare as the texts' code points do.
char16_t InCodePointOrder(char16_t c) {
  if (c >= 0xD800 && c < 0xE000) return static_cast<char16_t>(c + 0x2000);
  if (c >= 0xE000) return static_cast<char16_t>(c - 0x800);
  return c;
}

bool IsTextColumn(int column) {
  return column == kColumnSong || column == kColumnAlbum || column == kColumnArtist ||
         column == kColumnType || column == kColumnPath;
}

std::u16string_view SortedText(const SongRecord& song, int column, std::u16string& album) {
  switch (column) {
    case kColumnSong: return song.Title;
    case kColumnAlbum: return album = AlbumTitleOf(song);
    case kColumnArtist:
      return InTable(ArtistTable, song.ArtistIndex) ? std::u16string_view(ArtistTable[song.ArtistIndex].Name)
                                                    : std::u16string_view();
    case kColumnType: return song.FileType;
    default: return song.Path;
  }
}

// Numbers as unsigned keys of the same order (signed ones shifted by half the range).
uint64_t SignedKey(int64_t value) { return static_cast<uint64_t>(value) ^ (uint64_t{1} << 63); }

uint64_t NumberKey(const SongRecord& song, int column) {
  switch (column) {
    case kColumnGenre: return SignedKey(song.GenreIndex);
    case kColumnTrack: return SignedKey(song.TrackNumber);
    case kColumnSize: return song.FileSize;
    case kColumnDate: return song.FileTime;
    default: return SignedKey(song.SortOrder);
  }
}

// The key of every entry for the column, made once so that the comparisons only look up:
// texts upper-cased side by side in one buffer, or numbers.
struct SortKeys {
  bool text = false;
  std::u16string texts;
  std::vector<uint32_t> starts;  // entry e's text is texts[starts[e], starts[e + 1])
  std::vector<uint64_t> numbers;

  std::u16string_view Text(size_t entry) const {
    return std::u16string_view(texts).substr(starts[entry], starts[entry + 1] - starts[entry]);
  }
  int Compare(size_t a, size_t b) const {
    if (text) return Text(a).compare(Text(b));
    return numbers[a] < numbers[b] ? -1 : (numbers[a] > numbers[b] ? 1 : 0);
  }
};

SortKeys MakeSortKeys(WindowHandle list, int column) {
  SortKeys keys;
  keys.text = IsTextColumn(column);
  size_t count = static_cast<size_t>(std::max(SongListTable.count, 0));
  if (keys.text) {
    keys.starts.reserve(count + 1);
    std::u16string album;
    std::u16string upper;
    for (size_t entry = 0; entry < count; ++entry) {
      keys.starts.push_back(static_cast<uint32_t>(keys.texts.size()));
      const SongRecord* song = SongOfEntry(entry);
      if (song == nullptr) continue;
      platform::UpperCase(SortedText(*song, column, album), upper);
      for (char16_t c : upper) keys.texts.push_back(InCodePointOrder(c));
    }
    keys.starts.push_back(static_cast<uint32_t>(keys.texts.size()));
    return keys;
  }
  keys.numbers.assign(count, SignedKey(0));
  if (column == kColumnCheck) {
    for (int row = 0, rows = platform::ListRowCount(list); row < rows; ++row) {
      uint64_t entry = platform::ListRowParam(list, row);
      if (entry < count) keys.numbers[entry] = SignedKey(platform::ListRowImage(list, row));
    }
    return keys;
  }
  for (size_t entry = 0; entry < count; ++entry) {
    if (column == kColumnPosition) {
      keys.numbers[entry] = SignedKey(SongListTable[static_cast<int32_t>(entry)].Position);
    } else if (const SongRecord* song = SongOfEntry(entry)) {
      keys.numbers[entry] = NumberKey(*song, column);
    }
  }
  return keys;
}

// An entry to be sorted and the place of its row before the sort.
struct SortItem {
  uint32_t entry;
  uint32_t order;
};

// The text keys sorted by a three-way radix quicksort (one unit at a time, so the long shared
// beginnings of paths and titles are read once per partition, not once per comparison). Equal
// keys end in one partition, which keeps the rows' order.
class TextSorter {
 public:
  explicit TextSorter(const SortKeys& keys) : keys_(keys) {}

  void Sort(std::vector<SortItem>& items) { Partition(items, 0, items.size(), 0); }

 private:
  static constexpr size_t kSmall = 12;

  // The unit at `depth` plus one, 0 past the end: a shorter key sorts first.
  uint32_t UnitAt(const SortItem& item, size_t depth) const {
    std::u16string_view text = keys_.Text(item.entry);
    return depth < text.size() ? text[depth] + 1u : 0u;
  }

  bool Before(const SortItem& a, const SortItem& b, size_t depth) const {
    int order = keys_.Text(a.entry).substr(depth).compare(keys_.Text(b.entry).substr(depth));
    return order != 0 ? order < 0 : a.order < b.order;
  }

  void Partition(std::vector<SortItem>& items, size_t lo, size_t hi, size_t depth) {
    while (hi - lo > kSmall) {
      uint32_t pivot = MedianUnit(items, lo, hi, depth);
      size_t less = lo;
      size_t greater = hi;
      size_t at = lo;
      while (at < greater) {
        uint32_t unit = UnitAt(items[at], depth);
        if (unit < pivot) {
          std::swap(items[less++], items[at++]);
        } else if (unit > pivot) {
          std::swap(items[at], items[--greater]);
        } else {
          ++at;
        }
      }
      Partition(items, lo, less, depth);
      Partition(items, greater, hi, depth);
      if (pivot == 0) {  // the keys of [less, greater) are equal: the rows' order
        std::sort(items.begin() + static_cast<ptrdiff_t>(less),
                  items.begin() + static_cast<ptrdiff_t>(greater),
                  [](const SortItem& a, const SortItem& b) { return a.order < b.order; });
        return;
      }
      lo = less;
      hi = greater;
      ++depth;
    }
    for (size_t i = lo + 1; i < hi; ++i) {
      for (size_t j = i; j > lo && Before(items[j], items[j - 1], depth); --j) {
        std::swap(items[j], items[j - 1]);
      }
    }
  }

  uint32_t MedianUnit(const std::vector<SortItem>& items, size_t lo, size_t hi,
                      size_t depth) const {
    uint32_t a = UnitAt(items[lo], depth);
    uint32_t b = UnitAt(items[lo + (hi - lo) / 2], depth);
    uint32_t c = UnitAt(items[hi - 1], depth);
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
  }

  const SortKeys& keys_;
};

// The rows put in the order of their entries' keys (descending: b's key against a's), rows of
// equal keys in the order they had. The order is found over the keys first and handed to the
// list as a rank per entry; a row naming no entry goes last.
void SortRows(WindowHandle list, int column, bool down) {
  SortKeys keys = MakeSortKeys(list, column);
  size_t count = static_cast<size_t>(std::max(SongListTable.count, 0));
  std::vector<SortItem> items;
  int rows = platform::ListRowCount(list);
  items.reserve(static_cast<size_t>(rows));
  for (int row = 0; row < rows; ++row) {
    uint64_t entry = platform::ListRowParam(list, row);
    // Descending, equal keys are sorted against their rows' order, so that the reversal
    // below gives them back their order.
    uint32_t order = static_cast<uint32_t>(down ? rows - row : row);
    if (entry < count) items.push_back({static_cast<uint32_t>(entry), order});
  }
  if (keys.text) {
    TextSorter(keys).Sort(items);
  } else {
    std::sort(items.begin(), items.end(), [&keys](const SortItem& a, const SortItem& b) {
      int order = keys.Compare(a.entry, b.entry);
      return order != 0 ? order < 0 : a.order < b.order;
    });
  }
  if (down) std::reverse(items.begin(), items.end());
  std::vector<size_t> rank(count, SIZE_MAX);
  for (size_t place = 0; place < items.size(); ++place) rank[items[place].entry] = place;
  platform::ListSortRows(list, [&rank](uint64_t a, uint64_t b) {
    size_t x = a < rank.size() ? rank[a] : SIZE_MAX;
    size_t y = b < rank.size() ? rank[b] : SIZE_MAX;
    return x < y ? -1 : (x > y ? 1 : 0);
  });
}

// --- Moving the selection ----------------------------------------------------------------

struct MovingRow {
  uint64_t entry;
  int32_t position;
  bool selected;
};

// The rows are in position order but for rows `j` (position raised by one) and `j + 1`
// (lowered by one): each is carried to where a stable sort by position puts it. Only rows of
// equal or crossing positions are passed, so an ordinary step costs one exchange at most.
void SettleAfterStep(std::vector<MovingRow>& rows, size_t j) {
  size_t lowered = j + 1;
  while (lowered > 0 && rows[lowered - 1].position > rows[lowered].position) {
    std::swap(rows[lowered - 1], rows[lowered]);
    --lowered;
  }
  size_t raised = lowered <= j ? j + 1 : j;
  while (raised + 1 < rows.size() && rows[raised + 1].position < rows[raised].position) {
    std::swap(rows[raised], rows[raised + 1]);
    ++raised;
  }
}

std::vector<MovingRow> ReadMovingRows(WindowHandle list) {
  std::vector<MovingRow> rows;
  int count = platform::ListRowCount(list);
  rows.reserve(static_cast<size_t>(count));
  for (int row = 0; row < count; ++row) {
    uint64_t entry = platform::ListRowParam(list, row);
    int32_t position = InTable(SongListTable, static_cast<int64_t>(entry))
                           ? SongListTable[static_cast<int32_t>(entry)].Position
                           : 0;
    rows.push_back({entry, position, platform::ListRowSelected(list, row)});
  }
  return rows;
}

// The new positions go into the entries and the rows take the order found.
void ApplyMovedRows(WindowHandle list, const std::vector<MovingRow>& rows) {
  bool reordered = false;
  std::vector<size_t> rank(static_cast<size_t>(std::max(SongListTable.count, 0)), 0);
  for (size_t place = 0; place < rows.size(); ++place) {
    const MovingRow& row = rows[place];
    if (!InTable(SongListTable, static_cast<int64_t>(row.entry))) continue;
    SongListEntry& entry = SongListTable[static_cast<int32_t>(row.entry)];
    if (entry.Position != row.position) SetPosition(entry, row.position);
    rank[row.entry] = place;
    reordered = reordered || platform::ListRowParam(list, static_cast<int>(place)) != row.entry;
  }
  if (!reordered) return;
  platform::ListSortRows(list, [&rank](uint64_t a, uint64_t b) {
    size_t x = a < rank.size() ? rank[a] : 0;
    size_t y = b < rank.size() ? rank[b] : 0;
    return x < y ? -1 : (x > y ? 1 : 0);
  });
}

// One step of a move: row j's position up by one, row j + 1's down by one, then the rows sorted
// by position. The first sort may find the rows out of position order (a row appended after a
// removal can share or undercut a position): then the whole list is sorted once.
void MoveStep(std::vector<MovingRow>& rows, size_t j, bool& inPositionOrder) {
  rows[j].position += 1;
  rows[j + 1].position -= 1;
  if (inPositionOrder) {
    SettleAfterStep(rows, j);
    return;
  }
  std::stable_sort(rows.begin(), rows.end(), [](const MovingRow& a, const MovingRow& b) {
    return a.position < b.position;
  });
  inPositionOrder = true;
}

bool InPositionOrder(const std::vector<MovingRow>& rows) {
  return std::is_sorted(rows.begin(), rows.end(), [](const MovingRow& a, const MovingRow& b) {
    return a.position < b.position;
  });
}

// --- Removing rows -----------------------------------------------------------------------

// Deletes the rows (ascending row numbers) and their entries; the remaining entries close up
// in table order and the remaining rows' parameters follow them.
void RemoveRows(WindowHandle list, const std::vector<int>& doomed) {
  if (doomed.empty()) return;
  size_t count = static_cast<size_t>(std::max(SongListTable.count, 0));
  std::vector<bool> dropped(count, false);
  for (int row : doomed) {
    uint64_t entry = platform::ListRowParam(list, row);
    if (entry < count) dropped[entry] = true;
  }
  for (auto row = doomed.rbegin(); row != doomed.rend(); ++row) platform::ListDeleteRow(list, *row);

  std::vector<int32_t> renamed(count, -1);
  int32_t kept = 0;
  for (size_t entry = 0; entry < count; ++entry) {
    if (dropped[entry]) continue;
    renamed[entry] = kept;
    if (static_cast<size_t>(kept) != entry) {
      SongListTable[kept] = std::move(SongListTable[static_cast<int32_t>(entry)]);
    }
    ++kept;
  }
  for (size_t entry = static_cast<size_t>(kept); entry < count; ++entry) {
    SongListTable[static_cast<int32_t>(entry)] = SongListEntry{};
  }
  SongListTable.count = kept;
  SongListTable.currentIndex = 0;
  for (int row = 0, rows = platform::ListRowCount(list); row < rows; ++row) {
    uint64_t entry = platform::ListRowParam(list, row);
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
      below = MarkNode(tree, platform::TreeChildAt(tree, node, row), level + 1, listed) || below;
    }
  }
  int image = UnmarkedImage(platform::TreeItemImage(tree, node));
  if (image == kImageSong) {
    int32_t song = NodeRecordIndex(platform::TreeItemParam(tree, node));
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
    if (platform::ListInsertRow(list, row, checkImage, static_cast<uint64_t>(entryIndex)) < 0) {
      return;
    }
  }
  SongListEntry& entry = SongListTable[entryIndex];
  entry.SongIndex = songIndex;
  SetPosition(entry, entryIndex);
  ++SongListTable.count;
}

void RemoveSongListRow(int row) {
  WindowHandle list = SongListControl();
  if (row < 0 || row >= platform::ListRowCount(list)) return;
  RemoveRows(list, {row});
}

void ResetSongListRows() {
  if (WindowHandle list = SongListControl()) platform::ListDeleteAll(list);
  // Until a fresh table is had, the Song List has no room: nothing is added to the old one.
  SongListTable = {};
  SetSongListName(u"Untitled");
}

void ClearSongList() {
  ResetSongList();  // runs ResetSongListRows through the tables' reset hook
}

void RenumberSongList() {
  WindowHandle list = SongListControl();
  for (int row = 0, count = platform::ListRowCount(list); row < count; ++row) {
    uint64_t entry = platform::ListRowParam(list, row);
    if (!InTable(SongListTable, static_cast<int64_t>(entry))) {
      ReportError(kErrorGettingItem, kErrorRenumbering);
      continue;
    }
    SongListEntry& record = SongListTable[static_cast<int32_t>(entry)];
    if (record.Position != row || record.PositionText.empty()) SetPosition(record, row);
  }
}

void SortSongListByColumn(int column) {
  WindowHandle list = SongListControl();
  if (list == 0 || column < 0 || column >= kSongListColumnCount) return;
  platform::Cursor previous = platform::SetWaitCursor();
  SortRows(list, column, descending);
  RenumberSongList();
  platform::SetCursor(previous);
}

void ClickSongListColumn(int column) {
  if (column < 0 || column >= kSongListColumnCount) return;
  if (column == sortColumn) descending = !descending;
  sortColumn = column;
  SortSongListByColumn(column);
}

void MoveSongListSelectionDown() {
  WindowHandle list = SongListControl();
  std::vector<MovingRow> rows = ReadMovingRows(list);
  bool inOrder = InPositionOrder(rows);
  for (size_t a = rows.size(); a >= 1; --a) {
    size_t r = a - 1;
    if (rows[r].selected && r + 1 < rows.size()) MoveStep(rows, r, inOrder);
  }
  ApplyMovedRows(list, rows);
}

void MoveSongListSelectionUp() {
  WindowHandle list = SongListControl();
  std::vector<MovingRow> rows = ReadMovingRows(list);
  bool inOrder = InPositionOrder(rows);
  for (size_t i = 1; i < rows.size(); ++i) {
    if (rows[i].selected) MoveStep(rows, i - 1, inOrder);
  }
  ApplyMovedRows(list, rows);
}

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
  if (list != 0) platform::SetRedraw(list, false);
  for (int row = 0, count = platform::TreeChildCount(tree, 0); row < count; ++row) {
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
  std::vector<bool> listed(static_cast<size_t>(std::max(SongTable.count, 0)), false);
  for (int32_t entry = 0; entry < SongListTable.count; ++entry) {
    int32_t song = SongListTable[entry].SongIndex;
    if (InTable(SongTable, song)) listed[static_cast<size_t>(song)] = true;
  }
  for (int row = 0, count = platform::TreeChildCount(tree, 0); row < count; ++row) {
    MarkNode(tree, platform::TreeChildAt(tree, 0, row), 1, listed);
  }
}

void ToggleSongListCheck(int row) {
  WindowHandle list = SongListControl();
  int image = platform::ListRowImage(list, row);
  if (image != kSongRowChecked && image != kSongRowUnchecked) return;
  platform::ListSetRowImage(list, row,
                            image == kSongRowChecked ? kSongRowUnchecked : kSongRowChecked);
  platform::ListRedrawRows(list, row, row);
}

void EditSongListSortOrder(int row) {
  WindowHandle list = SongListControl();
  if (row < 0 || row >= platform::ListRowCount(list)) return;
  uint64_t entry = platform::ListRowParam(list, row);
  if (SongOfEntry(entry) == nullptr) return;
  int32_t songIndex = SongListTable[static_cast<int32_t>(entry)].SongIndex;
  std::u16string text = SongTable[songIndex].SortOrderText;
  RunSortOrderDialog(text, platform::CurrentPage());
  // The dialog hands back a new number or the old text; the song changes only with a new one.
  SongRecord& song = SongTable[songIndex];
  if (text != song.SortOrderText) {
    song.SortOrderText = text;
    song.SortOrder = SortOrderValue(text);
    LibraryChanged = true;
  }
  platform::ListRedrawRows(list, row, row);
}

std::u16string SongListCellText(uint64_t entry, int column) {
  const SongRecord* song = SongOfEntry(entry);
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
  songListName = std::u16string(name.substr(0, 511));
  ShowSongListName(songListName);
}

const std::u16string& SongListName() { return songListName; }

std::u16string FittedSongListName(std::u16string_view name) {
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
  if (SongListPage == 0) return;
  platform::SetItemText(SongListPage, kSongListNameLabel, FittedSongListName(name));
}

void ResetSongListState() {
  SongListPage = 0;
  songListName = u"Untitled";
  sortColumn = 0;
  descending = false;
  lastAlbumTitle.clear();
  ResetSongListDrag();
}
