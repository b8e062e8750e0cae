#pragma once
// FLAC metadata, read and written: the "fLaC" marker (after an ID3v2 tag that some taggers put
// in front), the metadata block headers and the walk over the blocks up to the audio frames.
// The VORBIS_COMMENT block holds a Vorbis comment list (formats/ogg.h) without signature or
// framing bit.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "formats/byte_window.h"

inline constexpr size_t kFlacMarkerSize = 4;  // "fLaC"
inline constexpr size_t kFlacBlockHeaderSize = 4;
// A block's length is a 24-bit number.
inline constexpr uint32_t kFlacMaxBlockLength = (1u << 24) - 1;

enum class FlacBlockType : uint8_t {
  StreamInfo = 0,
  Padding = 1,
  Application = 2,
  SeekTable = 3,
  VorbisComment = 4,
  CueSheet = 5,
  Picture = 6,
  Invalid = 127,
};

// A block header: the last-block flag, the type (7 bits) and the body's length (24 bits).
struct FlacBlockHeader {
  bool last = false;
  FlacBlockType type = FlacBlockType::Padding;
  uint32_t length = 0;
  bool operator==(const FlacBlockHeader&) const = default;
};

FlacBlockHeader ParseFlacBlockHeader(std::span<const uint8_t> bytes);
std::array<uint8_t, kFlacBlockHeaderSize> RenderFlacBlockHeader(const FlacBlockHeader& header);

// A block met in a file.
struct FlacBlock {
  uint64_t offset = 0;  // of its header
  FlacBlockHeader header;
  uint64_t BodyStart() const { return offset + kFlacBlockHeaderSize; }
  uint64_t End() const { return BodyStart() + header.length; }
};

// The metadata of a FLAC file: where the marker lies and its blocks in file order.
struct FlacMetadata {
  uint64_t markerOffset = 0;
  std::vector<FlacBlock> blocks;
  // The stream's blocks end with one marked last, inside the file; the audio frames follow.
  bool complete = false;
  uint64_t BlocksStart() const { return markerOffset + kFlacMarkerSize; }
  uint64_t AudioStart() const { return blocks.empty() ? BlocksStart() : blocks.back().End(); }
};

// Where the "fLaC" marker lies: at the start, or right after the ID3v2 tags in front of it.
// `offset` is none when the file holds no marker there; false on a read failure.
bool FindFlacMarker(ByteWindow& window, std::optional<uint64_t>& offset);
// Walks the block headers from the marker at `markerOffset` up to the block marked last, or up
// to the end of the file, or to a block of the invalid type 127 (then not complete).
// False on a read failure.
bool ReadFlacMetadata(ByteWindow& window, uint64_t markerOffset, FlacMetadata& metadata);
