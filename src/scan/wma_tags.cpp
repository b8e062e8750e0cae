#include "scan/wma_tags.h"

#include <algorithm>
#include <array>
#include <optional>

#include "library/genre_list.h"
#include "platform/ui/message_box.h"
#include "scan/mp3_tags.h"
#include "text/messages.h"
#include "text/text_helpers.h"

namespace {

constexpr int kHeaderReadErrorCode = 1054;
constexpr int kReadErrorCode = 2001;

using Guid = std::array<uint8_t, 16>;

// GUIDs as stored in the file (the first three fields little-endian).
constexpr Guid kHeaderObject{0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                             0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr Guid kContentDescriptionObject{0x33, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                         0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr Guid kExtendedContentDescriptionObject{0x40, 0xA4, 0xD0, 0xD2, 0x07, 0xE3, 0xD2, 0x11,
                                                 0x97, 0xF0, 0x00, 0xA0, 0xC9, 0x5E, 0xA8, 0x50};

// The Header Object starts with its GUID, 64-bit size, 32-bit object count and two reserved
// bytes; every object starts with its GUID and 64-bit size.
constexpr size_t kHeaderPreamble = 30;
constexpr size_t kObjectHeader = 24;
// Attribute names longer than this are none of the ones read.
constexpr size_t kMaxNameBytes = 64;

// Extended Content Description value types.
enum class ValueType : uint16_t { String = 0, Bytes = 1, Bool = 2, Dword = 3, Qword = 4, Word = 5 };

// What the two description objects gave, kept by source so that the order of precedence is
// applied once at the end.
struct WmaValues {
  std::optional<std::u16string> title;
  std::optional<std::u16string> author;
  std::optional<std::u16string> album;
  std::optional<std::u16string> genre;
  std::optional<int32_t> genreNumber;
  std::optional<int32_t> track;
  // ID3v2 text frames found in binary attributes.
  std::optional<std::u16string> frameTitle;
  std::optional<std::u16string> frameArtist;
  std::optional<std::u16string> frameAlbum;
  std::optional<std::u16string> frameGenre;
  std::optional<int32_t> frameTrack;
};

bool StartsWithGuid(std::span<const uint8_t> bytes, const Guid& guid) {
  return bytes.size() >= guid.size() && std::equal(guid.begin(), guid.end(), bytes.begin());
}

// A UTF-16LE string of `length` bytes at `start`, cut to what a field can hold.
bool ReadString(FileWindow& window, uint64_t start, uint64_t length, std::u16string& text) {
  std::span<const uint8_t> bytes;
  if (!window.View(start, static_cast<size_t>(std::min<uint64_t>(length, kMaxTextBytes)), bytes)) {
    return false;
  }
  text = FitField(DecodeUtf16(bytes, false), kNameWidth);
  return true;
}

// A Content Description string counts only when it is longer than one byte and ends in a zero
// character inside the object.
bool ReadTerminatedString(FileWindow& window, uint64_t start, uint64_t length, uint64_t end,
                          std::optional<std::u16string>& text) {
  if (length <= 1 || start + length > end) return true;
  std::span<const uint8_t> last;
  if (!window.View(start + length - 2, 2, last)) return false;
  if (last.size() < 2 || last[0] != 0 || last[1] != 0) return true;
  std::u16string value;
  if (!ReadString(window, start, length, value)) return false;
  text = std::move(value);
  return true;
}

bool ReadContentDescription(FileWindow& window, uint64_t pos, uint64_t end, WmaValues& values) {
  std::span<const uint8_t> lengths;
  if (!window.View(pos, 10, lengths)) return false;
  if (lengths.size() < 10) return true;
  const uint16_t titleLength = LittleEndian16(lengths);
  const uint16_t authorLength = LittleEndian16(lengths.subspan(2));
  const uint64_t titleStart = pos + 10;
  return ReadTerminatedString(window, titleStart, titleLength, end, values.title) &&
         ReadTerminatedString(window, titleStart + titleLength, authorLength, end, values.author);
}

// A number value of any of the numeric types, held at a size a track or genre number can be.
std::optional<int32_t> NumberValue(ValueType type, std::span<const uint8_t> value) {
  uint64_t number = 0;
  if ((type == ValueType::Dword || type == ValueType::Bool) && value.size() >= 4) {
    number = LittleEndian32(value);
  } else if (type == ValueType::Qword && value.size() >= 8) {
    number = LittleEndian64(value);
  } else if (type == ValueType::Word && value.size() >= 2) {
    number = LittleEndian16(value);
  } else {
    return std::nullopt;
  }
  return static_cast<int32_t>(std::min<uint64_t>(number, 999999999));
}

// A genre number written as text: "(17)" or "17". None when no digit follows.
std::optional<int32_t> GenreNumberText(std::u16string_view text) {
  if (!text.empty() && text[0] == u'(') text.remove_prefix(1);
  if (text.empty() || text[0] < u'0' || text[0] > u'9') return std::nullopt;
  return LeadingNumber(text);
}

// Looks for ID3v2 text frames (identifier, 32-bit size, two flag bytes, encoding, text) at
// every position of a binary attribute's value.
void ScanEmbeddedFrames(std::span<const uint8_t> bytes, WmaValues& values) {
  constexpr size_t kFrameHeader = 10;
  size_t i = 0;
  while (i + kFrameHeader + 1 < bytes.size()) {
    if (bytes[i] != 'T') {
      ++i;
      continue;
    }
    const std::string_view id(reinterpret_cast<const char*>(bytes.data() + i), 4);
    const uint32_t size = BigEndian32(bytes.subspan(i + 4));
    const bool known = id == "TIT2" || id == "TPE1" || id == "TALB" || id == "TCON" ||
                       id == "TRCK";
    std::optional<std::u16string> text;
    if (known && size >= 2) {
      const std::span<const uint8_t> body = bytes.subspan(
          i + kFrameHeader, std::min<size_t>(size, bytes.size() - i - kFrameHeader));
      text = DecodeId3Text(body[0], body.subspan(1));
    }
    if (!text) {
      ++i;
      continue;
    }
    if (id == "TIT2") values.frameTitle = FitField(*text, kNameWidth);
    if (id == "TPE1") values.frameArtist = FitField(*text, kNameWidth);
    if (id == "TALB") values.frameAlbum = FitField(*text, kNameWidth);
    if (id == "TCON") values.frameGenre = *text;
    if (id == "TRCK") values.frameTrack = LeadingNumber(*text);
    i += std::min<size_t>(kFrameHeader + size, bytes.size() - i);
  }
}

// Takes one attribute of the Extended Content Description Object.
bool TakeAttribute(FileWindow& window, std::u16string_view name, ValueType type,
                   uint64_t valueStart, uint64_t valueLength, WmaValues& values) {
  const bool isText = type == ValueType::String;
  std::span<const uint8_t> value;
  const size_t viewed = static_cast<size_t>(std::min<uint64_t>(valueLength, kMaxTextBytes));
  if (name == u"WM/Genre" && isText) {
    std::u16string text;
    if (!ReadString(window, valueStart, valueLength, text)) return false;
    values.genre = std::move(text);
  } else if (name == u"WM/AlbumTitle" && isText) {
    std::u16string text;
    if (!ReadString(window, valueStart, valueLength, text)) return false;
    values.album = std::move(text);
  } else if (name == u"WM/Track" || name == u"WM/GenreID") {
    if (!window.View(valueStart, viewed, value)) return false;
    std::optional<int32_t> number;
    if (isText) {
      const std::u16string text = DecodeUtf16(value, false);
      number = name == u"WM/Track" ? std::optional<int32_t>(LeadingNumber(text))
                                   : GenreNumberText(text);
    } else {
      number = NumberValue(type, value);
    }
    if (number) (name == u"WM/Track" ? values.track : values.genreNumber) = number;
  } else if (type == ValueType::Bytes && name != u"WM/Picture") {
    // Pictures are skipped unread. Other binary values may hold a whole ID3v2 tag, cover and
    // all; one larger than the window is copied out (its length field is 16-bit, so at most
    // 64 KB).
    std::vector<uint8_t> copy;
    if (valueLength <= FileWindow::kCapacity) {
      if (!window.View(valueStart, static_cast<size_t>(valueLength), value)) return false;
    } else {
      if (!window.CopyOut(valueStart, static_cast<size_t>(valueLength), copy)) return false;
      value = copy;
    }
    ScanEmbeddedFrames(value, values);
  }
  return true;
}

// Walks the attributes: 16-bit count, then for each a 16-bit name length, the UTF-16LE name,
// 16-bit value type, 16-bit value length and the value.
bool ReadExtendedContentDescription(FileWindow& window, uint64_t pos, uint64_t end,
                                    WmaValues& values) {
  std::span<const uint8_t> bytes;
  if (!window.View(pos, 2, bytes)) return false;
  if (bytes.size() < 2) return true;
  uint32_t remaining = LittleEndian16(bytes);
  pos += 2;
  for (; remaining > 0 && pos + 2 <= end; --remaining) {
    if (!window.View(pos, 2, bytes)) return false;
    const uint64_t nameStart = pos + 2;
    const uint64_t nameLength = LittleEndian16(bytes);
    const uint64_t typeStart = nameStart + nameLength;
    if (typeStart + 4 > end) break;
    if (!window.View(typeStart, 4, bytes)) return false;
    const auto type = static_cast<ValueType>(LittleEndian16(bytes));
    const uint64_t valueStart = typeStart + 4;
    const uint64_t valueLength = std::min<uint64_t>(LittleEndian16(bytes.subspan(2)),
                                                    end - valueStart);
    std::u16string name;
    if (nameLength <= kMaxNameBytes) {
      if (!window.View(nameStart, static_cast<size_t>(nameLength), bytes)) return false;
      name = DecodeUtf16(bytes, false);
    }
    if (!TakeAttribute(window, name, type, valueStart, valueLength, values)) return false;
    pos = valueStart + valueLength;
  }
  return true;
}

// Walks the objects inside the Header Object until both description objects are read.
bool ReadHeaderObjects(FileWindow& window, uint64_t headerEnd, WmaValues& values) {
  bool contentDone = false;
  bool extendedDone = false;
  uint64_t pos = kHeaderPreamble;
  while (pos + kObjectHeader <= headerEnd && !(contentDone && extendedDone)) {
    std::span<const uint8_t> object;
    if (!window.View(pos, kObjectHeader, object)) return false;
    const uint64_t size = LittleEndian64(object.subspan(16));
    if (size < kObjectHeader) break;  // a broken object list: nothing after it can be found
    const uint64_t end = size > headerEnd - pos ? headerEnd : pos + size;
    if (!contentDone && StartsWithGuid(object, kContentDescriptionObject)) {
      if (!ReadContentDescription(window, pos + kObjectHeader, end, values)) return false;
      contentDone = true;
    } else if (!extendedDone && StartsWithGuid(object, kExtendedContentDescriptionObject)) {
      if (!ReadExtendedContentDescription(window, pos + kObjectHeader, end, values)) {
        return false;
      }
      extendedDone = true;
    }
    pos = end;
  }
  return true;
}

template <class T>
bool TakeFirst(T& target, const std::optional<T>& first, const std::optional<T>& second) {
  if (first) target = *first;
  else if (second) target = *second;
  return first || second;
}

// The genre by precedence: WM/Genre, then an ID3 genre frame, then WM/GenreID.
int32_t ResolveGenre(const WmaValues& values) {
  if (values.genre && !values.genre->empty()) {
    return FindOrAddGenre(FitField(*values.genre, kGenreNameWidth));
  }
  if (values.frameGenre) {
    const int32_t index = Id3GenreIndex(*values.frameGenre);
    if (index >= 0) return index;
  }
  if (values.genreNumber) return GenreIndexOfNumber(*values.genreNumber);
  return -1;
}

void TakeValues(const WmaValues& values, SongInfo& song, FoundTags& found) {
  found.title = TakeFirst(song.title, values.title, values.frameTitle);
  found.artist = TakeFirst(song.artist, values.author, values.frameArtist);
  found.album = TakeFirst(song.album, values.album, values.frameAlbum);
  found.track = TakeFirst(song.trackNumber, values.track, values.frameTrack);
  const int32_t genre = ResolveGenre(values);
  found.genre = genre >= 0 && genre < GenreTable.count;
  if (found.genre) song.genreIndex = genre;
}

}  // namespace

bool ReadWmaTags(platform::File& file, SongInfo& song, FoundTags& found) {
  found = {};
  uint64_t size = 0;
  const bool sized = file.Size(size);
  FileWindow window(file, size);
  std::span<const uint8_t> head;
  if (!sized || !window.View(0, kHeaderPreamble, head)) {
    ReportError(u"Error Reading WMA File Header!", kHeaderReadErrorCode);
    return false;
  }
  if (head.size() < kHeaderPreamble || !StartsWithGuid(head, kHeaderObject)) {
    if (ShowScanWarnings()) {
      ShowMessage(u"File:" + file.DevicePath() + u" has an invalid header and will be skipped!  ",
                  u"Warning", platform::kMbOk | platform::kMbIconInformation);
    }
    return false;
  }
  const uint64_t headerEnd = std::min(LittleEndian64(head.subspan(16)), size);
  WmaValues values;
  if (!ReadHeaderObjects(window, headerEnd, values)) {
    ReportError(u"Error Reading WMA File!", kReadErrorCode);
    return false;
  }
  TakeValues(values, song, found);
  ApplyTagDefaults(song, found, file.DevicePath());
  return true;
}

bool ReadWmaTags(platform::File& file, SongInfo& song) {
  FoundTags found;
  return ReadWmaTags(file, song, found);
}
