#include "scan/tag_reader.h"

#include <algorithm>

#include "platform/code_page.h"
#include "preferences/preferences.h"
#include "text/text_helpers.h"

std::u16string DefaultTitle(std::u16string_view path) {
  std::u16string_view name = path.substr(FileNameStart(path));
  if (name.size() >= 4 && name[name.size() - 4] == u'.') name.remove_suffix(4);
  return FitField(name, kNameWidth);
}

void ApplyTagDefaults(SongInfo& song, const FoundTags& found, std::u16string_view path) {
  if (!found.artist) song.artist = kUnknownName;
  if (!found.album) song.album = kUnknownName;
  if (!found.title) song.title = DefaultTitle(path);
  if (!found.genre) song.genreIndex = kNoGenre;
  if (!found.track) song.trackNumber = -1;
}

bool ShowScanWarnings() { return Preferences.showWarnings; }

FileWindow::FileWindow(platform::File& file, uint64_t fileSize)
    : file_(&file), size_(fileSize), buffer_(kCapacity) {}

FileWindow::FileWindow(std::vector<uint8_t> bytes)
    : size_(bytes.size()), buffer_(std::move(bytes)), length_(buffer_.size()) {}

bool FileWindow::View(uint64_t offset, size_t count, std::span<const uint8_t>& bytes) {
  failure_ = Failure::None;
  bytes = {};
  if (count == 0 || offset >= size_) return true;
  const size_t wanted = static_cast<size_t>(std::min<uint64_t>(std::min(count, kCapacity),
                                                               size_ - offset));
  const bool inside = offset >= start_ && offset - start_ + wanted <= length_;
  if (!inside && file_ != nullptr) {
    // Move the window: one read of as much as it holds, so that what follows is in memory.
    if (file_->Position() != offset &&
        !file_->Seek(static_cast<int64_t>(offset), platform::SeekOrigin::Begin)) {
      failure_ = Failure::Seek;
      length_ = 0;
      return false;
    }
    const auto toRead = static_cast<uint32_t>(std::min<uint64_t>(kCapacity, size_ - offset));
    size_t got = 0;
    while (got < toRead) {
      uint32_t n = 0;
      if (!file_->Read(buffer_.data() + got, toRead - static_cast<uint32_t>(got), n)) {
        failure_ = Failure::Read;
        length_ = 0;
        return false;
      }
      if (n == 0) break;  // the file ended early (it shrank since its size was taken)
      got += n;
    }
    start_ = offset;
    length_ = got;
  }
  if (offset < start_ || offset - start_ >= length_) return true;
  const size_t at = static_cast<size_t>(offset - start_);
  bytes = std::span<const uint8_t>(buffer_).subspan(at, std::min(wanted, length_ - at));
  return true;
}

bool FileWindow::CopyOut(uint64_t offset, size_t count, std::vector<uint8_t>& out) {
  while (count > 0) {
    std::span<const uint8_t> piece;
    if (!View(offset, std::min(count, kCapacity), piece)) return false;
    if (piece.empty()) break;
    out.insert(out.end(), piece.begin(), piece.end());
    offset += piece.size();
    count -= piece.size();
  }
  return true;
}

uint16_t LittleEndian16(std::span<const uint8_t> b) {
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t LittleEndian32(std::span<const uint8_t> b) {
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

uint64_t LittleEndian64(std::span<const uint8_t> b) {
  return static_cast<uint64_t>(LittleEndian32(b)) |
         (static_cast<uint64_t>(LittleEndian32(b.subspan(4))) << 32);
}

uint32_t BigEndian24(std::span<const uint8_t> b) {
  return (static_cast<uint32_t>(b[0]) << 16) | (static_cast<uint32_t>(b[1]) << 8) | b[2];
}

uint32_t BigEndian32(std::span<const uint8_t> b) {
  return (static_cast<uint32_t>(b[0]) << 24) | BigEndian24(b.subspan(1));
}

std::u16string DecodeByteText(std::span<const uint8_t> bytes) {
  const auto end = std::find(bytes.begin(), bytes.end(), uint8_t{0});
  return platform::NarrowToWide(
      std::string_view(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<size_t>(end - bytes.begin())));
}

std::u16string DecodeUtf16(std::span<const uint8_t> bytes, bool bigEndian) {
  std::u16string text;
  text.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto unit = bigEndian ? static_cast<char16_t>((bytes[i] << 8) | bytes[i + 1])
                                : static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    if (unit == 0) break;
    text.push_back(unit);
  }
  return text;
}

int32_t LeadingNumber(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  int32_t value = 0;
  for (size_t digits = 0; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    if (++digits > 9) return 999999999;
    value = value * 10 + (text[i] - u'0');
  }
  return value;
}

bool IsDecimalNumber(std::u16string_view text) {
  return !text.empty() && text.size() <= 9 &&
         std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}
