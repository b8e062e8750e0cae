#include "scan/mp3_tags.h"

#include <algorithm>
#include <array>

#include "library/genre_list.h"
#include "platform/code_page.h"
#include "text/messages.h"
#include "text/text_helpers.h"

namespace {

constexpr int kReadErrorCode = 2001;
constexpr int kTailSeekErrorCode = 1055;
constexpr int kTailReadErrorCode = 1255;

constexpr size_t kId3v2HeaderSize = 10;
constexpr size_t kId3v1Size = 128;
// An ID3v2.2 or 2.3 tag with unsynchronisation is read into memory to undo it; frames past
// this many bytes of such a tag are not read.
constexpr size_t kMaxUnsynchronisedTag = 1 << 20;

// ID3v2 header flags.
constexpr uint8_t kTagUnsynchronised = 0x80;
constexpr uint8_t kTagExtendedHeader = 0x40;  // in ID3v2.2: the tag is compressed

enum class TagValue { Title, Artist, Album, Genre, Track };

struct TextFrame {
  std::string_view v22;
  std::string_view v23;  // also ID3v2.4
  TagValue value;
};

constexpr std::array<TextFrame, 5> kTextFrames{{
    {"TT2", "TIT2", TagValue::Title},
    {"TP1", "TPE1", TagValue::Artist},
    {"TAL", "TALB", TagValue::Album},
    {"TCO", "TCON", TagValue::Genre},
    {"TRK", "TRCK", TagValue::Track},
}};

// How the frames of one ID3v2 tag are laid out.
struct FrameLayout {
  uint8_t major = 3;
  uint64_t framesStart = 0;  // where the first frame starts
  // ID3v2.4: whether the tag's frame sizes are plain rather than syncsafe, decided for the
  // whole tag the first time a frame's two readings differ.
  std::optional<bool> plainSizes;
  size_t idSize() const { return major == 2 ? 3 : 4; }
  size_t headerSize() const { return major == 2 ? 6 : 10; }
};

uint32_t Syncsafe32(std::span<const uint8_t> b) {
  return (static_cast<uint32_t>(b[0] & 0x7F) << 21) | (static_cast<uint32_t>(b[1] & 0x7F) << 14) |
         (static_cast<uint32_t>(b[2] & 0x7F) << 7) | (b[3] & 0x7F);
}

bool IsFrameIdCharacter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool IsFrameId(std::span<const uint8_t> header, const FrameLayout& layout) {
  return std::all_of(header.begin(), header.begin() + static_cast<ptrdiff_t>(layout.idSize()),
                     IsFrameIdCharacter);
}

// Undoes ID3v2 unsynchronisation: every 0xFF 0x00 pair stands for 0xFF.
std::vector<uint8_t> Resynchronise(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    out.push_back(bytes[i]);
    if (bytes[i] == 0xFF && i + 1 < bytes.size() && bytes[i + 1] == 0x00) ++i;
  }
  return out;
}

bool HasSyncsafeBytes(std::span<const uint8_t> size) {
  return std::none_of(size.begin(), size.begin() + 4, [](uint8_t b) { return (b & 0x80) != 0; });
}

struct SizeTrial {
  int frames = 0;      // frames with a valid identifier met on the way
  bool clean = false;  // the walk ended at the tag's end or in padding
};

// Walks the ID3v2.4 frame headers from the first frame with every size read one way (a size
// that cannot be syncsafe is plain either way), until the tag ends or the bytes are no frame.
SizeTrial TrySizes(FileWindow& window, uint64_t end, const FrameLayout& layout, bool plain) {
  SizeTrial trial;
  uint64_t pos = layout.framesStart;
  while (pos < end) {
    const size_t wanted =
        static_cast<size_t>(std::min<uint64_t>(layout.headerSize(), end - pos));
    std::span<const uint8_t> header;
    if (!window.View(pos, wanted, header) || header.size() < wanted) return trial;
    if (std::all_of(header.begin(), header.end(), [](uint8_t b) { return b == 0; })) {
      trial.clean = true;
      return trial;
    }
    if (wanted < layout.headerSize() || !IsFrameId(header, layout)) return trial;
    ++trial.frames;
    const std::span<const uint8_t> size = header.subspan(4, 4);
    pos += layout.headerSize() +
           static_cast<uint64_t>(plain || !HasSyncsafeBytes(size) ? BigEndian32(size)
                                                                  : Syncsafe32(size));
  }
  trial.clean = pos == end;
  return trial;
}

