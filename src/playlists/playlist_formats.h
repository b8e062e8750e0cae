#pragma once
// The lines of each playlist format: a header, the lines of one entry, a footer. Each line
// carries the code its failed write is reported with. Each format's writer is in
// playlists/formats/.

#include <cstdint>
#include <string_view>

#include "formats/playlist_types.h"
#include "library/tables.h"
#include "playlists/playlist_output.h"

struct PlaylistFormatWriter {
  // `playlistPath` gives the WPL title; `entryCount` the PLT count.
  bool (*header)(PlaylistOutput& out, std::u16string_view playlistPath, int32_t entryCount);
  bool (*entry)(PlaylistOutput& out, const SongRecord& song);
  bool (*footer)(PlaylistOutput& out);
};

const PlaylistFormatWriter& FormatWriterOf(PlaylistFormat format);

// One PDL line: the path in UTF-16 little-endian and CR LF.
bool PutPdlLine(PlaylistOutput& out, std::u16string_view path);

// The longest path a PLT record holds, in UTF-16 units (the record ends with a zero unit).
inline constexpr size_t kPltPathUnits = 261;
