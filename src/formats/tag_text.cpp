#include "formats/tag_text.h"

#include <algorithm>

#include "platform/code_page.h"

std::u16string DecodeByteText(std::span<const uint8_t> bytes) {
  const auto end = std::find(bytes.begin(), bytes.end(), uint8_t{0});
  return platform::NarrowToWide(
      std::string_view(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<size_t>(end - bytes.begin())));
}

std::u16string DecodeUtf16(std::span<const uint8_t> bytes, bool bigEndian) {
  std::u16string text;
  text.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto unit = bigEndian ? static_cast<char16_t>((bytes[i] << 8) | bytes[i + 1])
                                : static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    if (unit == 0) break;
    text.push_back(unit);
  }
  return text;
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
  size_t cut = width;
  // Back over continuation bytes (10xxxxxx) to the start of the character cut in two.
  while (cut > 0 && (out[cut] & 0xC0) == 0x80) --cut;
  out.resize(cut);
  return out;
}
