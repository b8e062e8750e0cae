/*
 * Reads and writes the parts of ID3 tags: the ID3v2 header, its sizes and unsynchronisation, frame
 * headers, text content and the fixed ID3v1 block. A reader parses the tag header, steps over the
 * extended header and starts Id3FrameWalk at the position reached; the header of each frame met
 * then goes to Id3FrameContentOf, which tells how its content is laid out. The major version is
 * passed to nearly every frame function, since identifier length, size format and flags depend on
 * it. For ID3v2.4 the walk also works out whether the tag's frame sizes are syncsafe or plain.
 */
#include "formats/id3.h"

#include <algorithm>

#include "formats/byte_order.h"
#include "formats/tag_text.h"

namespace {

bool IsFrameIdCharacter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool IsAsciiLetterOrDigit(uint8_t c) { return IsFrameIdCharacter(c) || (c >= 'a' && c <= 'z'); }

// An identifier no standard frame has but taggers write ("TCP" with a blank or a zero byte
// after it in a 2.3 tag, "tcmp"): a letter or digit, then letters, digits, blanks or zero bytes.
bool IsOddFrameId(std::span<const uint8_t> bytes, uint8_t major) {
  const size_t size = Id3FrameIdSize(major);
  if (bytes.size() < size || !IsAsciiLetterOrDigit(bytes[0])) return false;
  // Only the first byte must be a letter or digit, so padding, which starts with a zero byte, is
  // not taken for such an identifier.
  return std::all_of(bytes.begin() + 1, bytes.begin() + static_cast<ptrdiff_t>(size),
                     [](uint8_t c) { return IsAsciiLetterOrDigit(c) || c == ' ' || c == 0; });
}

bool AllZero(std::span<const uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}

// A frame size as stored: 24-bit in ID3v2.2, 32-bit in 2.3, syncsafe in 2.4 unless `plain`
// (or unless it cannot be syncsafe).
uint32_t StoredFrameSize(std::span<const uint8_t> header, uint8_t major, bool plain) {
  if (major == 2) return BigEndian24(header.subspan(3));
  const std::span<const uint8_t> size = header.subspan(4, 4);
  // The same four bytes can mean two sizes: 00 00 02 01 is 257 as syncsafe and 513 as plain. A
  // byte with its top bit set cannot be syncsafe, so 00 00 00 C8 is 200 in each version.
  return major == 3 || plain || !IsSyncsafe(size) ? BigEndian32(size) : ReadSyncsafe(size);
}

std::string_view Terminator(uint8_t encoding) {
  using namespace std::string_view_literals;
  // The literals carry their length; made from a plain C string, the views would end at the first
  // zero and be empty.
  return encoding == kId3Utf16 || encoding == kId3Utf16BigEndian ? "\0\0"sv : "\0"sv;
}

std::string FieldText(std::span<const uint8_t> field) {
  // A field filled to its last byte has no zero and is taken whole.
  const auto end = std::find(field.begin(), field.end(), uint8_t{0});
  return std::string(field.begin(), end);
}

void PutField(std::span<uint8_t> at, std::string_view text, size_t width) {
  // Longer text is cut at the field's width, and bytes after a shorter one keep the zeros the
  // caller put there.
  std::copy_n(text.begin(), std::min(text.size(), width), at.begin());
}

}  // namespace

// ---- Header, syncsafe numbers, unsynchronisation ----

std::optional<Id3v2Header> ParseId3v2Header(std::span<const uint8_t> b) {
  // Only major versions 2 to 4 are accepted, as the frame layouts of others are not known here.
  if (b.size() < kId3v2HeaderSize || b[0] != 'I' || b[1] != 'D' || b[2] != '3' || b[3] < 2 ||
      b[3] > 4) {
    return std::nullopt;
  }
  return Id3v2Header{b[3], b[4], b[5], ReadSyncsafe(b.subspan(6))};
}

std::array<uint8_t, kId3v2HeaderSize> RenderId3v2Header(const Id3v2Header& header) {
  std::array<uint8_t, kId3v2HeaderSize> out{'I', 'D', '3', header.major, header.revision,
                                            header.flags};
  const std::array<uint8_t, 4> size = RenderSyncsafe(header.size);
  std::copy(size.begin(), size.end(), out.begin() + 6);
  return out;
}

