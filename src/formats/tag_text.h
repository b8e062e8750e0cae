#pragma once
// The text encodings of the tag formats, both ways: 8-bit text, UTF-16 of either byte order,
// ISO-8859-1 and UTF-8.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// 8-bit text up to its first NUL: UTF-8 where valid, other bytes as Windows-1252.
std::u16string DecodeByteText(std::span<const uint8_t> bytes);
// UTF-16 text up to its first NUL unit (an odd last byte is dropped).
std::u16string DecodeUtf16(std::span<const uint8_t> bytes, bool bigEndian);
// The same into `out`, whose storage is reused (the readers decode every file's texts into
// the same buffers).
void DecodeByteText(std::span<const uint8_t> bytes, std::u16string& out);
void DecodeUtf16(std::span<const uint8_t> bytes, bool bigEndian, std::u16string& out);

// The text as UTF-16 code units of the byte order, without a terminator.
std::vector<uint8_t> EncodeUtf16(std::u16string_view text, bool bigEndian);
// Whether every character of the text is in ISO-8859-1 (U+0000 to U+00FF).
bool IsLatin1(std::u16string_view text);
// The text as ISO-8859-1 bytes; a character beyond U+00FF becomes '?'.
std::vector<uint8_t> EncodeLatin1(std::u16string_view text);
// The text as UTF-8 (an unpaired surrogate becomes U+FFFD).
std::vector<uint8_t> EncodeUtf8(std::u16string_view text);
// The text as UTF-8 of at most `width` bytes, cut before a character that would not fit whole.
std::vector<uint8_t> EncodeUtf8Within(std::u16string_view text, size_t width);
