#include "playlists/playlist_entries.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/code_page.h"
#include "resources/filler_ogg.h"
#include "text/text_helpers.h"

namespace {

constexpr uint32_t kChunkBytes = 64 * 1024;

// Splits the data into lines of `Unit`s (char for the 8-bit formats, char16_t little-endian
// for PDL). A line ends at LF; a CR just before the LF is dropped; bytes after the last LF form
// the last line. A lone last byte of UTF-16 data is no unit and is ignored.
template <class Unit>
class LineSplitter {
 public:
  enum class Status { Line, End, Failed };

  // Only a reference to `read` is kept, so the reader must outlive the splitter.
  explicit LineSplitter(const ReadBytes& read) : read_(read), bytes_(kChunkBytes) {}

  // Gathers one line, which may span several chunks; next_ remembers where the following line
  // starts in units_. `any` tells an unfinished last line from the plain end: "a" and LF give one
  // line and then End, with no empty line after it.
  Status Next(std::basic_string<Unit>& line) {
    line.clear();
    bool any = false;
    bool lastWasCr = false;
    for (;;) {
      if (next_ == units_.size()) {
        if (!Fill()) return Status::Failed;
        if (units_.empty()) return any ? Status::Line : Status::End;
      }
      auto begin = units_.begin() + static_cast<std::ptrdiff_t>(next_);
      auto lf = std::find(begin, units_.end(), Unit('\n'));
      size_t count = static_cast<size_t>(lf - begin);
      if (count > 0) {
        // Taken from the data and not from `line`, which may have been cut at the limit. The flag
        // outlives the chunk, so a CR at the end of one chunk still pairs with an LF that opens
        // the next.
        lastWasCr = *(lf - 1) == Unit('\r');
        // Past the limit, units are still consumed but no longer stored, so an overlong line is
        // cut and the next one starts in the right place.
        size_t room = kPlaylistLineLimit - std::min(kPlaylistLineLimit, line.size());
        line.append(begin, begin + static_cast<std::ptrdiff_t>(std::min(count, room)));
      }
      any = true;
      next_ += count;
      if (lf != units_.end()) {
        ++next_;
        // A line that has reached the limit may have been cut before its CR, so its last unit is
        // left alone.
        if (lastWasCr && !line.empty() && line.size() < kPlaylistLineLimit) line.pop_back();
        return Status::Line;
      }
    }
  }

 private:
  // Reads the next chunk into units_; false when the read failed. Empty units_ at the end.
  bool Fill() {
    units_.clear();
    next_ = 0;
    // A short read can bring less than one whole unit; the loop then reads on, since empty units_
    // would be taken for the end of the data.
    while (units_.empty()) {
      uint32_t got = 0;
      size_t kept = carry_.size();
      // Bytes of a unit split by the previous read go to the front, and the new bytes are read in
      // right behind them.
      std::copy(carry_.begin(), carry_.end(), bytes_.begin());
      if (!read_(bytes_.data() + kept, static_cast<uint32_t>(bytes_.size() - kept), got)) {
        return false;
      }
      if (got == 0) return true;
      size_t total = kept + got;
      // For 16-bit units, 1 byte kept and 4 read make 5: 4 bytes become two units and the last one
      // is carried over to the next read.
      size_t whole = total / sizeof(Unit) * sizeof(Unit);
      units_.resize(whole / sizeof(Unit));
      for (size_t i = 0; i < units_.size(); ++i) units_[i] = UnitAt(i);
      carry_.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(whole),
                    bytes_.begin() + static_cast<std::ptrdiff_t>(total));
    }
    return true;
  }

  Unit UnitAt(size_t i) const {
    if constexpr (sizeof(Unit) == 1) {
      return static_cast<Unit>(bytes_[i]);
    } else {
      return static_cast<Unit>(bytes_[2 * i] | (bytes_[2 * i + 1] << 8));
    }
  }

  const ReadBytes& read_;
  std::vector<uint8_t> bytes_;
  std::vector<uint8_t> carry_;
  std::vector<Unit> units_;
  size_t next_ = 0;
};

using ByteLines = LineSplitter<char>;

