#pragma once
// The platform's 8-bit code page (UTF-8 here) and the device's per-character upper-casing.

#include <string>
#include <string_view>

namespace platform {

// WideCharToMultiByte: UTF-16 to UTF-8 (an unpaired surrogate becomes U+FFFD).
std::string WideToNarrow(std::u16string_view text);
// The same appended to `out`.
void AppendNarrow(std::u16string_view text, std::string& out);
// No UTF-16 unit gives more than three UTF-8 bytes (a surrogate pair gives four for two).
inline constexpr size_t kNarrowBytesPerUnit = 3;
// The same written at `out`, which has room for kNarrowBytesPerUnit bytes per unit; returns the
// end of the bytes written.
char* WideToNarrow(std::u16string_view text, char* out);
// MultiByteToWideChar: UTF-8 to UTF-16; a byte that does not start a valid UTF-8 sequence is
// taken as Windows-1252.
std::u16string NarrowToWide(std::string_view bytes);
// The same into `out`, whose storage is reused.
void NarrowToWide(std::string_view bytes, std::u16string& out);
// The same appended to `out`.
void AppendWide(std::string_view bytes, std::u16string& out);
// Windows-1252 alone (for texts known to be 8-bit).
std::u16string Windows1252ToWide(std::string_view bytes);
// Latin-1 (each byte is the code point).
std::u16string Latin1ToWide(std::string_view bytes);

// Unicode simple upper-case mapping of one code point.
char32_t UpperCaseCodePoint(char32_t c);
// The text upper-cased unit by unit (surrogate pairs mapped as one code point).
std::u16string UpperCase(std::u16string_view text);
// The same into `out`, whose storage is reused.
void UpperCase(std::u16string_view text, std::u16string& out);
// Equal without regard to case (simple case mapping).
bool EqualNoCaseWalk(std::u16string_view a, std::u16string_view b);
inline bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
  // Most texts compared differ at once in an ASCII letter (file types against a list of them):
  // those are told apart here, without a call.
  if (!a.empty() && !b.empty() && a[0] < 0x80 && b[0] < 0x80 && a[0] != b[0] &&
      (a[0] | 0x20) != (b[0] | 0x20)) {
    return false;
  }
  return EqualNoCaseWalk(a, b);
}

}  // namespace platform
