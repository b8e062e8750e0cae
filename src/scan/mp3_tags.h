#pragma once
// The MP3 tag reader: artist, album, title, genre and track from an ID3v2 tag (versions 2.2,
// 2.3 and 2.4) at the start of the file and, for what that did not give, from an ID3v1 tag in
// the last 128 bytes.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "library/tables.h"
#include "platform/file_system.h"
#include "scan/tag_reader.h"

// Fills `song` (artist, album, title, genre index, track) from the open file and marks in
// `found` what the tags gave; the rest gets the defaults. False when the file yields no song
// (a read failure, reported with its code).
bool ReadMp3Tags(platform::File& file, SongInfo& song, FoundTags& found);
bool ReadMp3Tags(platform::File& file, SongInfo& song);

// The text of an ID3v2 text frame's body after its encoding byte: 0 Latin-1/UTF-8, 1 UTF-16
// by its byte-order mark, 2 UTF-16 big-endian, 3 UTF-8. Up to the first terminator (of several
// values the first). nullopt for an unknown encoding.
std::optional<std::u16string> DecodeId3Text(uint8_t encoding, std::span<const uint8_t> text);

// The GenreTable index an ID3 genre text names: "(17)", "(17)Rock" and "17" are genre numbers,
// any other text is a genre name (found or appended). -1 for an empty text or a failed append.
int32_t Id3GenreIndex(std::u16string_view text);
