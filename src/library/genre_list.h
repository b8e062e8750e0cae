#pragma once
// The 149 preset genres: the ID3v1 genre numbers 0-147 (with the common extension) and
// "  None" at 148.

#include <array>
#include <cstdint>
#include <string_view>

extern const std::array<std::u16string_view, 149> kPresetGenreNames;

// Writes the preset names into records 0..148 of GenreTable with SongCount 0.
void PresetGenres();
// The GenreTable index of a genre number from a tag: 0..148 directly, 149 and up the genre
// named "Genre ID:<n>" (found or appended). A negative number gives "  None".
int32_t GenreIndexOfNumber(int32_t number);
