#pragma once
// Indexes over the library tables that give the tree builder its song orders without nested
// loops: record indices grouped by album, title, artist or genre, each group in index order.

#include <cstdint>
#include <span>
#include <vector>

// Record indices in groups 0..GroupCount()-1; group g is items[start[g] .. start[g+1]).
struct IndexGroups {
  std::vector<int32_t> start;
  std::vector<int32_t> items;

  int32_t GroupCount() const { return start.empty() ? 0 : static_cast<int32_t>(start.size() - 1); }
  std::span<const int32_t> operator[](int32_t group) const {
    auto first = static_cast<size_t>(start[static_cast<size_t>(group)]);
    auto last = static_cast<size_t>(start[static_cast<size_t>(group) + 1]);
    return std::span<const int32_t>(items).subspan(first, last - first);
  }
};

// Groups `items` by `groupOf(item)`, keeping their order within each group (a counting sort);
// an item whose group is outside 0..groupCount-1 is left out.
template <class GroupOf>
IndexGroups GroupIndices(std::span<const int32_t> items, int32_t groupCount, GroupOf groupOf) {
  IndexGroups groups;
  groups.start.assign(static_cast<size_t>(groupCount) + 1, 0);
  std::vector<int32_t> groupOfItem(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    int32_t group = groupOf(items[i]);
    groupOfItem[i] = group >= 0 && group < groupCount ? group : -1;
    if (groupOfItem[i] >= 0) ++groups.start[static_cast<size_t>(groupOfItem[i]) + 1];
  }
  for (size_t g = 1; g < groups.start.size(); ++g) groups.start[g] += groups.start[g - 1];
  groups.items.resize(static_cast<size_t>(groups.start.back()));
  std::vector<int32_t> next(groups.start.begin(), groups.start.end() - 1);
  for (size_t i = 0; i < items.size(); ++i) {
    if (groupOfItem[i] < 0) continue;
    groups.items[static_cast<size_t>(next[static_cast<size_t>(groupOfItem[i])]++)] = items[i];
  }
  return groups;
}

// The indices of the songs that are not removed, in SongTable order.
std::vector<int32_t> LiveSongs();
// 0..count-1.
std::vector<int32_t> AllIndices(int32_t count);

// Live songs in the order of the loops "for each album title, for each album of that title,
// for each song of that album".
std::vector<int32_t> SongsByTitleAndAlbum();
// Live songs in the order of "for each artist, for each album of that artist, for each song of
// that album".
std::vector<int32_t> SongsByArtistAndAlbum();
// Live songs grouped by the title of their album, in SongTable order within a title.
std::vector<int32_t> SongsByAlbumTitle();
// Live songs grouped by their own artist, in SongTable order within an artist.
std::vector<int32_t> SongsByArtist();
// `songs` grouped by genre, keeping their order within each genre.
IndexGroups SongsByGenre(std::span<const int32_t> songs);
