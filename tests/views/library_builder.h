#pragma once
// Builds a small library in the tables from a list of songs, as the database reader would.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "library/tables.h"

namespace test {

struct SongSpec {
  SongSpec(std::u16string artist, std::u16string album, std::u16string title,
           std::u16string path = {}, int32_t track = -1, int32_t genre = kNoGenre,
           uint64_t fileTime = 0)
      : artist(std::move(artist)),
        album(std::move(album)),
        title(std::move(title)),
        path(std::move(path)),
        track(track),
        genre(genre),
        fileTime(fileTime) {}
  std::u16string artist;
  std::u16string album;
  std::u16string title;
  std::u16string path;
  int32_t track;
  int32_t genre;
  uint64_t fileTime;
};

// Resets every table and adds the songs in order.
void BuildLibrary(const std::vector<SongSpec>& songs);
// The titles of SongTable's records in table order.
std::vector<std::u16string> SongTitles();

}  // namespace test
