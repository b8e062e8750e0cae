// Injected faults of the device file system: a chosen call of an operation fails with a chosen
// error, so tests can walk every failure path of the code above.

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
std::vector<Fault> faults;

}  // namespace

namespace internal {

bool FaultStrikes(FileOperation operation) {
  for (auto it = faults.begin(); it != faults.end(); ++it) {
    if (it->operation != operation) continue;
    if (it->skip > 0) {
      --it->skip;
      return false;
    }
    SetLastError(it->error);
    faults.erase(it);
    return true;
  }
  return false;
}

}  // namespace internal

void InjectFileFault(FileOperation operation, uint32_t error, uint32_t skip) {
  faults.push_back({operation, error, skip});
}

void ClearFileFaults() { faults.clear(); }

}  // namespace platform
