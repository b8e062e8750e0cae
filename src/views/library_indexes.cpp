/*
 * Orders the library's songs with counting sorts, so that the order nested loops would give comes
 * out without scanning the whole song table for each album. The two album-based orders group album
 * indices by title or artist, then SongsThroughAlbums swaps each album for its live songs; the
 * remaining ones group songs directly. All of it reads the tables as they stand at the call, so a
 * result holds until the tables are next sorted or refilled.
 */
#include "views/library_indexes.h"

#include <numeric>

#include "library/tables.h"

namespace {

int32_t AlbumOfSong(int32_t song) { return SongTable[song].AlbumIndex; }

bool IsAlbum(int32_t album) { return AlbumTable.Holds(album); }

// GroupIndices leaves out the group -1, so a song without a valid album drops out of the order.
int32_t TitleOfSong(int32_t song) {
  int32_t album = AlbumOfSong(song);
  return IsAlbum(album) ? AlbumTable[album].TitleIndex : -1;
}

// For each group of `albums`, each album in it, each live song of that album.
std::vector<int32_t> SongsThroughAlbums(const IndexGroups& albums) {
  std::vector<int32_t> live = LiveSongs();
  IndexGroups songsByAlbum = GroupIndices(live, AlbumTable.count, AlbumOfSong);
  std::vector<int32_t> songs;
  songs.reserve(songsByAlbum.items.size());
  for (int32_t group = 0; group < albums.GroupCount(); ++group) {
    for (int32_t album : albums[group]) {
      // One group per album record exists here, and the albums come from AllIndices over the same
      // table, so the unchecked index stays in range.
      auto ofAlbum = songsByAlbum[album];
      songs.insert(songs.end(), ofAlbum.begin(), ofAlbum.end());
    }
  }
  return songs;
}

}  // namespace

std::vector<int32_t> AllIndices(int32_t count) {
  // A negative count gives an empty list; cast directly, it would become a huge size.
  std::vector<int32_t> indices(static_cast<size_t>(count > 0 ? count : 0));
  std::iota(indices.begin(), indices.end(), 0);
  return indices;
}

std::vector<int32_t> LiveSongs() {
  std::vector<int32_t> songs;
  songs.reserve(static_cast<size_t>(SongTable.count > 0 ? SongTable.count : 0));
  for (int32_t s = 0; s < SongTable.count; ++s) {
    if (!SongTable[s].Removed) songs.push_back(s);
  }
  return songs;
}

std::vector<int32_t> SongsByTitleAndAlbum() {
  IndexGroups albumsByTitle = GroupIndices(AllIndices(AlbumTable.count), AlbumTitleTable.count,
                                           [](int32_t a) { return AlbumTable[a].TitleIndex; });
  return SongsThroughAlbums(albumsByTitle);
}

std::vector<int32_t> SongsByArtistAndAlbum() {
  IndexGroups albumsByArtist = GroupIndices(AllIndices(AlbumTable.count), ArtistTable.count,
                                            [](int32_t a) { return AlbumTable[a].ArtistIndex; });
  return SongsThroughAlbums(albumsByArtist);
}

std::vector<int32_t> SongsByAlbumTitle() {
  return GroupIndices(LiveSongs(), AlbumTitleTable.count, TitleOfSong).items;
}

std::vector<int32_t> SongsByArtist() {
  return GroupIndices(LiveSongs(), ArtistTable.count,
                      [](int32_t s) { return SongTable[s].ArtistIndex; })
      .items;
}

IndexGroups SongsByGenre(std::span<const int32_t> songs) {
  return GroupIndices(songs, GenreTable.count, [](int32_t s) { return SongTable[s].GenreIndex; });
}
