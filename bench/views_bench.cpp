// The library tree on generated libraries: building each of the seven view orders (the table
// already sorted, as on a view-order command), the first build after a load (sorting included),
// the sort of SongTable by each of the four keys, and the tree printed as the command line's
// `tree` prints it (one node per line).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "library/tables.h"
#include "platform/ui/ui_model.h"
#include "platform/ui/ui_tree_view.h"
#include "resources/program_resources.h"
#include "support/bench_support.h"
#include "views/library_tree.h"
#include "views/library_tree_text.h"

namespace {

// One library and one Library page for the whole run; rebuilt only when the size changes.
void PrepareLibrary(int64_t songs) {
  static int64_t prepared = -1;
  if (prepared == songs) return;
  platform::ResetUiModel();
  InstallProgramResources();
  platform::CreateDialogWindow(117, 0, LibraryPageProc);
  bench::FillLibrary(bench::MakeLibrarySongs(songs));
  AppliedSortKey = -1;
  prepared = songs;
}

void BM_BuildView(benchmark::State& state) {
  PrepareLibrary(state.range(1));
  SongSortKey = kSortByAlbumAndTrack;
  ViewOrder = static_cast<int32_t>(state.range(0));
  BuildLibraryTree();  // sorts once; the timed builds find the table sorted
  for (auto _ : state) BuildLibraryTree();
  state.counters["nodes"] = platform::TreeItemCount(LibraryTreeView());
  state.SetLabel(std::string(ViewOrderName(ViewOrder).begin(), ViewOrderName(ViewOrder).end()));
  state.SetItemsProcessed(state.iterations() * state.range(1));
}

// Sorting plus building, as after a load or a rebuild: the table is put back unsorted first.
void BM_FirstBuild(benchmark::State& state) {
  PrepareLibrary(state.range(0));
  std::vector<SongRecord> unsorted(SongTable.records);
  SongSortKey = kSortByAlbumAndTrack;
  ViewOrder = kViewArtistAlbum;
  for (auto _ : state) {
    state.PauseTiming();
    SongTable.records = unsorted;
    AppliedSortKey = -1;
    state.ResumeTiming();
    BuildLibraryTree();
  }
  SongTable.records = std::move(unsorted);
  AppliedSortKey = -1;
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SortSongTable(benchmark::State& state) {
  PrepareLibrary(state.range(1));
  std::vector<SongRecord> unsorted(SongTable.records);
  for (auto _ : state) {
    state.PauseTiming();
    SongTable.records = unsorted;
    state.ResumeTiming();
    SortSongTable(static_cast<int32_t>(state.range(0)));
  }
  SongTable.records = std::move(unsorted);
  AppliedSortKey = -1;
  state.SetItemsProcessed(state.iterations() * state.range(1));
}

void BM_TreeOutline(benchmark::State& state) {
  PrepareLibrary(state.range(0));
  SongSortKey = kSortByAlbumAndTrack;
  ViewOrder = kViewArtistAlbum;
  BuildLibraryTree();
  size_t bytes = 0;
  for (auto _ : state) bytes = TreeOutline(LibraryTreeView()).size();
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void ViewArguments(benchmark::internal::Benchmark* b) {
  for (int64_t songs : {10000, 100000, 1000000}) {
    for (int64_t view = 0; view < kViewOrderCount; ++view) b->Args({view, songs});
  }
}

void KeyArguments(benchmark::internal::Benchmark* b) {
  for (int64_t key = 0; key < 4; ++key) b->Args({key, 100000});
}

}  // namespace

BENCHMARK(BM_BuildView)->Apply(ViewArguments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstBuild)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeOutline)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortSongTable)->Apply(KeyArguments)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