uint32_t ReadSyncsafe(std::span<const uint8_t> b) {
  // Seven bits of each byte count, most significant byte first: 00 00 02 01 is 2 * 128 + 1 = 257.
  // The top bits are masked off, not checked; IsSyncsafe does that.
  return (static_cast<uint32_t>(b[0] & 0x7F) << 21) | (static_cast<uint32_t>(b[1] & 0x7F) << 14) |
         (static_cast<uint32_t>(b[2] & 0x7F) << 7) | (b[3] & 0x7F);
}

std::array<uint8_t, 4> RenderSyncsafe(uint32_t value) {
  // Four times seven bits hold values up to 268435455; higher bits are lost, so larger sizes must
  // be kept out by the caller.
  return {static_cast<uint8_t>((value >> 21) & 0x7F), static_cast<uint8_t>((value >> 14) & 0x7F),
          static_cast<uint8_t>((value >> 7) & 0x7F), static_cast<uint8_t>(value & 0x7F)};
}

bool IsSyncsafe(std::span<const uint8_t> bytes) {
  return std::none_of(bytes.begin(), bytes.begin() + 4, [](uint8_t b) { return (b & 0x80) != 0; });
}

std::vector<uint8_t> RemoveUnsynchronisation(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    out.push_back(bytes[i]);
    // The zero is stepped over without being looked at as data, so FF 00 00 gives FF 00.
    if (bytes[i] == 0xFF && i + 1 < bytes.size() && bytes[i + 1] == 0x00) ++i;
  }
  return out;
}

std::vector<uint8_t> ApplyUnsynchronisation(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> out;
  out.reserve(bytes.size() + bytes.size() / 64 + 1);
  for (size_t i = 0; i < bytes.size(); ++i) {
    out.push_back(bytes[i]);
    if (bytes[i] != 0xFF) continue;
    // A zero goes in where FF would be followed by a byte of E0 or above, which could pass for an
    // MPEG sync, and where it is followed by 00, which removal would otherwise drop. So FF E0
    // becomes FF 00 E0 and FF 00 becomes FF 00 00, while FF 41 stays. A final FF gets one because
    // the next byte is unknown.
    if (i + 1 == bytes.size() || bytes[i + 1] == 0x00 || (bytes[i + 1] & 0xE0) == 0xE0) {
      out.push_back(0x00);
    }
  }
  return out;
}

uint64_t Id3ExtendedHeaderSize(uint8_t major, std::span<const uint8_t> sizeField) {
  // The 2.3 field leaves out its own four bytes, so a stored 6 means 10 bytes to skip; the 2.4
  // field is syncsafe and counts everything.
  return major == 3 ? 4 + static_cast<uint64_t>(BigEndian32(sizeField))
                    : ReadSyncsafe(sizeField);
}

bool SkipId3ExtendedHeader(ByteWindow& window, const Id3v2Header& header, uint64_t& pos,
                           uint64_t end) {
  // ID3v2.2 has no extended header, whatever its flag byte holds.
  if ((header.flags & kId3ExtendedHeader) == 0 || header.major == 2) return true;
  std::span<const uint8_t> size;
  if (!window.View(pos, 4, size)) return false;
  if (size.size() < 4) {
    // Without a readable size the frames cannot be found, so the tag is treated as having none.
    pos = end;
    return true;
  }
  // The sum is not held at `end`; a position past it makes the frame walk end at its first call.
  pos += Id3ExtendedHeaderSize(header.major, size);
  return true;
}

// ---- Frames ----

size_t Id3FrameHeaderSize(uint8_t major) { return major == 2 ? 6 : 10; }

size_t Id3FrameIdSize(uint8_t major) { return major == 2 ? 3 : 4; }

bool IsId3FrameId(std::span<const uint8_t> bytes, uint8_t major) {
  const size_t size = Id3FrameIdSize(major);
  return bytes.size() >= size &&
         std::all_of(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(size),
                     IsFrameIdCharacter);
}

