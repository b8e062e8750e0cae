/*
 * Runs the numbered jobs of a batch on a shared set of threads or on the thread that asks for a
 * result. Each job has an atomic state, and whoever moves it from free to running owns that run,
 * so pool threads, Take and Cancel settle who gets it without a lock. The pool's mutex guards only
 * the queue of batches and the thread bookkeeping. A batch is queued when constructed; destroying
 * it cancels the free jobs, waits for running ones and takes it off the queue.
 */
#include "platform/io_pool.h"

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

namespace {

constexpr int kMostIoThreads = 8;

enum JobState : uint8_t { kFree, kRunning, kDone, kCancelled };

std::atomic<int> ioThreads{0};  // 0: not set, DefaultIoThreads()
std::atomic<uint64_t> outsideTurns{0};
std::atomic<int> jobsRunning{0};

}  // namespace

// Held by shared_ptr from the IoBatch, the queue and any pool thread working on it, so a late
// thread can still read `next` and `count` after the IoBatch is gone.
struct IoBatch::Shared {
  size_t count = 0;
  std::function<void(size_t)> job;
  std::unique_ptr<std::atomic<uint8_t>[]> states;
  std::atomic<size_t> next{0};  // the first job no pool thread has looked at

  // Runs job `i` unless another thread began it or it was cancelled.
  bool RunIfFree(size_t i, bool pooled) {
    uint8_t expected = kFree;
    // The exchange succeeds for one thread only; the others see a state that is no longer free and
    // leave the job alone.
    if (!states[i].compare_exchange_strong(expected, kRunning, std::memory_order_acquire)) {
      return false;
    }
    if (pooled) jobsRunning.fetch_add(1, std::memory_order_relaxed);
    job(i);
    // Counted down before kDone is published, so a thread that has waited for the job no longer
    // finds it in IoJobsRunning.
    if (pooled) jobsRunning.fetch_sub(1, std::memory_order_relaxed);
    // The release store pairs with the acquire loads in Take and Cancel, which makes what the job
    // wrote visible to the waiting thread.
    states[i].store(kDone, std::memory_order_release);
    states[i].notify_all();
    return true;
  }
};

