#pragma once
// Fixed-width numbers in byte strings, both ways: little-endian (ASF, Ogg, Vorbis) and
// big-endian (ID3v2). The readers take their bytes from the start of a span that must hold
// them; the writers put them at the start of a span or append them to a byte string.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

inline uint16_t LittleEndian16(std::span<const uint8_t> b) {
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

inline uint32_t LittleEndian32(std::span<const uint8_t> b) {
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

inline uint64_t LittleEndian64(std::span<const uint8_t> b) {
  return static_cast<uint64_t>(LittleEndian32(b)) |
         (static_cast<uint64_t>(LittleEndian32(b.subspan(4))) << 32);
}

inline uint32_t BigEndian24(std::span<const uint8_t> b) {
  return (static_cast<uint32_t>(b[0]) << 16) | (static_cast<uint32_t>(b[1]) << 8) | b[2];
}

inline uint32_t BigEndian32(std::span<const uint8_t> b) {
  return (static_cast<uint32_t>(b[0]) << 24) | BigEndian24(b.subspan(1));
}

// The low `width` bytes of `value`, least significant first, into the start of `at`.
inline void PutLittleEndian(std::span<uint8_t> at, uint64_t value, size_t width) {
  for (size_t i = 0; i < width; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The low `width` bytes of `value`, most significant first, into the start of `at`.
inline void PutBigEndian(std::span<uint8_t> at, uint64_t value, size_t width) {
  for (size_t i = 0; i < width; ++i) {
    at[i] = static_cast<uint8_t>(value >> (8 * (width - 1 - i)));
  }
}

inline void AppendLittleEndian(std::vector<uint8_t>& out, uint64_t value, size_t width) {
  out.resize(out.size() + width);
  PutLittleEndian(std::span<uint8_t>(out).last(width), value, width);
}

inline void AppendBigEndian(std::vector<uint8_t>& out, uint64_t value, size_t width) {
  out.resize(out.size() + width);
  PutBigEndian(std::span<uint8_t>(out).last(width), value, width);
}

inline void AppendBytes(std::vector<uint8_t>& out, std::span<const uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}
