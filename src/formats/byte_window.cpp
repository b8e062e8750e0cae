/*
 * Serves bytes by offset from one buffer, refilled from a file or from another window whose
 * unsynchronisation is undone; a window over memory has neither and needs no refill. What View
 * cannot answer inline goes to ViewElsewhere, which clips the request to the size and moves the
 * window with Move or MoveResynchronised. The undoing only runs forward and keeps its place
 * between calls. CopyOut and ByteWindowStream build longer reads from such views.
 */
#include "formats/byte_window.h"

#include <algorithm>

namespace {

// The buffer the last window to go left behind, for the next one.
std::unique_ptr<uint8_t[]>& SpareBuffer() {
  thread_local std::unique_ptr<uint8_t[]> spare;
  return spare;
}

std::unique_ptr<uint8_t[]> TakeBuffer() {
  std::unique_ptr<uint8_t[]>& spare = SpareBuffer();
  if (spare) return std::move(spare);
  return std::make_unique_for_overwrite<uint8_t[]>(ByteWindow::kCapacity);
}

// Reads `count` bytes (at most kCapacity) into `buffer`; fewer when the file ends early (it
// shrank since its size was taken).
bool ReadFully(platform::File& file, uint8_t* buffer, uint64_t count, size_t& got) {
  const auto toRead = static_cast<uint32_t>(count);
  got = 0;
  while (got < toRead) {
    uint32_t n = 0;
    if (!file.Read(buffer + got, toRead - static_cast<uint32_t>(got), n)) return false;
    // A read of nothing is the end of the file, not a failure; without this the loop would never
    // end.
    if (n == 0) break;
    got += n;
  }
  return true;
}

}  // namespace

ByteWindow::ByteWindow(platform::File& file) : file_(&file), buffer_(TakeBuffer()) {
  if (!file.Size(size_)) failure_ = Failure::Size;
}

ByteWindow::ByteWindow(platform::File& file, std::unique_ptr<uint8_t[]> buffer, size_t held)
    : file_(&file), buffer_(std::move(buffer)) {
  if (!file.Size(size_)) {
    failure_ = Failure::Size;
    return;
  }
  held_ = std::span<const uint8_t>(buffer_.get(), std::min(held, kCapacity));
}

bool ByteWindow::ReadFirstBytes(platform::File& file, uint8_t* buffer, size_t& held) {
  held = 0;
  uint64_t size = 0;
  if (!file.Size(size)) return false;
  return ReadFully(file, buffer, std::min<uint64_t>(kCapacity, size), held);
}

ByteWindow::~ByteWindow() {
  std::unique_ptr<uint8_t[]>& spare = SpareBuffer();
  // One spare is kept per thread. When windows overlap in time, each has its own buffer, and one
  // that goes while the spare is filled frees its buffer.
  if (buffer_ && !spare) spare = std::move(buffer_);
}

ByteWindow::ByteWindow(std::span<const uint8_t> bytes) : size_(bytes.size()), held_(bytes) {}

ByteWindow::ByteWindow(ByteWindow& source, uint64_t start, uint64_t end, Resynchronised)
    : size_(end > start ? end - start : 0),
      buffer_(TakeBuffer()),
      source_(&source),
      sourceStart_(start),
      sourceNext_(start),
      sourceEnd_(std::max(start, end)) {}

bool ByteWindow::Resynchronise(uint8_t* out, size_t room, size_t& made) {
  made = 0;
  while (made < room && sourceNext_ < sourceEnd_) {
    std::span<const uint8_t> raw;
    if (!source_->View(sourceNext_, static_cast<size_t>(std::min<uint64_t>(
                                        kCapacity, sourceEnd_ - sourceNext_)),
                       raw)) {
      failure_ = source_->LastFailure();
      return false;
    }
    if (raw.empty()) {  // the source ended early
      sourceEnd_ = sourceNext_;
      break;
    }
    size_t used = 0;
    for (; used < raw.size() && made < room; ++used) {
      const uint8_t b = raw[used];
      // FF 00 00 becomes FF 00, since dropping the first zero clears the flag. The flag outlives
      // the call, so a pair split between two pieces of the source, or by a full output, is still
      // joined.
      if (afterFF_ && b == 0) {
        afterFF_ = false;
        continue;
      }
      out[made++] = b;
      afterFF_ = b == 0xFF;
    }
    sourceNext_ += used;
  }
  made_ += made;
  return true;
}

