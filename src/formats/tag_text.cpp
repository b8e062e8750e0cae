/*
 * Converts tag bytes to UTF-16 strings and back. The decoders stop at the first zero, so anything
 * after a terminator is dropped, while the encoders convert zero units like any others. 8-bit and
 * UTF-8 text goes through the platform's converters; UTF-16 and ISO-8859-1 are handled here unit
 * by unit.
 */
#include "formats/tag_text.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/code_page.h"

namespace {

// The index of the first zero unit of `text` (its size when there is none).
size_t FirstZeroUnit(std::u16string_view text) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  // Only whole groups of eight are loaded, so no read passes the end; the plain loop below takes
  // the remaining units.
  for (; i + 8 <= text.size(); i += 8) {
    const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    const auto zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(eight, zero)));
    // The mask has two bits per unit, hence the halving: a zero unit at index 3 sets bits 6 and 7,
    // and 6 / 2 = 3.
    if (zeros != 0) return i + static_cast<size_t>(std::countr_zero(zeros)) / 2;
  }
#endif
  while (i < text.size() && text[i] != 0) ++i;
  return i;
}

// The result points into `bytes` and is valid only as long as they are.
std::string_view UpToNul(std::span<const uint8_t> bytes) {
  const void* nul = std::memchr(bytes.data(), 0, bytes.size());
  const size_t length = nul == nullptr ? bytes.size()
                                       : static_cast<size_t>(static_cast<const uint8_t*>(nul) -
                                                             bytes.data());
  return {reinterpret_cast<const char*>(bytes.data()), length};
}

}  // namespace

std::u16string DecodeByteText(std::span<const uint8_t> bytes) {
  return platform::NarrowToWide(UpToNul(bytes));
}

void DecodeByteText(std::span<const uint8_t> bytes, std::u16string& out) {
  platform::NarrowToWide(UpToNul(bytes), out);
}

std::u16string DecodeUtf16(std::span<const uint8_t> bytes, bool bigEndian) {
  std::u16string text;
  DecodeUtf16(bytes, bigEndian, text);
  return text;
}

void DecodeUtf16(std::span<const uint8_t> bytes, bool bigEndian, std::u16string& out) {
  // The units are copied whole and the text cut at its first zero unit: fields are short and
  // copying the viewed bytes costs less than looking at each unit twice.
  const size_t units = bytes.size() / 2;
  // `bytes` must not view `out`'s own storage, which this resize may move.
  out.resize(units);
  if (units > 0) std::memcpy(out.data(), bytes.data(), 2 * units);
  // True when the text's byte order differs from the machine's: on a little-endian one, the bytes
  // 00 41 load as 0x4100 and are swapped to 0x0041.
  const bool swap = bigEndian == (std::endian::native == std::endian::little);
  if (swap) {
    for (char16_t& unit : out) unit = static_cast<char16_t>((unit << 8) | (unit >> 8));
  }
  // A zero unit is zero in either byte order, so searching after the swap finds the same end.
  out.resize(FirstZeroUnit(out));
}

std::vector<uint8_t> EncodeUtf16(std::u16string_view text, bool bigEndian) {
  std::vector<uint8_t> out;
  out.reserve(2 * text.size());
  for (const char16_t unit : text) {
    const auto high = static_cast<uint8_t>(unit >> 8);
    const auto low = static_cast<uint8_t>(unit & 0xFF);
    out.push_back(bigEndian ? high : low);
    out.push_back(bigEndian ? low : high);
  }
  return out;
}

bool IsLatin1(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c <= 0xFF; });
}

std::vector<uint8_t> EncodeLatin1(std::u16string_view text) {
  std::vector<uint8_t> out;
  out.reserve(text.size());
  // Works per unit, so a surrogate pair becomes two question marks.
  for (const char16_t c : text) out.push_back(c <= 0xFF ? static_cast<uint8_t>(c) : '?');
  return out;
}

std::vector<uint8_t> EncodeUtf8(std::u16string_view text) {
  const std::string bytes = platform::WideToNarrow(text);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::vector<uint8_t> EncodeUtf8Within(std::u16string_view text, size_t width) {
  std::vector<uint8_t> out = EncodeUtf8(text);
  if (out.size() <= width) return out;
  // `out[cut]` is the first byte left out, and exists because `out` is longer than `width`. With
  // 61 C3 A9 and width 2, A9 is a continuation byte, so the cut moves back to 1 and drops C3 too.
  size_t cut = width;
  // Back over continuation bytes (10xxxxxx) to the start of the character cut in two.
  while (cut > 0 && (out[cut] & 0xC0) == 0x80) --cut;
  out.resize(cut);
  return out;
}
