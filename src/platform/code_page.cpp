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

// The UTF-8 bytes of a code point written at `at` (room for 4); returns their end.
char* PutUtf8(char* at, char32_t c) {
  if (c < 0x80) {
    *at++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *at++ = static_cast<char>(0xC0 | (c >> 6));
    *at++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *at++ = static_cast<char>(0xE0 | (c >> 12));
    *at++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *at++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *at++ = static_cast<char>(0xF0 | (c >> 18));
    *at++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *at++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *at++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return at;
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

// Copies the ASCII bytes from bytes[i] on, one unit each, up to the first other byte; advances
// i past them and returns the end of the units written. `units` may be written up to as many
// units past it as there are bytes left (no byte gives more than one unit per byte).
char16_t* WidenAscii(std::string_view bytes, size_t& i, char16_t* units) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  auto load = [&](size_t at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + at));
  };
  auto store = [&](char16_t* at, __m128i sixteen) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_unpacklo_epi8(sixteen, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 8), _mm_unpackhi_epi8(sixteen, zero));
  };
  while (i + 16 <= bytes.size()) {
    __m128i sixteen = load(i);
    store(units, sixteen);  // units past the first other byte are written over later
    auto high = static_cast<unsigned>(_mm_movemask_epi8(sixteen));
    if (high != 0) {
      auto ascii = static_cast<size_t>(std::countr_zero(high));
      i += ascii;
      return units + ascii;
    }
    units += 16;
    i += 16;
  }
  if (i < bytes.size() && bytes.size() >= 16) {
    // The last few bytes: the final sixteen are taken whole. When all are ASCII, those before
    // i were copied unit for unit, so writing them again changes nothing.
    size_t last = bytes.size() - 16;
    __m128i sixteen = load(last);
    if (_mm_movemask_epi8(sixteen) == 0) {
      store(units - (i - last), sixteen);
      units += bytes.size() - i;
      i = bytes.size();
      return units;
    }
  }
#endif
  for (; i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80; ++i) {
    *units++ = static_cast<unsigned char>(bytes[i]);
  }
  return units;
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
  // Short texts (nearly all) are made on the stack and copied once at their exact size.
  constexpr size_t kShortText = 256;
  if (text.size() <= kShortText) {
    char bytes[kShortText * kNarrowBytesPerUnit];
    return std::string(bytes, WideToNarrow(text, bytes));
  }
  std::string out(text.size() * kNarrowBytesPerUnit, '\0');
  out.resize(static_cast<size_t>(WideToNarrow(text, out.data()) - out.data()));
  out.shrink_to_fit();
  return out;
}

char* WideToNarrow(std::u16string_view text, char* out) {
  size_t i = 0;
  while (i < text.size()) {
    char32_t c = NextCodePoint(text, i);
    if (c >= 0xD800 && c <= 0xDFFF) c = kReplacement;
    out = PutUtf8(out, c);
  }
  return out;
}

std::u16string NarrowToWide(std::string_view bytes) {
  std::u16string out;
  NarrowToWide(bytes, out);
  // Text outside ASCII takes fewer units than bytes; the result is kept, so it holds no more
  // room than it needs.
  if (out.size() < bytes.size()) out.shrink_to_fit();
  return out;
}

void NarrowToWide(std::string_view bytes, std::u16string& out) {
  // No byte sequence gives more units than it has bytes, so the text is written in place and
  // cut to its length at the end.
  out.resize(bytes.size());
  char16_t* units = out.data();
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

bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    char32_t x = NextCodePoint(a, i);
    char32_t y = NextCodePoint(b, j);
    if (x != y && UpperCaseCodePoint(x) != UpperCaseCodePoint(y)) return false;
  }
  return i == a.size() && j == b.size();
}

}  // namespace platform
