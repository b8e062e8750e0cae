#pragma once
// ID3 tags, read and written: the ID3v2 header (versions 2.2, 2.3 and 2.4), syncsafe numbers,
// unsynchronisation, the extended header, frame headers, the walk over a tag's frames, text
// frames in the four encodings, and the 128-byte ID3v1 record.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/byte_window.h"

inline constexpr size_t kId3v2HeaderSize = 10;
inline constexpr size_t kId3v1Size = 128;

// ID3v2 header flags.
inline constexpr uint8_t kId3Unsynchronised = 0x80;
inline constexpr uint8_t kId3ExtendedHeader = 0x40;  // in ID3v2.2: the tag is compressed
inline constexpr uint8_t kId3Experimental = 0x20;
inline constexpr uint8_t kId3Footer = 0x10;  // ID3v2.4

// The largest number a 28-bit syncsafe integer holds.
inline constexpr uint32_t kMaxSyncsafe = (1u << 28) - 1;

// ---- Header, syncsafe numbers, unsynchronisation ----

struct Id3v2Header {
  uint8_t major = 3;
  uint8_t revision = 0;
  uint8_t flags = 0;
  uint32_t size = 0;  // the bytes of the tag after this header
  uint64_t TagEnd() const { return kId3v2HeaderSize + size; }
  bool operator==(const Id3v2Header&) const = default;
};

// The header at the start of `bytes`: "ID3", a major version of 2 to 4, revision, flags and
// the syncsafe size. None for anything else.
std::optional<Id3v2Header> ParseId3v2Header(std::span<const uint8_t> bytes);
// The header's 10 bytes (the size at most kMaxSyncsafe).
std::array<uint8_t, kId3v2HeaderSize> RenderId3v2Header(const Id3v2Header& header);

// Four bytes of 7 bits each, most significant first (the top bit of each is ignored).
uint32_t ReadSyncsafe(std::span<const uint8_t> bytes);
// `value` (at most kMaxSyncsafe) as four syncsafe bytes.
std::array<uint8_t, 4> RenderSyncsafe(uint32_t value);
// Whether none of the four bytes has its top bit set.
bool IsSyncsafe(std::span<const uint8_t> bytes);

// Undoes unsynchronisation: every FF 00 pair stands for FF.
std::vector<uint8_t> RemoveUnsynchronisation(std::span<const uint8_t> bytes);
// Applies it: a zero byte after every FF that is followed by 00, by a byte of 111xxxxx, or by
// nothing (the end of the bytes), so that RemoveUnsynchronisation gives the bytes back.
std::vector<uint8_t> ApplyUnsynchronisation(std::span<const uint8_t> bytes);

// How many bytes the extended header takes, from its 4-byte size field at its start: ID3v2.3
// counts the bytes after the field, ID3v2.4 the whole header (syncsafe).
uint64_t Id3ExtendedHeaderSize(uint8_t major, std::span<const uint8_t> sizeField);
// Moves `pos` (the first byte after the tag header) past the extended header when the flags
// announce one; to `end` when the tag ends inside its size field. False on a read failure.
bool SkipId3ExtendedHeader(ByteWindow& window, const Id3v2Header& header, uint64_t& pos,
                           uint64_t end);

// ---- Frames ----

struct Id3FrameHeader {
  std::string id;           // 3 characters in ID3v2.2, 4 in 2.3 and 2.4
  uint32_t size = 0;        // the frame's bytes after its header
  uint8_t statusFlags = 0;  // ID3v2.3 and 2.4
  uint8_t formatFlags = 0;  // ID3v2.3 and 2.4
  bool operator==(const Id3FrameHeader&) const = default;
};

// 6 bytes in ID3v2.2, 10 in 2.3 and 2.4.
size_t Id3FrameHeaderSize(uint8_t major);
size_t Id3FrameIdSize(uint8_t major);
// Whether `bytes` start with a frame identifier of the version (capital letters and digits).
bool IsId3FrameId(std::span<const uint8_t> bytes, uint8_t major);

// The frame header at the start of `bytes`. ID3v2.2 sizes are 24-bit, 2.3 sizes 32-bit, 2.4
// sizes syncsafe unless `plainSizes` (a 2.4 size that cannot be syncsafe is plain either way).
// None when the bytes are too few or hold no frame identifier.
std::optional<Id3FrameHeader> ParseId3FrameHeader(std::span<const uint8_t> bytes, uint8_t major,
                                                  bool plainSizes = false);
// The header's bytes, its size in the version's form (ID3v2.4 syncsafe unless `plainSizes`).
// The identifier must have the version's length.
std::vector<uint8_t> RenderId3FrameHeader(const Id3FrameHeader& header, uint8_t major,
                                          bool plainSizes = false);

// Where a frame's content starts after the extra bytes its format flags announce, and how it
// is stored.
struct Id3FrameContent {
  size_t skip = 0;              // bytes between the frame header and the content
  bool readable = true;         // false for compressed or encrypted frames
  bool unsynchronised = false;  // ID3v2.4: this frame (or the whole tag) is unsynchronised
};
Id3FrameContent Id3FrameContentOf(const Id3FrameHeader& header, uint8_t major,
                                  bool tagUnsynchronised);

