#include "platform/code_page.h"

#include <algorithm>
#include <array>
#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/unicode_case_table.h"

namespace platform {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Windows-1252 0x80 to 0x9F; the five undefined bytes map to the control of the same value,
// as MultiByteToWideChar does.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t Windows1252Unit(unsigned char byte) {
  return (byte >= 0x80 && byte < 0xA0) ? kWindows1252High[byte - 0x80] : char16_t(byte);
}

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c >= 0x10000) {
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  } else {
    out += static_cast<char16_t>(c);
  }
}

// Writes the UTF-8 bytes of `c` at `out`; returns the end of what it wrote.
char* PutUtf8(char* out, char32_t c) {
  if (c < 0x80) {
    *out++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *out++ = static_cast<char>(0xC0 | (c >> 6));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (c >> 12));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (c >> 18));
    *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// Length of the valid UTF-8 sequence at the start of `bytes` (its code point in `c`), or 0
// when the bytes there are not one: overlong forms, surrogates and values beyond U+10FFFF
// are rejected.
size_t DecodeUtf8(std::string_view bytes, char32_t& c) {
  auto lead = static_cast<unsigned char>(bytes[0]);
  size_t length;
  char32_t minimum;
  if (lead < 0x80) {
    c = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    minimum = 0x80;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    minimum = 0x800;
    c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    minimum = 0x10000;
    c = lead & 0x07;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80) return 0;
    c = (c << 6) | (next & 0x3F);
  }
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return length;
}

#if defined(__SSE2__)
// `Block` bytes (16 or 8) from `at`, and a bit for each that is not ASCII.
template <size_t Block>
__m128i LoadBlock(const char* at, unsigned& high) {
  const __m128i block = Block == 16 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(at))
                                    : _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at));
  high = static_cast<unsigned>(_mm_movemask_epi8(block));
  return block;
}

// The block's bytes as units, one each.
template <size_t Block>
void StoreBlock(char16_t* at, __m128i block) {
  const __m128i zero = _mm_setzero_si128();
  _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_unpacklo_epi8(block, zero));
  if (Block == 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 8), _mm_unpackhi_epi8(block, zero));
  }
}

// WidenAscii a block at a time. True when it is done: it met another byte, or the bytes
// ended; false when fewer than a block is left to do.
template <size_t Block>
bool WidenAsciiBlocks(std::string_view bytes, size_t& i, char16_t*& units) {
  unsigned high = 0;
  while (i + Block <= bytes.size()) {
    const __m128i block = LoadBlock<Block>(bytes.data() + i, high);
    StoreBlock<Block>(units, block);  // units past the first other byte are written over later
    if (high != 0) {
      auto ascii = static_cast<size_t>(std::countr_zero(high));
      i += ascii;
      units += ascii;
      return true;
    }
    units += Block;
    i += Block;
  }
  if (i < bytes.size() && bytes.size() >= Block) {
    // The last few bytes: the final block is taken whole. When all are ASCII, those before i
    // were copied unit for unit, so writing them again changes nothing.
    const size_t last = bytes.size() - Block;
    const __m128i block = LoadBlock<Block>(bytes.data() + last, high);
    if (high == 0) {
      StoreBlock<Block>(units - (i - last), block);
      units += bytes.size() - i;
      i = bytes.size();
      return true;
    }
  }
  return false;
}
#endif

// Copies the ASCII bytes from bytes[i] on, one unit each, up to the first other byte; advances
// i past them and returns the end of the units written. `units` may be written up to as many
// units past it as there are bytes left (no byte gives more than one unit per byte).
char16_t* WidenAscii(std::string_view bytes, size_t& i, char16_t* units) {
#if defined(__SSE2__)
  // Sixteen bytes at a time, then eight (most names and tag fields are shorter than sixteen).
  if (WidenAsciiBlocks<16>(bytes, i, units) || WidenAsciiBlocks<8>(bytes, i, units)) {
    return units;
  }
#endif
  for (; i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80; ++i) {
    *units++ = static_cast<unsigned char>(bytes[i]);
  }
  return units;
}

// Copies the ASCII units from text[i] on, one byte each, up to the first other unit; advances
// i past them and returns the end of the bytes written. `bytes` may be written up to as many
// bytes past it as there are units left.
char* NarrowAscii(std::u16string_view text, size_t& i, char* bytes) {
#if defined(__SSE2__)
  // Eight units at a time: a unit is ASCII when no bit above its low seven is set.
  const __m128i notAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
  const __m128i zero = _mm_setzero_si128();
  while (i + 8 <= text.size()) {
    const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    const __m128i high = _mm_cmpeq_epi16(_mm_and_si128(eight, notAscii), zero);
    const auto ascii = static_cast<unsigned>(_mm_movemask_epi8(high));
    // Units past the first other unit are written over later.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(bytes), _mm_packus_epi16(eight, zero));
    if (ascii != 0xFFFF) {
      const auto run = static_cast<size_t>(std::countr_one(ascii)) / 2;
      i += run;
      return bytes + run;
    }
    bytes += 8;
    i += 8;
  }
#endif
  for (; i < text.size() && text[i] < 0x80; ++i) *bytes++ = static_cast<char>(text[i]);
  return bytes;
}

