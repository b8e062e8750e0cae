// The library tables and the library database file at 100,000 and 1,000,000 songs: adding the
// songs of a generated library, SaveLibrary, and ReadLibraryFile against merely reading the
// file's bytes and splitting its lines.
//
// Counters: songs_per_s; table_bytes_per_song (heap held by the tables and their indexes after
// the add); peak_rss_MB (whole process); ratio_to_raw_split (ReadLibraryFile time over the time
// of reading the same bytes and finding every LF).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "library/database_file.h"
#include "library/tables.h"
#include "platform/file_system.h"
#include "preferences/preferences.h"
#include "support/bench_support.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr char16_t kLibraryPath[] = u"\\Marrowtune.tsv";

// The benchmark's files live on a device root of their own.
void UseScratchDevice() {
  platform::SetDeviceRoot(bench::ScratchFolder());
  Preferences.defaultPath = kLibraryPath;
}

// The generated songs of the library of `count` songs, made once per size.
const std::vector<SongInfo>& Songs(int64_t count) {
  static int64_t madeFor = -1;
  static std::vector<SongInfo> songs;
  if (madeFor != count) {
    ResetAllTables();
    songs = bench::MakeLibrarySongs(count);
    madeFor = count;
  }
  return songs;
}

// The library of `count` songs in the tables and saved in its file.
void PrepareSavedLibrary(int64_t count) {
  UseScratchDevice();
  bench::FillLibrary(Songs(count));
  SaveLibrary();
}

void SetCommonCounters(benchmark::State& state, int64_t songs) {
  state.counters["songs_per_s"] = benchmark::Counter(
      static_cast<double>(songs) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
  state.counters["peak_rss_MB"] =
      static_cast<double>(bench::PeakResidentBytes()) / (1024.0 * 1024.0);
}

platform::File OpenLibrary() {
  return platform::CreateFile(kLibraryPath, platform::Access::Read, platform::Share::None,
                              platform::Disposition::OpenExisting);
}

// Reads the whole file in 64 KiB blocks and finds every LF: the least any reader must do.
int64_t RawSplit() {
  platform::File file = OpenLibrary();
  std::vector<char> buffer(64 * 1024);
  int64_t lines = 0;
  uint32_t got = 0;
  while (file.Read(buffer.data(), static_cast<uint32_t>(buffer.size()), got) && got > 0) {
    const char* p = buffer.data();
    const char* end = p + got;
    while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p))))) {
      ++lines;
      ++p;
    }
  }
  return lines;
}

double BestSeconds(int runs, auto work) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    Clock::time_point start = Clock::now();
    work();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

void BM_AddSongs(benchmark::State& state) {
  int64_t count = state.range(0);
  const std::vector<SongInfo>& songs = Songs(count);
  int64_t tableBytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ResetAllTables();
    int64_t before = bench::HeapBytesInUse();
    std::vector<SongInfo> copy = songs;  // freed by FillLibrary
    state.ResumeTiming();
    bench::FillLibrary(std::move(copy));
    state.PauseTiming();
    tableBytes = bench::HeapBytesInUse() - before;
    state.ResumeTiming();
  }
  SetCommonCounters(state, count);
  state.counters["table_bytes_per_song"] =
      static_cast<double>(tableBytes) / static_cast<double>(count);
}

void BM_SaveLibrary(benchmark::State& state) {
  int64_t count = state.range(0);
  PrepareSavedLibrary(count);
  for (auto _ : state) {
    LibraryChanged = true;
    SaveLibrary();
    if (LibraryChanged) state.SkipWithError("SaveLibrary failed");
  }
  SetCommonCounters(state, count);
  std::optional<std::filesystem::path> host = platform::ResolveDevicePath(kLibraryPath);
  state.counters["file_MB"] =
      static_cast<double>(std::filesystem::file_size(*host)) / (1024.0 * 1024.0);
}

void BM_ReadLibraryFile(benchmark::State& state) {
  int64_t count = state.range(0);
  PrepareSavedLibrary(count);
  double raw = BestSeconds(5, [] { benchmark::DoNotOptimize(RawSplit()); });
  double total = 0;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    platform::File file = OpenLibrary();
    bool corrupt = ReadLibraryFile(file);
    total += std::chrono::duration<double>(Clock::now() - start).count();
    if (corrupt || SongTable.count != count) state.SkipWithError("library file read wrongly");
  }
  SetCommonCounters(state, count);
  state.counters["raw_split_ms"] = raw * 1000.0;
  state.counters["ratio_to_raw_split"] =
      total / static_cast<double>(state.iterations()) / raw;
}

void BM_RawSplit(benchmark::State& state) {
  int64_t count = state.range(0);
  PrepareSavedLibrary(count);
  for (auto _ : state) benchmark::DoNotOptimize(RawSplit());
  SetCommonCounters(state, count);
}

}  // namespace

BENCHMARK(BM_AddSongs)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_SaveLibrary)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_ReadLibraryFile)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_RawSplit)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->MinTime(1);

BENCHMARK_MAIN();
