#pragma once
// Ogg (RFC 3533) and the Vorbis comment header, read and written: page headers, the page
// checksum, lacing (packet sizes to segment tables and back), pages laid out for packets, the
// packet reader that follows one logical stream across pages, the Vorbis comment packet, and
// the two Opus header packets (RFC 7845).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/byte_window.h"

// The fixed part of a page header: "OggS", version, header type, granule position (64-bit),
// stream serial number, page sequence number, checksum (32-bit each), segment count; the
// segment table (one lacing value per segment) follows, then the page body.
inline constexpr size_t kOggPageHeaderSize = 27;
inline constexpr size_t kOggChecksumOffset = 22;
inline constexpr size_t kOggMaxSegments = 255;

// Header type flags.
inline constexpr uint8_t kOggContinued = 0x01;  // the page starts inside a packet
inline constexpr uint8_t kOggBeginningOfStream = 0x02;
inline constexpr uint8_t kOggEndOfStream = 0x04;

// The granule position of a page on which no packet ends.
inline constexpr uint64_t kOggNoGranule = ~uint64_t{0};

// ---- Pages ----

struct OggPageHeader {
  uint8_t version = 0;
  uint8_t type = 0;
  uint64_t granulePosition = 0;
  uint32_t serial = 0;
  uint32_t sequence = 0;
  uint32_t checksum = 0;
  std::vector<uint8_t> lacing;  // the segment table, at most 255 values
  size_t Size() const { return kOggPageHeaderSize + lacing.size(); }
  uint64_t BodySize() const;
  bool operator==(const OggPageHeader&) const = default;
};

// Whether the bytes start with the capture pattern "OggS".
bool IsOggCapture(std::span<const uint8_t> bytes);
// The offset of the first capture pattern in the bytes; none when there is none.
std::optional<size_t> FindOggCapture(std::span<const uint8_t> bytes);
// The page header at the start of the bytes; none when they do not start with "OggS" or end
// inside the header or its segment table.
std::optional<OggPageHeader> ParseOggPageHeader(std::span<const uint8_t> bytes);
// The header's bytes, its checksum field as the header holds it.
std::vector<uint8_t> RenderOggPageHeader(const OggPageHeader& header);

// The Ogg CRC-32 of the bytes: generator polynomial 0x04C11DB7, initial value 0, bits most
// significant first, no final inversion. `crc` carries on from earlier bytes.
uint32_t OggCrc(std::span<const uint8_t> bytes, uint32_t crc = 0);
// The checksum of a whole page: the CRC with the checksum field counted as zero.
uint32_t OggPageChecksum(std::span<const uint8_t> page);
// Stores the page's checksum in its checksum field.
void StampOggPageChecksum(std::span<uint8_t> page);
// Gives a whole page a new sequence number and the checksum that goes with it.
void RenumberOggPage(std::span<uint8_t> page, uint32_t sequence);
// Gives a whole page a new sequence number and changes its checksum by just what the new number
// changes in the CRC, without reading the body: a right checksum stays right, and a wrong one
// stays as wrong (a damaged page is not passed off as sound).
void RenumberOggPageInStep(std::span<uint8_t> page, uint32_t sequence);
// A whole page: the header (whose segment table must describe `body`) and the body, with its
// checksum computed.
std::vector<uint8_t> RenderOggPage(const OggPageHeader& header, std::span<const uint8_t> body);

// ---- Lacing ----

// The lacing values of packets of these sizes: 255 for every whole 255 bytes, then the rest
// (0 to 254), which ends the packet.
std::vector<uint8_t> OggLacing(std::span<const size_t> packetSizes);

struct OggLacedPackets {
  std::vector<size_t> sizes;  // the packets' bytes on the page (the first may continue one)
  bool lastOpen = false;      // the last packet goes on on the next page
  bool operator==(const OggLacedPackets&) const = default;
};
// The packet sizes a segment table describes.
OggLacedPackets OggPacketSizes(std::span<const uint8_t> lacing);

// Lays packets out on whole pages of one stream: each page takes at most 255 segments, a
// packet that does not fit goes on on the next page (marked continued), and each page gets
// `first`'s version and serial and the next sequence number from `first.sequence` on. The
// first page keeps `first.type`'s beginning-of-stream flag; the last gets `endType` flags
// (such as kOggEndOfStream). Pages on which a packet ends carry `first.granulePosition`, the
// others kOggNoGranule. Checksums are computed.
std::vector<std::vector<uint8_t>> PaginateOggPackets(std::span<const std::vector<uint8_t>> packets,
                                                     const OggPageHeader& first,
                                                     uint8_t endType = 0);

// ---- Reading across pages ----

