// M3U as the Pocket PC players read it: "#EXTM3U", then "#EXTINF:-1,<title>" and the path per
// song, 8-bit lines ending in CR LF.

#include "playlists/formats/playlist_codecs.h"
#include "playlists/formats/playlist_format_parts.h"
#include "text/text_helpers.h"

namespace {

// A line break inside a title would end the entry's line early.
std::string OneLineText(std::u16string_view text) {
  std::string narrow = ToNarrowText(text);
  for (char& c : narrow) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return narrow;
}

bool M3uHeader(PlaylistOutput& out, std::u16string_view, int32_t) {
  return out.Put("#EXTM3U\r\n", kShortHeader);
}

bool M3uEntry(PlaylistOutput& out, const SongRecord& song) {
  return out.Put("#EXTINF:-1," + OneLineText(song.Title) + "\r\n", kEntryLine) &&
         out.Put(ToNarrowText(song.Path) + "\r\n", kEntryLine);
}

// Every line but the first "#EXTM3U" line and each "#EXTINF:" line; the line after an
// "#EXTINF:" line is a path whatever it holds.
EntriesEnd FindM3uEntries(const ReadBytes& read, const TakeEntry& take) {
  bool headerSeen = false;
  bool afterInfo = false;
  std::u16string path;
  return ForEachByteLine(read, [&](std::string_view line) {
    if (!afterInfo) {
      if (!headerSeen && line.find("#EXTM3U") != std::string_view::npos) {
        headerSeen = true;
        return true;
      }
      if (line.find("#EXTINF:") != std::string_view::npos) {
        afterInfo = true;
        return true;
      }
    }
    afterInfo = false;
    AssignWideText(path, line);
    return take(path);
  });
}

constexpr PlaylistFormatWriter kM3uWriter{M3uHeader, M3uEntry, NoLines};

}  // namespace

const PlaylistCodec kM3uCodec{&kM3uWriter, FindM3uEntries};
