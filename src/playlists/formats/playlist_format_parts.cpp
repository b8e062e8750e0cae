/*
 * Turns bytes pulled through a read callback into lines for the playlist readers, and packs and
 * unpacks UTF-16 little-endian text. The ForEach functions choose the unit type and byte-order
 * mark, ForEachLineOf runs the loop, and LineSplitter cuts and decodes each line. The loop ends as
 * Done when the data runs out, Stopped when the callback returns false and ReadFailed when a read
 * fails.
 */
#include "playlists/formats/playlist_format_parts.h"

#include <algorithm>
#include <vector>

#include "formats/line_buffer.h"

namespace {

constexpr size_t kChunkBytes = 64 * 1024;

// Splits the data into lines of `Unit`s (char for the 8-bit formats, char16_t little-endian
// for PDL). A line ends at LF; a CR just before the LF is dropped; the units after the last LF
// form the last line. Only the first kPlaylistLineLimit units of a line are kept.
template <class Unit>
class LineSplitter {
 public:
  enum class Status { Line, End, Failed };

  explicit LineSplitter(const ReadBytes& read) : lines_(read, kChunkBytes) {}

  // `line` is rewritten only when Status::Line is returned or an overlong line's rest fails to
  // read; at the end of the data it keeps its old content.
  Status Next(std::basic_string<Unit>& line) {
    std::string_view bytes;
    switch (lines_.Next(bytes, kPlaylistLineLimit)) {
      case Lines::Status::End: return Status::End;
      case Lines::Status::Failed: return Status::Failed;
      case Lines::Status::TooLong:
        Assign(line, bytes);
        // The rest of an overlong line is skipped, or it would be taken for further lines.
        return lines_.SkipLine() ? Status::Line : Status::Failed;
      case Lines::Status::Unended: Assign(line, bytes); return Status::Line;
      case Lines::Status::Line: break;
    }
    Assign(line, bytes);
    // Only one CR goes: "a\r\r\n" gives "a\r". A last line without LF returns earlier and keeps
    // its CR.
    if (!line.empty() && line.back() == Unit('\r')) line.pop_back();
    return Status::Line;
  }

 private:
  using Lines = LineBuffer<sizeof(Unit)>;

  static void Assign(std::basic_string<Unit>& line, std::string_view bytes) {
    if constexpr (sizeof(Unit) == 1) {
      line.assign(bytes);
    } else {
      // An odd last byte is dropped: 5 bytes give 2 units.
      line.resize(bytes.size() / 2);
      for (size_t i = 0; i < line.size(); ++i) {
        // The casts to uint8_t stop a negative char from spreading its sign bits over the high
        // byte: E9 00 must give 0x00E9, not 0xFFE9.
        line[i] = static_cast<Unit>(static_cast<uint8_t>(bytes[2 * i]) |
                                    (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
      }
    }
  }

  Lines lines_;
};

// Runs `onLine` on every line, `byteOrderMark` left off the first one.
template <class Unit, class OnLine>
EntriesEnd ForEachLineOf(const ReadBytes& read, std::basic_string_view<Unit> byteOrderMark,
                         OnLine onLine) {
  LineSplitter<Unit> lines(read);
  std::basic_string<Unit> line;
  bool first = true;
  for (;;) {
    auto status = lines.Next(line);
    if (status == LineSplitter<Unit>::Status::Failed) return EntriesEnd::ReadFailed;
    if (status == LineSplitter<Unit>::Status::End) return EntriesEnd::Done;
    // Only the very first line is tested, so the same units at the start of a later line stay as
    // text.
    if (first && line.starts_with(byteOrderMark)) line.erase(0, byteOrderMark.size());
    first = false;
    if (!onLine(line)) return EntriesEnd::Stopped;
  }
}

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool NoLines(PlaylistOutput&) { return true; }
bool NoHeader(PlaylistOutput&, std::u16string_view, int32_t) { return true; }

EntriesEnd ForEachByteLine(const ReadBytes& read,
                           const std::function<bool(std::string_view line)>& onLine) {
  return ForEachLineOf<char>(read, "\xEF\xBB\xBF", [&](std::string& line) { return onLine(line); });
}

EntriesEnd ForEachTextLine(const ReadBytes& read,
                           const std::function<bool(std::string_view line)>& onLine) {
  // Splits each LF line again at its CRs: "a\rb\r\n" arrives as "a\rb" and yields "a" and "b". Two
  // CRs in a row yield an empty line.
  return ForEachByteLine(read, [&](std::string_view line) {
    for (;;) {
      size_t cr = line.find('\r');
      if (!onLine(line.substr(0, cr))) return false;
      if (cr == std::string_view::npos) return true;
      line.remove_prefix(cr + 1);
    }
  });
}

EntriesEnd ForEachUtf16Line(const ReadBytes& read,
                            const std::function<bool(std::u16string& line)>& onLine) {
  // A byte-order mark before the first line, as other programs write UTF-16 files.
  return ForEachLineOf<char16_t>(read, u"\uFEFF", onLine);
}

// Only `a` is folded, so a lower-case letter in `upper` never matches. The sizes are compared
// first because std::equal reads as many characters from `upper` as `a` has.
bool SameNameNoCase(std::string_view a, std::string_view upper) {
  return a.size() == upper.size() &&
         std::equal(a.begin(), a.end(), upper.begin(),
                    [](char x, char y) { return AsciiUpper(x) == y; });
}

// The low byte goes first whatever the machine's byte order: 0x0416 is appended as 16 04.
void AppendUtf16le(std::string& bytes, std::u16string_view text) {
  for (char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
}

std::u16string LittleEndianUnits(std::span<const uint8_t> bytes) {
  std::u16string text(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  return text;
}

// A read may return fewer bytes than asked, so it is repeated. Data that ends early still returns
// true, and the caller must compare `got` with the buffer size to notice it.
bool ReadFully(const ReadBytes& read, std::span<uint8_t> buffer, size_t& got) {
  got = 0;
  while (got < buffer.size()) {
    uint32_t n = 0;
    if (!read(buffer.data() + got, static_cast<uint32_t>(buffer.size() - got), n)) return false;
    if (n == 0) break;
    got += n;
  }
  return true;
}
