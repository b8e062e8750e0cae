#pragma once
// The library database file: a version line, a totals line and one tab-separated line per live
// song, in UTF-8 with CR LF line ends.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/file_system.h"

// Longest line, CR LF included.
inline constexpr size_t kLibraryLineLimit = 4096;

// Writes the live songs to the file at Preferences.defaultPath. The file is written beside the
// old one under a temporary name and put in its place only when complete, so a failed save
// leaves the old file as it was. Clears LibraryChanged after a complete save.
void SaveLibrary();

// What the reader calls while it reads the song lines.
struct LibraryReadHooks {
  // The stop check, before each song line: false ends the reading (the songs read so far are
  // the library).
  std::function<bool()> continueReading;
  // After each song added, with the new SongTable count (the progress bar).
  std::function<void(int32_t songCount)> songAdded;
};

struct LibraryHeader {
  bool corrupt = true;
  // The number of songs the totals line announces. SongTable's count stays 0 until the song
  // lines are read, so it never exceeds the table.
  int32_t total = 0;
};

// The header phase: from offset 0, the version and totals lines. Sets SongTable's count and
// RemovedCount to 0 and Mp3Count, WmaCount and OggCount from the totals line. A header without
// a complete totals line, one that does not add up, or one announcing more songs than the
// file's size can hold, is corrupt. Leaves the file positioned at the first song line.
LibraryHeader ReadLibraryHeader(platform::File& file);
// The song phase: a SongTable of exactly `total` records, artists and albums reset, and one song
// added per line from the file's position. True when the file is corrupt.
bool ReadLibrarySongs(platform::File& file, int32_t total, const LibraryReadHooks& hooks = {});
// Both phases. True when the file is corrupt.
bool ReadLibraryFile(platform::File& file, const LibraryReadHooks& hooks = {});

// The song line of SongTable record `song`, CR LF included (TAB, CR and LF inside its texts
// become blanks so that the line reads back).
std::string SongLine(int32_t song);
// The same line appended to `out`.
void AppendSongLine(std::string& out, int32_t song);
