// The file handle: CreateFileW and the calls on an open file (read, write, seek, size, set
// end, close), with the share modes as advisory locks.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "platform/file_system_internal.h"

namespace platform {

using internal::FailWithErrno;
using internal::FaultStrikes;
using internal::FillInformation;

namespace internal {

// flock ties the lock to the open itself, so two opens of one file conflict even within this
// process. LOCK_NB turns a conflict into an immediate sharing violation instead of a wait.
bool LockForShare(int fd, Share share) {
  int operation = (share == Share::None ? LOCK_EX : LOCK_SH) | LOCK_NB;
  while (flock(fd, operation) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) {
      SetLastError(kErrorSharingViolation);
      return false;
    }
    return true;  // a file system without locks: open without one
  }
  return true;
}

namespace {

// Guarded: the I/O pool's opens look at the list while the program thread may change it.
std::mutex holdsMutex;
std::vector<std::pair<uint64_t, uint64_t>> exclusiveHolds;  // device, inode; one per open
// The size of the list, stored under the mutex but readable without it, so that
// HeldExclusivelyHere can skip locking when nothing is held.
std::atomic<size_t> holdCount{0};

}  // namespace

void RecordExclusiveHold(uint64_t device, uint64_t inode) {
  std::lock_guard lock(holdsMutex);
  exclusiveHolds.emplace_back(device, inode);
  holdCount.store(exclusiveHolds.size(), std::memory_order_release);
}

void ForgetExclusiveHold(uint64_t device, uint64_t inode) {
  std::lock_guard lock(holdsMutex);
  // Erases a single entry. Where the file system has no locks, two exclusive opens of one file can
  // both succeed, and the other's equal pair must stay.
  auto held = std::find(exclusiveHolds.begin(), exclusiveHolds.end(), std::pair(device, inode));
  if (held != exclusiveHolds.end()) exclusiveHolds.erase(held);
  holdCount.store(exclusiveHolds.size(), std::memory_order_release);
}

// Compares device and inode, not paths, so a hard link or another spelling of the name finds the
// same hold.
bool HeldExclusivelyHere(const struct stat& status) {
  if (holdCount.load(std::memory_order_acquire) == 0) return false;
  const std::pair<uint64_t, uint64_t> key(static_cast<uint64_t>(status.st_dev),
                                          static_cast<uint64_t>(status.st_ino));
  std::lock_guard lock(holdsMutex);
  return std::find(exclusiveHolds.begin(), exclusiveHolds.end(), key) != exclusiveHolds.end();
}

}  // namespace internal

