/*
 * Converts between UTF-16 and 8-bit text, optionally with XML escaping, and cuts texts to field
 * widths. Unescaped conversion goes to the platform's code page calls. Escaping walks the code
 * points and emits pure ASCII, while decoding gathers ordinary bytes into a run and converts it
 * when a reference interrupts it or the text ends. The cutting functions all take their end from
 * FittedView, so the copying and in-place forms agree.
 */
#include "text/text_helpers.h"

#include <algorithm>
#include <charconv>

#include "platform/code_page.h"

namespace {

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The code point starting at `text[i]`, and how many units it takes.
char32_t CodePointAt(std::u16string_view text, size_t i, size_t& units) {
  char16_t unit = text[i];
  if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
    units = 2;
    // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    return 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
  }
  units = 1;
  return unit;
}

void AppendCodePoint(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
    return;
  }
  c -= 0x10000;
  out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
  out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
}

const char* XmlEntityOf(char16_t c) {
  switch (c) {
    case u'"': return "&quot;";
    case u'&': return "&amp;";
    case u'\'': return "&apos;";
    case u'<': return "&lt;";
    case u'>': return "&gt;";
    default: return nullptr;
  }
}

std::string EscapedNarrowText(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t units = 1;
    char32_t c = CodePointAt(text, i, units);
    // Testing one unit is enough, as no surrogate half equals any of the five characters.
    if (const char* entity = XmlEntityOf(text[i])) {
      out += entity;
    } else if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      // An unpaired surrogate has no code point of its own; it becomes U+FFFD as in plain text.
      if (units == 1 && (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i]))) c = 0xFFFD;
      out += "&#" + std::to_string(static_cast<uint32_t>(c)) + ";";
    }
    i += units;
  }
  return out;
}

// "&#N;": the code point N. `length` receives the bytes taken; 0 when the text is no valid
// numeric reference (it is then copied as it stands).
char32_t NumericReference(std::string_view text, size_t& length) {
  length = 0;
  size_t digitsEnd = 2;
  while (digitsEnd < text.size() && text[digitsEnd] >= '0' && text[digitsEnd] <= '9') ++digitsEnd;
  // Seven digits are enough for the largest code point, 1114111, and cannot overflow the 32-bit
  // value.
  if (digitsEnd == 2 || digitsEnd - 2 > 7) return 0;
  uint32_t value = 0;
  std::from_chars(text.data() + 2, text.data() + digitsEnd, value);
  bool surrogate = value >= 0xD800 && value <= 0xDFFF;
  if (value == 0 || value > 0x10FFFF || surrogate) return 0;
  // The semicolon is optional: "&#65;" takes five bytes, "&#65" four.
  length = digitsEnd + (digitsEnd < text.size() && text[digitsEnd] == ';' ? 1 : 0);
  return value;
}

// The named entities are recognised by their first letters and their whole length is skipped.
struct NamedEntity {
  char first;
  char16_t character;
  size_t length;
};
constexpr NamedEntity kNamedEntities[] = {
    {'g', u'>', 4}, {'l', u'<', 4}, {'q', u'"', 6}};

std::u16string DecodedWideText(std::string_view text) {
  std::u16string out;
  std::string plain;
  // Must run before a decoded character is appended, or the text gathered earlier would land after
  // it. Converting whole runs also keeps multi-byte characters together.
  auto flush = [&] {
    out += platform::NarrowToWide(plain);
    plain.clear();
  };
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '&' || i + 1 >= text.size()) {
      plain.push_back(text[i++]);
      continue;
    }
    std::string_view rest = text.substr(i);
    char next = rest[1];
    char16_t character = 0;
    size_t length = 0;
    if (next == 'a') {
      bool amp = rest.size() > 2 && rest[2] == 'm';
      character = amp ? u'&' : u'\'';
      length = amp ? 5 : 6;
    } else if (next == '#') {
      // Left at 0 by an invalid reference, which then falls through to the plain copy below.
      size_t referenceLength = 0;
      char32_t c = NumericReference(rest, referenceLength);
      if (referenceLength > 0) {
        flush();
        AppendCodePoint(out, c);
        i += referenceLength;
        continue;
      }
    } else {
      for (const NamedEntity& entity : kNamedEntities) {
        if (next == entity.first) {
          character = entity.character;
          length = entity.length;
        }
      }
    }
    if (length == 0) {
      // Not an entity: the ampersand and the character after it are copied.
      plain.append(rest.substr(0, 2));
      i += 2;
      continue;
    }
    flush();
    out.push_back(character);
    // An entity cut off by the end of the text, such as "&am", still yields its character, and the
    // index stops at the end.
    i += std::min(length, rest.size());
  }
  flush();
  return out;
}

bool IsAscii(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
}

}  // namespace

std::string ToNarrowText(std::u16string_view text, bool escape) {
  if (escape) return EscapedNarrowText(text);
  // Most texts are ASCII, which the code page leaves as it is.
  if (IsAscii(text)) return std::string(text.begin(), text.end());
  return platform::WideToNarrow(text);
}

std::u16string ToWideText(std::string_view text, bool decode) {
  if (decode) return DecodedWideText(text);
  return platform::NarrowToWide(text);
}

void AssignWideText(std::u16string& out, std::string_view text) {
  platform::NarrowToWide(text, out);
}

std::u16string UnitsToWide(std::span<const uint8_t> bytes, size_t n) {
  // Limits n to the complete pairs present: five bytes give at most two units.
  n = std::min(n, bytes.size() / 2);
  std::u16string out(n, u'\0');
  for (size_t i = 0; i < n; ++i) out[i] = bytes[2 * i];
  return out;
}

std::u16string FitField(std::u16string_view text, size_t width) {
  return std::u16string(FittedView(text, width));
}

std::u16string_view FittedView(std::u16string_view text, size_t width) {
  // Width 0 is handled apart because the unsigned subtraction would wrap to a huge limit.
  size_t limit = width == 0 ? 0 : width - 1;
  if (text.size() <= limit) return text;
  // With width 4, "ab" followed by a pair has limit 3, between the halves, so only "ab" is kept.
  // Reading text[limit] is in range because the text is longer than limit here.
  if (limit > 0 && IsHighSurrogate(text[limit - 1]) && IsLowSurrogate(text[limit])) --limit;
  return text.substr(0, limit);
}

void AssignFitted(std::u16string& out, std::u16string_view text, size_t width) {
  out.assign(FittedView(text, width));
}

void FitInPlace(std::u16string& text, size_t width) {
  // The kept part is a prefix, so its length alone is needed and the resize never grows the text.
  text.resize(FittedView(text, width).size());
}

std::u16string DecimalText(int64_t value) {
  // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run out
  // of room and its error code needs no check.
  char digits[24];
  char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return std::u16string(digits, end);
}
