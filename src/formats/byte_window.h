#pragma once
// A window of bytes over an open file or over bytes in memory: a reader asks for the bytes at
// an offset and gets them from memory when the window holds them, else the window moves there
// with one read of up to kCapacity bytes. Skipping a large frame or object is then just asking
// for a later offset, and a reader written against the window reads byte strings (tests,
// fuzzing, a tag image a writer holds) exactly as it reads files.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/file_system.h"

class ByteWindow {
 public:
  static constexpr size_t kCapacity = 8192;
  enum class Failure { None, Size, Seek, Read };

  // Over the open file, whose size is taken now; when that fails every View fails.
  explicit ByteWindow(platform::File& file);
  // Over the open file, holding already its first `held` bytes (as many as a first move to
  // offset 0 reads), read into `buffer` (kCapacity bytes) by whoever opened it.
  ByteWindow(platform::File& file, std::unique_ptr<uint8_t[]> buffer, size_t held);
  // The first bytes of the open file, as a window over it would read them first: at most
  // kCapacity, fewer for a shorter file. False when the file could not be sized or read.
  static bool ReadFirstBytes(platform::File& file, uint8_t* buffer, size_t& held);
  // Over bytes in memory, which must outlive the window; it never reads.
  explicit ByteWindow(std::span<const uint8_t> bytes);
  // Over the bytes `start` to `end` of `source` (which must outlive the window) with ID3
  // unsynchronisation undone: every FF 00 reads as FF, and offsets count the bytes so read.
  // The source is read forward a window at a time, so bytes of any length cost one window of
  // memory; an offset before the window starts the undoing again from `start`. Size() is
  // `end` - `start`, which the bytes read can fall short of.
  struct Resynchronised {};
  ByteWindow(ByteWindow& source, uint64_t start, uint64_t end, Resynchronised);
  ByteWindow(const ByteWindow&) = delete;
  ByteWindow& operator=(const ByteWindow&) = delete;
  ~ByteWindow();

  uint64_t Size() const { return size_; }
  // The bytes from `offset`, at most `count` (at most kCapacity), fewer at the end; they stay
  // valid until the next View or CopyOut. False when the file could not be sized, positioned
  // or read (see LastFailure and platform::LastError).
  bool View(uint64_t offset, size_t count, std::span<const uint8_t>& bytes) {
    // The readers ask mostly for bytes the window holds: those are answered here.
    const uint64_t at = offset - start_;
    if (failure_ == Failure::None && offset >= start_ && count != 0 && count <= kCapacity &&
        at <= held_.size() && count <= held_.size() - at) {
      bytes = held_.subspan(static_cast<size_t>(at), count);
      return true;
    }
    return ViewElsewhere(offset, count, bytes);
  }
  // `count` bytes from `offset` (fewer at the end) appended to `out`, in pieces.
  bool CopyOut(uint64_t offset, size_t count, std::vector<uint8_t>& out);
  Failure LastFailure() const { return failure_; }

 private:
  bool ViewElsewhere(uint64_t offset, size_t count, std::span<const uint8_t>& bytes);
  bool Move(uint64_t offset);
  bool MoveResynchronised(uint64_t offset);
  // Undoes unsynchronisation into `out` until `room` bytes are made or the source ends.
  bool Resynchronise(uint8_t* out, size_t room, size_t& made);

  platform::File* file_ = nullptr;
  uint64_t size_ = 0;
  // kCapacity bytes, left unset until read into. A window is made for every song file read,
  // so a window's buffer is handed on to the next window when it goes.
  std::unique_ptr<uint8_t[]> buffer_;
  std::span<const uint8_t> held_;  // the bytes in memory, from offset start_
  uint64_t start_ = 0;
  Failure failure_ = Failure::None;
  // A resynchronised window: its source, where the source bytes start, where the next of them
  // is read, the offset of the next byte made, and whether the last source byte was FF.
  ByteWindow* source_ = nullptr;
  uint64_t sourceStart_ = 0;
  uint64_t sourceNext_ = 0;
  uint64_t sourceEnd_ = 0;
  uint64_t made_ = 0;
  bool afterFF_ = false;
};

// The bytes `start` to `end` of a window read as a stream, as OggPacketReader reads a packet:
// Take appends the next bytes (fewer at the end), Skip passes over them without reading.
class ByteWindowStream {
 public:
  ByteWindowStream(ByteWindow& window, uint64_t start, uint64_t end)
      : window_(window), position_(start), end_(std::max(start, end)) {}

  bool Take(size_t count, std::vector<uint8_t>& out);
  bool Skip(uint64_t count) {
    position_ += std::min(count, end_ - position_);
    return true;
  }

 private:
  ByteWindow& window_;
  uint64_t position_;
  uint64_t end_;
};
