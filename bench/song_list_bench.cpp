// The Song List on a generated library of 100,000 songs: copying every song into it, each
// column's sort, the tree marks, moving 1,000 selected rows, deleting 50,000 checked rows, and
// saving every row as a playlist (the write, then the read of the file back into the list).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "library/tables.h"
#include "platform/file_system.h"
#include "platform/ui/ui_list_view.h"
#include "platform/ui/ui_model.h"
#include "platform/ui/ui_tree_view.h"
#include "playlists/playlist_reader.h"
#include "playlists/playlist_writer.h"
#include "playlists/song_list.h"
#include "playlists/song_list_page.h"
#include "preferences/preferences.h"
#include "resources/program_resources.h"
#include "shell/program_state.h"
#include "support/bench_support.h"
#include "views/library_tree.h"

namespace {

// Times bulk operations on one large list, each benchmark calling the program's own list functions
// on real page controls. The library, tree and pages are built once and shared, while the list's
// rows are global state that one benchmark leaves to the next. Each benchmark therefore prepares
// the library first and then clears or refills the list itself, pausing the timer where that has
// to happen in every iteration.
constexpr int64_t kSongs = 100000;

// One library, its tree and the Song List page for the whole run.
void PrepareLibrary() {
  static bool prepared = false;
  if (prepared) return;
  ResetProgramState();
  platform::SetDeviceRoot(bench::ScratchFolder());
  InstallProgramResources();
  platform::CreateDialogWindow(kPageTemplate, 0, LibraryPageProc);
  platform::CreateDialogWindow(kPageTemplate, 0, SongListPageProc);
  bench::FillLibrary(bench::MakeLibrarySongs(kSongs));
  ViewOrder = kViewArtistAlbum;
  BuildLibraryTree();
  prepared = true;
}

// Every song in the Song List, checked, nothing selected.
void FillSongList() {
  ClearSongList();
  CopyAllSongsToSongList();
}

// The rows put in a random order (by a random rank per entry).
void ShuffleRows() {
  std::vector<uint32_t> rank(static_cast<size_t>(SongListTable.count));
  std::iota(rank.begin(), rank.end(), 0u);
  // The fixed seed gives the same ranks for the same row count, so every sort starts from the same
  // order. Row parameters index the ranks and must stay below the table's count.
  std::shuffle(rank.begin(), rank.end(), std::mt19937(7));
  platform::ListSortRows(SongListControl(), [&rank](uint64_t a, uint64_t b) {
    return rank[a] < rank[b] ? -1 : (rank[a] > rank[b] ? 1 : 0);
  });
}

void BM_CopyAllSongs(benchmark::State& state) {
  PrepareLibrary();
  for (auto _ : state) {
    state.PauseTiming();
    ClearSongList();
    state.ResumeTiming();
    CopyAllSongsToSongList();
  }
  state.counters["rows"] = platform::ListRowCount(SongListControl());
}

void BM_SortByColumn(benchmark::State& state) {
  PrepareLibrary();
  FillSongList();
  int column = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // Without a fresh shuffle, later iterations would sort rows that are already in order.
    state.PauseTiming();
    ShuffleRows();
    state.ResumeTiming();
    SortSongListByColumn(column);
  }
  static const char* const kTitles[] = {"check", "Song", "Album", "Artist", "Genre", "Trk",
                                        "Size", "Date", "Type", "Sort", "Path", "listSort"};
  state.SetLabel(kTitles[column]);
}

void BM_RefreshTreeMarks(benchmark::State& state) {
  PrepareLibrary();
  FillSongList();
  for (auto _ : state) RefreshTreeMarks();
  state.counters["nodes"] = platform::TreeItemCount(LibraryTreeView());
}

void BM_MoveSelection(benchmark::State& state) {
  PrepareLibrary();
  FillSongList();
  platform::WindowHandle list = SongListControl();
  int rows = platform::ListRowCount(list);
  // With 100,000 rows the step is 100, selecting rows 0, 100, up to 99,900. A list of 1 to 999
  // rows would make the step 0 and the loop endless.
  for (int row = 0; row < rows; row += rows / 1000) platform::ListSetRowSelected(list, row, true);
  bool down = state.range(0) != 0;
  for (auto _ : state) down ? MoveSongListSelectionDown() : MoveSongListSelectionUp();
  state.SetLabel(down ? "down, 1000 selected" : "up, 1000 selected");
}

void BM_DeleteChecked(benchmark::State& state) {
  PrepareLibrary();
  for (auto _ : state) {
    state.PauseTiming();
    FillSongList();
    platform::WindowHandle list = SongListControl();
    // Unchecking the odd rows leaves the even ones, half the list, to be deleted.
    for (int row = 1; row < platform::ListRowCount(list); row += 2) {
      platform::ListSetRowImage(list, row, kSongRowUnchecked);
    }
    state.ResumeTiming();
    DeleteCheckedSongListRows();  // the question is answered OK
  }
  state.counters["rows left"] = platform::ListRowCount(SongListControl());
}

// Saving every song as an M3U: the file written, then read back into the Song List.
void BM_SaveAllSongs(benchmark::State& state) {
  PrepareLibrary();
  Preferences.playlistType = 2;
  for (auto _ : state) {
    state.PauseTiming();
    FillSongList();
    state.ResumeTiming();
    benchmark::DoNotOptimize(WritePlaylist(u"\\saved.m3u", WriteMode::Save));
  }
  state.counters["rows"] = platform::ListRowCount(SongListControl());
}

// The read-back alone: the saved playlist read into an empty Song List.
void BM_ReadSavedPlaylist(benchmark::State& state) {
  PrepareLibrary();
  Preferences.playlistType = 2;
  FillSongList();
  WritePlaylist(u"\\saved.m3u", WriteMode::Save);
  for (auto _ : state) {
    state.PauseTiming();
    ClearSongList();
    state.ResumeTiming();
    benchmark::DoNotOptimize(ReadPlaylist(u"\\saved.m3u", kSongRowChecked));
  }
  state.counters["rows"] = platform::ListRowCount(SongListControl());
}

}  // namespace

BENCHMARK(BM_CopyAllSongs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByColumn)->DenseRange(0, kSongListColumnCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshTreeMarks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveSelection)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteChecked)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveAllSongs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSavedPlaylist)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
