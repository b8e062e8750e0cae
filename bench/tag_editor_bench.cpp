// Opening the song tag editor on large libraries: the artist and genre lists filled, the song's
// albums listed and its names chosen, then Cancel. The artist list of n names is filled with one
// sort, so 4 times the songs should cost about 4 to 5 times as much, not 16.

#include <benchmark/benchmark.h>

#include "platform/ui/message_box.h"
#include "platform/ui/ui_headless.h"
#include "platform/ui/ui_model.h"
#include "resources/program_resources.h"
#include "support/bench_support.h"
#include "tags/tag_editor.h"
#include "tags/tag_update.h"

namespace {

void BM_OpenTagEditor(benchmark::State& state) {
  platform::ResetUiModel();
  InstallProgramResources();
  ResetAllTables();
  bench::FillLibrary(bench::MakeLibrarySongs(state.range(0)));
  int32_t song = SongTable.count / 2;
  for (auto _ : state) {
    EditedSong = SongTable[song];
    platform::ScriptDialog(kTagEditorDialog, {platform::TapAction(platform::kIdCancel)});
    benchmark::DoNotOptimize(RunSongTagEditor(song));
  }
  state.counters["artists"] = ArtistTable.count;
}
// Enough runs that the first, which pays for the memory the setup freed, does not count alone.
BENCHMARK(BM_OpenTagEditor)
    ->Arg(100'000)
    ->Arg(400'000)
    ->Arg(1'600'000)
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