// Runs `onLine` on every 8-bit line (a UTF-8 byte-order mark before the first one dropped).
template <class OnLine>
EntriesEnd ForEachByteLine(const ReadBytes& read, OnLine onLine) {
  ByteLines lines(read);
  std::string line;
  bool first = true;
  for (;;) {
    ByteLines::Status status = lines.Next(line);
    if (status == ByteLines::Status::Failed) return EntriesEnd::ReadFailed;
    if (status == ByteLines::Status::End) return EntriesEnd::Done;
    // The view points into `line`, which the next pass overwrites, so `onLine` must copy what it
    // wants to keep.
    std::string_view text = line;
    if (first && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    first = false;
    if (!onLine(text)) return EntriesEnd::Stopped;
  }
}

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Only `a` is converted, so `upper` must already be in capitals. The sizes are compared first
// because std::equal reads as many characters of `upper` as `a` has.
bool SameNameNoCase(std::string_view a, std::string_view upper) {
  return a.size() == upper.size() &&
         std::equal(a.begin(), a.end(), upper.begin(),
                    [](char x, char y) { return AsciiUpper(x) == y; });
}

// The name starting at `at` (letters, digits and the other name characters up to a space,
// "=", "/" or ">").
std::string_view NameAt(std::string_view text, size_t& at) {
  // Returns an empty name and leaves `at` in place when a stop character comes first; a caller in
  // a loop has to step over it.
  size_t start = at;
  while (at < text.size() && !IsXmlSpace(text[at]) && text[at] != '=' && text[at] != '/' &&
         text[at] != '>' && text[at] != '<') {
    ++at;
  }
  return text.substr(start, at - start);
}

void SkipSpace(std::string_view text, size_t& at) {
  while (at < text.size() && IsXmlSpace(text[at])) ++at;
}

// The value of attribute `attribute` (upper case) of every `tag` element (upper case) that
// starts on the line, in order. A quoted value ends at its closing quote; an unclosed one takes
// the rest of the line.
template <class OnValue>
bool ForEachAttribute(std::string_view line, std::string_view tag, std::string_view attribute,
                      OnValue onValue) {
  size_t at = 0;
  while ((at = line.find('<', at)) != std::string_view::npos) {
    ++at;
    // A closing tag has "/" right after "<", so its name is empty and it is skipped here.
    if (!SameNameNoCase(NameAt(line, at), tag)) continue;
    for (;;) {
      SkipSpace(line, at);
      if (at >= line.size() || line[at] == '>' || line[at] == '/' || line[at] == '<') break;
      std::string_view name = NameAt(line, at);
      if (name.empty()) {
        // Only a stray "=" can lead here, and without this step the loop would never move on.
        ++at;
        continue;
      }
      SkipSpace(line, at);
      // An attribute without a value: `at` already stands on the next name, so the search simply
      // goes on.
      if (at >= line.size() || line[at] != '=') continue;
      ++at;
      SkipSpace(line, at);
      std::string_view value;
      if (at < line.size() && (line[at] == '"' || line[at] == '\'')) {
        // Only the same kind of quote closes the value, so an apostrophe may stand inside double
        // quotes. In <ref href="a.mp3"/> the quotes are at 10 and 16, which gives a value of 5
        // characters, and the search resumes at 17.
        size_t close = line.find(line[at], at + 1);
        size_t end = close == std::string_view::npos ? line.size() : close;
        value = line.substr(at + 1, end - at - 1);
        at = close == std::string_view::npos ? line.size() : close + 1;
      } else {
        // A slash does not end an unquoted value, so href=a/b.mp3 comes out whole.
        size_t start = at;
        while (at < line.size() && !IsXmlSpace(line[at]) && line[at] != '>') ++at;
        value = line.substr(start, at - start);
      }
      if (SameNameNoCase(name, attribute)) {
        if (!onValue(value)) return false;
        // One value per element is enough; the outer loop goes on to the next "<" after the value.
        break;
      }
    }
  }
  return true;
}

EntriesEnd FindXmlEntries(const ReadBytes& read, const TakeEntry& take, std::string_view tag,
                          std::string_view attribute) {
  return ForEachByteLine(read, [&](std::string_view line) {
    return ForEachAttribute(line, tag, attribute, [&](std::string_view value) {
      // A false from `take` passes up through both helpers and comes out as EntriesEnd::Stopped.
      return take(DecodeXmlText(value));
    });
  });
}

EntriesEnd FindAsxEntries(const ReadBytes& read, const TakeEntry& take) {
  return FindXmlEntries(read, take, "REF", "HREF");
}

EntriesEnd FindWplEntries(const ReadBytes& read, const TakeEntry& take) {
  return FindXmlEntries(read, take, "MEDIA", "SRC");
}

// Every line but the first "#EXTM3U" line and each "#EXTINF:" line; the line after an
// "#EXTINF:" line is a path whatever it holds.
EntriesEnd FindM3uEntries(const ReadBytes& read, const TakeEntry& take) {
  bool headerSeen = false;
  bool afterInfo = false;
  std::u16string path;
  return ForEachByteLine(read, [&](std::string_view line) {
    // The two marks are looked for anywhere in the line, not just at its start. Right after an
    // info line they are not looked for at all, so a path that contains one of them is still
    // taken.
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

EntriesEnd FindLstEntries(const ReadBytes& read, const TakeEntry& take) {
  std::u16string path;
  return ForEachByteLine(read, [&](std::string_view line) {
    AssignWideText(path, line);
    return take(path);
  });
}

// Runs `onLine` on every line of UTF-8 text with any line end: LF, CR LF or CR alone.
template <class OnLine>
EntriesEnd ForEachTextLine(const ReadBytes& read, OnLine onLine) {
  return ForEachByteLine(read, [&](std::string_view line) {
    for (;;) {
      size_t cr = line.find('\r');
      if (!onLine(line.substr(0, cr))) return false;
      if (cr == std::string_view::npos) return true;
      line.remove_prefix(cr + 1);
    }
  });
}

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

std::u16string_view AfterLastBackslash(std::u16string_view path) {
  size_t slash = path.rfind(u'\\');
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

EntriesEnd FindPdlEntries(const ReadBytes& read, const TakeEntry& take) {
  LineSplitter<char16_t> lines(read);
  std::u16string line;
  bool first = true;
  for (;;) {
    auto status = lines.Next(line);
    if (status == LineSplitter<char16_t>::Status::Failed) return EntriesEnd::ReadFailed;
    if (status == LineSplitter<char16_t>::Status::End) return EntriesEnd::Done;
    // A byte-order mark before the first line, as other programs write UTF-16 files.
    if (first && line.starts_with(u'\uFEFF')) line.erase(0, 1);
    first = false;
    if (platform::EqualNoCase(AfterLastBackslash(line), kFillerOggName)) continue;
    if (!take(line)) return EntriesEnd::Stopped;
  }
}

// Reads until `buffer` is full or the data ends; false when a read failed.
bool ReadFully(const ReadBytes& read, std::span<uint8_t> buffer, size_t& got) {
  got = 0;
  // A single read may return fewer bytes than asked for without being the last, so only a read of
  // 0 bytes ends the data. On success, `got` below the buffer size therefore means the end was
  // reached.
  while (got < buffer.size()) {
    uint32_t n = 0;
    if (!read(buffer.data() + got, static_cast<uint32_t>(buffer.size() - got), n)) return false;
    if (n == 0) break;
    got += n;
  }
  return true;
}

constexpr std::u16string_view kPltHeaderText = u"withMP3 Playlist File 1.1";
// The text takes 25 units, or 50 bytes, which leaves 4 bytes before the first record.
constexpr size_t kPltHeaderBytes = 54;
constexpr size_t kPltRecordBytes = 524;

std::u16string LittleEndianUnits(std::span<const uint8_t> bytes) {
  std::u16string text(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  return text;
}

EntriesEnd FindPltEntries(const ReadBytes& read, const TakeEntry& take) {
  std::array<uint8_t, kPltRecordBytes> record{};
  size_t got = 0;
  const size_t textBytes = kPltHeaderText.size() * 2;
  if (!ReadFully(read, std::span(record).first(textBytes), got)) return EntriesEnd::ReadFailed;
  // Data shorter than the header text gives a shorter string, so an empty or cut file ends as
  // BadHeader and not as ReadFailed.
  if (!platform::EqualNoCase(LittleEndianUnits(std::span(record).first(got)), kPltHeaderText)) {
    return EntriesEnd::BadHeader;
  }
  // The count bytes and the two zero bytes after the text are not needed.
  if (!ReadFully(read, std::span(record).first(kPltHeaderBytes - textBytes), got)) {
    return EntriesEnd::ReadFailed;
  }
  for (;;) {
    if (!ReadFully(read, record, got)) return EntriesEnd::ReadFailed;
    if (got == 0) return EntriesEnd::Done;
    // Only the bytes just read are converted; after a short last record the rest of the buffer
    // still holds the record before it.
    std::u16string text = LittleEndianUnits(std::span(record).first(got));
    // Without a zero unit, find returns npos and the smaller value is the full size, so a record
    // filled to its end keeps all of its text.
    text.resize(std::min(text.size(), text.find(u'\0')));
    if (!take(text)) return EntriesEnd::Stopped;
    // A short record can only be the last one, so no further read is needed.
    if (got < record.size()) return EntriesEnd::Done;
  }
}

void AppendCodePoint(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    // Splits the character into a surrogate pair: U+1F600 leaves 0xF600, which gives 0xD83D and
    // 0xDE00. The caller must pass a value up to 0x10FFFF, which EntityAt makes sure of.
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

// The character of a complete entity at the start of `text` ("&...;"), and its length in
// bytes; 0 when there is none.
char32_t EntityAt(std::string_view text, size_t& length) {
  length = 0;
  size_t semicolon = text.find(';', 1);
  // Limits the body to 11 characters, so a bare "&" in a path is not matched with a semicolon far
  // behind it.
  if (semicolon == std::string_view::npos || semicolon > 12) return 0;
  std::string_view body = text.substr(1, semicolon - 1);
  static constexpr std::pair<std::string_view, char32_t> kNamed[] = {
      {"amp", U'&'}, {"lt", U'<'}, {"gt", U'>'}, {"quot", U'"'}, {"apos", U'\''}};
  char32_t c = 0;
  for (const auto& [name, character] : kNamed) {
    // The names are compared with regard to case: "&amp;" is known, "&AMP;" is not.
    if (body == name) c = character;
  }
  if (c == 0 && body.size() >= 2 && body[0] == '#') {
    bool hex = body[1] == 'x' || body[1] == 'X';
    std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty()) return 0;
    uint32_t value = 0;
    for (char d : digits) {
      int digit = d >= '0' && d <= '9'                ? d - '0'
                  : hex && d >= 'a' && d <= 'f'       ? d - 'a' + 10
                  : hex && d >= 'A' && d <= 'F'       ? d - 'A' + 10
                                                      : -1;
      if (digit < 0) return 0;
      value = value * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
      // Checked after each digit, so the value stays small enough that the next multiplication
      // cannot overflow.
      if (value > 0x10FFFF) return 0;
    }
    // Zero and lone surrogates are no characters of their own; such an entity stays in the text as
    // written.
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    c = value;
  }
  // `length` is set only on success and is what the caller tests. "&#x41;" gives 4 * 16 + 1 = 65,
  // the letter A, with a length of 6.
  if (c != 0) length = semicolon + 1;
  return c;
}

}  // namespace

std::u16string DecodeXmlText(std::string_view text) {
  std::u16string out;
  // Start of the text not yet converted. Plain runs are converted in one piece when an entity or
  // the end is reached.
  size_t plainStart = 0;
  size_t at = 0;
  while ((at = text.find('&', at)) != std::string_view::npos) {
    size_t length = 0;
    char32_t c = EntityAt(text.substr(at), length);
    if (length == 0) {
      // An "&" that starts no entity stays in the plain run, and the search goes on behind it.
      ++at;
      continue;
    }
    out += ToWideText(text.substr(plainStart, at - plainStart));
    AppendCodePoint(out, c);
    // The search resumes behind the entity, so a decoded character is never read again: "&amp;lt;"
    // becomes "&lt;" and not "<".
    at += length;
    plainStart = at;
  }
  out += ToWideText(text.substr(plainStart));
  return out;
}

FindEntries EntryFinderOf(PlaylistFormat format) {
  switch (format) {
    case PlaylistFormat::Asx: return FindAsxEntries;
    case PlaylistFormat::Pdl: return FindPdlEntries;
    case PlaylistFormat::M3u: return FindM3uEntries;
    case PlaylistFormat::Plt: return FindPltEntries;
    case PlaylistFormat::Lst: return FindLstEntries;
    case PlaylistFormat::Wpl: return FindWplEntries;
    case PlaylistFormat::M3u8: return FindM3u8Entries;
    case PlaylistFormat::Pls: return FindPlsEntries;
  }
  return FindLstEntries;
}