namespace {

using internal::LockForShare;

// Opens an existing regular file whose every name exists exactly as given, in one call; -1
// whenever that does not apply (also for a folder).
int OpenExactBeneathRoot(std::u16string_view devicePath, int flags) {
  std::optional<std::string> relative = internal::ExactRelativePath(devicePath);
  if (!relative || relative->empty()) return -1;
  int fd = internal::OpenBeneathRoot(*relative, flags);
  if (fd < 0) return -1;
  struct stat status {};
  // A folder can be opened read-only without an error, so the kind is checked on the descriptor.
  // CreateFile takes -1 as a reason to try OpenResolved, which sets the error.
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

// Opens or creates the file a resolved place stands for; -1 with LastError set otherwise.
int OpenResolved(const internal::Place& place, int flags, Disposition disposition,
                 bool& exists) {
  if (!internal::IsCreatable(place)) {
    internal::FailMissing(place);
    return -1;
  }
  // Handed back to CreateFile, which decides from it whether to truncate and whether to report
  // 183.
  exists = place.kind == internal::Place::Exists;
  if (exists && S_ISDIR(place.status.st_mode)) {
    SetLastError(kErrorAccessDenied);
    return -1;
  }
  if (exists && disposition == Disposition::CreateNew) {
    SetLastError(kErrorFileExists);
    return -1;
  }
  if (!exists && (disposition == Disposition::OpenExisting ||
                  disposition == Disposition::TruncateExisting)) {
    SetLastError(kErrorFileNotFound);
    return -1;
  }
  // O_NOFOLLOW: a link put in the entry's place since it was looked at is not followed.
  int fd = exists ? internal::OpenObject(place, flags)
                  : openat(place.entryFolder.Get(), place.entryName.c_str(),
                           flags | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
  // With O_EXCL, a file that appeared after the place was resolved makes the open fail instead of
  // being taken for a new one.
  if (fd < 0) {
    FailWithErrno();
    return -1;
  }
  struct stat status {};
  // Checks the object really opened, since place.status was taken before the open.
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    SetLastError(kErrorAccessDenied);
    return -1;
  }
  return fd;
}

}  // namespace

// The hold moves along with the descriptor: its list entry stays, and clearing the source's flags
// keeps the source's destructor from erasing it or closing the file.
File::File(File&& other) noexcept
    : fd_(other.fd_),
      position_(other.position_),
      devicePath_(std::move(other.devicePath_)),
      statusAtOpenKept_(other.statusAtOpenKept_),
      statusAtOpen_(other.statusAtOpen_),
      heldExclusively_(other.heldExclusively_),
      heldDevice_(other.heldDevice_),
      heldInode_(other.heldInode_) {
  other.fd_ = -1;
  other.statusAtOpenKept_ = false;
  other.heldExclusively_ = false;
}

File& File::operator=(File&& other) noexcept {
  // Assigning an object to itself must skip all of this, or it would close its own descriptor.
  if (this != &other) {
    ForgetHold();
    if (fd_ >= 0) close(fd_);
    fd_ = other.fd_;
    position_ = other.position_;
    devicePath_ = std::move(other.devicePath_);
    statusAtOpenKept_ = other.statusAtOpenKept_;
    statusAtOpen_ = other.statusAtOpen_;
    heldExclusively_ = other.heldExclusively_;
    heldDevice_ = other.heldDevice_;
    heldInode_ = other.heldInode_;
    other.fd_ = -1;
    other.statusAtOpenKept_ = false;
    other.heldExclusively_ = false;
  }
  return *this;
}

File::~File() {
  // The list entry goes before the descriptor, so it does not outlive the lock it stands for.
  ForgetHold();
  if (fd_ >= 0) close(fd_);
}

// The flag makes a second call do nothing, so the destructor after Close does not erase an equal
// entry of another open.
void File::ForgetHold() {
  if (!heldExclusively_) return;
  heldExclusively_ = false;
  internal::ForgetExclusiveHold(heldDevice_, heldInode_);
}

// The gate of the calls on an open file. The handle is checked first, so a call on a closed one
// uses up no injected fault; either refusal leaves LastError set.
bool File::Ready(FileOperation operation) const {
  if (fd_ < 0) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  return !FaultStrikes(operation);
}

// Repeats short reads until `count` is reached or the file ends. Asking for 10 bytes with 4 left
// succeeds with bytesRead 4, and at the end of the file it succeeds with 0.
bool File::Read(void* buffer, uint32_t count, uint32_t& bytesRead) {
  bytesRead = 0;
  if (!Ready(FileOperation::Read)) return false;
  auto* out = static_cast<char*>(buffer);
  while (bytesRead < count) {
    ssize_t n = read(fd_, out + bytesRead, count - bytesRead);
    if (n < 0) {
      if (errno == EINTR) continue;
      // The descriptor is open here, so EBADF means that it was opened for writing alone.
      SetLastError(errno == EISDIR || errno == EBADF ? kErrorAccessDenied : kErrorReadFault);
      return false;
    }
    if (n == 0) break;
    bytesRead += static_cast<uint32_t>(n);
  }
  position_ += bytesRead;
  return true;
}

bool File::Write(const void* data, uint32_t count, uint32_t& bytesWritten) {
  bytesWritten = 0;
  if (!Ready(FileOperation::Write)) return false;
  const auto* in = static_cast<const char*>(data);
  while (bytesWritten < count) {
    ssize_t n = write(fd_, in + bytesWritten, count - bytesWritten);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetLastError(errno == ENOSPC || errno == EDQUOT ? kErrorDiskFull
                   : errno == EBADF                   ? kErrorAccessDenied
                                                      : kErrorWriteFault);
      // The bytes written before the error have moved the descriptor's offset, so position_
      // follows, and bytesWritten tells the caller how many they were.
      position_ += bytesWritten;
      return false;
    }
    bytesWritten += static_cast<uint32_t>(n);
  }
  position_ += bytesWritten;
  return true;
}

// Keeps position_ equal to the descriptor's offset, which SetEnd relies on. In a file of 100
// bytes, -20 from the end gives 80, while -120 fails and leaves the position as it was.
bool File::Seek(int64_t offset, SeekOrigin origin, uint64_t* newPosition) {
  if (!Ready(FileOperation::Seek)) return false;
  int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR
                                                                                     : SEEK_END;
  off_t result = lseek(fd_, static_cast<off_t>(offset), whence);
  if (result < 0) {
    SetLastError(kErrorInvalidParameter);  // a move before the start of the file
    return false;
  }
  position_ = static_cast<uint64_t>(result);
  if (newPosition) *newPosition = position_;
  return true;
}

bool File::Size(uint64_t& size) const {
  if (!Ready(FileOperation::Size)) return false;
  // Answered from the kept status without asking the host. Close clears the flag, and a move
  // passes it on.
  if (statusAtOpenKept_) {
    size = statusAtOpen_.size;
    return true;
  }
  struct stat status {};
  if (fstat(fd_, &status) != 0) return FailWithErrno();
  size = static_cast<uint64_t>(status.st_size);
  return true;
}

