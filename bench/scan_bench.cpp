// The library rebuild on a generated device: `marrowtune-cli rebuild` (both passes of the song
// scan, the playlist scan and the save) against the bare-I/O floor: one walk that lists every
// folder, opens every song file from its folder and reads the bytes the tag readers need.
// Caches are warmed first; each size runs five paired rounds and the medians count.
//
// Usage: scan_bench [--files N] [--only N] [--work DIR] [--rounds N] [--cold]
//   (default 100000 files, sizes N/4, N/2 and N; --only N runs that size alone; 5 rounds;
//   --cold gives cold-cache figures instead, at N/4 and N or at --only N: see RunColdSize)

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "library/database_file.h"
#include "library/load_sequence.h"
#include "library/tables.h"
#include "platform/file_system.h"
#include "platform/io_pool.h"
#include "platform/registry.h"
#include "preferences/preferences.h"
#include "resources/program_resources.h"
#include "scan/scan_sequence.h"
#include "shell/program_state.h"
#include "support/bench_support.h"
#include "support/song_device.h"
#include "views/library_tree.h"

namespace {

using Clock = std::chrono::steady_clock;

struct BareWalkCount {
  int64_t files = 0;
  int64_t bytesRead = 0;
};

uint32_t Syncsafe(const uint8_t* b) {
  return (uint32_t{b[0]} & 0x7F) << 21 | (uint32_t{b[1]} & 0x7F) << 14 |
         (uint32_t{b[2]} & 0x7F) << 7 | (uint32_t{b[3]} & 0x7F);
}

uint64_t LittleEndian64(const uint8_t* b) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | b[i];
  return v;
}

// What the readers need of one song file: its status, then the ID3v2 tag, the ASF Header
// Object or the Ogg headers. Read as the readers read: one read of the file's first 8192 bytes
// at most (their window), then the rest of a longer tag or header.
void ReadWhatReadersNeed(int fd, bool mp3, bool wma, BareWalkCount& count,
                         std::vector<uint8_t>& buffer) {
  constexpr uint64_t kWindow = 8192;
  struct stat status {};
  if (fstat(fd, &status) != 0) return;
  const auto size = static_cast<uint64_t>(status.st_size);
  buffer.resize(kWindow);
  ssize_t got = read(fd, buffer.data(), std::min(kWindow, size));
  if (got < 30) return;
  count.bytesRead += got;
  const uint8_t* head = buffer.data();
  uint64_t needed = 0;
  if (mp3 && std::memcmp(head, "ID3", 3) == 0) {
    needed = 10 + uint64_t{Syncsafe(head + 6)};
  } else if (wma) {
    needed = LittleEndian64(head + 16);
  }
  needed = std::min<uint64_t>(needed, size);
  if (needed > static_cast<uint64_t>(got)) {
    buffer.resize(needed);
    ssize_t more = read(fd, buffer.data() + got, needed - static_cast<uint64_t>(got));
    if (more > 0) count.bytesRead += more;
  }
}

bool EndsWithNoCase(std::string_view name, std::string_view ending) {
  if (name.size() < ending.size()) return false;
  for (size_t i = 0; i < ending.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(name[name.size() - ending.size() + i])) !=
        ending[i]) {
      return false;
    }
  }
  return true;
}

