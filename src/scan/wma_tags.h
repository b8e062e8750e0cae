#pragma once
// The WMA tag reader: artist, album, title, genre and track from the ASF Header Object's
// Content Description Object and Extended Content Description Object (with ID3v2 text frames
// stored in a binary attribute as a second source).

#include <string_view>

#include "formats/byte_window.h"
#include "library/tables.h"
#include "platform/file_system.h"
#include "scan/tag_reader.h"

// Fills `song` from the open file and marks in `found` what the tags gave; the rest
// gets the defaults. False when the file yields no song (a read failure, reported with its
// code, or a file that is not ASF, with a warning when `showWarnings` is on).
bool ReadWmaTags(platform::File& file, SongInfo& song, FoundTags& found = DiscardedFoundTags());
// The same over bytes, through ReadTagsWith: the reader's core, which leaves the defaults to
// it. `path` is the file's device path.
bool ReadWmaTagCore(ByteWindow& window, std::u16string_view path, SongInfo& song,
                    FoundTags& found);
