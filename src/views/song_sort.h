#pragma once
// The four orders SongTable can be sorted in: 0 date, 1 title, 2 path, 3 album and track.

#include <cstdint>

#include "library/tables.h"

inline constexpr int32_t kSortByDate = 0;
inline constexpr int32_t kSortByTitle = 1;
inline constexpr int32_t kSortByPath = 2;
inline constexpr int32_t kSortByAlbumAndTrack = 3;

// The comparison of two songs under a sort key: negative when `a` sorts first, 0 for a tie.
int CompareSongs(int32_t key, const SongRecord& a, const SongRecord& b);
// Sorts all records of SongTable (removed ones included) by `key` with a stable merge sort, so
// the same library always comes out in the same order, and remaps the song indices held by the
// Song List and the current song to the records' new places. A key outside 0..3 does nothing.
void SortSongTable(int32_t key);
