// Windows Media ASX: a <ref href> in an <ENTRY> per song.

#include "playlists/formats/playlist_codecs.h"
#include "playlists/formats/playlist_format_parts.h"
#include "playlists/formats/xml_entries.h"

namespace {

// The playlist path and entry count are not needed. Each line has its own failure code, and &&
// stops at the first failed Put, so the reported code tells which header line was lost.
bool AsxHeader(PlaylistOutput& out, std::u16string_view, int32_t) {
  return out.Put("<ASX version = \"3.0\">\r\n", kHeaderLine1) &&
         out.Put("        <PARAM NAME = \"Last Entry\" VALUE = \"-1\" />\r\n", kHeaderLine2) &&
         out.Put("        <PARAM NAME = \"Last Entry Time\" VALUE = \"0\" />\r\n", kHeaderLine3) &&
         out.Put("        <PARAM NAME = \"Custom Playlist Version\" VALUE = \"V1.0 WMP8 for CE\" />\r\n",
                 kHeaderLine4);
}

// The path stands inside a quoted attribute, so it goes through XmlAttributeText first; a raw
// quote in it would end the attribute early.
bool AsxEntry(PlaylistOutput& out, const SongRecord& song) {
  return out.Put("    <ENTRY>\r\n", kEntryStart) &&
         out.Put("        <ref href = \"" + XmlAttributeText(song.Path) + "\" />\r\n", kEntryLine) &&
         out.Put("    </ENTRY>\r\n", kEntryEnd);
}

bool AsxFooter(PlaylistOutput& out) { return out.Put("</ASX>\r\n", kEntryOrFooter); }

EntriesEnd FindAsxEntries(const ReadBytes& read, const TakeEntry& take) {
  return FindXmlEntries(read, take, "REF", "HREF");
}

// The order is fixed: header, one entry per song, footer.
constexpr PlaylistFormatWriter kAsxWriter{AsxHeader, AsxEntry, AsxFooter};

}  // namespace

const PlaylistCodec kAsxCodec{&kAsxWriter, FindAsxEntries};
