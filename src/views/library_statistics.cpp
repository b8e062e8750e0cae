/*
 * Collects the library's counts and lays them out for display. CountLibrary takes a snapshot of
 * the tables and the per-type counters, and StatisticsNumbers turns that snapshot into labelled
 * dialog rows without reading those tables again.
 */
#include "views/library_statistics.h"

#include <iterator>

#include "library/tables.h"
#include "text/text_helpers.h"
#include "views/library_indexes.h"

namespace {

// The Statistics dialog's control for each song type's files, by its row in kSongTypes.
constexpr int kSongFilesControls[] = {1007, 1008, 1013, 1014, 1015};
// A song type added to kSongTypes needs its control here too; the build stops until the sizes
// agree.
static_assert(std::size(kSongFilesControls) == kSongTypeCount);

int32_t TitleOfSong(int32_t song) {
  int32_t album = SongTable[song].AlbumIndex;
  return AlbumTable.Holds(album) ? AlbumTable[album].TitleIndex : -1;
}

// "%4d": at least four characters, spaces in front.
std::u16string FourWide(int32_t value) {
  std::u16string text = DecimalText(value);
  // 12 becomes two spaces and "12", while 12345 keeps its five characters, as nothing is cut.
  if (text.size() < 4) text.insert(0, 4 - text.size(), u' ');
  return text;
}

std::vector<GenreTotalRow> GenreTotalRows() {
  std::vector<GenreTotalRow> rows;
  for (int32_t genre = 0; genre < GenreTable.count; ++genre) {
    const GenreRecord& record = GenreTable[genre];
    // The count is the one stored in the genre's record; songs are not counted again here.
    if (record.SongCount > 0) rows.push_back({record.Name + u":", FourWide(record.SongCount)});
  }
  return rows;
}

}  // namespace

int32_t CountAlbumTitlesWithSongs() {
  // Grouping by title first makes two albums that share a title count once, and titles left with
  // no live song show up as empty groups.
  IndexGroups songsByTitle = GroupIndices(LiveSongs(), AlbumTitleTable.count, TitleOfSong);
  int32_t titles = 0;
  for (int32_t title = 0; title < songsByTitle.GroupCount(); ++title) {
    if (!songsByTitle[title].empty()) ++titles;
  }
  return titles;
}

LibraryStatistics CountLibrary(int32_t playlistRows) {
  LibraryStatistics statistics;
  statistics.songFiles = SongTypeCounts;
  statistics.totalFiles = SongTable.count;
  statistics.artists = ArtistTable.count;
  statistics.albums = CountAlbumTitlesWithSongs();
  statistics.playlists = playlistRows;
  statistics.genres = GenreTotalRows();
  return statistics;
}

std::vector<StatisticsNumber> StatisticsNumbers(const LibraryStatistics& statistics) {
  std::vector<StatisticsNumber> numbers;
  for (const SongTypeRow& row : kSongTypes) {
    // Types that are not shown are skipped, so the number of rows varies and a row is found by its
    // control, not by its position.
    if (!SongTypeShown(row.type, statistics.songFiles)) continue;
    const size_t index = SongTypeIndex(row.type);
    numbers.push_back({row.filesLabel, kSongFilesControls[index], statistics.songFiles[index]});
  }
  numbers.push_back({u"Total Files:", 1009, statistics.totalFiles});
  numbers.push_back({u"Artists:", 1010, statistics.artists});
  numbers.push_back({u"Albums:", 1011, statistics.albums});
  numbers.push_back({u"Playlists:", 1012, statistics.playlists});
  return numbers;
}

// The cast makes a negative value wrap: -1 comes out as 4294967295.
std::u16string UnsignedText(int32_t value) { return DecimalText(static_cast<uint32_t>(value)); }
