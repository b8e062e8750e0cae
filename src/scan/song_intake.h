#pragma once
// The song file intake: what a scan does with each file the walk finds. A song scan counts
// MP3, WMA and Ogg files and, in its reading pass, reads their tags and adds them to the
// library; a playlist scan enters playlist files into the playlist index.

#include <cstdint>
#include <string_view>

#include "library/scan_progress.h"
#include "platform/file_system.h"

// Song files smaller than this are too short to hold a song and are skipped.
inline constexpr uint64_t kMinimumSongFileSize = 1024;

// The text after the last "." of a file name; empty when the name holds no ".".
std::u16string_view FileTypeOf(std::u16string_view fileName);

// Whether a song scan counts a file of this name (an MP3, WMA or Ogg file not left out).
bool IsSongFileName(std::u16string_view fileName);

// Where the walk found a file: its folder, held open, and its entry there, so that the file
// is reached from the folder rather than by resolving its path from the root.
struct PrefetchedFile;
struct FoundFile {
  const platform::OpenFolder& folder;
  const platform::FolderListing& listing;
  size_t entry;
  PrefetchedFile* ahead = nullptr;  // what the I/O pool did ahead for it, if anything
};

// Handles one file found by the walk. `path` is its full device path, `fileName` its bare
// name; `sortOrder` is the sort order a new song gets (`firstValue` has no use in these kinds).
// `where` tells where the walk found it; without it the file is opened by its path.
// Result: 1, or 0 when a song file could not be closed.
int TakeFile(ScanKind kind, bool countingPass, std::u16string_view path,
             std::u16string_view fileName, int32_t firstValue, int32_t sortOrder,
             const FoundFile* where = nullptr);

// Appends a playlist file to PlaylistIndexTable (`Name` is the file name without its last
// extension) and hands the new record to the Playlists list. Returns the new count; when the
// table cannot grow, "Error Reallocating Memory!" (1060) is shown and nothing is added.
int32_t AddPlaylistToIndex(std::u16string_view path, std::u16string_view fileName);
