/*
 * Finds the start of a FLAC stream behind leading ID3v2 tags, then lists its metadata blocks. The
 * offset that FindFlacMarker gives is where ReadFlacMetadata starts, and both look only at
 * headers, so block bodies are stepped over by their lengths. A false result means a failed read;
 * a file of another kind or one cut short still gives true.
 */
#include "formats/flac.h"

#include <algorithm>
#include <string_view>

#include "formats/byte_order.h"
#include "formats/id3.h"

namespace {

constexpr std::string_view kMarker = "fLaC";
constexpr uint8_t kLastBlock = 0x80;

bool IsMarker(std::span<const uint8_t> bytes) {
  return bytes.size() >= kMarker.size() && std::equal(kMarker.begin(), kMarker.end(), bytes.begin());
}

}  // namespace

FlacBlockHeader ParseFlacBlockHeader(std::span<const uint8_t> bytes) {
  return {(bytes[0] & kLastBlock) != 0, static_cast<FlacBlockType>(bytes[0] & 0x7F),
          BigEndian24(bytes.subspan(1))};
}

std::array<uint8_t, kFlacBlockHeaderSize> RenderFlacBlockHeader(const FlacBlockHeader& header) {
  std::array<uint8_t, kFlacBlockHeaderSize> bytes{};
  bytes[0] = static_cast<uint8_t>((header.last ? kLastBlock : 0) |
                                  (static_cast<uint8_t>(header.type) & 0x7F));
  // The length is held at the 24-bit maximum, the largest number these three bytes can take.
  PutBigEndian(std::span(bytes).subspan(1), std::min(header.length, kFlacMaxBlockLength), 3);
  return bytes;
}

bool FindFlacMarker(ByteWindow& window, std::optional<uint64_t>& offset) {
  offset.reset();
  uint64_t pos = 0;
  for (;;) {
    std::span<const uint8_t> bytes;
    if (!window.View(pos, kId3v2HeaderSize, bytes)) return false;
    if (IsMarker(bytes)) {
      offset = pos;
      return true;
    }
    const std::optional<Id3v2Header> tag = ParseId3v2Header(bytes);
    if (!tag) return true;
    // An ID3v2.4 footer repeats the header after the tag.
    pos += tag->TagEnd() + ((tag->major == 4 && (tag->flags & kId3Footer)) ? kId3v2HeaderSize : 0);
  }
}

bool ReadFlacMetadata(ByteWindow& window, uint64_t markerOffset, FlacMetadata& metadata) {
  metadata = {};
  metadata.markerOffset = markerOffset;
  for (uint64_t pos = metadata.BlocksStart();;) {
    std::span<const uint8_t> bytes;
    if (!window.View(pos, kFlacBlockHeaderSize, bytes)) return false;
    if (bytes.size() < kFlacBlockHeaderSize) return true;
    const FlacBlock block{pos, ParseFlacBlockHeader(bytes)};
    if (block.header.type == FlacBlockType::Invalid) return true;
    metadata.blocks.push_back(block);
    // A block that runs past the end of the file stays in the list but leaves `complete` false;
    // one ending exactly there passes.
    if (block.End() > window.Size()) return true;
    if (block.header.last) {
      metadata.complete = true;
      return true;
    }
    pos = block.End();
  }
}
