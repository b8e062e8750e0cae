#include "platform/store_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

int windowHold = -1;

std::filesystem::path Beside(const std::filesystem::path& registry, const char* suffix) {
  std::filesystem::path file = registry;
  file += suffix;
  return file;
}

// Opens (making it where missing, and its folder) a lock file; -1 when that cannot be done.
int OpenLockFile(const std::filesystem::path& file) {
  std::error_code ignored;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
  return open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0600);
}

bool Lock(int fd, int operation) {
  while (flock(fd, operation) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

}  // namespace

std::filesystem::path StoreLockFile(const std::filesystem::path& registry) {
  return Beside(registry, ".lock");
}

std::filesystem::path WindowLockFile(const std::filesystem::path& registry) {
  return Beside(registry, ".window");
}

StoreLock::~StoreLock() {
  if (fd_ >= 0) close(fd_);
}

StoreLockResult StoreLock::Acquire(const std::filesystem::path& registry,
                                   const std::function<void()>& waiting) {
  if (registry.empty()) return StoreLockResult::Unlocked;
  fd_ = OpenLockFile(StoreLockFile(registry));
  if (fd_ < 0) return StoreLockResult::Unlocked;
  if (!Lock(fd_, LOCK_EX | LOCK_NB)) {
    if (waiting) waiting();
    if (!Lock(fd_, LOCK_EX)) {
      close(fd_);
      fd_ = -1;
      return StoreLockResult::Unlocked;
    }
  }
  // Looked at once this run holds its lock: a window that starts later waits for it.
  int window =
      open(WindowLockFile(registry).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (window < 0) return StoreLockResult::Held;
  const bool windowRuns = !Lock(window, LOCK_SH | LOCK_NB) && errno == EWOULDBLOCK;
  close(window);
  return windowRuns ? StoreLockResult::WindowOpen : StoreLockResult::Held;
}

bool HoldStoreForWindow(const std::filesystem::path& registry) {
  ReleaseWindowHold();
  if (registry.empty()) return false;
  windowHold = OpenLockFile(WindowLockFile(registry));
  if (windowHold < 0 || !Lock(windowHold, LOCK_EX | LOCK_NB)) return false;
  // Waits for a command run that holds the store, then lets it go: from here commands refuse.
  int store = OpenLockFile(StoreLockFile(registry));
  if (store < 0) return false;
  const bool waited = !Lock(store, LOCK_EX | LOCK_NB);
  if (waited) Lock(store, LOCK_EX);
  close(store);
  return waited;
}

void ReleaseWindowHold() {
  if (windowHold >= 0) close(windowHold);
  windowHold = -1;
}

}  // namespace platform
