#pragma once
// A short text kept inside its record rather than in storage of its own: for the narrow song
// fields whose texts the program makes itself (file type, size and date).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/text_helpers.h"

// `Width` in UTF-16 units, terminator included, as the field widths are given.
template <size_t Width>
class InlineText {
  static_assert(Width >= 2 && Width <= 256);

 public:
  InlineText() = default;
  InlineText(std::u16string_view text) { assign(text); }
  InlineText& operator=(std::u16string_view text) {
    assign(text);
    return *this;
  }

  // A text longer than the field is cut to it, as FittedView cuts.
  void assign(std::u16string_view text) {
    std::u16string_view fitted = FittedView(text, Width);
    length_ = static_cast<uint8_t>(fitted.size());
    std::copy(fitted.begin(), fitted.end(), units_);
  }
  void clear() { length_ = 0; }
  size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }
  std::u16string_view view() const { return {units_, length_}; }

  operator std::u16string_view() const { return view(); }
  operator std::u16string() const { return std::u16string(view()); }
  friend bool operator==(const InlineText& a, const InlineText& b) { return a.view() == b.view(); }
  friend bool operator==(const InlineText& a, std::u16string_view b) { return a.view() == b; }

 private:
  char16_t units_[Width - 1] = {};
  uint8_t length_ = 0;
};
