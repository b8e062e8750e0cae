#pragma once
// The MP3 tag writer: puts the edited song's title, artist, album, genre and track into the
// ID3v2 tag (versions 2.2, 2.3 and 2.4) at the start of the file, in place where the tag's
// padding allows and otherwise by rewriting the file with a larger tag, and always into the
// 128-byte ID3v1 record at its end.

#include <cstdint>

#include "library/tables.h"
#include "platform/file_system.h"
#include "tags/tag_update.h"

// The ID3v2 tag grows by whole steps of this many bytes.
inline constexpr uint64_t kId3TagGrowthStep = 512;
// A tag with fewer zero bytes of padding than this is enlarged before it is edited.
inline constexpr uint64_t kId3MinimumPadding = 128;

// Writes the song's values into the open MP3 file of `fileSize` bytes (see FormatTagUpdate).
// Returns Aborted, after closing the file, when the user declines the rewrite of the file;
// otherwise Continue, with the outcome flags telling what failed.
FormatUpdateResult UpdateMp3Tags(platform::File& file, uint64_t fileSize, const SongRecord& song,
                                 bool ask, TagUpdateFlags& flags);