// A page header met in a file.
struct OggPage {
  uint64_t offset = 0;
  OggPageHeader header;
  uint64_t BodyStart() const { return offset + header.Size(); }
  uint64_t End() const { return BodyStart() + header.BodySize(); }
};

// Reads the page header at `offset`; `page` is none when no whole page header is there. False
// on a read failure.
bool ReadOggPage(ByteWindow& window, uint64_t offset, std::optional<OggPage>& page);

// The packets of one logical stream, read byte by byte across its pages (those of other
// streams in between are passed over). Only the segment tables are read to move through a
// packet, so a skipped packet or part of one costs no reads of its bytes.
class OggPacketReader {
 public:
  // Starts at the first packet that begins on `first`.
  OggPacketReader(ByteWindow& window, OggPage first);

  // Appends up to `count` bytes of the current packet to `out` (fewer at the packet's end).
  bool Take(size_t count, std::vector<uint8_t>& out) { return Consume(count, &out); }
  bool Skip(uint64_t count) { return Consume(count, nullptr); }
  // The rest of the current packet appended to `out`.
  bool TakeRest(std::vector<uint8_t>& out);
  // Moves to the start of the next packet.
  bool NextPacket();
  // The page the reader is on, and the file offset of the next byte it would read.
  const OggPage& Page() const { return page_; }
  uint64_t Position() const { return position_; }

 private:
  void Enter(OggPage page);
  void LoadSegment();
  bool NextSegment(bool& more);
  bool Consume(uint64_t count, std::vector<uint8_t>* out);

  ByteWindow& window_;
  OggPage page_;
  size_t segment_ = 0;
  uint64_t position_ = 0;
  size_t segmentLeft_ = 0;
  bool segmentEndsPacket_ = false;
  bool packetEnded_ = false;
};

// ---- Vorbis comment header ----

// Vorbis header packet types.
inline constexpr uint8_t kVorbisIdentification = 1;
inline constexpr uint8_t kVorbisComment = 3;
inline constexpr uint8_t kVorbisSetup = 5;
inline constexpr size_t kVorbisSignatureSize = 7;  // the type byte and "vorbis"

// Whether the packet starts with the type byte and "vorbis" (the letters in any case when
// `anyCase`).
bool IsVorbisHeader(std::span<const uint8_t> packet, uint8_t type, bool anyCase = false);

// The first page of a file's Vorbis stream: the first page is looked for within the first
// kVorbisStreamSearch bytes, and of the streams that begin there the first whose
// identification header says "vorbis" is taken. `page` is none when there is none; false on a
// read failure.
inline constexpr size_t kVorbisStreamSearch = 4096;
bool FindVorbisStream(ByteWindow& window, std::optional<OggPage>& page);

// The comment header: the type byte 3 and "vorbis", the vendor string, the comment count and
// the comments (each a 32-bit length and "NAME=value" in UTF-8), then the framing bit.
struct VorbisComments {
  std::string vendor;
  std::vector<std::string> comments;
  bool operator==(const VorbisComments&) const = default;
};
// None when the packet is no comment header (the signature in any letter case), a length runs
// past its end, or the framing bit is missing.
std::optional<VorbisComments> ParseVorbisComments(std::span<const uint8_t> packet);
std::vector<uint8_t> RenderVorbisComments(const VorbisComments& comments);

// The comment list alone (vendor string, count, comments), as the other formats that carry
// Vorbis comments hold it, read from `pos` on, which ends after the list; none when a length
// runs past the end of the bytes.
std::optional<VorbisComments> ParseVorbisCommentList(std::span<const uint8_t> bytes, size_t& pos);
void AppendVorbisCommentList(std::vector<uint8_t>& out, const VorbisComments& comments);

// Where a comment's field name ends (the first '='); none when it has none.
std::optional<size_t> VorbisNameLength(std::span<const uint8_t> comment);
// Whether a field name is `upperName` (given in capitals) in any letter case.
bool VorbisNameIs(std::span<const uint8_t> name, std::string_view upperName);

// ---- Opus headers ----

// An Opus stream's first packet is the identification header "OpusHead", its second the
// comment header: "OpusTags", the comment list, then bytes that taggers keep as they are.
inline constexpr std::string_view kOpusHead = "OpusHead";
inline constexpr std::string_view kOpusTags = "OpusTags";
inline constexpr size_t kOpusSignatureSize = 8;

// Whether the packet starts with the signature (kOpusHead or kOpusTags), letter for letter.
bool IsOpusHeader(std::span<const uint8_t> packet, std::string_view signature);
// The first page of a file's Opus stream, looked for as FindVorbisStream looks for a Vorbis one.
bool FindOpusStream(ByteWindow& window, std::optional<OggPage>& page);
// The comments of an OpusTags packet; none when it is none or a length runs past its end.
std::optional<VorbisComments> ParseOpusTags(std::span<const uint8_t> packet);
