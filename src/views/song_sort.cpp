#include "views/song_sort.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "views/library_indexes.h"

namespace {

int Sign(int value) { return (value > 0) - (value < 0); }

// What the album-and-track order reads of a song, gathered once before a sort so that its
// comparisons read a small packed array rather than the song records.
struct AlbumTrackKey {
  uint32_t album = 0;
  uint32_t track = 0;
  bool hasAlbum = false;  // the album index names an album record
  int32_t title = 0;      // that record's title index
};

AlbumTrackKey AlbumTrackKeyOf(const SongRecord& song) {
  AlbumTrackKey key;
  key.album = static_cast<uint32_t>(song.AlbumIndex);
  key.track = static_cast<uint32_t>(song.TrackNumber);
  key.hasAlbum = AlbumTable.Holds(song.AlbumIndex);
  if (key.hasAlbum) key.title = AlbumTable[song.AlbumIndex].TitleIndex;
  return key;
}

// Album index times 100 plus track, compared as unsigned 32-bit numbers. When both albums share
// one title record, both sides use a's album, so same-titled albums interleave by track; a track
// of -1 in album 0 wraps to the largest number and sorts last.
int CompareAlbumAndTrack(const AlbumTrackKey& a, const AlbumTrackKey& b) {
  const bool shareTitle = a.hasAlbum && b.hasAlbum && a.title == b.title;
  uint32_t albumB = shareTitle ? a.album : b.album;
  uint32_t keyA = a.album * 100u + a.track;
  uint32_t keyB = b.track + 100u * albumB;
  return keyA < keyB ? -1 : (keyA > keyB ? 1 : 0);
}

int CompareFileTimes(uint64_t a, uint64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

const std::u16string& TextOfKey(int32_t key, const SongRecord& song) {
  return key == kSortByTitle ? song.Title : song.Path;
}

// Stable bottom-up merge sort of `order`. A right element moves ahead only when it is strictly
// before the left one, so equal songs keep their order; the sort stays in bounds and ends even
// for a comparison that is not a strict weak order (the album-and-track one is not, around
// wrapped tracks).
template <class Before>
void MergeSort(std::vector<int32_t>& order, Before before) {
  std::vector<int32_t> scratch(order.size());
  for (size_t width = 1; width < order.size(); width *= 2) {
    for (size_t left = 0; left < order.size(); left += 2 * width) {
      size_t middle = std::min(left + width, order.size());
      size_t right = std::min(left + 2 * width, order.size());
      size_t i = left, j = middle, out = left;
      while (i < middle && j < right) {
        scratch[out++] = before(order[j], order[i]) ? order[j++] : order[i++];
      }
      while (i < middle) scratch[out++] = order[i++];
      while (j < right) scratch[out++] = order[j++];
    }
    order.swap(scratch);
  }
}

// Sorts `order` by a key gathered once per song.
template <class Key, class Gather, class Before>
void SortByKeys(std::vector<int32_t>& order, Gather gather, Before before) {
  std::vector<Key> keys;
  keys.reserve(order.size());
  for (int32_t s : order) keys.push_back(gather(SongTable[s]));
  MergeSort(order, [&](int32_t a, int32_t b) {
    return before(keys[static_cast<size_t>(a)], keys[static_cast<size_t>(b)]);
  });
}

// The upper-cased texts of a title or path sort, each as its UTF-16 units in big-endian bytes
// (so that comparing bytes orders them as comparing units does), one after another.
struct FoldedTexts {
  struct Place {
    uint32_t start = 0;
    uint32_t length = 0;
  };
  std::vector<uint8_t> bytes;
  std::vector<Place> places;

  void Add(std::u16string_view text) {
    places.push_back({static_cast<uint32_t>(bytes.size()), static_cast<uint32_t>(text.size() * 2)});
    for (char16_t unit : text) {
      bytes.push_back(static_cast<uint8_t>(unit >> 8));
      bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
    }
  }
  bool Before(size_t a, size_t b) const {
    const Place& x = places[a];
    const Place& y = places[b];
    const int order = std::memcmp(bytes.data() + x.start, bytes.data() + y.start,
                                  std::min(x.length, y.length));
    return order != 0 ? order < 0 : x.length < y.length;
  }
};

std::vector<int32_t> SortedOrder(int32_t key) {
  std::vector<int32_t> order = AllIndices(SongTable.count);
  if (key == kSortByTitle || key == kSortByPath) {
    // Upper-cased once rather than at every comparison.
    FoldedTexts folded;
    folded.places.reserve(order.size());
    std::u16string upper;
    for (int32_t s : order) {
      platform::UpperCase(TextOfKey(key, SongTable[s]), upper);
      folded.Add(upper);
    }
    MergeSort(order, [&](int32_t a, int32_t b) {
      return folded.Before(static_cast<size_t>(a), static_cast<size_t>(b));
    });
  } else if (key == kSortByDate) {
    SortByKeys<uint64_t>(
        order, [](const SongRecord& song) { return song.FileTime; },
        [](uint64_t a, uint64_t b) { return CompareFileTimes(a, b) < 0; });
  } else {
    SortByKeys<AlbumTrackKey>(order, AlbumTrackKeyOf, [](const AlbumTrackKey& a,
                                                         const AlbumTrackKey& b) {
      return CompareAlbumAndTrack(a, b) < 0;
    });
  }
  return order;
}

// Song indices kept outside SongTable follow their records to the new places.
void RemapSongIndices(const std::vector<int32_t>& newIndexOf) {
  auto remap = [&](int32_t& index) {
    if (index >= 0 && static_cast<size_t>(index) < newIndexOf.size()) {
      index = newIndexOf[static_cast<size_t>(index)];
    }
  };
  for (int32_t e = 0; e < SongListTable.count; ++e) remap(SongListTable[e].SongIndex);
  remap(SongTable.currentIndex);
}

}  // namespace

int CompareSongs(int32_t key, const SongRecord& a, const SongRecord& b) {
  switch (key) {
    case kSortByDate:
      return CompareFileTimes(a.FileTime, b.FileTime);
    case kSortByTitle:
    case kSortByPath:
      return Sign(
          platform::UpperCase(TextOfKey(key, a)).compare(platform::UpperCase(TextOfKey(key, b))));
    case kSortByAlbumAndTrack:
      return CompareAlbumAndTrack(AlbumTrackKeyOf(a), AlbumTrackKeyOf(b));
    default:
      return 0;
  }
}

void SortSongTable(int32_t key) {
  if (key < kSortByDate || key > kSortByAlbumAndTrack || SongTable.count <= 1) return;
  std::vector<int32_t> order = SortedOrder(key);
  std::vector<int32_t> newIndexOf(order.size());
  for (size_t place = 0; place < order.size(); ++place) {
    newIndexOf[static_cast<size_t>(order[place])] = static_cast<int32_t>(place);
  }
  // In place: a second table of records would double the peak memory of a rebuild.
  ReorderSongTable(order);
  RemapSongIndices(newIndexOf);
}
