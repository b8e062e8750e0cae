// Find and Statistics on generated libraries: the statistics' counts, and a Find through the
// dialog's GO (the tree walk and the results list filled) for texts that match most songs, some
// thousands, and none.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "library/tables.h"
#include "platform/ui/ui_model.h"
#include "playlists/playlists_tab.h"
#include "resources/program_resources.h"
#include "shell/find_dialog.h"
#include "support/bench_support.h"
#include "views/library_statistics.h"
#include "views/library_tree.h"

namespace {

constexpr int kSearchText = 1065;
constexpr int kGoButton = 1067;
constexpr int kResults = 1069;
constexpr int kArtistButton = 1064;

// One library, its tree in the Artist-Album view and an open Find dialog for the whole run;
// rebuilt only when the size changes.
platform::WindowHandle PrepareFind(int64_t songs) {
  static int64_t prepared = -1;
  static platform::WindowHandle dialog = 0;
  // The benchmark library calls a benchmark function several times while it settles the iteration
  // count, so the same size must not build the library again.
  if (prepared == songs) return dialog;
  platform::ResetUiModel();
  InstallProgramResources();
  platform::CreateDialogWindow(117, 0, LibraryPageProc);
  bench::FillLibrary(bench::MakeLibrarySongs(songs));
  AppliedSortKey = -1;
  SongSortKey = kSortByAlbumAndTrack;
  ViewOrder = kViewArtistAlbum;
  BuildLibraryTree();
  dialog = platform::CreateDialogWindow(kFindDialog, 0, FindDialogProc);
  // Noted once everything is built, together with the dialog that later calls get back.
  prepared = songs;
  return dialog;
}

// Sends the command a button would send straight to the dialog, so no pointer input is measured.
void Tap(platform::WindowHandle dialog, int id) {
  platform::Message command;
  command.kind = platform::MessageKind::Command;
  command.id = id;
  platform::SendWindowMessage(dialog, command);
}

struct FindCase {
  const char16_t* text;
  bool artists;
  const char* label;
};
constexpr FindCase kFindCases[] = {
    {u"e", false, "songs with e"},
    {u"w", false, "songs with w"},
    {u"e", true, "artists with e"},
    {u"zzzq", false, "no song"},
};

void BM_Find(benchmark::State& state) {
  platform::WindowHandle dialog = PrepareFind(state.range(1));
  const FindCase& c = kFindCases[state.range(0)];
  // The choice between songs and artists, and the text, are set outside the timed loop; each
  // iteration is one GO.
  Tap(dialog, c.artists ? kArtistButton : 1063);
  platform::SetItemText(dialog, kSearchText, c.text);
  for (auto _ : state) Tap(dialog, kGoButton);
  state.counters["hits"] = platform::ListCount(platform::DialogItem(dialog, kResults));
  state.SetLabel(c.label);
  // Counts the songs in the library, not the hits, so the rate can be compared between cases.
  state.SetItemsProcessed(state.iterations() * state.range(1));
}

void BM_Statistics(benchmark::State& state) {
  static int64_t prepared = -1;
  // Keeps its own record of the size, apart from PrepareFind's, and fills the tables without
  // building a tree or a dialog.
  if (prepared != state.range(0)) {
    platform::ResetUiModel();
    bench::FillLibrary(bench::MakeLibrarySongs(state.range(0)));
    prepared = state.range(0);
  }
  int32_t albums = 0;
  for (auto _ : state) {
    LibraryStatistics statistics = CountLibrary(PlaylistsRowCount());
    albums = statistics.albums;
    benchmark::DoNotOptimize(statistics);
  }
  state.counters["albums"] = albums;
  state.counters["titles"] = AlbumTitleTable.count;
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void FindArguments(benchmark::internal::Benchmark* b) {
  // Size is the outer loop, so the four cases of one size run in a row and the eight runs need two
  // libraries. With the loops swapped, each run would change the size and build anew.
  for (int64_t songs : {10000, 100000}) {
    for (int64_t c = 0; c < static_cast<int64_t>(std::size(kFindCases)); ++c) b->Args({c, songs});
  }
}

}  // namespace

// Registered ahead of BM_Statistics, which resets the UI model and refills the tables without
// PrepareFind knowing; a later BM_Find of the remembered size would get a dialog that is gone.
BENCHMARK(BM_Find)->Apply(FindArguments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Statistics)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
