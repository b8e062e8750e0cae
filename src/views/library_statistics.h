#pragma once
// The counts of the library that the Statistics dialog and the command line show: song files by
// type, artists, album titles that have songs, playlists, and the songs of each genre.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/song_types.h"

struct GenreTotalRow {
  std::u16string name;   // "Rock:"
  std::u16string songs;  // the genre's song count in four characters, "  12"
};

struct LibraryStatistics {
  std::array<int32_t, kSongTypeCount> songFiles{};  // live songs per row of kSongTypes
  int32_t totalFiles = 0;  // every SongTable record, removed ones too
  int32_t artists = 0;
  int32_t albums = 0;  // album titles with a song that is not removed
  int32_t playlists = 0;
  std::vector<GenreTotalRow> genres;  // genres with songs counted, in GenreTable order
};

// The counts now; `playlistRows` is the number of rows the Playlists tab shows.
LibraryStatistics CountLibrary(int32_t playlistRows);
// The album titles that some song not removed belongs to (through its album's title).
int32_t CountAlbumTitlesWithSongs();

// One number of the dialog: its label, the control that shows it, its value.
struct StatisticsNumber {
  std::u16string_view label;
  int controlId;
  int32_t value;
};
// The numbers in the dialog's order: the song types' files (those shown, see SongTypeShown),
// "Total Files:", "Artists:", "Albums:", "Playlists:".
std::vector<StatisticsNumber> StatisticsNumbers(const LibraryStatistics& statistics);
// A number as the dialog shows it: unsigned decimal.
std::u16string UnsignedText(int32_t value);