bool File::Information(FileInformation& info) const {
  if (!Ready(FileOperation::Information)) return false;
  if (statusAtOpenKept_) {
    info = statusAtOpen_;
    return true;
  }
  struct stat status {};
  if (fstat(fd_, &status) != 0) return FailWithErrno();
  FillInformation(status, info);
  return true;
}

// Cuts or extends the file to position_: after a seek to 80, a file of 100 bytes is 80 long.
// Extending fills the gap with zeros.
bool File::SetEnd() {
  if (!Ready(FileOperation::SetEnd)) return false;
  if (ftruncate(fd_, static_cast<off_t>(position_)) != 0) return FailWithErrno();
  return true;
}

bool File::Close() {
  if (fd_ < 0) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  // An injected fault changes just the result: the hold and the descriptor are still released
  // below, so a test leaks nothing.
  bool injected = FaultStrikes(FileOperation::Close);
  ForgetHold();
  int result = close(fd_);
  // Cleared whatever close returned, because Linux frees the descriptor even on an error and a
  // second close could hit a file opened since. EINTR counts as closed for the same reason.
  fd_ = -1;
  statusAtOpenKept_ = false;
  if (injected) return false;
  if (result != 0 && errno != EINTR) {
    SetLastError(errno == ENOSPC || errno == EDQUOT ? kErrorDiskFull : kErrorWriteFault);
    return false;
  }
  return true;
}

// Takes over `fd` in either case: it is closed here when the lock is refused, so the caller must
// not close it again.
bool File::Adopt(int fd, std::u16string_view devicePath, Share share) {
  if (!LockForShare(fd, share)) {
    close(fd);
    return false;
  }
  fd_ = fd;
  devicePath_ = std::u16string(devicePath);
  struct stat status {};
  // Recorded once the lock is held, and for exclusive opens alone. The pair is kept in the object
  // so that ForgetHold can find the entry without asking the host.
  if (share == Share::None && fstat(fd, &status) == 0) {
    heldExclusively_ = true;
    heldDevice_ = static_cast<uint64_t>(status.st_dev);
    heldInode_ = static_cast<uint64_t>(status.st_ino);
    internal::RecordExclusiveHold(heldDevice_, heldInode_);
  }
  return true;
}

File CreateFile(std::u16string_view devicePath, Access access, Share share,
                Disposition disposition) {
  File file;
  if (FaultStrikes(FileOperation::Open)) return file;
  // O_NONBLOCK keeps the open of a named pipe from waiting for its other end; the check for a
  // regular file then refuses it.
  int flags = O_CLOEXEC | O_NONBLOCK;
  flags |= access == Access::Read ? O_RDONLY : access == Access::Write ? O_WRONLY : O_RDWR;
  // The quick way comes first. Its failure may mean a missing file or just a name in other case,
  // so OpenResolved decides.
  int fd = OpenExactBeneathRoot(devicePath, flags);
  bool exists = fd >= 0;
  if (exists && disposition == Disposition::CreateNew) {
    close(fd);
    SetLastError(kErrorFileExists);
    return file;
  }
  if (!exists) {
    fd = OpenResolved(internal::Resolve(devicePath), flags, disposition, exists);
    if (fd < 0) return file;
  }
  struct stat status {};
  // Comes before the lock and the truncation, so a refused read-only file keeps its content.
  if (exists && access != Access::Read && fstat(fd, &status) == 0 && internal::IsReadOnly(status)) {
    close(fd);
    SetLastError(kErrorAccessDenied);
    return file;
  }
  // The lock comes before any truncation, so an open refused with 32 changes nothing.
  if (!file.Adopt(fd, devicePath, share)) return file;
  // A file just created is empty already, and OpenAlways keeps the content it finds.
  bool truncate = exists && (disposition == Disposition::CreateAlways ||
                             disposition == Disposition::TruncateExisting);
  if (truncate && ftruncate(file.fd_, 0) != 0) {
    FailWithErrno();
    // Leaving drops `file`, which closes the descriptor and forgets the hold; the caller gets a
    // File without one.
    return File();
  }
  // CreateAlways and OpenAlways report an existing file with 183 while succeeding.
  bool reportsExisting = exists && (disposition == Disposition::CreateAlways ||
                                    disposition == Disposition::OpenAlways);
  // Set on plain success too, so after OpenAlways a caller can tell a new file (0) from one that
  // was there.
  SetLastError(reportsExisting ? kErrorAlreadyExists : kErrorSuccess);
  return file;
}

}  // namespace platform