// The bare-I/O floor: the host calls a scan cannot do without. Every folder listed once
// (getdents64 on a descriptor opened from its parent's), every song file opened from its
// folder's descriptor, its status taken, the bytes the readers need read, and closed. Lists
// the open `folder` and reads its song files; each subfolder is opened and handed on.
template <class EnterFolder>
void FloorFolder(int folder, int level, BareWalkCount& count, std::vector<uint8_t>& buffer,
                 const EnterFolder& enter) {
  alignas(8) char entries[16384];
  for (;;) {
    const long got = syscall(SYS_getdents64, folder, entries, sizeof entries);
    if (got <= 0) break;
    for (long at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(entries + at);
      at += entry->d_reclen;
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      if (entry->d_type == DT_DIR) {
        if (level >= 7) continue;
        const int child = openat(folder, entry->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (child >= 0) enter(child, level + 1);
        continue;
      }
      ++count.files;
      const bool mp3 = EndsWithNoCase(name, ".mp3");
      const bool wma = EndsWithNoCase(name, ".wma");
      if (!mp3 && !wma && !EndsWithNoCase(name, ".ogg")) continue;
      const int fd = openat(folder, entry->d_name, O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      ReadWhatReadersNeed(fd, mp3, wma, count, buffer);
      close(fd);
    }
  }
}

void FloorWalk(int folder, int level, BareWalkCount& count, std::vector<uint8_t>& buffer) {
  FloorFolder(folder, level, count, buffer, [&](int child, int childLevel) {
    FloorWalk(child, childLevel, count, buffer);
    close(child);
  });
}

// The same calls shared by `threads` threads: each takes a folder from a common queue, lists
// it, queues its subfolders and reads its song files. The best bare walk with threads.
struct SharedWalk {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::pair<int, int>> folders;  // descriptor, level
  int busy = 0;
  int64_t files = 0;
  int64_t bytesRead = 0;
};

void SharedFloorWorker(SharedWalk& walk) {
  std::vector<uint8_t> buffer;
  BareWalkCount count;
  std::unique_lock lock(walk.mutex);
  for (;;) {
    walk.wake.wait(lock, [&] { return !walk.folders.empty() || walk.busy == 0; });
    if (walk.folders.empty()) break;
    auto [folder, level] = walk.folders.front();
    walk.folders.pop_front();
    ++walk.busy;
    lock.unlock();
    FloorFolder(folder, level, count, buffer, [&walk](int child, int childLevel) {
      std::lock_guard push(walk.mutex);
      walk.folders.emplace_back(child, childLevel);
      walk.wake.notify_one();
    });
    close(folder);
    lock.lock();
    --walk.busy;
    if (walk.busy == 0 && walk.folders.empty()) walk.wake.notify_all();
  }
  walk.files += count.files;
  walk.bytesRead += count.bytesRead;
}

double TimeFloor(const std::filesystem::path& root, BareWalkCount& count, int threads = 1) {
  std::vector<uint8_t> buffer;
  count = {};
  auto start = Clock::now();
  const int folder = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0 && threads <= 1) {
    FloorWalk(folder, 0, count, buffer);
    close(folder);
  } else if (folder >= 0) {
    SharedWalk walk;
    walk.folders.emplace_back(folder, 0);
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) workers.emplace_back([&walk] { SharedFloorWorker(walk); });
    for (std::thread& worker : workers) worker.join();
    count.files = walk.files;
    count.bytesRead = walk.bytesRead;
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct RebuildRun {
  double seconds = 0;
  long peakKilobytes = 0;
  int status = -1;
  std::string output;
};

std::filesystem::path CliPath() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "marrowtune-cli";
}

// Runs `marrowtune-cli <command>` on the device; a registry file is made afresh with
// `registryText` (empty: the defaults).
RebuildRun TimeCli(const char* command, const std::filesystem::path& root,
                   const std::filesystem::path& registry, const std::string& registryText,
                   bool tagCache = false, int ioThreads = 0) {
  RebuildRun run;
  std::filesystem::path outputFile = registry.parent_path() / "cli-output.txt";
  std::filesystem::remove(registry);
  if (!registryText.empty()) std::ofstream(registry) << registryText;
  std::fflush(stdout);  // the child would print what is still buffered here
  auto start = Clock::now();
  pid_t child = fork();
  if (child == 0) {
    FILE* out = std::freopen(outputFile.c_str(), "w", stdout);
    FILE* err = std::freopen(outputFile.c_str(), "a", stderr);
    (void)out;
    (void)err;
    std::string cli = CliPath().string();
    const std::string threads = std::to_string(ioThreads);
    std::vector<const char*> arguments{cli.c_str(), "--root", root.c_str(), "--registry",
                                       registry.c_str()};
    if (!tagCache) arguments.push_back("--no-tag-cache");
    if (ioThreads > 0) {
      arguments.push_back("--io-threads");
      arguments.push_back(threads.c_str());
    }
    arguments.push_back(command);
    arguments.push_back(nullptr);
    execv(cli.c_str(), const_cast<char* const*>(arguments.data()));
    std::_Exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  run.peakKilobytes = usage.ru_maxrss;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(outputFile);
  run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return run;
}

constexpr char kRebuildOff[] =
    "Windows Registry Editor Version 5.00\r\n\r\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Vorn\\Marrowtune]\r\n\"rebuild\"=dword:00000000\r\n";

double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

struct Phases {
  double playlistScan = 0;
  double songScan = 0;  // the counting and the reading pass, with the sort of the songs
  double save = 0;
  // Heap held after the save over the heap held before the rebuild with every table released:
  // the tables, their indexes and whatever else the rebuild keeps.
  int64_t tableBytes = 0;
};

// The rebuild's steps timed one by one in this process, as the command line runs them.
Phases TimePhases(const std::filesystem::path& registry) {
  std::filesystem::remove(registry);
  platform::LoadRegistry(registry);
  InstallProgramResources();
  InstallProgramHooks();
  DetectPlatform();
  LoadPreferences();
  Phases phases;
  ResetLibraryTables();
  const int64_t heapBefore = bench::HeapBytesInUse();
  ResetAllTables();
  AppliedSortKey = -1;
  SongSortKey = Preferences.sortByDate;
  auto start = Clock::now();
  BuildPlaylistIndex();
  phases.playlistScan = Seconds(start);
  start = Clock::now();
  RunScan(ScanKind::Library);
  phases.songScan = Seconds(start);
  start = Clock::now();
  SaveLibrary();
  phases.save = Seconds(start);
  phases.tableBytes = bench::HeapBytesInUse() - heapBefore;
  return phases;
}

std::filesystem::path PrepareDevice(const std::filesystem::path& work, int64_t files) {
  std::filesystem::path root = work / ("device-" + std::to_string(files));
  std::filesystem::path done = work / ("device-" + std::to_string(files) + ".done");
  if (!std::filesystem::exists(done)) {
    std::filesystem::remove_all(root);
    std::printf("generating %lld song files in %s ...\n", static_cast<long long>(files),
                root.c_str());
    std::fflush(stdout);
    bench::MakeSongDevice(root, files);
    std::ofstream(done) << "ok\n";
  }
  return root;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// Gives `count` song files below `root` new modification (and so status-change) times, a
// different set each round: what a tagger touching them does to the cache's keys.
void TouchSongFiles(const std::filesystem::path& root, int count, int round) {
  int seen = 0, touched = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (touched >= count) break;
    if (!entry.is_regular_file() || entry.path().extension() == ".m3u") continue;
    if (seen++ % 7 != round % 7) continue;
    std::filesystem::last_write_time(entry.path(), std::filesystem::file_time_type::clock::now());
    ++touched;
  }
}

int roundCount = 5;  // --rounds

void RunSize(const std::filesystem::path& work, int64_t files) {
  std::filesystem::path root = PrepareDevice(work, files);
  std::filesystem::path registry = work / "registry.reg";
  std::filesystem::path cache = registry.string() + ".tag-cache";
  platform::SetDeviceRoot(root);
  BareWalkCount count;
  TimeFloor(root, count);  // warms the caches
  TimeCli("rebuild", root, registry, "");
  std::vector<double> floors, floors4, floors8, rebuilds, oneThreadRebuilds, songScans,
      playlistScans, saves;
  long peak = 0;
  int64_t tableBytes = 0;
  int status = 0;
  std::string output;
  for (int round = 0; round < roundCount; ++round) {
    floors.push_back(TimeFloor(root, count));
    BareWalkCount threadedCount;
    floors4.push_back(TimeFloor(root, threadedCount, 4));
    floors8.push_back(TimeFloor(root, threadedCount, 8));
    oneThreadRebuilds.push_back(TimeCli("rebuild", root, registry, "", false, 1).seconds);
    RebuildRun run = TimeCli("rebuild", root, registry, "");
    rebuilds.push_back(run.seconds);
    peak = std::max(peak, run.peakKilobytes);
    if (run.status != 0) {
      status = run.status;
      output = run.output;
    }
    Phases p = TimePhases(registry);
    playlistScans.push_back(p.playlistScan);
    songScans.push_back(p.songScan);
    saves.push_back(p.save);
    tableBytes = p.tableBytes;
  }
  const double floor = Median(floors);
  // The same tables read back from the saved library file: what the tables alone take.
  RebuildRun load = TimeCli("load", root, registry, kRebuildOff);
  std::printf(
      "%8lld files: floor %6.3f s (%7.0f files/s) | cli rebuild %6.3f s ratio %.2f (peak %6.1f "
      "MB, %4.0f B/song, exit %d) | song scan %6.3f s, playlist scan %6.3f s, save %6.3f s | "
      "cli load peak %6.1f MB (%4.0f B/song)\n",
      static_cast<long long>(files), floor, static_cast<double>(count.files) / floor,
      Median(rebuilds), Median(rebuilds) / floor, static_cast<double>(peak) / 1024.0,
      static_cast<double>(peak) * 1024.0 / static_cast<double>(files), status,
      Median(songScans), Median(playlistScans), Median(saves),
      static_cast<double>(load.peakKilobytes) / 1024.0,
      static_cast<double>(load.peakKilobytes) * 1024.0 / static_cast<double>(files));
  const double floor4 = Median(floors4);
  const double floor8 = Median(floors8);
  std::printf(
      "%8lld files, I/O pool (%d threads): floors 1/4/8 threads %6.3f / %6.3f / %6.3f s | "
      "rebuild %6.3f s = %.2f x 1-thread floor, %.2f x 4, %.2f x 8 | one-thread rebuild "
      "%6.3f s = %.2f x 1-thread floor\n",
      static_cast<long long>(files), platform::DefaultIoThreads(), floor, floor4, floor8,
      Median(rebuilds), Median(rebuilds) / floor, Median(rebuilds) / floor4,
      Median(rebuilds) / floor8, Median(oneThreadRebuilds), Median(oneThreadRebuilds) / floor);
  const double peakBytes = static_cast<double>(peak) * 1024.0;
  std::printf(
      "%8lld files, memory: tables %6.1f MB (%4.0f B/song) | cli rebuild peak %6.1f MB | peak - "
      "tables %6.1f MB\n",
      static_cast<long long>(files), static_cast<double>(tableBytes) / 1048576.0,
      static_cast<double>(tableBytes) / static_cast<double>(files), peakBytes / 1048576.0,
      (peakBytes - static_cast<double>(tableBytes)) / 1048576.0);
  if (status != 0) std::printf("rebuild output:\n%s\n", output.c_str());

  // The tag cache: written by one rebuild, then taken by rebuilds of the unchanged device and
  // of the device with 1,000 files touched.
  std::filesystem::remove(cache);
  RebuildRun first = TimeCli("rebuild", root, registry, "", true);
  std::vector<double> unchanged, oneThreadUnchanged, changed;
  long cachedPeak = 0;
  for (int round = 0; round < roundCount; ++round) {
    oneThreadUnchanged.push_back(TimeCli("rebuild", root, registry, "", true, 1).seconds);
    RebuildRun run = TimeCli("rebuild", root, registry, "", true);
    unchanged.push_back(run.seconds);
    cachedPeak = std::max(cachedPeak, run.peakKilobytes);
  }
  for (int round = 0; round < roundCount; ++round) {
    TouchSongFiles(root, 1000, round);
    // Past the cache's settling time, so that the touched files are cached again.
    usleep(100000);
    changed.push_back(TimeCli("rebuild", root, registry, "", true).seconds);
  }
  std::printf(
      "%8lld files, tag cache: first rebuild %6.3f s (writes %5.1f MB) | unchanged %6.3f s "
      "ratio %.2f (peak %6.1f MB) | 1,000 changed %6.3f s ratio %.2f\n",
      static_cast<long long>(files), first.seconds,
      static_cast<double>(std::filesystem::file_size(cache)) / 1048576.0, Median(unchanged),
      Median(unchanged) / floor, static_cast<double>(cachedPeak) / 1024.0, Median(changed),
      Median(changed) / floor);
  std::printf(
      "%8lld files, tag cache, I/O pool: unchanged %6.3f s = %.2f x 1-thread floor, %.2f x 4 | "
      "one-thread unchanged %6.3f s = %.2f x 1-thread floor\n",
      static_cast<long long>(files), Median(unchanged), Median(unchanged) / floor,
      Median(unchanged) / floor4, Median(oneThreadUnchanged), Median(oneThreadUnchanged) / floor);
  std::fflush(stdout);
}

// Drops the page cache, dentries and inodes (written data synced first), as after a reboot.
bool DropPageCache() {
  sync();
  std::ofstream control("/proc/sys/vm/drop_caches");
  control << "3\n";
  control.flush();
  return static_cast<bool>(control);
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

constexpr int kColdRounds = 3;

// Cold-cache figures: the page cache dropped before each floor and each rebuild run (needs
// root), so the device is read from the disk, and the program and its libraries with it. The
// tag cache is written by one warm rebuild first, then read cold like the rest.
void RunColdSize(const std::filesystem::path& work, int64_t files) {
  std::filesystem::path root = PrepareDevice(work, files);
  std::filesystem::path registry = work / "registry.reg";
  std::filesystem::remove(registry.string() + ".tag-cache");
  platform::SetDeviceRoot(root);
  TimeCli("rebuild", root, registry, "", true);
  std::vector<double> floors, floors8, rebuilds, cached;
  BareWalkCount count;
  for (int round = 0; round < kColdRounds; ++round) {
    if (!DropPageCache()) return;
    floors.push_back(TimeFloor(root, count));
    DropPageCache();
    floors8.push_back(TimeFloor(root, count, 8));
    DropPageCache();
    rebuilds.push_back(TimeCli("rebuild", root, registry, "").seconds);
    DropPageCache();
    cached.push_back(TimeCli("rebuild", root, registry, "", true).seconds);
  }
  const double floor = Median(floors);
  std::printf(
      "%8lld files, cold: floor %6.3f s, 8 threads %6.3f s | rebuild, no cache %6.3f s ratio "
      "%.2f (%.2f x 8-thread floor) | rebuild, tag cache %6.3f s ratio %.2f | medians of %d, "
      "load average %s\n",
      static_cast<long long>(files), floor, Median(floors8), Median(rebuilds),
      Median(rebuilds) / floor, Median(rebuilds) / Median(floors8), Median(cached),
      Median(cached) / floor, kColdRounds, LoadAverage().c_str());
  std::fflush(stdout);
}

void RunCold(const std::filesystem::path& work, const std::vector<int64_t>& sizes) {
  if (access("/proc/sys/vm/drop_caches", W_OK) != 0 || !DropPageCache()) {
    std::printf("cold figures cannot be made: /proc/sys/vm/drop_caches is not writable\n");
    return;
  }
  for (int64_t size : sizes) RunColdSize(work, size);
}

}  // namespace

int main(int argc, char** argv) {
  int64_t files = 100000;
  int64_t only = 0;
  std::filesystem::path work = std::filesystem::temp_directory_path() / "marrowtune-scan-bench";
  bool cold = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--cold") == 0) {
      cold = true;
      continue;
    }
    if (i + 1 >= argc) break;
    if (std::strcmp(argv[i], "--files") == 0) files = std::atoll(argv[i + 1]);
    if (std::strcmp(argv[i], "--work") == 0) work = argv[i + 1];
    if (std::strcmp(argv[i], "--only") == 0) only = std::atoll(argv[i + 1]);
    if (std::strcmp(argv[i], "--rounds") == 0) roundCount = std::max(1, std::atoi(argv[i + 1]));
    ++i;
  }
  std::filesystem::create_directories(work);
  if (cold) {
    RunCold(work, only > 0 ? std::vector<int64_t>{only} : std::vector<int64_t>{files / 4, files});
    return 0;
  }
  if (only > 0) {
    RunSize(work, only);
    return 0;
  }
  for (int64_t size : {files / 4, files / 2, files}) RunSize(work, size);
  return 0;
}