// One frame met by the walk.
struct Id3Frame {
  Id3FrameHeader header;
  uint64_t offset = 0;  // of the frame header
  uint64_t end = 0;     // after the frame's bytes, held at the tag's end
};

// Walks the frames of a tag from its first frame to `end`, the way every reader and writer
// here reads them. The frames end at padding (a zero byte), at bytes that are no frame header,
// or at the tag's end. A frame whose identifier is not the standard's capitals and digits but
// still letters, digits and blanks (some taggers write "TCP " or "tcmp") is met like any other
// when its size fits the tag, so the frames after it are not lost.
//
// ID3v2.4 sizes are syncsafe, but some taggers (older iTunes among them) wrote plain ones
// there. Which of the two a tag uses is decided once for the whole tag, the first time a
// frame's two readings differ: by which reading walks through more of its frames, and on a
// tie by which one ends cleanly (at the tag's end or in padding).
class Id3FrameWalk {
 public:
  Id3FrameWalk(ByteWindow& window, uint8_t major, uint64_t framesStart, uint64_t end);

  // The next frame; none when the frames end. False on a read failure.
  bool Next(std::optional<Id3Frame>& frame);
  // Where the next frame would start: once the walk has ended, where the frames end (the
  // start of any padding).
  uint64_t Position() const { return pos_; }
  // Whether the tag's ID3v2.4 frame sizes were found to be plain numbers.
  bool PlainSizes() const { return plainSizes_.value_or(false); }

 private:
  struct SizeTrial {
    int frames = 0;      // frames with a valid identifier met on the way
    bool clean = false;  // the walk ended at the tag's end or in padding
  };
  SizeTrial TrySizes(bool plain);
  // Decides how the tag's ID3v2.4 sizes read when this frame's two readings differ.
  void DecideSizes(std::span<const uint8_t> header);

  ByteWindow& window_;
  uint8_t major_;
  uint64_t framesStart_;
  uint64_t end_;
  uint64_t pos_;
  std::optional<bool> plainSizes_;
};

// ---- Text frames ----

inline constexpr uint8_t kId3Latin1 = 0;
inline constexpr uint8_t kId3Utf16 = 1;  // with a byte-order mark
inline constexpr uint8_t kId3Utf16BigEndian = 2;
inline constexpr uint8_t kId3Utf8 = 3;

// The text of a text frame's content after its encoding byte: 0 8-bit text (UTF-8 where
// valid, else Windows-1252), 1 UTF-16 by its byte-order mark (little-endian without one), 2
// UTF-16 big-endian, 3 UTF-8. Up to the first terminator (of several values the first). None
// for an unknown encoding.
std::optional<std::u16string> DecodeId3Text(uint8_t encoding, std::span<const uint8_t> text);
// The same into `out` (its storage reused); false, `out` untouched, for an unknown encoding.
bool DecodeId3Text(uint8_t encoding, std::span<const uint8_t> text, std::u16string& out);
// The text in the encoding: 0 ISO-8859-1, 1 the byte-order mark FF FE and UTF-16LE, 2
// UTF-16BE, 3 UTF-8; followed by the encoding's terminator when `terminated`.
std::vector<uint8_t> EncodeId3Text(uint8_t encoding, std::u16string_view text, bool terminated);
// The encoding a text is written in: `preferred`, except that a text beyond ISO-8859-1 that
// would be written in encoding 0 is written in encoding 1.
uint8_t Id3EncodingFor(std::u16string_view text, uint8_t preferred);
// A whole text frame: header, encoding byte and the text (unterminated).
std::vector<uint8_t> RenderId3TextFrame(std::string_view id, uint8_t encoding,
                                        std::u16string_view text, uint8_t major);

// ---- ID3v1 ----

// The 128-byte record at the end of a file: "TAG", title, artist and album (30 bytes each),
// year (4), comment (bytes 97 to 125), the track byte (126; ID3v1.1 puts the track number
// there behind a zero byte 125) and the genre byte. The texts are their bytes up to the first
// zero byte.
struct Id3v1Tag {
  std::string title;
  std::string artist;
  std::string album;
  std::string year;
  std::string comment;
  uint8_t track = 0;
  uint8_t genre = 255;
  bool operator==(const Id3v1Tag&) const = default;
};

inline constexpr size_t kId3v1TextWidth = 30;
inline constexpr size_t kId3v1YearWidth = 4;
inline constexpr size_t kId3v1CommentWidth = 29;

// Whether the 128 bytes start with "TAG" (in any letter case).
bool IsId3v1Tag(std::span<const uint8_t> bytes);
// The record in 128 bytes; none when they are not an ID3v1 tag.
std::optional<Id3v1Tag> ParseId3v1Tag(std::span<const uint8_t> bytes);
// The 128 bytes of the record, each text cut to its field and padded with zero bytes.
std::array<uint8_t, kId3v1Size> RenderId3v1Tag(const Id3v1Tag& tag);