// The frame's data size. ID3v2.4 sizes are syncsafe, but some taggers (older iTunes among
// them) wrote plain ones there. Which of the two a tag uses is decided once for the whole tag,
// by which reading walks through more of its frames, and ends cleanly on a tie.
uint64_t FrameDataSize(FileWindow& window, std::span<const uint8_t> header, uint64_t end,
                       FrameLayout& layout) {
  if (layout.major == 2) return BigEndian24(header.subspan(3));
  const uint32_t plain = BigEndian32(header.subspan(4));
  if (layout.major == 3 || !HasSyncsafeBytes(header.subspan(4))) return plain;
  const uint32_t syncsafe = Syncsafe32(header.subspan(4));
  if (syncsafe == plain) return syncsafe;
  if (!layout.plainSizes) {
    const SizeTrial asSyncsafe = TrySizes(window, end, layout, false);
    const SizeTrial asPlain = TrySizes(window, end, layout, true);
    layout.plainSizes = asPlain.frames > asSyncsafe.frames ||
                        (asPlain.frames == asSyncsafe.frames && asPlain.clean && !asSyncsafe.clean);
  }
  return *layout.plainSizes ? plain : syncsafe;
}

struct FrameData {
  uint64_t start = 0;
  bool readable = true;
  bool unsynchronised = false;
};

// Where a frame's data starts after the extra bytes its flags announce, and whether it can be
// read at all (compressed and encrypted frames cannot).
FrameData LocateFrameData(std::span<const uint8_t> header, uint64_t pos, const FrameLayout& layout,
                          bool tagUnsynchronised) {
  FrameData data{pos + layout.headerSize()};
  if (layout.major == 2) return data;
  const uint8_t format = header[9];
  if (layout.major == 3) {
    data.readable = (format & 0xC0) == 0;  // compression, encryption
    if (format & 0x20) data.start += 1;    // group identifier
    return data;
  }
  data.readable = (format & 0x0C) == 0;    // compression, encryption
  if (format & 0x40) data.start += 1;      // group identifier
  if (format & 0x01) data.start += 4;      // data length indicator
  data.unsynchronised = tagUnsynchronised || (format & 0x02) != 0;
  return data;
}

void TakeTextValue(TagValue value, const std::u16string& text, SongInfo& song, FoundTags& found) {
  switch (value) {
    case TagValue::Title:
      song.title = FitField(text, kNameWidth);
      found.title = true;
      break;
    case TagValue::Artist:
      song.artist = FitField(text, kNameWidth);
      found.artist = true;
      break;
    case TagValue::Album:
      song.album = FitField(text, kNameWidth);
      found.album = true;
      break;
    case TagValue::Genre: {
      const int32_t index = Id3GenreIndex(text);
      if (index >= 0 && index < GenreTable.count) {
        song.genreIndex = index;
        found.genre = true;
      }
      break;
    }
    case TagValue::Track:
      song.trackNumber = LeadingNumber(text);
      found.track = true;
      break;
  }
}

const TextFrame* FindTextFrame(std::span<const uint8_t> header, const FrameLayout& layout) {
  const std::string_view id(reinterpret_cast<const char*>(header.data()), layout.idSize());
  for (const TextFrame& frame : kTextFrames) {
    if (id == (layout.major == 2 ? frame.v22 : frame.v23)) return &frame;
  }
  return nullptr;
}

// Reads one text frame's value from `dataStart` up to `dataEnd`. False on a read failure.
bool ReadTextFrame(FileWindow& window, const FrameData& data, uint64_t dataEnd, TagValue value,
                   SongInfo& song, FoundTags& found) {
  if (data.start >= dataEnd) return true;
  const size_t count = static_cast<size_t>(std::min<uint64_t>(dataEnd - data.start,
                                                              kMaxTextBytes + 1));
  std::span<const uint8_t> bytes;
  if (!window.View(data.start, count, bytes)) return false;
  if (bytes.empty()) return true;
  std::vector<uint8_t> resynchronised;
  if (data.unsynchronised) {
    resynchronised = Resynchronise(bytes);
    bytes = resynchronised;
  }
  const std::optional<std::u16string> text = DecodeId3Text(bytes[0], bytes.subspan(1));
  if (text) TakeTextValue(value, *text, song, found);
  return true;
}

