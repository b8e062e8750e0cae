#include "scan/file_prefetch.h"

#include <algorithm>

#include "formats/byte_window.h"
#include "scan/song_intake.h"
#include "scan/tag_cache.h"

namespace {

// Files done ahead at a time, and how far ahead of the walk: the pool keeps working while the
// files it opened ahead stay few (each holds a descriptor until the walk takes it).
constexpr size_t kChunk = 32;
constexpr size_t kWindow = 96;
// How far past the next planned file a file the walk meets is looked for.
constexpr size_t kLookFor = 16;

}  // namespace

bool PrefetchOn() { return platform::IoThreads() > 1 && !platform::FileFaultsInjected(); }

WalkPrefetch::WalkPrefetch(std::function<bool(PlannedFile&)> plan) : plan_(std::move(plan)) {
  takesStatus_ = TagCacheTakesStatus();
  turns_ = platform::OutsideTurns();
  Plan();
  StartChunks();
}

WalkPrefetch::~WalkPrefetch() { chunks_.clear(); }

void WalkPrefetch::Run(Slot& in, bool takesStatus, bool opens) {
  PrefetchedFile& out = in.result;
  if (takesStatus) {
    out.statusTaken = true;
    out.statusKnown = in.folder->FileStatus(in.name.c_str(), out.status);
  }
  if (!opens) return;
  out.file = in.folder->OpenFile(in.name.c_str());
  platform::FileInformation information;
  if (!out.file) return;  // the walk opens it again, and reports what it finds
  out.opened = true;
  if (!out.file.Information(information) || information.size < kMinimumSongFileSize) return;
  out.firstBytes = std::make_unique_for_overwrite<uint8_t[]>(ByteWindow::kCapacity);
  if (!ByteWindow::ReadFirstBytes(out.file, out.firstBytes.get(), out.held)) {
    out.firstBytes.reset();
    out.held = 0;
  }
}

void WalkPrefetch::Plan() {
  // Planned a chunk at a time, so that the pool gets whole chunks.
  if (planned_ + kChunk > next_ + kWindow) return;
  PlannedFile file;
  while (!planEnded_ && planned_ < next_ + kWindow) {
    if (!plan_(file)) {
      planEnded_ = true;
      break;
    }
    slots_.push_back({file.folder, std::string(file.listing->HostName(file.entry)), file.listing,
                      file.entry, {}});
    ++planned_;
  }
}

void WalkPrefetch::StartChunks(bool evenPart) {
  // While the old cache may still hold the files met, most are taken from it unopened.
  const bool opens = !takesStatus_ || !TagCacheMayHoldMore();
  const bool takesStatus = takesStatus_;
  while (started_ < planned_ && started_ < next_ + kWindow &&
         (started_ + kChunk <= planned_ || planEnded_ || evenPart)) {
    const size_t first = started_;
    const size_t end = std::min(first + kChunk, planned_);
    // The pool's threads reach their slots through these, never through the deque.
    std::vector<Slot*> targets;
    for (size_t i = first; i < end; ++i) targets.push_back(&At(i));
    chunks_.push_back(
        {first, end,
         std::make_unique<platform::IoBatch>(
             end - first, [targets = std::move(targets), takesStatus, opens](size_t job) {
               Run(*targets[job], takesStatus, opens);
             })});
    started_ = end;
  }
}

void WalkPrefetch::StartAgainAt(size_t slot) {
  chunks_.clear();
  for (size_t i = std::max(slot, base_); i < planned_; ++i) At(i).result = PrefetchedFile{};
  started_ = std::max(slot, base_);
  turns_ = platform::OutsideTurns();
}

void WalkPrefetch::DropBehind(size_t slot) {
  while (!chunks_.empty() && chunks_.front().end <= slot) chunks_.pop_front();
  const size_t keepFrom =
      std::min(slot, chunks_.empty() ? started_ : chunks_.front().first);
  while (base_ < keepFrom && !slots_.empty()) {
    slots_.pop_front();
    ++base_;
  }
}

PrefetchedFile* WalkPrefetch::Take(const platform::FolderListing& listing, size_t entry,
                                   uint64_t device, uint64_t inode) {
  const std::string_view name = listing.HostName(entry);
  size_t slot = next_;
  const size_t last = std::min(planned_, next_ + kLookFor);
  while (slot < last && !(At(slot).listing == &listing && At(slot).entry == entry &&
                          At(slot).name == name)) {
    ++slot;
  }
  if (slot >= last) return nullptr;
  next_ = slot + 1;
  if (platform::OutsideTurns() != turns_) StartAgainAt(slot);
  // Slots passed over are dropped with their chunks; a slot no chunk covers yet is started.
  if (slot >= started_) {
    chunks_.clear();
    started_ = slot;
  }
  while (!chunks_.empty() && chunks_.front().end <= slot) chunks_.pop_front();
  if (chunks_.empty()) StartChunks(true);
  const Chunk& holder = chunks_.front();
  holder.batch->Take(slot - holder.first);
  Slot& taken = At(slot);
  uint64_t folderDevice = 0, folderInode = 0;
  // Done ahead in another folder than the walk's (one moved in its place meanwhile): unused.
  const bool sameFolder = taken.folder->Identity(folderDevice, folderInode) &&
                          folderDevice == device && folderInode == inode;
  Plan();
  StartChunks();
  DropBehind(slot);
  return sameFolder ? &taken.result : nullptr;
}
