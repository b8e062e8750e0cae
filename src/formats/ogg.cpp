/*
 * Reads and writes Ogg pages and packets, and the Vorbis and Opus comment headers carried in them.
 * Lacing values link the two levels: packets are cut into segments of up to 255 bytes for writing,
 * and OggPacketReader follows the segments back across the pages of one serial number. Functions
 * that change a page's bytes set its checksum last. Where a function returns bool and fills an
 * optional page, false means a failed read and an empty page that none was found.
 */
#include "formats/ogg.h"

#include <algorithm>
#include <array>
#include <limits>

#include "formats/byte_order.h"

namespace {

constexpr uint32_t kCrcPolynomial = 0x04C11DB7;

// Table k holds the CRC of each byte followed by k zero bytes, so that eight bytes are taken
// at a time ("slicing by 8"); table 0 is the usual byte-wise table.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

constexpr CrcTables MakeCrcTables() {
  CrcTables tables{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t r = i << 24;
    // The most significant bit goes first. For i = 1 the set bit starts at position 24, seven
    // shifts bring it to the top and the eighth pushes it out, leaving just the polynomial.
    for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ kCrcPolynomial : r << 1;
    tables[0][i] = r;
  }
  for (size_t k = 1; k < tables.size(); ++k) {
    for (uint32_t i = 0; i < 256; ++i) {
      const uint32_t before = tables[k - 1][i];
      // Adds one zero byte to the entry of the table before: the register moves up eight bits and
      // the byte pushed out is folded back through table 0, so table k - 1 must be finished first.
      tables[k][i] = (before << 8) ^ tables[0][before >> 24];
    }
  }
  return tables;
}

constexpr CrcTables kCrcTables = MakeCrcTables();

constexpr std::string_view kVorbis = "vorbis";

// The lacing values of one packet of `size` bytes.
void LacePacket(size_t size, std::vector<uint8_t>& lacing) {
  // 600 bytes give 255, 255, 90. The last value is below 255 even for a multiple of it: 510 gives
  // 255, 255, 0 and an empty packet a single 0. Without it the packet would seem to go on.
  lacing.insert(lacing.end(), size / 255, 255);
  lacing.push_back(static_cast<uint8_t>(size % 255));
}

// Reads a 32-bit length and that many bytes from `packet` at `pos`; none when they run past
// its end.
std::optional<std::string> TakeLengthAndBytes(std::span<const uint8_t> packet, size_t& pos) {
  // Needs `pos` to be no greater than the packet's size, or the subtraction wraps. Comparing the
  // bytes left with the length, instead of adding the length to `pos`, cannot overflow whatever
  // the length says.
  if (packet.size() - pos < 4) return std::nullopt;
  const uint32_t length = LittleEndian32(packet.subspan(pos));
  pos += 4;
  if (packet.size() - pos < length) return std::nullopt;
  std::string bytes(packet.begin() + static_cast<ptrdiff_t>(pos),
                    packet.begin() + static_cast<ptrdiff_t>(pos + length));
  pos += length;
  return bytes;
}

void AppendLengthAndBytes(std::vector<uint8_t>& out, std::string_view bytes) {
  AppendLittleEndian(out, bytes.size(), 4);
  out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace

// ---- Pages ----

uint64_t OggPageHeader::BodySize() const {
  uint64_t size = 0;
  for (const uint8_t value : lacing) size += value;
  return size;
}

bool IsOggCapture(std::span<const uint8_t> b) {
  return b.size() >= 4 && b[0] == 'O' && b[1] == 'g' && b[2] == 'g' && b[3] == 'S';
}

std::optional<size_t> FindOggCapture(std::span<const uint8_t> bytes) {
  for (size_t pos = 0; pos + 4 <= bytes.size(); ++pos) {
    if (IsOggCapture(bytes.subspan(pos))) return pos;
  }
  return std::nullopt;
}

std::optional<OggPageHeader> ParseOggPageHeader(std::span<const uint8_t> b) {
  if (b.size() < kOggPageHeaderSize || !IsOggCapture(b) ||
      b.size() < kOggPageHeaderSize + b[26]) {
    return std::nullopt;
  }
  OggPageHeader header;
  header.version = b[4];
  header.type = b[5];
  header.granulePosition = LittleEndian64(b.subspan(6));
  header.serial = LittleEndian32(b.subspan(14));
  header.sequence = LittleEndian32(b.subspan(18));
  header.checksum = LittleEndian32(b.subspan(kOggChecksumOffset));
  const std::span<const uint8_t> lacing = b.subspan(kOggPageHeaderSize, b[26]);
  header.lacing.assign(lacing.begin(), lacing.end());
  return header;
}

std::vector<uint8_t> RenderOggPageHeader(const OggPageHeader& header) {
  std::vector<uint8_t> out{'O', 'g', 'g', 'S', header.version, header.type};
  out.reserve(header.Size());
  AppendLittleEndian(out, header.granulePosition, 8);
  AppendLittleEndian(out, header.serial, 4);
  AppendLittleEndian(out, header.sequence, 4);
  AppendLittleEndian(out, header.checksum, 4);
  out.push_back(static_cast<uint8_t>(header.lacing.size()));
  AppendBytes(out, header.lacing);
  return out;
}

// Passing one call's result as the `crc` of the next gives the CRC of the joined bytes;
// OggPageChecksum feeds a page in three pieces this way.
uint32_t OggCrc(std::span<const uint8_t> bytes, uint32_t crc) {
  const auto& t = kCrcTables;
  size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    const uint8_t* b = bytes.data() + i;
    // The 32-bit register affects only the next four bytes, so it is folded into those. Each byte
    // then uses the table for the number of bytes after it: b[0] has seven and takes table 7, b[7]
    // has none and takes table 0.
    crc ^= uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
    crc = t[7][crc >> 24] ^ t[6][(crc >> 16) & 0xFF] ^ t[5][(crc >> 8) & 0xFF] ^ t[4][crc & 0xFF] ^
          t[3][b[4]] ^ t[2][b[5]] ^ t[1][b[6]] ^ t[0][b[7]];
  }
  for (; i < bytes.size(); ++i) crc = (crc << 8) ^ t[0][((crc >> 24) ^ bytes[i]) & 0xFF];
  return crc;
}

uint32_t OggPageChecksum(std::span<const uint8_t> page) {
  // The checksum is defined over the page with its own field zero, so four zeros stand in for
  // whatever the field holds and the page needs no change first.
  constexpr std::array<uint8_t, 4> kZero{};
  uint32_t crc = OggCrc(page.first(kOggChecksumOffset));
  crc = OggCrc(kZero, crc);
  return OggCrc(page.subspan(kOggChecksumOffset + 4), crc);
}

void StampOggPageChecksum(std::span<uint8_t> page) {
  PutLittleEndian(page.subspan(kOggChecksumOffset), OggPageChecksum(page), 4);
}

void RenumberOggPage(std::span<uint8_t> page, uint32_t sequence) {
  PutLittleEndian(page.subspan(18), sequence, 4);
  StampOggPageChecksum(page);
}

void RenumberOggPageInStep(std::span<uint8_t> page, uint32_t sequence) {
  // The CRC has no initial value and no final inversion, so it is linear: the checksum of the
  // renumbered page differs from the old one by the CRC of the bytes that changed, followed by
  // as many zeros as the page has bytes after them.
  constexpr size_t kSequenceOffset = 18;
  // The old number must still be in the page here, as the correction is computed from the XOR of
  // old and new. Going from 5 to 6 gives a change of 3; an unchanged number gives 0 and leaves the
  // checksum as it was.
  const uint32_t change = LittleEndian32(page.subspan(kSequenceOffset)) ^ sequence;
  std::array<uint8_t, 4> changed{};
  PutLittleEndian(changed, change, 4);
  uint32_t crc = OggCrc(changed);
  const auto& t = kCrcTables;
  // The checksum field is among these bytes and counts as zero in the CRC anyway. A page of 100
  // bytes leaves 78 zeros: nine rounds of eight, then six single steps.
  size_t zeros = page.size() - kSequenceOffset - changed.size();
  for (; zeros >= 8; zeros -= 8) {
    crc = t[7][crc >> 24] ^ t[6][(crc >> 16) & 0xFF] ^ t[5][(crc >> 8) & 0xFF] ^ t[4][crc & 0xFF];
  }
  for (; zeros > 0; --zeros) crc = (crc << 8) ^ t[0][crc >> 24];
  PutLittleEndian(page.subspan(kSequenceOffset), sequence, 4);
  // The correction goes onto the stored checksum, so a page whose checksum did not match before
  // does not match afterwards either; RenumberOggPage computes a fresh one instead.
  const uint32_t checksum = LittleEndian32(page.subspan(kOggChecksumOffset)) ^ crc;
  PutLittleEndian(page.subspan(kOggChecksumOffset), checksum, 4);
}

std::vector<uint8_t> RenderOggPage(const OggPageHeader& header, std::span<const uint8_t> body) {
  std::vector<uint8_t> page = RenderOggPageHeader(header);
  AppendBytes(page, body);
  StampOggPageChecksum(page);
  return page;
}

// ---- Lacing ----

std::vector<uint8_t> OggLacing(std::span<const size_t> packetSizes) {
  std::vector<uint8_t> lacing;
  for (const size_t size : packetSizes) LacePacket(size, lacing);
  return lacing;
}

OggLacedPackets OggPacketSizes(std::span<const uint8_t> lacing) {
  OggLacedPackets packets;
  bool open = false;
  for (const uint8_t value : lacing) {
    // The values 255, 90, 10, 255 give the sizes 345, 10 and 255, the last one open. The first
    // value starts an entry even on a continued page, so the first size may be just the rest of a
    // packet begun earlier.
    if (!open) packets.sizes.push_back(0);
    packets.sizes.back() += value;
    open = value == 255;
  }
  packets.lastOpen = open;
  return packets;
}

// Drafts all pages before rendering, since `endType` goes on the last page only and that page is
// not known until the packets are laid out. Packets share pages and are split where a segment
// table fills up. No packets give no pages.
std::vector<std::vector<uint8_t>> PaginateOggPackets(std::span<const std::vector<uint8_t>> packets,
                                                     const OggPageHeader& first,
                                                     uint8_t endType) {
  struct Draft {
    std::vector<uint8_t> lacing;
    std::vector<uint8_t> body;
    bool continued = false;
    bool packetEnds = false;
  };
  std::vector<Draft> drafts;
  for (const std::vector<uint8_t>& packet : packets) {
    std::vector<uint8_t> values;
    LacePacket(packet.size(), values);
    size_t at = 0;
    for (size_t k = 0; k < values.size(); ++k) {
      if (drafts.empty() || drafts.back().lacing.size() == kOggMaxSegments) {
        drafts.emplace_back();
        // With k above 0 the packet already has segments on the page before, so this page
        // continues it, even if all that is left is a closing 0.
        drafts.back().continued = k > 0;
      }
      drafts.back().lacing.push_back(values[k]);
      drafts.back().body.insert(drafts.back().body.end(), packet.begin() + static_cast<ptrdiff_t>(at),
                                packet.begin() + static_cast<ptrdiff_t>(at + values[k]));
      at += values[k];
    }
    drafts.back().packetEnds = true;
  }
  std::vector<std::vector<uint8_t>> pages;
  for (size_t i = 0; i < drafts.size(); ++i) {
    OggPageHeader header = first;
    header.type = static_cast<uint8_t>((i == 0 ? first.type & kOggBeginningOfStream : 0) |
                                       (drafts[i].continued ? kOggContinued : 0) |
                                       (i + 1 == drafts.size() ? endType : 0));
    // A granule position belongs to a packet that ends on the page; a page filled by the middle of
    // a long packet gets the value for none.
    header.granulePosition = drafts[i].packetEnds ? first.granulePosition : kOggNoGranule;
    header.sequence = first.sequence + static_cast<uint32_t>(i);
    header.lacing = std::move(drafts[i].lacing);
    pages.push_back(RenderOggPage(header, drafts[i].body));
  }
  return pages;
}

// ---- Reading across pages ----

bool ReadOggPage(ByteWindow& window, uint64_t offset, std::optional<OggPage>& page) {
  page.reset();
  std::span<const uint8_t> bytes;
  if (!window.View(offset, kOggPageHeaderSize, bytes)) return false;
  if (bytes.size() < kOggPageHeaderSize || !IsOggCapture(bytes)) return true;
  // The whole header with its segment table is well within what one view holds.
  if (!window.View(offset, kOggPageHeaderSize + bytes[26], bytes)) return false;
  std::optional<OggPageHeader> parsed = ParseOggPageHeader(bytes);
  if (parsed) page = OggPage{offset, std::move(*parsed)};
  return true;
}

OggPacketReader::OggPacketReader(ByteWindow& window, OggPage first) : window_(window) {
  Enter(std::move(first));
}

bool OggPacketReader::TakeRest(std::vector<uint8_t>& out) {
  return Consume(std::numeric_limits<uint64_t>::max(), &out);
}

bool OggPacketReader::NextPacket() {
  // Passes over the rest of the current packet without copying it. Clearing both flags then lets
  // the next Consume move on to the following segment; with segmentEndsPacket_ still set it would
  // report an end at once.
  if (!Consume(std::numeric_limits<uint64_t>::max(), nullptr)) return false;
  packetEnded_ = false;
  segmentEndsPacket_ = false;
  return true;
}

void OggPacketReader::Enter(OggPage page) {
  page_ = std::move(page);
  segment_ = 0;
  position_ = page_.BodyStart();
  LoadSegment();
}

void OggPacketReader::LoadSegment() {
  if (segment_ < page_.header.lacing.size()) {
    segmentLeft_ = page_.header.lacing[segment_];
    segmentEndsPacket_ = segmentLeft_ < 255;
  } else {
    segmentLeft_ = 0;
    segmentEndsPacket_ = false;
  }
}

// The next segment of this stream, from the next of its pages when this one is used up.
// `more` is false at the end of the stream or of the file.
bool OggPacketReader::NextSegment(bool& more) {
  more = true;
  if (++segment_ < page_.header.lacing.size()) {
    LoadSegment();
    return true;
  }
  uint64_t pos = page_.End();
  for (;;) {
    std::optional<OggPage> page;
    if (!ReadOggPage(window_, pos, page)) return false;
    if (!page) {
      more = false;
      return true;
    }
    // Pages with another serial number belong to interleaved streams and are stepped over, as are
    // pages of this stream without segments, which have nothing to load.
    if (page->header.serial == page_.header.serial && !page->header.lacing.empty()) {
      Enter(std::move(*page));
      return true;
    }
    pos = page->End();
  }
}

bool OggPacketReader::Consume(uint64_t count, std::vector<uint8_t>* out) {
  while (count > 0 && !packetEnded_) {
    // A used-up segment is settled first: a value below 255 ended the packet, while after 255 the
    // data goes on in the next segment. A closing 0 is thus loaded as an empty segment that ends
    // the packet without giving bytes.
    if (segmentLeft_ == 0) {
      if (segmentEndsPacket_) {
        packetEnded_ = true;
        break;
      }
      bool more = true;
      if (!NextSegment(more)) return false;
      if (!more) {
        packetEnded_ = true;
        break;
      }
      continue;
    }
    const size_t step = static_cast<size_t>(std::min<uint64_t>(count, segmentLeft_));
    if (out != nullptr) {
      std::span<const uint8_t> bytes;
      if (!window_.View(position_, step, bytes)) return false;
      out->insert(out->end(), bytes.begin(), bytes.end());
      if (bytes.size() < step) {  // the file ends inside the packet
        packetEnded_ = true;
        break;
      }
    }
    position_ += step;
    segmentLeft_ -= step;
    count -= step;
  }
  // When `count` runs out exactly at the packet's last byte, packetEnded_ is not set yet; the next
  // call with a count above 0 sets it.
  return true;
}

// ---- Vorbis comment header ----

bool IsVorbisHeader(std::span<const uint8_t> packet, uint8_t type, bool anyCase) {
  if (packet.size() < kVorbisSignatureSize || packet[0] != type) return false;
  for (size_t i = 0; i < kVorbis.size(); ++i) {
    const uint8_t c = anyCase ? packet[1 + i] | 0x20 : packet[1 + i];
    if (c != kVorbis[i]) return false;
  }
  return true;
}

namespace {

using StreamTest = bool (*)(std::span<const uint8_t> firstPacket);

// The first page of the first stream beginning within the searched bytes whose first packet
// passes `isWanted` (it is given the packet's first kOpusSignatureSize bytes or fewer).
bool FindOggStream(ByteWindow& window, StreamTest isWanted, std::optional<OggPage>& page) {
  page.reset();
  std::span<const uint8_t> start;
  // A capture pattern that starts within the searched bytes counts even when it ends past them.
  if (!window.View(0, kVorbisStreamSearch + 3, start)) return false;
  const std::optional<size_t> capture = FindOggCapture(start);
  if (!capture) return true;
  uint64_t pos = *capture;
  for (;;) {
    if (!ReadOggPage(window, pos, page)) return false;
    // Ogg puts the beginning pages of streams multiplexed together before their other pages, so
    // the first page without that flag ends the search.
    if (!page || (page->header.type & kOggBeginningOfStream) == 0) {
      page.reset();
      return true;
    }
    std::span<const uint8_t> packet;
    if (!window.View(page->BodyStart(), kOpusSignatureSize, packet)) return false;
    if (!page->header.lacing.empty() && isWanted(packet)) return true;
    pos = page->End();
  }
}

}  // namespace

bool FindVorbisStream(ByteWindow& window, std::optional<OggPage>& page) {
  return FindOggStream(
      window, [](std::span<const uint8_t> p) { return IsVorbisHeader(p, kVorbisIdentification); },
      page);
}

std::optional<VorbisComments> ParseVorbisCommentList(std::span<const uint8_t> bytes,
                                                     size_t& pos) {
  VorbisComments comments;
  std::optional<std::string> vendor = TakeLengthAndBytes(bytes, pos);
  if (!vendor || bytes.size() - pos < 4) return std::nullopt;
  comments.vendor = std::move(*vendor);
  uint32_t count = LittleEndian32(bytes.subspan(pos));
  pos += 4;
  // No space is reserved for `count`, which comes from the data: a number too large just fails at
  // the first comment that runs past the end.
  for (; count > 0; --count) {
    std::optional<std::string> comment = TakeLengthAndBytes(bytes, pos);
    if (!comment) return std::nullopt;
    comments.comments.push_back(std::move(*comment));
  }
  return comments;
}

void AppendVorbisCommentList(std::vector<uint8_t>& out, const VorbisComments& comments) {
  AppendLengthAndBytes(out, comments.vendor);
  AppendLittleEndian(out, comments.comments.size(), 4);
  for (const std::string& comment : comments.comments) AppendLengthAndBytes(out, comment);
}

std::optional<VorbisComments> ParseVorbisComments(std::span<const uint8_t> packet) {
  if (!IsVorbisHeader(packet, kVorbisComment, true)) return std::nullopt;
  size_t pos = kVorbisSignatureSize;
  std::optional<VorbisComments> comments = ParseVorbisCommentList(packet, pos);
  if (!comments || pos >= packet.size() || (packet[pos] & 0x01) == 0) return std::nullopt;
  return comments;
}

std::vector<uint8_t> RenderVorbisComments(const VorbisComments& comments) {
  std::vector<uint8_t> out(kVorbisSignatureSize);
  out[0] = kVorbisComment;
  std::copy(kVorbis.begin(), kVorbis.end(), out.begin() + 1);
  AppendVorbisCommentList(out, comments);
  out.push_back(0x01);  // the framing bit
  return out;
}

std::optional<size_t> VorbisNameLength(std::span<const uint8_t> comment) {
  // The first '=' ends the name, so a value may contain more of them; a comment starting with '='
  // has a name length of 0.
  const auto equals = std::find(comment.begin(), comment.end(), uint8_t{'='});
  if (equals == comment.end()) return std::nullopt;
  return static_cast<size_t>(equals - comment.begin());
}

bool VorbisNameIs(std::span<const uint8_t> name, std::string_view upperName) {
  return name.size() == upperName.size() &&
         std::equal(name.begin(), name.end(), upperName.begin(), [](uint8_t a, char b) {
           // Only `name` is folded, so `upperName` has to be in capitals already: a small letter
           // in it would never match.
           return (a >= 'a' && a <= 'z' ? a - 32 : a) == static_cast<uint8_t>(b);
         });
}

// ---- Opus headers ----

bool IsOpusHeader(std::span<const uint8_t> packet, std::string_view signature) {
  return packet.size() >= signature.size() &&
         std::equal(signature.begin(), signature.end(), packet.begin());
}

bool FindOpusStream(ByteWindow& window, std::optional<OggPage>& page) {
  return FindOggStream(
      window, [](std::span<const uint8_t> p) { return IsOpusHeader(p, kOpusHead); }, page);
}

std::optional<VorbisComments> ParseOpusTags(std::span<const uint8_t> packet) {
  if (!IsOpusHeader(packet, kOpusTags)) return std::nullopt;
  size_t pos = kOpusSignatureSize;
  // OpusTags has no framing bit to check, so bytes after the list are ignored.
  return ParseVorbisCommentList(packet, pos);
}
