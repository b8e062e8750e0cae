#include "formats/byte_window.h"

#include <algorithm>

ByteWindow::ByteWindow(platform::File& file) : file_(&file), buffer_(kCapacity) {
  if (!file.Size(size_)) failure_ = Failure::Size;
}

ByteWindow::ByteWindow(std::span<const uint8_t> bytes) : size_(bytes.size()), held_(bytes) {}

// One read of as much as the window holds from `offset`, so that what follows is in memory.
bool ByteWindow::Move(uint64_t offset) {
  held_ = {};
  if (file_->Position() != offset &&
      !file_->Seek(static_cast<int64_t>(offset), platform::SeekOrigin::Begin)) {
    failure_ = Failure::Seek;
    return false;
  }
  const auto toRead = static_cast<uint32_t>(std::min<uint64_t>(kCapacity, size_ - offset));
  size_t got = 0;
  while (got < toRead) {
    uint32_t n = 0;
    if (!file_->Read(buffer_.data() + got, toRead - static_cast<uint32_t>(got), n)) {
      failure_ = Failure::Read;
      return false;
    }
    if (n == 0) break;  // the file ended early (it shrank since its size was taken)
    got += n;
  }
  start_ = offset;
  held_ = std::span<const uint8_t>(buffer_).first(got);
  return true;
}

bool ByteWindow::View(uint64_t offset, size_t count, std::span<const uint8_t>& bytes) {
  bytes = {};
  if (failure_ == Failure::Size) return false;
  failure_ = Failure::None;
  if (count == 0 || offset >= size_) return true;
  const size_t wanted = static_cast<size_t>(std::min<uint64_t>(std::min(count, kCapacity),
                                                               size_ - offset));
  const bool inside = offset >= start_ && offset - start_ + wanted <= held_.size();
  if (!inside && file_ != nullptr && !Move(offset)) return false;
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
