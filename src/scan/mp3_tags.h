#pragma once
// The MP3 tag reader: artist, album, title, genre and track from an ID3v2 tag (versions 2.2,
// 2.3 and 2.4) at the start of the file and, for what that did not give, from an ID3v1 tag in
// the last 128 bytes.

#include <cstdint>
#include <string_view>

#include "formats/byte_window.h"
#include "library/tables.h"
#include "platform/file_system.h"
#include "scan/tag_reader.h"

// Fills `song` (artist, album, title, genre index, track) from the open file and marks in
// `found` what the tags gave; the rest gets the defaults. False when the file yields no song (a
// read failure, reported with its code).
bool ReadMp3Tags(platform::File& file, SongInfo& song, FoundTags& found = DiscardedFoundTags());
// The same over bytes, through ReadTagsWith: the reader's core, which leaves the defaults to
// it. `path` is the file's device path.
bool ReadMp3TagCore(ByteWindow& window, std::u16string_view path, SongInfo& song,
                    FoundTags& found);

// The GenreTable index an ID3 genre text names: "(17)", "(17)Rock" and "17" are genre numbers,
// any other text is a genre name (found or appended). -1 for an empty text or a failed append.
int32_t Id3GenreIndex(std::u16string_view text);
