// M3U8 of other programs, read only: UTF-8 lines ending at LF, CR LF or CR.

#include <algorithm>

#include "playlists/formats/playlist_codecs.h"
#include "playlists/formats/playlist_format_parts.h"
#include "text/text_helpers.h"

namespace {

bool IsBlank(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// Every line but the blank ones and those starting with "#" (the header, #EXTINF and the
// other directives).
EntriesEnd FindM3u8Entries(const ReadBytes& read, const TakeEntry& take) {
  std::u16string path;
  return ForEachTextLine(read, [&](std::string_view line) {
    if (IsBlank(line) || line.starts_with('#')) return true;
    AssignWideText(path, line);
    return take(path);
  });
}

}  // namespace

const PlaylistCodec kM3u8Codec{nullptr, FindM3u8Entries};
