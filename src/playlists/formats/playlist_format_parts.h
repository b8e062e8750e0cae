#pragma once
// Pieces the playlist formats share: the codes a failed write is reported with, the empty
// header and footer, 8-bit lines, UTF-16 little-endian text and reading a whole record.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "playlists/playlist_entries.h"
#include "playlists/playlist_output.h"

// The code each line's failed write is reported with.
inline constexpr int kHeaderLine1 = 1067;
inline constexpr int kHeaderLine2 = 1068;
inline constexpr int kHeaderLine3 = 1069;
inline constexpr int kHeaderLine4 = 1070;
inline constexpr int kShortHeader = 1071;  // M3U and PLT
inline constexpr int kEntryStart = 1074;
inline constexpr int kEntryLine = 1075;
inline constexpr int kEntryEnd = 1076;
inline constexpr int kEntryOrFooter = 1077;

bool NoLines(PlaylistOutput& out);
bool NoHeader(PlaylistOutput& out, std::u16string_view playlistPath, int32_t entryCount);

// Runs `onLine` on every 8-bit line (a UTF-8 byte-order mark before the first one dropped);
// false from it stops the reading.
EntriesEnd ForEachByteLine(const ReadBytes& read,
                           const std::function<bool(std::string_view line)>& onLine);

// As ForEachByteLine, with any line end: LF, CR LF or CR alone.
EntriesEnd ForEachTextLine(const ReadBytes& read,
                           const std::function<bool(std::string_view line)>& onLine);

// Runs `onLine` on every UTF-16 little-endian line (a byte-order mark before the first one
// dropped); `line` may be changed; false from it stops the reading.
EntriesEnd ForEachUtf16Line(const ReadBytes& read,
                            const std::function<bool(std::u16string& line)>& onLine);

// `a` equals `upper` (ASCII upper case) without regard to ASCII case.
bool SameNameNoCase(std::string_view a, std::string_view upper);

void AppendUtf16le(std::string& bytes, std::u16string_view text);
std::u16string LittleEndianUnits(std::span<const uint8_t> bytes);

// Reads until `buffer` is full or the data ends; false when a read failed.
bool ReadFully(const ReadBytes& read, std::span<uint8_t> buffer, size_t& got);
