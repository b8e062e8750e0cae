#pragma once
// The Ogg Vorbis comment reader: artist, album, title, genre and track from the Vorbis comment
// header, read across as many Ogg pages as it spans.

#include <string_view>

#include "formats/byte_window.h"
#include "library/tables.h"
#include "platform/file_system.h"
#include "scan/tag_reader.h"

// Fills `song` from the open file and marks in `found` what the comments gave; the
// rest gets the defaults. False when the file yields no song: a read failure (reported with
// its code) or no Vorbis comment header (silently).
bool ReadOggTags(platform::File& file, SongInfo& song, FoundTags& found = DiscardedFoundTags());
// The same over bytes, through ReadTagsWith: the reader's core, which leaves the defaults to
// it. `path` is the file's device path.
bool ReadOggTagCore(ByteWindow& window, std::u16string_view path, SongInfo& song,
                    FoundTags& found);
