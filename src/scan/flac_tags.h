#pragma once
// The FLAC reader: artist, album, title, genre and track from the VORBIS_COMMENT metadata
// block, taken as the Ogg reader takes the same comments.

#include <string_view>

#include "formats/byte_window.h"
#include "library/tables.h"
#include "platform/file_system.h"
#include "scan/tag_reader.h"

// Fills `song` from the open file and marks in `found` what the comments gave; the rest gets
// the defaults (all of them for a stream without comments). False when the file yields no
// song: a read failure (reported with its code) or no "fLaC" marker (silently).
bool ReadFlacTags(platform::File& file, SongInfo& song, FoundTags& found = DiscardedFoundTags());
// The same over bytes, through ReadTagsWith. `path` is the file's device path.
bool ReadFlacTagCore(ByteWindow& window, std::u16string_view path, SongInfo& song,
                     FoundTags& found);