namespace {

class Pool {
 public:
  ~Pool() {
    {
      std::lock_guard lock(mutex_);
      // Set under the lock so that a thread between testing its condition and going to sleep
      // cannot miss it. A thread in the middle of a batch leaves only after that batch's loop
      // ends.
      quit_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  void Add(const std::shared_ptr<IoBatch::Shared>& batch, int threads) {
    bool sleepers = false;
    {
      std::lock_guard lock(mutex_);
      active_ = threads;
      // Threads are started on first need and kept. New ones block on the mutex until the batch is
      // queued, so they find it without being woken.
      while (static_cast<int>(threads_.size()) < threads) {
        const int index = static_cast<int>(threads_.size());
        threads_.emplace_back([this, index] { Work(index); });
      }
      queue_.push_back(batch);
      sleepers = sleeping_ > 0;
    }
    // One thread is woken here; each thread that finds work left wakes the next, so the
    // program thread makes one system call per batch, not one per thread.
    if (sleepers) wake_.notify_one();
  }

  void Remove(const std::shared_ptr<IoBatch::Shared>& batch) {
    std::lock_guard lock(mutex_);
    auto at = std::find(queue_.begin(), queue_.end(), batch);
    if (at != queue_.end()) queue_.erase(at);
  }

 private:
  // After the thread count is lowered, threads with an index at or above active_ take no new batch
  // but stay alive for a later rise.
  bool HasWork(int index) const { return index < active_ && !queue_.empty(); }

  void Work(int index) {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (!quit_ && !HasWork(index)) {
        ++sleeping_;
        wake_.wait(lock, [&] { return quit_ || HasWork(index); });
        --sleeping_;
      }
      if (quit_) return;
      std::shared_ptr<IoBatch::Shared> batch = queue_.front();
      // `next` is the job this thread is about to take, so one more must lie beyond it: with count
      // 1 and next 0, 1 < 1 is false and no second thread is woken for this batch.
      const bool more = batch->next.load(std::memory_order_relaxed) + 1 < batch->count ||
                        queue_.size() > 1;
      const bool wakeNext = more && sleeping_ > 0;
      lock.unlock();
      if (wakeNext) wake_.notify_one();
      // The batch's jobs, taken one after another without the lock.
      for (size_t i = batch->next.fetch_add(1, std::memory_order_relaxed); i < batch->count;
           i = batch->next.fetch_add(1, std::memory_order_relaxed)) {
        batch->RunIfFree(i, true);
      }
      lock.lock();
      // Another thread may have popped the batch, or Remove erased it, while the lock was free, so
      // the front is checked before popping.
      if (!queue_.empty() && queue_.front() == batch) queue_.pop_front();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<IoBatch::Shared>> queue_;
  std::vector<std::thread> threads_;
  int active_ = 0;
  int sleeping_ = 0;
  bool quit_ = false;
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}

}  // namespace

int DefaultIoThreads() {
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  // hardware_concurrency may return 0 when the number is unknown; the clamp makes that 1, which
  // means no pool.
  return std::clamp(cores, 1, kMostIoThreads);
}

void SetIoThreads(int threads) {
  // Values below 0 become 0, which brings back the default; 20 becomes 8.
  ioThreads.store(std::clamp(threads, 0, kMostIoThreads), std::memory_order_relaxed);
}

int IoThreads() {
  const int threads = ioThreads.load(std::memory_order_relaxed);
  return threads > 0 ? threads : DefaultIoThreads();
}

bool ParseIoThreads(std::string_view text, int& threads) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing text such as "4x", and the range check "0", "-3" and "9".
  // `threads` is left untouched on failure.
  if (error != std::errc() || end != text.data() + text.size() || value < 1 ||
      value > kMostIoThreads) {
    return false;
  }
  threads = value;
  return true;
}

uint64_t OutsideTurns() { return outsideTurns.load(std::memory_order_relaxed); }
void CountOutsideTurn() { outsideTurns.fetch_add(1, std::memory_order_relaxed); }

IoBatch::IoBatch(size_t count, std::function<void(size_t)> job)
    : shared_(std::make_shared<Shared>()) {
  shared_->count = count;
  shared_->job = std::move(job);
  shared_->states = std::make_unique<std::atomic<uint8_t>[]>(count);
  // Relaxed stores are enough, because the pool threads get the batch through the mutex taken in
  // Add.
  for (size_t i = 0; i < count; ++i) shared_->states[i].store(kFree, std::memory_order_relaxed);
  const int threads = IoThreads();
  if (threads > 1 && count > 0) ThePool().Add(shared_, threads);
}

IoBatch::~IoBatch() {
  // Once this returns no pool thread will call the job again, so what the job refers to need only
  // outlive the batch.
  Cancel();
  ThePool().Remove(shared_);
}

void IoBatch::Take(size_t i) {
  std::atomic<uint8_t>& state = shared_->states[i];
  if (shared_->RunIfFree(i, false)) return;
  uint8_t now = state.load(std::memory_order_acquire);
  // The job is already running elsewhere, so its end is awaited; wait returns no value, hence the
  // fresh load.
  while (now == kRunning) {
    state.wait(kRunning, std::memory_order_acquire);
    now = state.load(std::memory_order_acquire);
  }
  if (now == kCancelled) {
    state.store(kFree, std::memory_order_relaxed);
    shared_->RunIfFree(i, false);
  }
}

void IoBatch::Cancel() {
  for (size_t i = 0; i < shared_->count; ++i) {
    std::atomic<uint8_t>& state = shared_->states[i];
    uint8_t expected = kFree;
    if (state.compare_exchange_strong(expected, kCancelled, std::memory_order_acq_rel)) continue;
    // A failed exchange has written the real state into `expected`, so a finished job skips the
    // wait and a running one is waited for.
    while (expected == kRunning) {
      state.wait(kRunning, std::memory_order_acquire);
      expected = state.load(std::memory_order_acquire);
    }
  }
}

int IoJobsRunning() { return jobsRunning.load(std::memory_order_relaxed); }

}  // namespace platform
