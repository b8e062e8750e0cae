#pragma once
// The reading pass's file work done ahead on the I/O pool: for the song files the walk will
// come to, in walk order and a window ahead of it, the tag cache's status call, the open and
// the read of the first bytes the tag readers look at. The program thread takes the results as
// the walk meets each file and does everything else (the cache, the readers, the tables, every
// message) as it would with no pool. What was done ahead is thrown away and done again once
// anything outside the scan has had a turn (a message box, a scripted action), since the files
// may have changed meanwhile; a file the walk meets other than planned is read by the walk.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/io_pool.h"

// What was done ahead for one song file.
struct PrefetchedFile {
  bool statusTaken = false;  // the tag cache's status call was made
  bool statusKnown = false;
  platform::HostFileStatus status;
  bool opened = false;  // the open was made: `file` (results of a failed open are not kept)
  platform::File file;
  std::unique_ptr<uint8_t[]> firstBytes;  // ByteWindow::kCapacity bytes, `held` of them read
  size_t held = 0;
};

// Whether the reading pass uses the pool: more than one I/O thread, and no file fault waiting
// to strike (the faults must strike the calls a test meant, in their order).
bool PrefetchOn();

// A song file the walk is expected to come to: the entry `entry` of `listing` (whose host name
// is the file's name in `folder`).
struct PlannedFile {
  std::shared_ptr<platform::ReadAheadFolder> folder;
  const platform::FolderListing* listing = nullptr;
  size_t entry = 0;
};

class WalkPrefetch {
 public:
  // `plan` gives the files in walk order, false after the last.
  explicit WalkPrefetch(std::function<bool(PlannedFile&)> plan);
  WalkPrefetch(const WalkPrefetch&) = delete;
  WalkPrefetch& operator=(const WalkPrefetch&) = delete;
  ~WalkPrefetch();

  // What was done ahead for the entry `entry` of `listing`, met by the walk in the open folder
  // whose identity is `device` and `inode`; null when nothing was (the walk then does it all).
  // Valid until the next Take.
  PrefetchedFile* Take(const platform::FolderListing& listing, size_t entry, uint64_t device,
                       uint64_t inode);

 private:
  struct Slot {
    std::shared_ptr<platform::ReadAheadFolder> folder;
    std::string name;
    const platform::FolderListing* listing;
    size_t entry;
    PrefetchedFile result;
  };
  struct Chunk {
    size_t first;
    size_t end;
    std::unique_ptr<platform::IoBatch> batch;
  };
  Slot& At(size_t slot) { return slots_[slot - base_]; }
  static void Run(Slot& slot, bool takesStatus, bool opens);
  void Plan();
  // Chunks of kChunk slots (of fewer only at the plan's end, or when `evenPart`).
  void StartChunks(bool evenPart = false);
  void StartAgainAt(size_t slot);
  void DropBehind(size_t slot);

  std::function<bool(PlannedFile&)> plan_;
  bool planEnded_ = false;
  std::deque<Slot> slots_;  // from slot base_ to planned_
  std::deque<Chunk> chunks_;
  size_t base_ = 0;
  size_t planned_ = 0;  // slots made
  size_t started_ = 0;  // the first slot no chunk covers
  size_t next_ = 0;     // the first slot the walk may still take
  bool takesStatus_ = false;
  uint64_t turns_ = 0;  // OutsideTurns() when the chunks were started
};
