// The library rebuild on a generated device: `marrowtune-cli rebuild` (both passes of the song
// scan, the playlist scan and the save) against a bare walk that only lists the folders, opens
// each file and reads the bytes the tag readers need. Caches are warmed first; each size runs
// three times and the best time counts.
//
// Usage: scan_bench [--files N] [--work DIR]   (default 100000 files, sizes N/4, N/2 and N)

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/database_file.h"
#include "library/load_sequence.h"
#include "library/tables.h"
#include "platform/file_system.h"
#include "platform/registry.h"
#include "preferences/preferences.h"
#include "resources/program_resources.h"
#include "scan/scan_sequence.h"
#include "shell/program_state.h"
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

bool EndsWith(const std::u16string& name, std::u16string_view ending) {
  if (name.size() < ending.size()) return false;
  for (size_t i = 0; i < ending.size(); ++i) {
    char16_t c = name[name.size() - ending.size() + i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != ending[i]) return false;
  }
  return true;
}

// What the intake and the readers need of one song file: its size and time, then the ID3v2
// tag, the ASF Header Object or the Ogg headers. Read as the readers read: one read of the
// file's first 8192 bytes at most (their window), then the rest of a longer tag or header.
void ReadWhatReadersNeed(platform::File& file, const std::u16string& name, BareWalkCount& count,
                         std::vector<uint8_t>& buffer) {
  constexpr uint64_t kWindow = 8192;
  platform::FileInformation information;
  if (!file.Information(information)) return;
  uint32_t first = static_cast<uint32_t>(std::min(kWindow, information.size));
  buffer.resize(first);
  uint32_t got = 0;
  if (!file.Read(buffer.data(), first, got) || got < 30) return;
  count.bytesRead += got;
  const uint8_t* head = buffer.data();
  uint64_t needed = 0;
  if (EndsWith(name, u".mp3") && std::memcmp(head, "ID3", 3) == 0) {
    needed = 10 + uint64_t{Syncsafe(head + 6)};
  } else if (EndsWith(name, u".wma")) {
    needed = LittleEndian64(head + 16);
  }
  needed = std::min<uint64_t>({needed, 1u << 20, information.size});
  if (needed > got) {
    uint32_t more = static_cast<uint32_t>(needed - got);
    buffer.resize(first + more);
    if (file.Read(buffer.data() + first, more, got)) count.bytesRead += got;
  }
}

void BareWalk(const std::u16string& folder, int level, BareWalkCount& count,
              std::vector<uint8_t>& buffer) {
  platform::FindData entry;
  platform::FindHandle listing =
      platform::FindFirstFileEx(folder + u"*.*", platform::FindInfoLevel::Basic, entry);
  if (!listing) return;
  do {
    std::u16string path = folder + entry.name;
    if (entry.IsDirectory()) {
      if (level < 7) BareWalk(path + u"\\", level + 1, count, buffer);
      continue;
    }
    ++count.files;
    if (!(EndsWith(entry.name, u".mp3") || EndsWith(entry.name, u".wma") ||
          EndsWith(entry.name, u".ogg"))) {
      continue;
    }
    platform::File file = platform::CreateFile(path, platform::Access::Read, platform::Share::None,
                                               platform::Disposition::OpenExisting);
    if (file) ReadWhatReadersNeed(file, entry.name, count, buffer);
  } while (listing.Next(entry));
}

double TimeBareWalk(BareWalkCount& count) {
  std::vector<uint8_t> buffer;
  count = {};
  auto start = Clock::now();
  BareWalk(u"\\", 0, count, buffer);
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
                   const std::filesystem::path& registry, const std::string& registryText) {
  RebuildRun run;
  std::filesystem::path outputFile = registry.parent_path() / "cli-output.txt";
  std::filesystem::remove(registry);
  if (!registryText.empty()) std::ofstream(registry) << registryText;
  auto start = Clock::now();
  pid_t child = fork();
  if (child == 0) {
    FILE* out = std::freopen(outputFile.c_str(), "w", stdout);
    FILE* err = std::freopen(outputFile.c_str(), "a", stderr);
    (void)out;
    (void)err;
    std::string cli = CliPath().string();
    execl(cli.c_str(), cli.c_str(), "--root", root.c_str(), "--registry", registry.c_str(),
          command, static_cast<char*>(nullptr));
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

void RunSize(const std::filesystem::path& work, int64_t files) {
  std::filesystem::path root = PrepareDevice(work, files);
  std::filesystem::path registry = work / "registry.reg";
  platform::SetDeviceRoot(root);
  BareWalkCount count;
  TimeBareWalk(count);  // warms the caches
  TimeCli("rebuild", root, registry, "");
  double bare = 1e9;
  RebuildRun best;
  best.seconds = 1e9;
  Phases phases{1e9, 1e9, 1e9};
  for (int round = 0; round < 3; ++round) {
    bare = std::min(bare, TimeBareWalk(count));
    RebuildRun run = TimeCli("rebuild", root, registry, "");
    if (run.seconds < best.seconds) best = run;
    Phases p = TimePhases(registry);
    phases.playlistScan = std::min(phases.playlistScan, p.playlistScan);
    phases.songScan = std::min(phases.songScan, p.songScan);
    phases.save = std::min(phases.save, p.save);
  }
  // The same tables read back from the saved library file: what the tables alone take.
  RebuildRun load = TimeCli("load", root, registry, kRebuildOff);
  std::printf(
      "%8lld files: bare walk %6.3f s (%7.0f files/s) | cli rebuild %6.3f s (%7.0f files/s, "
      "peak %6.1f MB, exit %d) ratio %.2f | song scan %6.3f s ratio %.2f, playlist scan %6.3f s, "
      "save %6.3f s | cli load peak %6.1f MB\n",
      static_cast<long long>(files), bare, static_cast<double>(count.files) / bare, best.seconds,
      static_cast<double>(files) / best.seconds, static_cast<double>(best.peakKilobytes) / 1024.0,
      best.status, best.seconds / bare, phases.songScan, phases.songScan / bare,
      phases.playlistScan, phases.save, static_cast<double>(load.peakKilobytes) / 1024.0);
  if (best.status != 0) std::printf("rebuild output:\n%s\n", best.output.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  int64_t files = 100000;
  std::filesystem::path work = std::filesystem::temp_directory_path() / "marrowtune-scan-bench";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--files") == 0) files = std::atoll(argv[i + 1]);
    if (std::strcmp(argv[i], "--work") == 0) work = argv[i + 1];
  }
  std::filesystem::create_directories(work);
  for (int64_t size : {files / 4, files / 2, files}) RunSize(work, size);
  return 0;
}