// Skips the extended header, if any. Returns where the frames start, or `end` when the tag
// holds nothing readable. False on a read failure.
bool SkipExtendedHeader(FileWindow& window, uint64_t& pos, uint64_t end, uint8_t major,
                        uint8_t flags) {
  if ((flags & kTagExtendedHeader) == 0 || major == 2) return true;
  std::span<const uint8_t> size;
  if (!window.View(pos, 4, size)) return false;
  if (size.size() < 4) {
    pos = end;
    return true;
  }
  // ID3v2.3 counts the bytes after the size field, ID3v2.4 the whole extended header.
  pos += major == 3 ? 4 + static_cast<uint64_t>(BigEndian32(size)) : Syncsafe32(size);
  return true;
}

// Walks the frames from `pos` to `end`, taking the five text values, until all are found.
// False on a read failure.
bool WalkFrames(FileWindow& window, uint64_t pos, uint64_t end, uint8_t major, uint8_t flags,
                SongInfo& song, FoundTags& found) {
  FrameLayout layout;
  layout.major = major;
  const bool tagUnsynchronised = major == 4 && (flags & kTagUnsynchronised) != 0;
  if (!SkipExtendedHeader(window, pos, end, major, flags)) return false;
  layout.framesStart = pos;
  while (pos + layout.headerSize() <= end && !found.All()) {
    std::span<const uint8_t> viewed;
    if (!window.View(pos, layout.headerSize(), viewed)) return false;
    if (viewed.size() < layout.headerSize() || viewed[0] == 0 || !IsFrameId(viewed, layout)) {
      break;  // padding, or bytes that are no frame: the frames end here
    }
    // A copy: deciding how the tag's frame sizes read can move the window.
    std::array<uint8_t, 10> copy{};
    std::copy(viewed.begin(), viewed.end(), copy.begin());
    const std::span<const uint8_t> header(copy.data(), viewed.size());
    const uint64_t size = FrameDataSize(window, header, end, layout);
    const uint64_t frameEnd = std::min(pos + layout.headerSize() + size, end);
    if (const TextFrame* frame = FindTextFrame(header, layout)) {
      const FrameData data = LocateFrameData(header, pos, layout, tagUnsynchronised);
      if (data.readable &&
          !ReadTextFrame(window, data, frameEnd, frame->value, song, found)) {
        return false;
      }
    }
    pos = frameEnd;
  }
  return true;
}

// Reads the ID3v2 tag whose 10-byte header is `header`. False on a read failure.
bool ReadId3v2Tag(FileWindow& window, std::span<const uint8_t> header, SongInfo& song,
                  FoundTags& found) {
  const uint8_t major = header[3];
  const uint8_t flags = header[5];
  if (major == 2 && (flags & kTagExtendedHeader)) return true;  // compressed: unreadable
  const uint64_t end = std::min<uint64_t>(kId3v2HeaderSize + Syncsafe32(header.subspan(6)),
                                          window.Size());
  if (major == 4 || (flags & kTagUnsynchronised) == 0) {
    return WalkFrames(window, kId3v2HeaderSize, end, major, flags, song, found);
  }
  // Unsynchronisation of an ID3v2.2 or 2.3 tag covers the frame headers as well.
  std::vector<uint8_t> bytes;
  if (!window.CopyOut(kId3v2HeaderSize,
                      static_cast<size_t>(std::min<uint64_t>(end - kId3v2HeaderSize,
                                                             kMaxUnsynchronisedTag)),
                      bytes)) {
    return false;
  }
  FileWindow memory(Resynchronise(bytes));
  return WalkFrames(memory, 0, memory.Size(), major, flags, song, found);
}

bool IsId3v2Header(std::span<const uint8_t> head) {
  return head.size() >= kId3v2HeaderSize && head[0] == 'I' && head[1] == 'D' && head[2] == '3' &&
         head[3] >= 2 && head[3] <= 4;
}

// The system's text for the file errors a read can end with.
std::u16string SystemErrorText(uint32_t error) {
  switch (error) {
    case platform::kErrorFileNotFound: return u"The system cannot find the file specified.";
    case platform::kErrorPathNotFound: return u"The system cannot find the path specified.";
    case platform::kErrorAccessDenied: return u"Access is denied.";
    case platform::kErrorInvalidHandle: return u"The handle is invalid.";
    case platform::kErrorNotEnoughMemory:
      return u"Not enough storage is available to process this command.";
    case platform::kErrorReadFault: return u"The system cannot read from the specified device.";
    case platform::kErrorSharingViolation:
      return u"The process cannot access the file because it is being used by another process.";
    case platform::kErrorHandleEof: return u"Reached the end of the file.";
    case platform::kErrorInvalidParameter: return u"The parameter is incorrect.";
    default: return u"Error Code " + DecimalText(error);
  }
}

