#pragma once
// The FLAC tag writer: puts the edited song's artist, title, album, genre and track into the
// VORBIS_COMMENT block (added when the file has none), in UTF-8, keeping every other comment
// and block. The room a changed block needs or frees is taken from or given to a PADDING
// block, so that the audio frames keep their place; when no padding has room, the file is
// rewritten in a temporary copy with room left for later edits. The bytes are written in place
// only when every changed byte lies in one aligned block of kAtomicWriteBlock bytes, which the
// disk writes whole; otherwise through the copy, so that a kill leaves the old or the new file.

#include <cstdint>

#include "library/tables.h"
#include "platform/file_system.h"
#include "tags/tag_update.h"

// The padding a rewritten file gets after its comments.
inline constexpr uint32_t kFlacRewritePadding = 4096;
// The metadata blocks are edited in memory up to this size.
inline constexpr uint64_t kMaxFlacMetadataBytes = 64u << 20;

// Writes the song's values into the open FLAC file of `fileSize` bytes (see FormatTagUpdate).
// Every failure shows its error box, closes the file and ends with Aborted, the file left as it
// was; otherwise Continue.
FormatUpdateResult UpdateFlacTags(platform::File& file, uint64_t fileSize,
                                  const SongRecord& song, bool ask, TagUpdateFlags& flags);
