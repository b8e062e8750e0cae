// The device file system against the host calls it stands on: opening and reading files by
// device path (exact names, and names in another case that need the case-insensitive search),
// folder listings of 1,000 and 10,000 entries, the upper-casing that every comparison uses, and
// reading registry files of 10,000 and 40,000 values.
// Items per second are files opened or entries listed; the "host" rows are the plain POSIX calls
// on the same files.

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/registry.h"

#include "support/bench_support.h"

namespace {

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 100;

struct BenchDevice {
  std::filesystem::path root;
  std::vector<std::u16string> paths;      // "\Storage Card\Music\Artist 7\Album 3\07 Title.mp3"
  std::vector<std::u16string> upperPaths;  // the same, upper-cased
  std::vector<std::filesystem::path> hostPaths;

  BenchDevice() {
    root = bench::ScratchFolder();
    std::string block(4096, 'x');
    for (int f = 0; f < kFolders; ++f) {
      std::string folder = "Storage Card/Music/Artist " + std::to_string(f) + "/Album " +
                           std::to_string(f % 7);
      std::filesystem::create_directories(root / folder);
      for (int i = 0; i < kFilesPerFolder; ++i) {
        std::string name = (i < 10 ? "0" : "") + std::to_string(i) + " Títle.mp3";
        std::filesystem::path host = root / folder / name;
        std::ofstream(host, std::ios::binary) << block;
        std::u16string device = u"\\" + platform::NarrowToWide(folder + "/" + name);
        for (char16_t& c : device) {
          if (c == u'/') c = u'\\';
        }
        paths.push_back(device);
        upperPaths.push_back(platform::UpperCase(device));
        hostPaths.push_back(host);
      }
    }
    std::filesystem::create_directories(root / "Big");
    for (int i = 0; i < 10000; ++i) {
      std::ofstream(root / "Big" / ("Song " + std::to_string(i) + ".mp3")) << "x";
    }
    platform::SetDeviceRoot(root);
  }
};

BenchDevice& Device() {
  static BenchDevice device;
  return device;
}

void OpenAndRead(benchmark::State& state, const std::vector<std::u16string>& paths) {
  char buffer[4096];
  size_t next = 0;
  for (auto _ : state) {
    platform::File file = platform::CreateFile(paths[next], platform::Access::Read,
                                               platform::Share::Read,
                                               platform::Disposition::OpenExisting);
    uint32_t got = 0;
    if (!file || !file.Read(buffer, sizeof buffer, got)) state.SkipWithError("open failed");
    benchmark::DoNotOptimize(got);
    next = (next + 1) % paths.size();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_OpenReadExactNames(benchmark::State& state) { OpenAndRead(state, Device().paths); }
void BM_OpenReadOtherCase(benchmark::State& state) { OpenAndRead(state, Device().upperPaths); }

void BM_HostOpenRead(benchmark::State& state) {
  const std::vector<std::filesystem::path>& paths = Device().hostPaths;
  char buffer[4096];
  size_t next = 0;
  for (auto _ : state) {
    int fd = open(paths[next].c_str(), O_RDONLY | O_CLOEXEC);
    benchmark::DoNotOptimize(read(fd, buffer, sizeof buffer));
    close(fd);
    next = (next + 1) % paths.size();
  }
  state.SetItemsProcessed(state.iterations());
}

void List(benchmark::State& state, std::u16string_view pattern, int64_t entries) {
  Device();
  for (auto _ : state) {
    platform::FindData data;
    platform::FindHandle handle = platform::FindFirstFile(pattern, data);
    int64_t count = 0;
    if (handle) {
      do {
        ++count;
      } while (handle.Next(data));
    }
    if (count != entries) state.SkipWithError("wrong count");
  }
  state.SetItemsProcessed(state.iterations() * entries);
}

void BM_ListFolder100(benchmark::State& state) {
  List(state, u"\\Storage Card\\Music\\Artist 5\\Album 5\\*.*", kFilesPerFolder);
}
void BM_ListFolder10000(benchmark::State& state) { List(state, u"\\Big\\*.*", 10000); }

void BM_HostList10000(benchmark::State& state) {
  std::filesystem::path big = Device().root / "Big";
  for (auto _ : state) {
    int64_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(big)) {
      benchmark::DoNotOptimize(entry.file_size());
      ++count;
    }
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}

void BM_EqualNoCase(benchmark::State& state) {
  std::u16string a = u"Björk - Homogenic - 07 Jóga (Кино Mix)";
  std::u16string b = platform::UpperCase(a);
  for (auto _ : state) benchmark::DoNotOptimize(platform::EqualNoCase(a, b));
  state.SetItemsProcessed(state.iterations());
}

// Reading a registry file of `state.range(0)` values in one key (every value is looked up by
// name as it is read, so a linear lookup would make this quadratic).
void BM_LoadRegistry(benchmark::State& state) {
  std::filesystem::path file = bench::ScratchFolder() / "registry.reg";
  {
    std::ofstream out(file, std::ios::binary);
    out << "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Vorn]\r\n";
    for (int64_t i = 0; i < state.range(0); ++i) out << "\"value " << i << "\"=dword:00000001\r\n";
  }
  for (auto _ : state) platform::LoadRegistry(file);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  platform::LoadRegistry({});
}

}  // namespace

BENCHMARK(BM_OpenReadExactNames);
BENCHMARK(BM_OpenReadOtherCase);
BENCHMARK(BM_HostOpenRead);
BENCHMARK(BM_ListFolder100);
BENCHMARK(BM_ListFolder10000);
BENCHMARK(BM_HostList10000);
BENCHMARK(BM_EqualNoCase);
BENCHMARK(BM_LoadRegistry)->Arg(10000)->Arg(40000)->Arg(160000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
