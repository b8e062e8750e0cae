#include "views/song_sort.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "views/library_indexes.h"

namespace {

int Sign(int value) { return (value > 0) - (value < 0); }

bool ShareAlbumTitle(const SongRecord& a, const SongRecord& b) {
  auto isAlbum = [](int32_t album) { return album >= 0 && album < AlbumTable.count; };
  return isAlbum(a.AlbumIndex) && isAlbum(b.AlbumIndex) &&
         AlbumTable[a.AlbumIndex].TitleIndex == AlbumTable[b.AlbumIndex].TitleIndex;
}

// Album index times 100 plus track, compared as unsigned 32-bit numbers. When both albums share
// one title record, both sides use a's album, so same-titled albums interleave by track; a track
// of -1 in album 0 wraps to the largest number and sorts last.
int CompareAlbumAndTrack(const SongRecord& a, const SongRecord& b) {
  uint32_t albumA = static_cast<uint32_t>(a.AlbumIndex);
  uint32_t albumB = ShareAlbumTitle(a, b) ? albumA : static_cast<uint32_t>(b.AlbumIndex);
  uint32_t keyA = albumA * 100u + static_cast<uint32_t>(a.TrackNumber);
  uint32_t keyB = static_cast<uint32_t>(b.TrackNumber) + 100u * albumB;
  return keyA < keyB ? -1 : (keyA > keyB ? 1 : 0);
}

int CompareFileTimes(const SongRecord& a, const SongRecord& b) {
  return a.FileTime < b.FileTime ? -1 : (a.FileTime > b.FileTime ? 1 : 0);
}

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

std::vector<int32_t> SortedOrder(int32_t key) {
  std::vector<int32_t> order = AllIndices(SongTable.count);
  if (key == kSortByTitle || key == kSortByPath) {
    // Upper-case each text once rather than at every comparison.
    std::vector<std::u16string> folded(order.size());
    for (int32_t s : order)
      folded[static_cast<size_t>(s)] = platform::UpperCase(TextOfKey(key, SongTable[s]));
    MergeSort(order, [&](int32_t a, int32_t b) {
      return folded[static_cast<size_t>(a)] < folded[static_cast<size_t>(b)];
    });
  } else {
    MergeSort(order, [&](int32_t a, int32_t b) {
      return CompareSongs(key, SongTable[a], SongTable[b]) < 0;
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
      return CompareFileTimes(a, b);
    case kSortByTitle:
    case kSortByPath:
      return Sign(
          platform::UpperCase(TextOfKey(key, a)).compare(platform::UpperCase(TextOfKey(key, b))));
    case kSortByAlbumAndTrack:
      return CompareAlbumAndTrack(a, b);
    default:
      return 0;
  }
}

void SortSongTable(int32_t key) {
  if (key < kSortByDate || key > kSortByAlbumAndTrack || SongTable.count <= 1) return;
  std::vector<int32_t> order = SortedOrder(key);
  std::vector<int32_t> newIndexOf(order.size());
  std::vector<SongRecord> sorted;
  sorted.reserve(SongTable.records.size());
  for (size_t place = 0; place < order.size(); ++place) {
    newIndexOf[static_cast<size_t>(order[place])] = static_cast<int32_t>(place);
    sorted.push_back(std::move(SongTable[order[place]]));
  }
  // Records past the count (capacity not yet filled) stay behind the sorted ones.
  for (size_t rest = order.size(); rest < SongTable.records.size(); ++rest) {
    sorted.push_back(std::move(SongTable.records[rest]));
  }
  SongTable.records = std::move(sorted);
  RemapSongIndices(newIndexOf);
}