namespace {

// The frame header in `bytes` into `header` (its identifier's storage reused).
void ReadFrameHeader(std::span<const uint8_t> bytes, uint8_t major, bool plainSizes,
                     Id3FrameHeader& header) {
  // The identifier is taken without a check, so the caller must have judged it and must supply a
  // whole frame header.
  header.id.assign(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(Id3FrameIdSize(major)));
  header.size = StoredFrameSize(bytes, major, plainSizes);
  header.statusFlags = major != 2 ? bytes[8] : 0;
  header.formatFlags = major != 2 ? bytes[9] : 0;
}

Id3FrameHeader FrameHeaderOf(std::span<const uint8_t> bytes, uint8_t major, bool plainSizes) {
  Id3FrameHeader header;
  ReadFrameHeader(bytes, major, plainSizes, header);
  return header;
}

}  // namespace

std::optional<Id3FrameHeader> ParseId3FrameHeader(std::span<const uint8_t> bytes, uint8_t major,
                                                  bool plainSizes) {
  // Unlike the walk, this accepts standard identifiers only.
  if (bytes.size() < Id3FrameHeaderSize(major) || !IsId3FrameId(bytes, major)) {
    return std::nullopt;
  }
  return FrameHeaderOf(bytes, major, plainSizes);
}

std::vector<uint8_t> RenderId3FrameHeader(const Id3FrameHeader& header, uint8_t major,
                                          bool plainSizes) {
  // The identifier is written as it is, so it must already have the length the version needs:
  // three characters for 2.2, four for the others.
  std::vector<uint8_t> out(header.id.begin(), header.id.end());
  if (major == 2) {
    AppendBigEndian(out, header.size, 3);
    return out;
  }
  if (major == 4 && !plainSizes) {
    const std::array<uint8_t, 4> size = RenderSyncsafe(header.size);
    out.insert(out.end(), size.begin(), size.end());
  } else {
    AppendBigEndian(out, header.size, 4);
  }
  out.push_back(header.statusFlags);
  out.push_back(header.formatFlags);
  return out;
}

Id3FrameContent Id3FrameContentOf(const Id3FrameHeader& header, uint8_t major,
                                  bool tagUnsynchronised) {
  Id3FrameContent content;
  // ID3v2.2 frames have no flags, so the defaults stand.
  if (major == 2) return content;
  const uint8_t format = header.formatFlags;
  if (major == 3) {
    content.readable = (format & 0xC0) == 0;  // compression, encryption
    if (format & 0x20) content.skip += 1;     // group identifier
    return content;
  }
  // ID3v2.4 gives the flag bits other places than 2.3. The extra fields stand before the content
  // and add up: format flags of 41 hex, a group identifier and a data length, skip 1 + 4 = 5
  // bytes.
  content.readable = (format & 0x0C) == 0;    // compression, encryption
  if (format & 0x40) content.skip += 1;       // group identifier
  if (format & 0x01) content.skip += 4;       // data length indicator
  content.unsynchronised = tagUnsynchronised || (format & 0x02) != 0;
  return content;
}

Id3FrameWalk::Id3FrameWalk(ByteWindow& window, uint8_t major, uint64_t framesStart,
                           uint64_t end)
    : window_(window), major_(major), framesStart_(framesStart), end_(end), pos_(framesStart) {}

// Walks the frame headers from the first frame with every ID3v2.4 size read one way (a size
// that cannot be syncsafe is plain either way), until the tag ends or the bytes are no frame.
Id3FrameWalk::SizeTrial Id3FrameWalk::TrySizes(bool plain) {
  const size_t headerSize = Id3FrameHeaderSize(major_);
  SizeTrial trial;
  uint64_t pos = framesStart_;
  while (pos < end_) {
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(headerSize, end_ - pos));
    std::span<const uint8_t> header;
    if (!window_.View(pos, wanted, header) || header.size() < wanted) return trial;
    // A zero header, even one cut short by the end of the tag, is padding, which proves that the
    // sizes led to the right place.
    if (AllZero(header)) {
      trial.clean = true;
      return trial;
    }
    if (wanted < headerSize || !IsId3FrameId(header, major_)) return trial;
    ++trial.frames;
    // At least the header's size is added, so the loop moves on even over frames of size 0.
    pos += headerSize + static_cast<uint64_t>(StoredFrameSize(header, major_, plain));
  }
  // Only a last frame ending exactly at the tag's end is clean; one running past it still counts
  // as a frame.
  trial.clean = pos == end_;
  return trial;
}

