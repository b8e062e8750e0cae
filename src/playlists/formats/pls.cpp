// PLS of other programs, read only: "[playlist]" and "key=value" lines, ending as M3U8's.

#include "playlists/formats/playlist_codecs.h"
#include "playlists/formats/playlist_format_parts.h"
#include "text/text_helpers.h"

namespace {

// The value of every "FileN=" line, N any number, the key in any case; "[playlist]",
// "TitleN=", "LengthN=", "NumberOfEntries=" and "Version=" hold no entry.
EntriesEnd FindPlsEntries(const ReadBytes& read, const TakeEntry& take) {
  std::u16string path;
  return ForEachTextLine(read, [&](std::string_view line) {
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string_view::npos || line.size() - at < 5 ||
        !SameNameNoCase(line.substr(at, 4), "FILE")) {
      return true;
    }
    size_t equals = line.find('=', at + 4);
    std::string_view number = line.substr(at + 4, equals - (at + 4));
    if (equals == std::string_view::npos || number.empty() ||
        number.find_first_not_of("0123456789") != std::string_view::npos) {
      return true;
    }
    AssignWideText(path, line.substr(equals + 1));
    return take(path);
  });
}

}  // namespace

const PlaylistCodec kPlsCodec{nullptr, FindPlsEntries};
