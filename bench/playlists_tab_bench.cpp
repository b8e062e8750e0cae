// The Playlists tab with 10,000 playlists on its real page: each column sort, and the "already
// listed" check a save makes, looked up for every listed path.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "library/tables.h"
#include "platform/ui/ui_list_view.h"
#include "platform/ui/ui_model.h"
#include "playlists/playlists_tab.h"
#include "resources/program_resources.h"
#include "scan/song_intake.h"
#include "text/device_paths.h"
#include "text/text_helpers.h"

namespace {

constexpr int32_t kPlaylists = 10000;

// The page and its rows, made once: names in an order the sorts must change.
void PreparePlaylists() {
  static bool prepared = false;
  if (prepared) return;
  prepared = true;
  InstallProgramResources();
  platform::CreateDialogWindow(kPageTemplate, 0, PlaylistsPageProc);
  ResetAllTables();
  for (int32_t i = 0; i < kPlaylists; ++i) {
    std::u16string name = u"Mix " + DecimalText((i * 7919) % kPlaylists);
    std::u16string path = u"\\Playlists\\" + DecimalText(i % 97) + u"\\" + name + u".m3u";
    AddPlaylistToIndex(path, path.substr(FileNameStart(path)));
    AddPlaylistRow(PlaylistIndexTable.count - 1);  // the row the shell's hook adds
    if (i % 3 == 0) platform::ListSetRowImage(PlaylistsControl(), i, kPlaylistChecked);
  }
}

void BM_SortPlaylistsByColumn(benchmark::State& state) {
  PreparePlaylists();
  int column = static_cast<int>(state.range(0));
  for (auto _ : state) {
    ClickPlaylistsColumn(column);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SortPlaylistsByColumn)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_PlaylistListedForEveryPath(benchmark::State& state) {
  PreparePlaylists();
  for (auto _ : state) {
    int32_t listed = 0;
    for (int32_t i = 0; i < PlaylistIndexTable.count; ++i) {
      listed += PlaylistListed(PlaylistIndexTable[i].Path);
    }
    benchmark::DoNotOptimize(listed);
  }
}
BENCHMARK(BM_PlaylistListedForEveryPath)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
