// The window's start-up under the Qt backend (offscreen), from the start of the sequence to the
// first idle main window:
// - with the default preferences, which rebuild the library at every start, on a generated song
//   device (without and with the tag cache), its steps timed one by one: the playlist search,
//   the library build with its dialogs, the tree's build, the window made ready;
// - `marrowtune-cli load` on the same device and preferences, the same work without a window;
// - a library read from its database file (the `rebuild` preference off).
//
// Usage: startup_bench_qt [--device DIR] [benchmark options]
//   (default /tmp/marrowtune-scan-bench/device-100000, as scan_bench generates it; the device
//   is only read)

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QPixmap>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "library/database_file.h"
#include "library/tables.h"
#include "platform/device_config.h"
#include "platform/file_system.h"
#include "platform/qt/qt_screen.h"
#include "platform/qt/qt_window.h"
#include "platform/registry.h"
#include "platform/ui/ui_model.h"
#include "platform/ui/ui_tree_view.h"
#include "preferences/preferences.h"
#include "resources/program_resources.h"
#include "scan/tag_cache.h"
#include "shell/main_window.h"
#include "shell/start_up.h"
#include "support/bench_support.h"
#include "views/library_tree.h"

namespace {

using Clock = std::chrono::steady_clock;

std::filesystem::path songDevice = "/tmp/marrowtune-scan-bench/device-100000";

double Milliseconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

double Milliseconds(timeval time) {
  return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3;
}

// The screen made anew, as a run of the program starts with none; without `qt` the model alone
// (no widgets), to show what the Qt backend adds.
void FreshScreen(bool qt = true) {
  platform::qt::DeleteScreen();
  platform::ResetUiModel();
  InstallProgramResources();
  if (qt) platform::qt::InstallQtBackend(true);
}

// StartUp, then the window brought up to date and painted once the events it queued are done.
bool StartToIdleWindow(const StartOptions& options) {
  if (!StartUp(options)) return false;
  if (platform::qt::ScreenWidget() == nullptr) return true;
  platform::qt::FlushChanges();
  QCoreApplication::processEvents();
  QPixmap painted = platform::qt::ScreenWidget()->grab();
  benchmark::DoNotOptimize(painted);
  return true;
}

// A fresh registry (the default preferences) in a scratch folder, on the song device.
struct RebuildingDevice {
  std::filesystem::path folder = bench::ScratchFolder() / "startup-rebuild";
  std::filesystem::path registry = folder / "registry.reg";
  explicit RebuildingDevice(bool tagCache) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    platform::SetDeviceRoot(songDevice);
    platform::LoadRegistry(registry);
    ResetTagCache();
    platform::SetTagCacheFile(tagCache ? folder / "registry.reg.tag-cache"
                                       : std::filesystem::path());
  }
  ~RebuildingDevice() {
    platform::SetTagCacheFile({});
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

void BM_StartUpRebuildingLibrary(benchmark::State& state) {
  if (!std::filesystem::is_directory(songDevice)) {
    state.SkipWithError("no song device (run scan_bench first, or give --device)");
    return;
  }
  const bool tagCache = state.range(0) != 0;
  const bool qt = state.range(1) != 0;
  RebuildingDevice device(tagCache);
  Clock::time_point start, playlists, treeStarting, treeBuilt, ready;
  StartOptions options;
  options.stepReached = [&](StartUpStep step) {
    const Clock::time_point now = Clock::now();
    switch (step) {
      case StartUpStep::PlaylistsFound: playlists = now; break;
      case StartUpStep::TreeBuildStarting: treeStarting = now; break;
      case StartUpStep::TreeBuilt: treeBuilt = now; break;
      case StartUpStep::WindowReady: ready = now; break;
    }
  };
  if (tagCache) {  // the first start writes the cache that the timed ones take
    FreshScreen(qt);
    StartToIdleWindow(options);
  }
  double search = 0, build = 0, tree = 0, window = 0, idle = 0;
  for (auto _ : state) {
    state.PauseTiming();
    FreshScreen(qt);
    state.ResumeTiming();

    start = Clock::now();
    if (!StartToIdleWindow(options)) state.SkipWithError("start-up ended early");
    const Clock::time_point end = Clock::now();

    state.PauseTiming();
    search += Milliseconds(start, playlists);
    build += Milliseconds(playlists, treeStarting);
    tree += Milliseconds(treeStarting, treeBuilt);
    window += Milliseconds(treeBuilt, ready);
    idle += Milliseconds(ready, end);
    if (SongTable.count == 0) state.SkipWithError("no song was found");
    state.ResumeTiming();
  }
  const auto perRun = [&](double total) {
    return benchmark::Counter(total / static_cast<double>(state.iterations()));
  };
  state.counters["search_ms"] = perRun(search);
  state.counters["build_ms"] = perRun(build);
  state.counters["tree_ms"] = perRun(tree);
  state.counters["ready_ms"] = perRun(window);
  state.counters["idle_ms"] = perRun(idle);
  state.counters["songs"] = static_cast<double>(SongTable.count);
  state.SetLabel(std::string(qt ? "Qt" : "model alone") +
                 (tagCache ? ", default preferences, tag cache" : ", default preferences, no cache"));
}
BENCHMARK(BM_StartUpRebuildingLibrary)
    ->ArgNames({"cache", "qt"})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// `marrowtune-cli load` with the default preferences: the playlist search and the library
// rebuild the window's start makes, without the window.
void BM_CliLoadRebuildingLibrary(benchmark::State& state) {
  const std::filesystem::path cli =
      std::filesystem::read_symlink("/proc/self/exe").parent_path() / "marrowtune-cli";
  if (!std::filesystem::is_directory(songDevice) || !std::filesystem::exists(cli)) {
    state.SkipWithError("no song device or no marrowtune-cli beside the benchmark");
    return;
  }
  const bool tagCache = state.range(0) != 0;
  RebuildingDevice device(tagCache);
  double childCpuMs = 0;
  const auto run = [&] {
    pid_t child = fork();
    if (child == 0) {
      if (!std::freopen("/dev/null", "w", stdout)) std::_Exit(126);
      execl(cli.c_str(), cli.c_str(), "--root", songDevice.c_str(), "--registry",
            device.registry.c_str(), tagCache ? "load" : "--no-tag-cache",
            tagCache ? nullptr : "load", static_cast<char*>(nullptr));
      std::_Exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    childCpuMs += Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  if (tagCache) run();
  childCpuMs = 0;
  for (auto _ : state) {
    if (!run()) state.SkipWithError("marrowtune-cli load failed");
  }
  // The child's user and system time, against the window's CPU column.
  state.counters["cli_cpu_ms"] =
      benchmark::Counter(childCpuMs / static_cast<double>(state.iterations()));
  state.SetLabel(tagCache ? "default preferences, tag cache" : "default preferences, no cache");
}
BENCHMARK(BM_CliLoadRebuildingLibrary)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A device holding only the library file of `songs` songs, and a registry that reads it at
// start instead of scanning.
struct LibraryFileDevice {
  std::filesystem::path folder;
  explicit LibraryFileDevice(int64_t songs) {
    folder = bench::ScratchFolder() / "startup";
    std::filesystem::create_directories(folder / "device" / "My Documents");
    platform::SetDeviceRoot(folder / "device");
    platform::LoadRegistry(folder / "registry.reg");
    LoadPreferences();
    Preferences.rebuild = false;
    SavePreferences();
    bench::FillLibrary(bench::MakeLibrarySongs(songs));
    SaveLibrary();
    ResetAllTables();
  }
  ~LibraryFileDevice() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

void BM_StartUpReadingLibraryFile(benchmark::State& state) {
  int64_t songs = state.range(0);
  LibraryFileDevice device(songs);
  for (auto _ : state) {
    state.PauseTiming();
    FreshScreen();
    state.ResumeTiming();

    if (!StartToIdleWindow({})) state.SkipWithError("start-up ended early");

    state.PauseTiming();
    if (SongTable.count != songs) state.SkipWithError("the library was not read whole");
    state.counters["tree_nodes"] = platform::TreeItemCount(LibraryTreeView());
    state.ResumeTiming();
  }
  state.SetLabel(std::to_string(songs) + " songs, view " + std::to_string(ViewOrder));
}
BENCHMARK(BM_StartUpReadingLibraryFile)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Takes "--device DIR" out of the arguments.
void TakeDeviceOption(int& argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--device") == 0 && i + 1 < argc) {
      songDevice = argv[++i];
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  TakeDeviceOption(argc, argv);
  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  platform::qt::DeleteScreen();
  platform::ResetUiModel();
  return 0;
}
