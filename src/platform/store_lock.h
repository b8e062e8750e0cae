#pragma once
// What keeps two runs from losing each other's changes to the stored state (the registry, the
// library file, the tag cache): a run that changes it holds an exclusive lock on a file beside
// the registry file for its whole read, change and write, so a second run waits and then
// starts from the first one's result. While the window runs on a registry it alone changes
// that state: it holds a second lock file for as long as it runs, and a command run then
// refuses its work.

#include <filesystem>
#include <functional>

namespace platform {

enum class StoreLockResult {
  Held,        // this run may read, change and write
  WindowOpen,  // the window runs on this registry
  Unlocked,    // no lock could be had (no registry file, a folder that takes no files): go on
};

// The lock of one command run, held until it goes.
class StoreLock {
 public:
  StoreLock() = default;
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;
  ~StoreLock();

  // Takes the lock for the registry file `registry`, waiting while another run holds it;
  // `waiting` is called once before the wait.
  StoreLockResult Acquire(const std::filesystem::path& registry,
                          const std::function<void()>& waiting);

 private:
  int fd_ = -1;
};

// The window's hold on the registry file `registry`, for its whole run: taken once a run that
// changes the state has ended. True when it waited for one: the registry is to be read again.
// Released by ReleaseWindowHold (or when the process ends).
bool HoldStoreForWindow(const std::filesystem::path& registry);
void ReleaseWindowHold();

// The lock files of a registry file.
std::filesystem::path StoreLockFile(const std::filesystem::path& registry);
std::filesystem::path WindowLockFile(const std::filesystem::path& registry);

}  // namespace platform
