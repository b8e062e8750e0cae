#include "scan/file_prefetch.h"

#include <algorithm>

#include "formats/byte_window.h"
#include "scan/song_intake.h"
#include "scan/tag_cache.h"

namespace {

// Files done ahead at a time. The next chunk starts once half of one is taken, so the pool
// keeps working while the files it opened ahead stay few (a folder of thousands of songs must
// not hold thousands of descriptors, nor the folders above it theirs).
constexpr size_t kChunk = 32;

}  // namespace

bool PrefetchOn() { return platform::IoThreads() > 1 && !platform::FileFaultsInjected(); }

FolderPrefetch::FolderPrefetch(const platform::OpenFolder& folder,
                               const platform::FolderListing& listing, std::vector<size_t> entries)
    : folder_(folder), listing_(listing), entries_(std::move(entries)), slots_(entries_.size()) {
  takesStatus_ = TagCacheTakesStatus();
  // While the old cache may still hold the files met, most are taken from it unopened.
  opens_ = !takesStatus_ || !TagCacheMayHoldMore();
  turns_ = platform::OutsideTurns();
  if (!entries_.empty()) StartChunk(0);
}

FolderPrefetch::~FolderPrefetch() { chunks_.clear(); }

void FolderPrefetch::Run(size_t slot) {
  PrefetchedFile& out = slots_[slot];
  const size_t entry = entries_[slot];
  if (takesStatus_) {
    out.statusTaken = true;
    out.statusKnown = folder_.FileStatus(listing_, entry, out.status);
  }
  if (!opens_) return;
  out.opened = true;
  out.file = folder_.OpenFile(listing_, entry, {}, platform::Share::Read);
  out.openError = platform::LastError();
  platform::FileInformation information;
  if (!out.file || !out.file.Information(information) ||
      information.size < kMinimumSongFileSize) {
    return;
  }
  out.firstBytes = std::make_unique_for_overwrite<uint8_t[]>(ByteWindow::kCapacity);
  if (!ByteWindow::ReadFirstBytes(out.file, out.firstBytes.get(), out.held)) {
    out.firstBytes.reset();
    out.held = 0;
  }
}

void FolderPrefetch::StartChunk(size_t first) {
  const size_t end = std::min(first + kChunk, entries_.size());
  chunks_.push_back({first, end,
                     std::make_unique<platform::IoBatch>(
                         end - first, [this, first](size_t job) { Run(first + job); })});
  started_ = end;
}

void FolderPrefetch::StartAgainAt(size_t slot) {
  chunks_.clear();
  for (size_t i = slot; i < slots_.size(); ++i) slots_[i] = PrefetchedFile{};
  started_ = slot;
  turns_ = platform::OutsideTurns();
}

PrefetchedFile* FolderPrefetch::Take(size_t entry) {
  while (next_ < entries_.size() && entries_[next_] < entry) ++next_;
  if (next_ >= entries_.size() || entries_[next_] != entry) return nullptr;
  const size_t slot = next_++;
  if (platform::OutsideTurns() != turns_) StartAgainAt(slot);
  while (!chunks_.empty() && chunks_.front().end <= slot) chunks_.pop_front();
  if (chunks_.empty()) StartChunk(slot);
  const Chunk& last = chunks_.back();
  if (started_ < entries_.size() && slot >= last.first + (last.end - last.first) / 2) {
    StartChunk(started_);
  }
  const Chunk& holder = chunks_.front();
  holder.batch->Take(slot - holder.first);
  return &slots_[slot];
}
