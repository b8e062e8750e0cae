/*
 * Fills the global song tables from short specifications, and reads the titles back for
 * comparison.
 */
#include "views/library_builder.h"

#include <gtest/gtest.h>

namespace test {

// A failed assertion only leaves this function; the calling test goes on with a partly filled
// table.
void BuildLibrary(const std::vector<SongSpec>& songs) {
  ASSERT_TRUE(ResetAllTables());
  ASSERT_TRUE(AllocateSongTable(static_cast<int32_t>(songs.size())));
  for (const SongSpec& song : songs) {
    SongInfo info;
    info.artist = song.artist;
    info.album = song.album;
    info.title = song.title;
    // Without a path, the title "One" gives \Music\One.mp3, so songs with equal titles get equal
    // paths.
    info.path = song.path.empty() ? u"\\Music\\" + song.title + u".mp3" : song.path;
    info.fileType = u"mp3";
    info.genreIndex = song.genre;
    info.trackNumber = song.track;
    info.fileTime = song.fileTime;
    ASSERT_TRUE(AddSong(info));
  }
}

std::vector<std::u16string> SongTitles() {
  std::vector<std::u16string> titles;
  for (int32_t s = 0; s < SongTable.count; ++s) titles.push_back(SongTable[s].Title);
  return titles;
}

}  // namespace test
