#pragma once
// A small pool of threads for file work that runs ahead of the program thread: a batch of
// numbered jobs, each run once by whichever thread comes to it first (a pool thread, or the
// program thread when it needs that job's result before a pool thread took it). The jobs touch
// only the host's files; everything else stays on the program thread, which takes the results
// in its own order.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace platform {

// The threads the pool may use: from the cores, at most 8 (also after SetIoThreads(0)). 1
// means no pool: every job runs on the program thread when its result is asked for.
int DefaultIoThreads();
void SetIoThreads(int threads);
int IoThreads();
// The value of an --io-threads option: a whole number from 1 to 8.
bool ParseIoThreads(std::string_view text, int& threads);

// Times the program thread let something other than its own work run while it waited for the
// user (a message box, a scripted action at a stop check): whatever the pool read before may
// have changed since.
uint64_t OutsideTurns();
void CountOutsideTurn();

class IoBatch {
 public:
  // Jobs 0 to count - 1 of `job`, run by the pool in order from the first, while the batch
  // lives. Without a pool (IoThreads() <= 1) nothing runs until Take.
  IoBatch(size_t count, std::function<void(size_t)> job);
  IoBatch(const IoBatch&) = delete;
  IoBatch& operator=(const IoBatch&) = delete;
  // Cancels what has not begun and waits for what has.
  ~IoBatch();

  // Waits until job `i` has run, running it here when no pool thread has taken it yet.
  void Take(size_t i);
  // Jobs not begun are not run at all; waits for those running. Take then runs a job here.
  void Cancel();

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

// Jobs begun by a pool thread and not yet finished, over every batch (for tests).
int IoJobsRunning();

}  // namespace platform
