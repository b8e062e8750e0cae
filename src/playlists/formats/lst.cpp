// WinamPAQ LST: one 8-bit path per line, CR LF.

#include "playlists/formats/playlist_codecs.h"
#include "playlists/formats/playlist_format_parts.h"
#include "text/text_helpers.h"

namespace {

// The path is written without any escaping or marker, since the whole line is the path.
bool LstEntry(PlaylistOutput& out, const SongRecord& song) {
  return out.Put(ToNarrowText(song.Path) + "\r\n", kEntryLine);
}

EntriesEnd FindLstEntries(const ReadBytes& read, const TakeEntry& take) {
  std::u16string path;
  // `path` lives outside the callback and is overwritten for each line; a false from `take` ends
  // the reading.
  return ForEachByteLine(read, [&](std::string_view line) {
    AssignWideText(path, line);
    return take(path);
  });
}

constexpr PlaylistFormatWriter kLstWriter{NoHeader, LstEntry, NoLines};

}  // namespace

const PlaylistCodec kLstCodec{&kLstWriter, FindLstEntries};