// The code point starting at text[i]; advances i past it.
char32_t NextCodePoint(std::u16string_view text, size_t& i) {
  char32_t c = text[i++];
  if (IsHighSurrogate(c) && i < text.size() && IsLowSurrogate(text[i])) {
    c = 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
  }
  return c;
}

}  // namespace

std::string WideToNarrow(std::u16string_view text) {
  std::string out;
  AppendNarrow(text, out);
  return out;
}

void AppendNarrow(std::u16string_view text, std::string& out) {
  // Written into room for the most the text can take, then cut to its length.
  const size_t start = out.size();
  out.resize(start + kNarrowBytesPerUnit * text.size());
  out.resize(static_cast<size_t>(WideToNarrow(text, out.data() + start) - out.data()));
}

char* WideToNarrow(std::u16string_view text, char* out) {
  size_t i = 0;
  while (i < text.size()) {
    out = NarrowAscii(text, i, out);
    if (i == text.size()) break;
    char32_t c = NextCodePoint(text, i);
    if (c >= 0xD800 && c <= 0xDFFF) c = kReplacement;
    out = PutUtf8(out, c);
  }
  return out;
}

std::u16string NarrowToWide(std::string_view bytes) {
  // Text outside ASCII takes fewer units than bytes: it is decoded into scratch room, so that
  // the result, which is kept, is allocated once at its length.
  thread_local std::u16string scratch;
  NarrowToWide(bytes, scratch);
  return scratch;
}

void NarrowToWide(std::string_view bytes, std::u16string& out) {
  out.clear();
  AppendWide(bytes, out);
}

void AppendWide(std::string_view bytes, std::u16string& out) {
  // No byte sequence gives more units than it has bytes, so the text is written in place and
  // cut to its length at the end.
  const size_t start = out.size();
  out.resize(start + bytes.size());
  char16_t* units = out.data() + start;
  size_t i = 0;
  while (i < bytes.size()) {
    // Most text is ASCII, which maps unit for unit.
    units = WidenAscii(bytes, i, units);
    if (i == bytes.size()) break;

    // Two-byte sequences (Latin, Greek, Cyrillic, ...) are the most common others; with a lead
    // byte of C2 to DF they are never overlong.
    auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead >= 0xC2 && lead <= 0xDF && i + 1 < bytes.size()) {
      auto next = static_cast<unsigned char>(bytes[i + 1]);
      if ((next & 0xC0) == 0x80) {
        *units++ = static_cast<char16_t>(((lead & 0x1F) << 6) | (next & 0x3F));
        i += 2;
        continue;
      }
    }
    char32_t c = 0;
    size_t length = DecodeUtf8(bytes.substr(i), c);
    if (length == 0) {
      *units++ = Windows1252Unit(static_cast<unsigned char>(bytes[i]));
      ++i;
    } else if (c >= 0x10000) {
      c -= 0x10000;
      *units++ = static_cast<char16_t>(0xD800 + (c >> 10));
      *units++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
      i += length;
    } else {
      *units++ = static_cast<char16_t>(c);
      i += length;
    }
  }
  out.resize(static_cast<size_t>(units - out.data()));
}

std::u16string Windows1252ToWide(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (char byte : bytes) out += Windows1252Unit(static_cast<unsigned char>(byte));
  return out;
}

std::u16string Latin1ToWide(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (char byte : bytes) out += static_cast<char16_t>(static_cast<unsigned char>(byte));
  return out;
}

char32_t UpperCaseCodePoint(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c;
  const CaseMapping* end = kUpperCaseTable + kUpperCaseTableSize;
  const CaseMapping* found = std::lower_bound(
      kUpperCaseTable, end, c, [](const CaseMapping& m, char32_t value) { return m.from < value; });
  return (found != end && found->from == c) ? found->to : c;
}

std::u16string UpperCase(std::u16string_view text) {
  std::u16string out;
  UpperCase(text, out);
  return out;
}

void UpperCase(std::u16string_view text, std::u16string& out) {
  out.clear();
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    // ASCII, most of every library's text, without the table.
    if (char16_t unit = text[i]; unit < 0x80) {
      out.push_back(unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - 0x20) : unit);
      ++i;
      continue;
    }
    size_t start = i;
    char32_t c = NextCodePoint(text, i);
    if (c >= 0xD800 && c <= 0xDFFF) {
      out += text[start];  // an unpaired surrogate stays as it is
    } else {
      AppendUtf16(out, UpperCaseCodePoint(c));
    }
  }
}

namespace {

char16_t AsciiUpper(char16_t unit) {
  return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - 0x20) : unit;
}

}  // namespace

bool EqualNoCaseWalk(std::u16string_view a, std::u16string_view b) {
  size_t i = 0;
  // ASCII, most names and extensions, unit by unit without the table; an ASCII unit is a whole
  // character, so the general walk below can take over at any unit.
  for (; i < a.size() && i < b.size() && a[i] < 0x80 && b[i] < 0x80; ++i) {
    if (a[i] != b[i] && AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  size_t j = i;
  while (i < a.size() && j < b.size()) {
    char32_t x = NextCodePoint(a, i);
    char32_t y = NextCodePoint(b, j);
    if (x != y && UpperCaseCodePoint(x) != UpperCaseCodePoint(y)) return false;
  }
  return i == a.size() && j == b.size();
}

}  // namespace platform
