#pragma once
// Shared text conversions between the tables' UTF-16 texts and 8-bit file text.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// UTF-16 to the platform's 8-bit code page (UTF-8). With `escape`, the five XML characters
// become entities and every character outside ASCII becomes "&#N;" with its code point.
// No length limit: field widths are enforced where text enters a record.
std::string ToNarrowText(std::u16string_view text, bool escape = false);
// The reverse. With `decode`, "&amp;" "&apos;" "&gt;" "&lt;" "&quot;" (recognised by their
// first letters, their whole length skipped) and "&#N;" (any number of digits) become their
// characters; an ampersand that starts none of them is copied with the character after it.
std::u16string ToWideText(std::string_view text, bool decode = false);
// ToWideText without decoding, into `out` (its storage reused: for readers that convert many
// fields in a row).
void AssignWideText(std::u16string& out, std::string_view text);
// n two-byte units, each taken by its first byte.
std::u16string UnitsToWide(std::span<const uint8_t> bytes, size_t n);
// `text` cut so that it fits a field of `width` units including the terminator (at most
// width - 1 units, never ending inside a surrogate pair).
std::u16string FitField(std::u16string_view text, size_t width);
// The part of `text` that FitField keeps.
std::u16string_view FittedView(std::u16string_view text, size_t width);
// FitField into `out`, whose storage is reused.
void AssignFitted(std::u16string& out, std::u16string_view text, size_t width);
// `text` cut in place as FitField cuts it.
void FitInPlace(std::u16string& text, size_t width);
// "%d" of a number, as UTF-16.
std::u16string DecimalText(int64_t value);
