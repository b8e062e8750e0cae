/*
 * Turns a header, a song or a footer into the bytes of one playlist format and hands them to
 * PlaylistOutput::Put. FormatWriterOf picks a constant set of three functions, to be called as
 * header first, then entry for each song, then footer. A false from Put is passed straight up and
 * the && chains stop at it, so no later line follows a failed one. Put gathers bytes, so a true
 * from here means that they were accepted, not that they are in the file yet.
 */
#include "playlists/playlist_formats.h"

#include <algorithm>
#include <array>
#include <string>

#include "text/messages.h"
#include "text/text_helpers.h"

namespace {

// Codes reported with a failed write. They name a stage and not a single line: the WPL header uses
// kHeaderLine3 for seven lines, and kEntryOrFooter serves PDL lines and PLT records as well as
// footers.
constexpr int kHeaderLine1 = 1067;
constexpr int kHeaderLine2 = 1068;
constexpr int kHeaderLine3 = 1069;
constexpr int kHeaderLine4 = 1070;
constexpr int kShortHeader = 1071;  // M3U and PLT
constexpr int kEntryStart = 1074;
constexpr int kEntryLine = 1075;
constexpr int kEntryEnd = 1076;
constexpr int kEntryOrFooter = 1077;

// A path for an XML attribute value: the four characters that would end or break it become
// entities, everything else is UTF-8 as it stands.
std::string XmlAttributeText(std::u16string_view path) {
  std::string narrow = ToNarrowText(path);
  std::string out;
  out.reserve(narrow.size());
  // One pass over the input, so the "&" of an entity just added is not escaped again: "A&B" gives
  // "A&amp;B". Going byte by byte is enough, as the bytes of a multi-byte UTF-8 character are all
  // 0x80 or above and match none of the cases.
  for (char c : narrow) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

// A line break inside a title would end the entry's line early.
std::string OneLineText(std::u16string_view text) {
  std::string narrow = ToNarrowText(text);
  for (char& c : narrow) {
    // Each character is replaced on its own, so CR LF becomes two spaces and the length stays the
    // same.
    if (c == '\r' || c == '\n') c = ' ';
  }
  return narrow;
}

bool NoLines(PlaylistOutput&) { return true; }
bool NoHeader(PlaylistOutput&, std::u16string_view, int32_t) { return true; }

bool AsxHeader(PlaylistOutput& out, std::u16string_view, int32_t) {
  return out.Put("<ASX version = \"3.0\">\r\n", kHeaderLine1) &&
         out.Put("        <PARAM NAME = \"Last Entry\" VALUE = \"-1\" />\r\n", kHeaderLine2) &&
         out.Put("        <PARAM NAME = \"Last Entry Time\" VALUE = \"0\" />\r\n", kHeaderLine3) &&
         out.Put("        <PARAM NAME = \"Custom Playlist Version\" VALUE = \"V1.0 WMP8 for CE\" />\r\n",
                 kHeaderLine4);
}

bool AsxEntry(PlaylistOutput& out, const SongRecord& song) {
  return out.Put("    <ENTRY>\r\n", kEntryStart) &&
         out.Put("        <ref href = \"" + XmlAttributeText(song.Path) + "\" />\r\n", kEntryLine) &&
         out.Put("    </ENTRY>\r\n", kEntryEnd);
}

bool AsxFooter(PlaylistOutput& out) { return out.Put("</ASX>\r\n", kEntryOrFooter); }

// The playlist's file name without its ".wpl", XML-escaped.
std::string WplTitle(std::u16string_view playlistPath) {
  std::u16string_view name = playlistPath.substr(FileNameStart(playlistPath));
  // The last four units go whatever they are, so the path has to end in ".wpl": "\Music\Mix.wpl"
  // gives "Mix". The min keeps a shorter name within remove_suffix's precondition; it becomes an
  // empty title.
  name.remove_suffix(std::min<size_t>(name.size(), 4));
  return ToNarrowText(name, true);
}

bool WplHeader(PlaylistOutput& out, std::u16string_view playlistPath, int32_t) {
  if (!out.Put("<?wpl version=\"1.0\"?>\r\n", kHeaderLine1) || !out.Put("<smil>\r\n", kHeaderLine2)) {
    return false;
  }
  // The array holds std::string and not views, because the title line is a temporary that must
  // outlive the loop below.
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
  return out.Put("        <media src=\"" + XmlAttributeText(song.Path) + "\"/>\r\n", kEntryLine);
}

bool WplFooter(PlaylistOutput& out) {
  return out.Put("        </seq>\r\n", kEntryOrFooter) && out.Put("    </body>\r\n", kEntryOrFooter) &&
         out.Put("</smil>\r\n", kEntryOrFooter);
}

bool M3uHeader(PlaylistOutput& out, std::u16string_view, int32_t) {
  return out.Put("#EXTM3U\r\n", kShortHeader);
}

bool M3uEntry(PlaylistOutput& out, const SongRecord& song) {
  // The title is free text and has to be kept to one line; the path goes out on the next line by
  // itself, as that is what a reader takes as the entry.
  return out.Put("#EXTINF:-1," + OneLineText(song.Title) + "\r\n", kEntryLine) &&
         out.Put(ToNarrowText(song.Path) + "\r\n", kEntryLine);
}

bool LstEntry(PlaylistOutput& out, const SongRecord& song) {
  return out.Put(ToNarrowText(song.Path) + "\r\n", kEntryLine);
}

void AppendUtf16le(std::string& bytes, std::u16string_view text) {
  // Splitting by shift and mask puts the low byte first whatever the byte order of the machine:
  // u'A' (0x0041) gives 41 00. A surrogate pair goes out as its two units in turn.
  for (char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
}

bool PdlEntry(PlaylistOutput& out, const SongRecord& song) { return PutPdlLine(out, song.Path); }

constexpr std::u16string_view kPltHeaderText = u"withMP3 Playlist File 1.1";
// 25 units of text make 50 bytes; the two count bytes and two zero bytes bring it to 54. A change
// to the text must keep this sum.
constexpr size_t kPltHeaderBytes = 54;
// kPltPathUnits plus the closing zero unit, two bytes each: (261 + 1) * 2 = 524.
constexpr size_t kPltRecordBytes = 524;

// The text, the count as 16 bits little-endian, two zero bytes.
bool PltHeader(PlaylistOutput& out, std::u16string_view, int32_t entryCount) {
  std::string header;
  AppendUtf16le(header, kPltHeaderText);
  // Low byte first: 300 entries give 44, then 1.
  header.push_back(static_cast<char>(entryCount % 256));
  header.push_back(static_cast<char>((entryCount / 256) % 256));
  header.resize(kPltHeaderBytes, '\0');
  return out.Put(header, kShortHeader);
}

// The path and a zero unit, the rest of the record zero. A longer path would be cut and read
// back as no song at all, so it stops the save.
bool PltEntry(PlaylistOutput& out, const SongRecord& song) {
  std::u16string_view path = song.Path;
  // Checked before anything is put, so a refused song leaves no partial record. A path of 261
  // units still passes and leaves room for the zero unit; 262 is refused.
  if (path.size() > kPltPathUnits) {
    const std::u16string most = DecimalText(static_cast<int64_t>(kPltPathUnits));
    // Reported here because Put is not reached: the output does not count as failed, and the
    // caller learns no more than false.
    ReportError(u"Couldn't save \"" + song.Title + u"\": a withMP3 playlist holds paths of up to " +
                    most + u" characters.\r\n" + std::u16string(path),
                kEntryOrFooter);
    return false;
  }
  std::string record;
  AppendUtf16le(record, path);
  // The padding also supplies the closing zero unit: a path of 20 units fills 40 bytes and 484
  // zeros follow. Fixed-size records let the nth one be found by its offset.
  record.resize(kPltRecordBytes, '\0');
  return out.Put(record, kEntryOrFooter);
}

// The order is header, entry, footer. Formats without a header or footer get a function that
// returns true, so callers can call all three without testing for null.
constexpr PlaylistFormatWriter kAsx{AsxHeader, AsxEntry, AsxFooter};
constexpr PlaylistFormatWriter kWpl{WplHeader, WplEntry, WplFooter};
constexpr PlaylistFormatWriter kM3u{M3uHeader, M3uEntry, NoLines};
constexpr PlaylistFormatWriter kLst{NoHeader, LstEntry, NoLines};
constexpr PlaylistFormatWriter kPdl{NoHeader, PdlEntry, NoLines};
constexpr PlaylistFormatWriter kPlt{PltHeader, PltEntry, NoLines};

}  // namespace

// Takes a bare path and not a SongRecord, since the writer also uses it for the filler file, which
// has no song. The reserve counts two bytes per unit and four for CR LF.
bool PutPdlLine(PlaylistOutput& out, std::u16string_view path) {
  std::string line;
  line.reserve(2 * path.size() + 4);
  AppendUtf16le(line, path);
  AppendUtf16le(line, u"\r\n");
  return out.Put(line, kEntryOrFooter);
}

// The reference is to a constant of static lifetime, so it may be kept. A format without a writer
// of its own gets the plain list of paths.
const PlaylistFormatWriter& FormatWriterOf(PlaylistFormat format) {
  switch (format) {
    case PlaylistFormat::Asx: return kAsx;
    case PlaylistFormat::Pdl: return kPdl;
    case PlaylistFormat::M3u: return kM3u;
    case PlaylistFormat::Plt: return kPlt;
    case PlaylistFormat::Lst: return kLst;
    case PlaylistFormat::Wpl: return kWpl;
    case PlaylistFormat::M3u8:
    case PlaylistFormat::Pls: break;  // no player type writes them
  }
  return kLst;
}
