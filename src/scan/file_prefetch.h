#pragma once
// The reading pass's file work done ahead on the I/O pool: for each song file of a folder, in
// listing order, the tag cache's status call, the open and the read of the first bytes the tag
// readers look at. The program thread takes the results in walk order and does everything
// else (the cache, the readers, the tables, every message) as it would with no pool. What was
// done ahead is thrown away and done again once anything outside the scan has had a turn (a
// message box, a scripted action), since the files may have changed meanwhile.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/file_system.h"
#include "platform/io_pool.h"

// What was done ahead for one song file.
struct PrefetchedFile {
  bool statusTaken = false;  // the tag cache's status call was made
  bool statusKnown = false;
  platform::HostFileStatus status;
  bool opened = false;  // the open was tried: `file`, or `openError`
  platform::File file;
  uint32_t openError = 0;
  std::unique_ptr<uint8_t[]> firstBytes;  // ByteWindow::kCapacity bytes, `held` of them read
  size_t held = 0;
};

// Whether the reading pass uses the pool: more than one I/O thread, and no file fault waiting
// to strike (the faults must strike the calls a test meant, in their order).
bool PrefetchOn();

class FolderPrefetch {
 public:
  // Starts on `entries` (file entries of `listing`, ascending), which the folder reaches
  // directly (OpenFolder::ReachesDirectly, after Ready). `folder` and `listing` must stay as
  // they are while this lives.
  FolderPrefetch(const platform::OpenFolder& folder, const platform::FolderListing& listing,
                 std::vector<size_t> entries);
  FolderPrefetch(const FolderPrefetch&) = delete;
  FolderPrefetch& operator=(const FolderPrefetch&) = delete;
  ~FolderPrefetch();

  // The work done ahead for entry `entry` of the listing (entries are asked for in ascending
  // order), or null when there is none for it. Valid until the next Take.
  PrefetchedFile* Take(size_t entry);

 private:
  struct Chunk {
    size_t first;
    size_t end;
    std::unique_ptr<platform::IoBatch> batch;
  };
  void Run(size_t slot);
  void StartChunk(size_t first);
  void StartAgainAt(size_t slot);

  const platform::OpenFolder& folder_;
  const platform::FolderListing& listing_;
  std::vector<size_t> entries_;
  std::vector<PrefetchedFile> slots_;
  std::deque<Chunk> chunks_;
  size_t next_ = 0;        // the first slot not taken
  size_t started_ = 0;     // the first slot no chunk covers
  bool takesStatus_ = false;
  bool opens_ = true;
  uint64_t turns_ = 0;     // OutsideTurns() when the chunks were started
};
