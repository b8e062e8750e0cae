// The window's start-up under the Qt backend (offscreen), from the start of the sequence to the
// first painted tree, on a generated library read from its database file.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QPixmap>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "library/database_file.h"
#include "library/tables.h"
#include "platform/file_system.h"
#include "platform/qt/qt_screen.h"
#include "platform/registry.h"
#include "platform/ui/ui_model.h"
#include "platform/ui/ui_tree_view.h"
#include "preferences/preferences.h"
#include "resources/program_resources.h"
#include "shell/main_window.h"
#include "support/bench_support.h"
#include "views/library_tree.h"

namespace {

// A device holding only the library file of `songs` songs, and a registry that reads it at
// start instead of scanning.
struct StartUpDevice {
  std::filesystem::path folder;
  explicit StartUpDevice(int64_t songs) {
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
  ~StartUpDevice() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

void BM_StartUpToFirstPaintedTree(benchmark::State& state) {
  int64_t songs = state.range(0);
  StartUpDevice device(songs);
  for (auto _ : state) {
    state.PauseTiming();
    platform::qt::DeleteScreen();
    platform::ResetUiModel();
    InstallProgramResources();
    platform::qt::InstallQtBackend(true);
    state.ResumeTiming();

    if (!StartUp()) state.SkipWithError("start-up ended early");
    platform::qt::FlushChanges();
    QPixmap painted = platform::qt::ScreenWidget()->grab();
    benchmark::DoNotOptimize(painted);

    state.PauseTiming();
    if (SongTable.count != songs) state.SkipWithError("the library was not read whole");
    state.counters["tree_nodes"] = platform::TreeItemCount(LibraryTreeView());
    state.ResumeTiming();
  }
  state.SetLabel(std::to_string(songs) + " songs, view " + std::to_string(ViewOrder));
}
BENCHMARK(BM_StartUpToFirstPaintedTree)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  platform::qt::DeleteScreen();
  platform::ResetUiModel();
  return 0;
}