void TakeId3v1Text(std::span<const uint8_t> field, std::u16string& value) {
  value = FitField(DecodeByteText(field), kNameWidth);
}

// Takes from an ID3v1 tag what the ID3v2 tag did not give.
void ReadId3v1Tag(std::span<const uint8_t> tag, SongInfo& song, FoundTags& found) {
  if (!found.title) TakeId3v1Text(tag.subspan(3, 30), song.title);
  if (!found.artist) TakeId3v1Text(tag.subspan(33, 30), song.artist);
  if (!found.album) TakeId3v1Text(tag.subspan(63, 30), song.album);
  found.title = found.artist = found.album = true;
  if (!found.genre) {
    const int32_t index = GenreIndexOfNumber(tag[127]);
    if (index >= 0 && index < GenreTable.count) {
      song.genreIndex = index;
      found.genre = true;
    }
  }
  if (!found.track && tag[126] <= 31) {
    song.trackNumber = tag[126];
    found.track = true;
  }
}

bool IsId3v1Tag(std::span<const uint8_t> tail) {
  return tail.size() == kId3v1Size &&
         platform::EqualNoCase(platform::Latin1ToWide(std::string_view(
                                   reinterpret_cast<const char*>(tail.data()), 3)),
                               u"TAG");
}

}  // namespace

std::optional<std::u16string> DecodeId3Text(uint8_t encoding, std::span<const uint8_t> text) {
  const auto startsWith = [&](uint8_t a, uint8_t b) {
    return text.size() >= 2 && text[0] == a && text[1] == b;
  };
  switch (encoding) {
    case 0:
    case 3:
      return DecodeByteText(text);
    case 1:
      if (startsWith(0xFE, 0xFF)) return DecodeUtf16(text.subspan(2), true);
      if (startsWith(0xFF, 0xFE)) return DecodeUtf16(text.subspan(2), false);
      return DecodeUtf16(text, false);
    case 2:
      if (startsWith(0xFE, 0xFF)) return DecodeUtf16(text.subspan(2), true);
      return DecodeUtf16(text, true);
    default:
      return std::nullopt;
  }
}

int32_t Id3GenreIndex(std::u16string_view text) {
  if (text.empty()) return -1;
  if (text[0] == u'(') {
    const size_t close = text.find(u')');
    if (close >= 2 && close <= 4 && IsDecimalNumber(text.substr(1, close - 1))) {
      return GenreIndexOfNumber(LeadingNumber(text.substr(1)));
    }
  }
  if (IsDecimalNumber(text)) return GenreIndexOfNumber(LeadingNumber(text));
  return FindOrAddGenre(FitField(text, kGenreNameWidth));
}

bool ReadMp3Tags(platform::File& file, SongInfo& song, FoundTags& found) {
  found = {};
  uint64_t size = 0;
  const bool sized = file.Size(size);
  FileWindow window(file, size);
  std::span<const uint8_t> head;
  if (!sized || !window.View(0, kId3v2HeaderSize, head)) {
    ReportError(u"Error Reading MP3 File Header!", kReadErrorCode);
    return false;
  }
  if (IsId3v2Header(head) && !ReadId3v2Tag(window, head, song, found)) {
    ReportError(u"Error Reading MP3 File!", kReadErrorCode);
    return false;
  }
  if (!found.AllButTrack() && size >= kId3v1Size) {
    std::span<const uint8_t> tail;
    if (!window.View(size - kId3v1Size, kId3v1Size, tail)) {
      const std::u16string_view path = file.DevicePath();
      ReportError(u"Error Reading " + std::u16string(path.substr(FileNameStart(path))) +
                      u"\r\n" + SystemErrorText(platform::LastError()),
                  window.LastFailure() == FileWindow::Failure::Seek ? kTailSeekErrorCode
                                                                    : kTailReadErrorCode);
      return false;
    }
    if (IsId3v1Tag(tail)) ReadId3v1Tag(tail, song, found);
  }
  ApplyTagDefaults(song, found, file.DevicePath());
  return true;
}

bool ReadMp3Tags(platform::File& file, SongInfo& song) {
  FoundTags found;
  return ReadMp3Tags(file, song, found);
}
