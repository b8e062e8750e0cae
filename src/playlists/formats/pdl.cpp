// PocketMVP PDL: one UTF-16 little-endian path per line, CR LF. A list of one song gets the
// filler song as its second line (written by the playlist writer), which reading leaves out.

#include "platform/code_page.h"
#include "playlists/formats/playlist_codecs.h"
#include "playlists/formats/playlist_format_parts.h"
#include "resources/filler_ogg.h"
#include "text/device_paths.h"
#include "text/text_helpers.h"

namespace {

bool PdlEntry(PlaylistOutput& out, const SongRecord& song) { return PutPdlLine(out, song.Path); }

EntriesEnd FindPdlEntries(const ReadBytes& read, const TakeEntry& take) {
  return ForEachUtf16Line(read, [&](std::u16string& line) {
    return platform::EqualNoCase(PathFileName(line), kFillerOggName) || take(line);
  });
}

constexpr PlaylistFormatWriter kPdlWriter{NoHeader, PdlEntry, NoLines};

}  // namespace

bool PutPdlLine(PlaylistOutput& out, std::u16string_view path) {
  std::string line;
  line.reserve(2 * path.size() + 4);
  AppendUtf16le(line, path);
  AppendUtf16le(line, u"\r\n");
  return out.Put(line, kEntryOrFooter);
}

const PlaylistCodec kPdlCodec{&kPdlWriter, FindPdlEntries};
