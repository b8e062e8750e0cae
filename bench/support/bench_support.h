#pragma once
// A generator of realistic song libraries for the benchmarks: about one artist per 20 songs and
// one album per 10, some 60 genres, a share of names outside ASCII (Latin-1, Cyrillic, Greek,
// Japanese), and paths like "\Storage Card\Music\<Artist>\<Album>\07 <Title>.mp3".

#include <cstdint>
#include <filesystem>
#include <vector>

#include "library/tables.h"

namespace bench {

// The songs of a library of `songCount` songs, in scan order (folder by folder). The same count
// and seed give the same songs. Genre indices are found or added in GenreTable, so the tables
// must have been reset first.
std::vector<SongInfo> MakeLibrarySongs(int64_t songCount, uint32_t seed = 1);

// Resets the tables and adds `songs` as a scan would (SongTable sized first, the per-type
// counters kept).
void FillLibrary(std::vector<SongInfo> songs);

// A fresh host folder of this process (for a device root), removed when the program ends.
const std::filesystem::path& ScratchFolder();

// Bytes in use on the heap now (for memory per song).
int64_t HeapBytesInUse();
// The peak resident set size of the process so far, in bytes.
int64_t PeakResidentBytes();
// Bytes this process has handed to write() so far (for the bytes an edit writes).
int64_t BytesWrittenSoFar();

}  // namespace bench
