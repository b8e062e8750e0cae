#pragma once
// Lines of a byte source read in chunks, for the readers of line-based files (the library file,
// the playlists). A line ends at an LF unit: the byte 0x0A, or in UTF-16 little-endian data the
// unit 0x000A at an even offset. Lines come as views into the buffer, valid until the next call.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

// Reads up to `count` bytes into `buffer`; `got` 0 with a true result is the end of the data,
// false is a failed read.
using ReadChunk = std::function<bool(void* buffer, uint32_t count, uint32_t& got)>;

template <size_t UnitBytes>
class LineBuffer {
  static_assert(UnitBytes == 1 || UnitBytes == 2);

 public:
  enum class Status {
    Line,     // a line, its LF left off
    TooLong,  // no LF within the limit: the line's first `limitUnits` units
    Unended,  // the units after the last LF at the end of the data (a lone last byte of
              // UTF-16 data is no unit and is left out)
    End,
    Failed,
  };

  LineBuffer(ReadChunk read, size_t chunkBytes) : read_(std::move(read)), chunk_(chunkBytes) {}

  // The next line's bytes; `limitUnits` bounds the units looked through for its LF.
  Status Next(std::string_view& line, size_t limitUnits) {
    const size_t limit = limitUnits * UnitBytes;
    for (;;) {
      const size_t available = end_ - begin_;
      const size_t lf = FindLf(std::min(available, limit));
      if (lf != kNone) return Take(line, lf, UnitBytes, Status::Line);
      if (available >= limit) return Take(line, limit, 0, Status::TooLong);
      if (atEnd_) {
        const size_t whole = available / UnitBytes * UnitBytes;
        if (whole == 0) return Status::End;
        return Take(line, whole, available - whole, Status::Unended);
      }
      if (!Fill()) return Status::Failed;
    }
  }

  // Drops the bytes up to and including the next LF unit (all the rest without one); false
  // when a read failed.
  bool SkipLine() {
    for (;;) {
      const size_t available = end_ - begin_;
      const size_t lf = FindLf(available);
      if (lf != kNone) {
        begin_ += lf + UnitBytes;
        return true;
      }
      begin_ += available / UnitBytes * UnitBytes;
      if (atEnd_) return true;
      if (!Fill()) return false;
    }
  }

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  // The offset of the first LF unit within the next `window` bytes, kNone without one.
  size_t FindLf(size_t window) const {
    const char* start = buffer_.data() + begin_;
    if constexpr (UnitBytes == 1) {
      const void* lf = window > 0 ? std::memchr(start, '\n', window) : nullptr;
      return lf ? static_cast<size_t>(static_cast<const char*>(lf) - start) : kNone;
    } else {
      for (size_t at = 0; at + 1 < window; at += 2) {
        if (start[at] == '\n' && start[at + 1] == '\0') return at;
      }
      return kNone;
    }
  }

  Status Take(std::string_view& line, size_t length, size_t dropped, Status status) {
    line = std::string_view(buffer_.data() + begin_, length);
    begin_ += length + dropped;
    return status;
  }

  // Keeps the bytes not yet taken and reads one more chunk after them.
  bool Fill() {
    const size_t kept = end_ - begin_;
    if (buffer_.size() < kept + chunk_) buffer_.resize(kept + chunk_);
    std::memmove(buffer_.data(), buffer_.data() + begin_, kept);
    begin_ = 0;
    end_ = kept;
    uint32_t got = 0;
    if (!read_(buffer_.data() + end_, static_cast<uint32_t>(chunk_), got)) return false;
    if (got == 0) atEnd_ = true;
    end_ += got;
    return true;
  }

  ReadChunk read_;
  size_t chunk_;
  std::vector<char> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
  bool atEnd_ = false;
};
