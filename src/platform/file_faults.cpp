// Injected faults of the device file system: a chosen call of an operation fails with a chosen
// error, so tests can walk every failure path of the code above.

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/file_system.h"
#include "platform/file_system_internal.h"

namespace platform {

namespace {

struct Fault {
  FileOperation operation;
  uint32_t error;
  uint32_t skip;
};
// Guarded: a fault injected while the I/O pool runs reaches it as any other call.
std::mutex faultsMutex;
std::vector<Fault> faults;
std::atomic<bool> anyFaults{false};

}  // namespace

namespace internal {

bool FaultStrikes(FileOperation operation) {
  if (!anyFaults.load(std::memory_order_acquire)) return false;
  std::lock_guard lock(faultsMutex);
  for (auto it = faults.begin(); it != faults.end(); ++it) {
    if (it->operation != operation) continue;
    if (it->skip > 0) {
      --it->skip;
      return false;
    }
    SetLastError(it->error);
    faults.erase(it);
    anyFaults.store(!faults.empty(), std::memory_order_release);
    return true;
  }
  return false;
}

}  // namespace internal

void InjectFileFault(FileOperation operation, uint32_t error, uint32_t skip) {
  std::lock_guard lock(faultsMutex);
  faults.push_back({operation, error, skip});
  anyFaults.store(true, std::memory_order_release);
}

void ClearFileFaults() {
  std::lock_guard lock(faultsMutex);
  faults.clear();
  anyFaults.store(false, std::memory_order_release);
}

bool FileFaultsInjected() { return anyFaults.load(std::memory_order_acquire); }

}  // namespace platform
