/*
 * Reads entry paths from XML playlists by scanning lines rather than building a document tree, and
 * escapes paths for writing. FindXmlEntries hands each line to ForEachAttribute, whose matching
 * values pass through DecodeXmlText to the caller's TakeEntry. A false from TakeEntry travels back
 * through both callbacks and ends the reading. No state carries over between lines, so a tag name
 * and its attribute must share a line to be found.
 */
#include "playlists/formats/xml_entries.h"

#include "playlists/formats/playlist_format_parts.h"
#include "text/text_helpers.h"

namespace {

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The name starting at `at` (letters, digits and the other name characters up to a space,
// "=", "/" or ">").
std::string_view NameAt(std::string_view text, size_t& at) {
  size_t start = at;
  // "<" ends a name too, so an unfinished tag can't swallow the next one. `at` stays on the
  // stopping character.
  while (at < text.size() && !IsXmlSpace(text[at]) && text[at] != '=' && text[at] != '/' &&
         text[at] != '>' && text[at] != '<') {
    ++at;
  }
  return text.substr(start, at - start);
}

void SkipSpace(std::string_view text, size_t& at) {
  while (at < text.size() && IsXmlSpace(text[at])) ++at;
}

// The value of attribute `attribute` (upper case) of every `tag` element (upper case) that
// starts on the line, in order. A quoted value ends at its closing quote; an unclosed one takes
// the rest of the line.
template <class OnValue>
bool ForEachAttribute(std::string_view line, std::string_view tag, std::string_view attribute,
                      OnValue onValue) {
  size_t at = 0;
  while ((at = line.find('<', at)) != std::string_view::npos) {
    ++at;
    // A closing tag such as "</seq>" gives an empty name here, as "/" stops NameAt at once, so it
    // never matches.
    if (!SameNameNoCase(NameAt(line, at), tag)) continue;
    for (;;) {
      SkipSpace(line, at);
      if (at >= line.size() || line[at] == '>' || line[at] == '/' || line[at] == '<') break;
      std::string_view name = NameAt(line, at);
      // Only "=" can give an empty name at this point; stepping over it keeps the loop moving.
      if (name.empty()) {
        ++at;
        continue;
      }
      SkipSpace(line, at);
      if (at >= line.size() || line[at] != '=') continue;
      ++at;
      SkipSpace(line, at);
      std::string_view value;
      if (at < line.size() && (line[at] == '"' || line[at] == '\'')) {
        // Searching for the same kind of quote lets the other kind stand inside the value.
        size_t close = line.find(line[at], at + 1);
        size_t end = close == std::string_view::npos ? line.size() : close;
        value = line.substr(at + 1, end - at - 1);
        at = close == std::string_view::npos ? line.size() : close + 1;
      } else {
        // "/" doesn't end an unquoted value, so "a/b.mp3" stays whole.
        size_t start = at;
        while (at < line.size() && !IsXmlSpace(line[at]) && line[at] != '>') ++at;
        value = line.substr(start, at - start);
      }
      // Values of other attributes are consumed as well, so text like title="src=x" isn't mistaken
      // for an attribute. After a match the rest of the element's attributes are skipped, giving
      // one value per element.
      if (SameNameNoCase(name, attribute)) {
        if (!onValue(value)) return false;
        break;
      }
    }
  }
  return true;
}

void AppendCodePoint(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    // Above 0xFFFF a surrogate pair is needed: 0x1F600 leaves 0xF600, which gives 0xD83D and
    // 0xDE00. EntityAt has already ruled out values beyond 0x10FFFF.
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

// The character of a complete entity at the start of `text` ("&...;"), and its length in
// bytes; 0 when there is none.
char32_t EntityAt(std::string_view text, size_t& length) {
  length = 0;
  size_t semicolon = text.find(';', 1);
  // The limit keeps a plain "&" from pairing with a distant semicolon; "&#x10FFFF;" has its
  // semicolon at 9 and fits.
  if (semicolon == std::string_view::npos || semicolon > 12) return 0;
  std::string_view body = text.substr(1, semicolon - 1);
  static constexpr std::pair<std::string_view, char32_t> kNamed[] = {
      {"amp", U'&'}, {"lt", U'<'}, {"gt", U'>'}, {"quot", U'"'}, {"apos", U'\''}};
  char32_t c = 0;
  for (const auto& [name, character] : kNamed) {
    if (body == name) c = character;
  }
  if (c == 0 && body.size() >= 2 && body[0] == '#') {
    bool hex = body[1] == 'x' || body[1] == 'X';
    std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty()) return 0;
    uint32_t value = 0;
    for (char d : digits) {
      int digit = d >= '0' && d <= '9'                ? d - '0'
                  : hex && d >= 'a' && d <= 'f'       ? d - 'a' + 10
                  : hex && d >= 'A' && d <= 'F'       ? d - 'A' + 10
                                                      : -1;
      if (digit < 0) return 0;
      value = value * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
      // Checked after each digit, so the next multiplication can't overflow 32 bits however many
      // digits follow.
      if (value > 0x10FFFF) return 0;
    }
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    c = value;
  }
  if (c != 0) length = semicolon + 1;
  return c;
}

}  // namespace

std::string XmlAttributeText(std::u16string_view path) {
  // Escaping after the conversion works byte by byte, because the four characters are ASCII and
  // never occur inside a longer UTF-8 sequence.
  std::string narrow = ToNarrowText(path);
  std::string out;
  out.reserve(narrow.size());
  for (char c : narrow) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

EntriesEnd FindXmlEntries(const ReadBytes& read, const TakeEntry& take, std::string_view tag,
                          std::string_view attribute) {
  return ForEachByteLine(read, [&](std::string_view line) {
    return ForEachAttribute(line, tag, attribute, [&](std::string_view value) {
      // The path is a view of a temporary string, so `take` must copy whatever it keeps.
      return take(DecodeXmlText(value));
    });
  });
}


// `plainStart` marks the text not yet copied. For "A&amp;B" the entity at 1 has length 5: "A" and
// "&" are appended, both positions move to 6, and "B" follows after the loop. Decoded characters
// aren't scanned again, so "&amp;lt;" becomes "&lt;".
std::u16string DecodeXmlText(std::string_view text) {
  std::u16string out;
  size_t plainStart = 0;
  size_t at = 0;
  while ((at = text.find('&', at)) != std::string_view::npos) {
    size_t length = 0;
    char32_t c = EntityAt(text.substr(at), length);
    if (length == 0) {
      // `plainStart` stays put, so the "&" is copied with the surrounding plain text.
      ++at;
      continue;
    }
    out += ToWideText(text.substr(plainStart, at - plainStart));
    AppendCodePoint(out, c);
    at += length;
    plainStart = at;
  }
  out += ToWideText(text.substr(plainStart));
  return out;
}