// Makes the bytes from `offset` on: what the window holds of them is kept, the bytes before
// them are made and dropped, and the rest of the window is filled.
bool ByteWindow::MoveResynchronised(uint64_t offset) {
  const uint64_t heldEnd = start_ + held_.size();
  size_t kept = 0;
  // Held bytes can be kept only if they end where the next byte will be made. With 0 to 8192 held
  // and offset 8000, the last 192 bytes move to the front and making goes on behind them.
  if (offset >= start_ && offset <= heldEnd && heldEnd == made_) {
    kept = static_cast<size_t>(heldEnd - offset);
    std::copy(held_.end() - static_cast<ptrdiff_t>(kept), held_.end(), buffer_.get());
  } else {
    // Bytes already made and no longer held can only be had by starting over from the front of the
    // source.
    if (offset < made_) {
      sourceNext_ = sourceStart_;
      made_ = 0;
      afterFF_ = false;
    }
    while (made_ < offset) {
      size_t made = 0;
      if (!Resynchronise(buffer_.get(),
                         static_cast<size_t>(std::min<uint64_t>(kCapacity, offset - made_)),
                         made)) {
        held_ = {};
        return false;
      }
      if (made == 0) break;
    }
  }
  held_ = {};
  size_t made = 0;
  if (!Resynchronise(buffer_.get() + kept, kCapacity - kept, made)) return false;
  start_ = offset;
  held_ = std::span<const uint8_t>(buffer_.get(), kCapacity).first(kept + made);
  return true;
}

// One read of as much as the window holds from `offset`, so that what follows is in memory.
bool ByteWindow::Move(uint64_t offset) {
  held_ = {};
  if (file_->Position() != offset &&
      !file_->Seek(static_cast<int64_t>(offset), platform::SeekOrigin::Begin)) {
    failure_ = Failure::Seek;
    return false;
  }
  size_t got = 0;
  // The subtraction cannot wrap: ViewElsewhere has already answered offsets at or past the size.
  if (!ReadFully(*file_, buffer_.get(), std::min<uint64_t>(kCapacity, size_ - offset), got)) {
    failure_ = Failure::Read;
    return false;
  }
  start_ = offset;
  held_ = std::span<const uint8_t>(buffer_.get(), kCapacity).first(got);
  return true;
}

bool ByteWindow::ViewElsewhere(uint64_t offset, size_t count, std::span<const uint8_t>& bytes) {
  bytes = {};
  // A failed sizing is final, while a failed seek or read is forgotten here so that the next View
  // tries again.
  if (failure_ == Failure::Size) return false;
  failure_ = Failure::None;
  if (count == 0 || offset >= size_) return true;
  const size_t wanted = static_cast<size_t>(std::min<uint64_t>(std::min(count, kCapacity),
                                                               size_ - offset));
  // The whole request must be held, or the window moves to its start. In a file of 10000 bytes
  // with 0 to 8192 held, 4 bytes from 8190 end at 8194, so the window is refilled from 8190 with
  // the remaining 1810.
  const bool inside = offset >= start_ && offset - start_ + wanted <= held_.size();
  if (!inside && file_ != nullptr && !Move(offset)) return false;
  if (!inside && source_ != nullptr && !MoveResynchronised(offset)) return false;
  if (offset < start_ || offset - start_ >= held_.size()) return true;
  const size_t at = static_cast<size_t>(offset - start_);
  bytes = held_.subspan(at, std::min(wanted, held_.size() - at));
  return true;
}

bool ByteWindow::CopyOut(uint64_t offset, size_t count, std::vector<uint8_t>& out) {
  while (count > 0) {
    std::span<const uint8_t> piece;
    if (!View(offset, std::min(count, kCapacity), piece)) return false;
    if (piece.empty()) break;
    out.insert(out.end(), piece.begin(), piece.end());
    offset += piece.size();
    count -= piece.size();
  }
  return true;
}

// A short take still returns true, so the caller has to compare sizes. On a failure the position
// stays, though pieces copied before it may already be in `out`.
bool ByteWindowStream::Take(size_t count, std::vector<uint8_t>& out) {
  const auto wanted = static_cast<size_t>(std::min<uint64_t>(count, end_ - position_));
  const size_t before = out.size();
  if (!window_.CopyOut(position_, wanted, out)) return false;
  // Past the end of the file nothing more comes.
  position_ = out.size() - before < wanted ? end_ : position_ + wanted;
  return true;
}
