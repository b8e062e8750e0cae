#include "views/library_builder.h"

#include <gtest/gtest.h>

namespace test {

void BuildLibrary(const std::vector<SongSpec>& songs) {
  ASSERT_TRUE(ResetAllTables());
  ASSERT_TRUE(AllocateSongTable(static_cast<int32_t>(songs.size())));
  for (const SongSpec& spec : songs) {
    SongInfo info;
    info.artist = spec.artist;
    info.album = spec.album;
    info.title = spec.title;
    info.path = spec.path.empty() ? u"\\Music\\" + spec.title + u".mp3" : spec.path;
    info.fileType = u"mp3";
    info.genreIndex = spec.genre;
    info.trackNumber = spec.track;
    info.fileTime = spec.fileTime;
    ASSERT_TRUE(AddSong(info));
  }
}

std::vector<std::u16string> SongTitles() {
  std::vector<std::u16string> titles;
  for (int32_t s = 0; s < SongTable.count; ++s) titles.push_back(SongTable[s].Title);
  return titles;
}

}  // namespace test