void Id3FrameWalk::DecideSizes(std::span<const uint8_t> header) {
  if (major_ != 4 || plainSizes_) return;
  const std::span<const uint8_t> size = header.subspan(4, 4);
  // Sizes below 128 read the same both ways and others may allow only the plain reading, so
  // neither calls for a trial. The first doubtful one might be 00 00 01 00: 128 or 256.
  if (!IsSyncsafe(size) || ReadSyncsafe(size) == BigEndian32(size)) return;
  const SizeTrial asSyncsafe = TrySizes(false);
  const SizeTrial asPlain = TrySizes(true);
  // Plain sizes must do better to win: more frames, or as many with a clean end that the syncsafe
  // reading lacks. Once chosen, they hold for the rest of the walk.
  plainSizes_ = asPlain.frames > asSyncsafe.frames ||
                (asPlain.frames == asSyncsafe.frames && asPlain.clean && !asSyncsafe.clean);
}

bool Id3FrameWalk::Next(std::optional<Id3Frame>& frame) {
  const size_t headerSize = Id3FrameHeaderSize(major_);
  std::span<const uint8_t> viewed;
  if (pos_ + headerSize > end_ || !window_.View(pos_, headerSize, viewed)) {
    frame.reset();
    // Too little room for a header is the normal end and gives true; a failed view with room left
    // gives false.
    return pos_ + headerSize > end_;
  }
  const bool standardId = viewed.size() == headerSize && IsId3FrameId(viewed, major_);
  // Padding (a zero byte) or bytes that are no frame end the frames.
  if (!standardId && (viewed.size() < headerSize || !IsOddFrameId(viewed, major_))) {
    frame.reset();
    return true;
  }
  // A copy: deciding how the tag's frame sizes read can move the window.
  std::array<uint8_t, 10> copy{};
  std::copy(viewed.begin(), viewed.end(), copy.begin());
  const std::span<const uint8_t> header(copy.data(), headerSize);
  // An odd identifier starts no trial, since TrySizes stops at the first one it meets.
  if (standardId) DecideSizes(header);
  // The frame met before is filled anew, its identifier's storage reused.
  if (!frame) frame.emplace();
  ReadFrameHeader(header, major_, PlainSizes(), frame->header);
  // A frame of an odd identifier is stepped over when it fits the tag; one that does not is
  // taken for bytes that are no frame.
  if (!standardId && frame->header.size > end_ - pos_ - headerSize) {
    frame.reset();
    return true;
  }
  frame->offset = pos_;
  // A standard frame that runs over is kept but held at the tag's end: at offset 1000 with a
  // 10-byte header, a size of 100 and the tag ending at 1050, it ends at 1050 and the next call
  // finds none.
  frame->end = std::min(pos_ + headerSize + frame->header.size, end_);
  pos_ = frame->end;
  return true;
}

// ---- Text frames ----

std::optional<std::u16string> DecodeId3Text(uint8_t encoding, std::span<const uint8_t> text) {
  std::u16string out;
  if (!DecodeId3Text(encoding, text, out)) return std::nullopt;
  return out;
}

bool DecodeId3Text(uint8_t encoding, std::span<const uint8_t> text, std::u16string& out) {
  // Text of fewer than two bytes has no byte order mark.
  const auto startsWith = [&](uint8_t a, uint8_t b) {
    return text.size() >= 2 && text[0] == a && text[1] == b;
  };
  switch (encoding) {
    case kId3Latin1:
    case kId3Utf8:
      DecodeByteText(text, out);
      return true;
    case kId3Utf16:
      if (startsWith(0xFE, 0xFF)) {
        DecodeUtf16(text.subspan(2), true, out);
      } else if (startsWith(0xFF, 0xFE)) {
        DecodeUtf16(text.subspan(2), false, out);
      } else {
        // Without a mark the text is taken as little-endian.
        DecodeUtf16(text, false, out);
      }
      return true;
    case kId3Utf16BigEndian:
      DecodeUtf16(startsWith(0xFE, 0xFF) ? text.subspan(2) : text, true, out);
      return true;
    default:
      // An unknown encoding leaves `out` as it was.
      return false;
  }
}

