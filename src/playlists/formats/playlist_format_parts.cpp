#include "playlists/formats/playlist_format_parts.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t kChunkBytes = 64 * 1024;

// Splits the data into lines of `Unit`s (char for the 8-bit formats, char16_t little-endian
// for PDL). A line ends at LF; a CR just before the LF is dropped; bytes after the last LF form
// the last line. A lone last byte of UTF-16 data is no unit and is ignored.
template <class Unit>
class LineSplitter {
 public:
  enum class Status { Line, End, Failed };

  explicit LineSplitter(const ReadBytes& read) : read_(read), bytes_(kChunkBytes) {}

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
        lastWasCr = *(lf - 1) == Unit('\r');
        size_t room = kPlaylistLineLimit - std::min(kPlaylistLineLimit, line.size());
        line.append(begin, begin + static_cast<std::ptrdiff_t>(std::min(count, room)));
      }
      any = true;
      next_ += count;
      if (lf != units_.end()) {
        ++next_;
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
    while (units_.empty()) {
      uint32_t got = 0;
      size_t kept = carry_.size();
      std::copy(carry_.begin(), carry_.end(), bytes_.begin());
      if (!read_(bytes_.data() + kept, static_cast<uint32_t>(bytes_.size() - kept), got)) {
        return false;
      }
      if (got == 0) return true;
      size_t total = kept + got;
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

bool SameNameNoCase(std::string_view a, std::string_view upper) {
  return a.size() == upper.size() &&
         std::equal(a.begin(), a.end(), upper.begin(),
                    [](char x, char y) { return AsciiUpper(x) == y; });
}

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
