/*
 * Gathers the library's counts into one structure and lays them out for display. The file, artist
 * and genre numbers are read from stored counters and table counts, while the album titles are
 * counted by grouping the live songs. A removed song therefore still adds to the total files but
 * cannot make its title count.
 */
#include "views/library_statistics.h"

#include "library/tables.h"
#include "text/text_helpers.h"
#include "views/library_indexes.h"

namespace {

int32_t TitleOfSong(int32_t song) {
  int32_t album = SongTable[song].AlbumIndex;
  return album >= 0 && album < AlbumTable.count ? AlbumTable[album].TitleIndex : -1;
}

// "%4d": at least four characters, spaces in front.
std::u16string FourWide(int32_t value) {
  std::u16string text = DecimalText(value);
  // 12 gets two spaces in front; a text of four or more characters must skip this, as the unsigned
  // subtraction could wrap around.
  if (text.size() < 4) text.insert(0, 4 - text.size(), u' ');
  return text;
}

std::vector<GenreTotalRow> GenreTotalRows() {
  std::vector<GenreTotalRow> rows;
  for (int32_t genre = 0; genre < GenreTable.count; ++genre) {
    const GenreRecord& record = GenreTable[genre];
    // The count is the one stored in the genre's record; the songs are not looked at here.
    if (record.SongCount > 0) rows.push_back({record.Name + u":", FourWide(record.SongCount)});
  }
  return rows;
}

}  // namespace

int32_t CountAlbumTitlesWithSongs() {
  // Grouping by title rather than by album makes two albums of the same title count once.
  IndexGroups songsByTitle = GroupIndices(LiveSongs(), AlbumTitleTable.count, TitleOfSong);
  int32_t titles = 0;
  for (int32_t title = 0; title < songsByTitle.GroupCount(); ++title) {
    if (!songsByTitle[title].empty()) ++titles;
  }
  return titles;
}

LibraryStatistics CountLibrary(int32_t playlistRows) {
  LibraryStatistics statistics;
  statistics.mp3Files = Mp3Count;
  statistics.wmaFiles = WmaCount;
  statistics.oggFiles = OggCount;
  statistics.totalFiles = SongTable.count;
  statistics.artists = ArtistTable.count;
  statistics.albums = CountAlbumTitlesWithSongs();
  statistics.playlists = playlistRows;
  statistics.genres = GenreTotalRows();
  return statistics;
}

std::array<StatisticsNumber, 7> StatisticsNumbers(const LibraryStatistics& statistics) {
  // The rows stand in display order, not by control number: 1013 comes between 1008 and 1009.
  return {{
      {u"MP3 Files:", 1007, statistics.mp3Files},
      {u"WMA Files:", 1008, statistics.wmaFiles},
      {u"OGG Files:", 1013, statistics.oggFiles},
      {u"Total Files:", 1009, statistics.totalFiles},
      {u"Artists:", 1010, statistics.artists},
      {u"Albums:", 1011, statistics.albums},
      {u"Playlists:", 1012, statistics.playlists},
  }};
}

// The cast comes before the widening to int64_t, so -1 shows as 4294967295.
std::u16string UnsignedText(int32_t value) { return DecimalText(static_cast<uint32_t>(value)); }
