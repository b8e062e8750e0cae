#pragma once
// Finding the song paths in the bytes of a playlist file, one finder per format. The finders
// read through a byte source (an open file, or memory), so they know nothing of the library,
// the Song List or the user interface. Each format's finder is in playlists/formats/.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "formats/playlist_types.h"

// Reads up to `count` bytes into `buffer`; `got` 0 with a true result is the end of the data,
// false is a failed read.
using ReadBytes = std::function<bool(void* buffer, uint32_t count, uint32_t& got)>;
// Receives one entry's path; false stops the finding.
using TakeEntry = std::function<bool(std::u16string_view path)>;

enum class EntriesEnd {
  Done,       // every entry was handed over
  Stopped,    // TakeEntry said stop
  ReadFailed,
  BadHeader,  // a PLT file whose header is not the withMP3 text
};

using FindEntries = EntriesEnd (*)(const ReadBytes& read, const TakeEntry& take);

// The finder of a format:
// - ASX: the href of every <ref> element, WPL: the src of every <media> element, with XML
//   entities decoded; the tags are found without regard to case and spacing.
// - M3U: every line but the first "#EXTM3U" line and the "#EXTINF:" line before each path.
// - LST: every line. PDL: every UTF-16 line but the filler song's.
// - PLT: the text of every 524-byte record after the 54-byte header.
// - M3U8: every line that is not blank and does not start with "#"; lines end at LF, CR LF or
//   CR. PLS: the value of every "FileN=" line (other lines hold no entry), lines as in M3U8.
// Lines end at LF; a CR before the LF is not part of the line. A byte-order mark before the
// first line (UTF-8, or UTF-16 little-endian in PDL) is no part of it. Only the first 64 KiB
// of a line are kept (no entry is that long), so memory stays bounded whatever the file holds.
FindEntries EntryFinderOf(PlaylistFormat format);

// XML character data to UTF-16: "&amp;" "&lt;" "&gt;" "&quot;" "&apos;" and numeric
// references ("&#233;", "&#xE9;") become their characters; an "&" that starts no complete
// entity, or a reference to no valid character, stays as it is. Other bytes as ToWideText.
std::u16string DecodeXmlText(std::string_view text);

// The longest line kept, in bytes (8-bit formats) or units (PDL).
inline constexpr size_t kPlaylistLineLimit = 64 * 1024;
