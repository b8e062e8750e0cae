#include "playlists/song_list_order.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "library/tables.h"
#include "platform/code_page.h"
#include "platform/ui/ui_list_view.h"
#include "playlists/song_list.h"
#include "text/text_helpers.h"

namespace {

using platform::WindowHandle;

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

// The album title of the song ("" for a title index outside its table).
std::u16string_view AlbumTitleOf(const SongRecord& song) {
  if (!AlbumTable.Holds(song.AlbumIndex)) return {};
  int32_t title = AlbumTable[song.AlbumIndex].TitleIndex;
  return AlbumTitleTable.Holds(title) ? std::u16string_view(AlbumTitleTable[title].Title)
                                         : std::u16string_view();
}

std::u16string_view SortedText(const SongRecord& song, int column) {
  switch (column) {
    case kColumnSong: return song.Title;
    case kColumnAlbum: return AlbumTitleOf(song);
    case kColumnArtist:
      return ArtistTable.Holds(song.ArtistIndex) ? std::u16string_view(ArtistTable[song.ArtistIndex].Name)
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
    std::u16string upper;
    for (size_t entry = 0; entry < count; ++entry) {
      keys.starts.push_back(static_cast<uint32_t>(keys.texts.size()));
      const SongRecord* song = SongOfSongListEntry(entry);
      if (song == nullptr) continue;
      platform::UpperCase(SortedText(*song, column), upper);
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
    } else if (const SongRecord* song = SongOfSongListEntry(entry)) {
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
}  // namespace

void SortRowsByColumn(WindowHandle list, int column, bool down) {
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

namespace {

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
    int32_t position = SongListTable.Holds(static_cast<int64_t>(entry))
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
    if (!SongListTable.Holds(static_cast<int64_t>(row.entry))) continue;
    SongListEntry& entry = SongListTable[static_cast<int32_t>(row.entry)];
    if (entry.Position != row.position) SetSongListPosition(entry, row.position);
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

}  // namespace

void MoveSelectedRows(WindowHandle list, bool down) {
  std::vector<MovingRow> rows = ReadMovingRows(list);
  bool inOrder = InPositionOrder(rows);
  if (down) {
    for (size_t a = rows.size(); a >= 1; --a) {
      size_t r = a - 1;
      if (rows[r].selected && r + 1 < rows.size()) MoveStep(rows, r, inOrder);
    }
  } else {
    for (size_t i = 1; i < rows.size(); ++i) {
      if (rows[i].selected) MoveStep(rows, i - 1, inOrder);
    }
  }
  ApplyMovedRows(list, rows);
}

const SongRecord* SongOfSongListEntry(uint64_t entry) {
  if (!SongListTable.Holds(static_cast<int64_t>(entry))) return nullptr;
  int32_t song = SongListTable[static_cast<int32_t>(entry)].SongIndex;
  return SongTable.Holds(song) ? &SongTable[song] : nullptr;
}

void SetSongListPosition(SongListEntry& entry, int32_t position) {
  entry.Position = position;
  entry.PositionText = DecimalText(position);
}
