// Windows Media WPL: a SMIL document with a <media src> per song in its <seq>.

#include <algorithm>
#include <array>

#include "playlists/formats/playlist_codecs.h"
#include "playlists/formats/playlist_format_parts.h"
#include "playlists/formats/xml_entries.h"
#include "text/device_paths.h"
#include "text/text_helpers.h"

namespace {

// The playlist's file name without its ".wpl", XML-escaped.
std::string WplTitle(std::u16string_view playlistPath) {
  std::u16string_view name = PathFileName(playlistPath);
  // Four characters go whatever they are, so the name is expected to end in ".wpl": "Mix.wpl"
  // gives "Mix". The min turns a shorter name into an empty one, since removing more than a view
  // holds is undefined.
  name.remove_suffix(std::min<size_t>(name.size(), 4));
  return ToNarrowText(name, true);
}

// Leaves <smil>, <body> and <seq> open for the entries; WplFooter closes them in reverse order.
// The first failed Put ends the header.
bool WplHeader(PlaylistOutput& out, std::u16string_view playlistPath, int32_t) {
  if (!out.Put("<?wpl version=\"1.0\"?>\r\n", kHeaderLine1) || !out.Put("<smil>\r\n", kHeaderLine2)) {
    return false;
  }
  const std::array<std::string, 7> lines{
      "    <head>\r\n",
      "        <meta name=\"Generator\" content=\"Microsoft Windows Media Player -- 9.0.0.3075\"/>\r\n",
      "        <author/>\r\n",
      "        <title>" + WplTitle(playlistPath) + "</title>\r\n",
      "    </head>\r\n",
      "    <body>\r\n",
      "        <seq>\r\n"};
  for (const std::string& line : lines) {
    if (!out.Put(line, kHeaderLine3)) return false;
  }
  return true;
}

bool WplEntry(PlaylistOutput& out, const SongRecord& song) {
  // The value stands in double quotes, so "A&B.mp3" must go out as "A&amp;B.mp3"; FindWplEntries
  // decodes it again.
  return out.Put("        <media src=\"" + XmlAttributeText(song.Path) + "\"/>\r\n", kEntryLine);
}

bool WplFooter(PlaylistOutput& out) {
  return out.Put("        </seq>\r\n", kEntryOrFooter) && out.Put("    </body>\r\n", kEntryOrFooter) &&
         out.Put("</smil>\r\n", kEntryOrFooter);
}

EntriesEnd FindWplEntries(const ReadBytes& read, const TakeEntry& take) {
  // Both names must be upper case, because the comparison raises only the letters found in the
  // file.
  return FindXmlEntries(read, take, "MEDIA", "SRC");
}

constexpr PlaylistFormatWriter kWplWriter{WplHeader, WplEntry, WplFooter};

}  // namespace

const PlaylistCodec kWplCodec{&kWplWriter, FindWplEntries};