std::vector<uint8_t> EncodeId3Text(uint8_t encoding, std::u16string_view text, bool terminated) {
  std::vector<uint8_t> out;
  switch (encoding) {
    case kId3Latin1: out = EncodeLatin1(text); break;
    case kId3Utf16:
      // The mark FF FE comes first and tells readers that the units after it are little-endian.
      out = {0xFF, 0xFE};
      AppendBytes(out, EncodeUtf16(text, false));
      break;
    case kId3Utf16BigEndian: out = EncodeUtf16(text, true); break;
    case kId3Utf8: out = EncodeUtf8(text); break;
    // An unknown encoding gives no bytes at all, not even a terminator.
    default: return out;
  }
  if (terminated) out.insert(out.end(), Terminator(encoding).begin(), Terminator(encoding).end());
  return out;
}

uint8_t Id3EncodingFor(std::u16string_view text, uint8_t preferred) {
  // Only a Latin-1 preference is tested against the text: a euro sign, for instance, turns it into
  // UTF-16. Other preferences are returned unchanged.
  return preferred == kId3Latin1 && !IsLatin1(text) ? kId3Utf16 : preferred;
}

std::vector<uint8_t> RenderId3TextFrame(std::string_view id, uint8_t encoding,
                                        std::u16string_view text, uint8_t major) {
  std::vector<uint8_t> content{encoding};
  AppendBytes(content, EncodeId3Text(encoding, text, false));
  // The size counts the encoding byte and the text but not the frame header: "Hi" in Latin-1 gives
  // 3, and the whole 2.3 frame takes 13 bytes.
  Id3FrameHeader header{std::string(id), static_cast<uint32_t>(content.size())};
  std::vector<uint8_t> out = RenderId3FrameHeader(header, major);
  AppendBytes(out, content);
  return out;
}

// ---- ID3v1 ----

bool IsId3v1Tag(std::span<const uint8_t> b) {
  // Setting bit 20 hex folds capitals to small letters, so "TAG", "Tag" and "tag" all pass. The
  // span must be exactly the tag, not merely start with it.
  return b.size() == kId3v1Size && (b[0] | 0x20) == 't' && (b[1] | 0x20) == 'a' &&
         (b[2] | 0x20) == 'g';
}

std::optional<Id3v1Tag> ParseId3v1Tag(std::span<const uint8_t> b) {
  if (!IsId3v1Tag(b)) return std::nullopt;
  // The offsets follow from the widths of the fields before them; the last two bytes are numbers
  // and are taken as they are.
  return Id3v1Tag{FieldText(b.subspan(3, kId3v1TextWidth)),
                  FieldText(b.subspan(33, kId3v1TextWidth)),
                  FieldText(b.subspan(63, kId3v1TextWidth)),
                  FieldText(b.subspan(93, kId3v1YearWidth)),
                  FieldText(b.subspan(97, kId3v1CommentWidth)),
                  b[126],
                  b[127]};
}

std::array<uint8_t, kId3v1Size> RenderId3v1Tag(const Id3v1Tag& tag) {
  // The bytes after "TAG" start as zero, which pads the fields that PutField does not fill.
  std::array<uint8_t, kId3v1Size> out{'T', 'A', 'G'};
  const std::span<uint8_t> bytes(out);
  PutField(bytes.subspan(3), tag.title, kId3v1TextWidth);
  PutField(bytes.subspan(33), tag.artist, kId3v1TextWidth);
  PutField(bytes.subspan(63), tag.album, kId3v1TextWidth);
  PutField(bytes.subspan(93), tag.year, kId3v1YearWidth);
  PutField(bytes.subspan(97), tag.comment, kId3v1CommentWidth);
  out[126] = tag.track;
  out[127] = tag.genre;
  return out;
}
