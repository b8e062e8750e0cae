// The playlist reader and writer at library scale: reading a 10,000-entry M3U against a library
// of 100,000 songs into the Song List (half the entries found by path, half by file name), and
// writing a Song List of 100,000 checked rows in each player type, on a scratch device.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "formats/playlist_types.h"
#include "library/tables.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/ui_list_view.h"
#include "platform/ui/ui_model.h"
#include "playlists/playlist_hooks.h"
#include "playlists/playlist_reader.h"
#include "playlists/playlist_writer.h"
#include "playlists/song_list.h"
#include "preferences/preferences.h"
#include "support/bench_support.h"
#include "text/device_paths.h"
#include "text/text_helpers.h"

namespace {

constexpr int64_t kLibrarySongs = 100000;

// One library and one scratch device for the whole run.
void PrepareLibrary() {
  static bool prepared = false;
  if (prepared) return;
  platform::SetDeviceRoot(bench::ScratchFolder());
  bench::FillLibrary(bench::MakeLibrarySongs(kLibrarySongs));
  prepared = true;
}

// "\list.m3u": `entries` songs spread over the library, every other one under a folder the
// library does not have (so that only the name pass finds it).
void WriteM3u(int64_t entries) {
  std::ofstream out(bench::ScratchFolder() / "list.m3u", std::ios::binary);
  out << "#EXTM3U\r\n";
  for (int64_t i = 0; i < entries; ++i) {
    const SongRecord& song = SongTable[static_cast<int32_t>(i * SongTable.count / entries)];
    std::u16string path = song.Path;
    if (i % 2 == 1) path = u"\\Elsewhere\\" + path.substr(FileNameStart(path));
    out << "#EXTINF:-1," << platform::WideToNarrow(song.Title) << "\r\n"
        << platform::WideToNarrow(path) << "\r\n";
  }
}

void BM_ReadM3uIntoSongList(benchmark::State& state) {
  PrepareLibrary();
  WriteM3u(state.range(0));
  Preferences.showWarnings = false;
  for (auto _ : state) {
    ClearSongList();
    benchmark::DoNotOptimize(ReadPlaylist(u"\\list.m3u", 0));
  }
  state.counters["rows"] = SongListTable.count;
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A Song List view of `rows` checked rows over the library's first songs.
void PrepareSongList(int64_t rows) {
  static int64_t prepared = -1;
  if (prepared == rows) return;
  platform::ResetUiModel();
  ClearSongList();
  static constexpr platform::DialogTemplate kPage{117, u"", platform::kDsVisible, 0, 26, 240, 247};
  platform::WindowHandle page = platform::CreateDialogFromTemplate(
      kPage, 0, [](platform::WindowHandle, const platform::Message&) { return false; });
  platform::WindowHandle list =
      platform::CreateControl(page, {1004, platform::ControlKind::ListView, u"", 0, 21, 240, 205});
  platform::ListInsertColumn(list, 0, {u"", 20, platform::Alignment::Left, true});
  for (int64_t row = 0; row < rows; ++row) {
    AppendSongListRow(static_cast<int32_t>(row % SongTable.count), 0);
    platform::ListInsertRow(list, static_cast<int>(row), 0, static_cast<uint64_t>(row));
  }
  PlaylistHooks hooks = DefaultPlaylistHooks();
  hooks.songListView = [list] { return list; };
  SetPlaylistHooks(std::move(hooks));
  prepared = rows;
}

void BM_WritePlaylist(benchmark::State& state) {
  PrepareLibrary();
  PrepareSongList(state.range(1));
  Preferences.playlistType = static_cast<int32_t>(state.range(0));
  Preferences.repeat = Preferences.shuffle = false;
  const std::u16string path =
      u"\\written" + std::u16string(PlaylistTypeOf(Preferences.playlistType).extension);
  for (auto _ : state) benchmark::DoNotOptimize(WritePlaylist(path, WriteMode::PlayCheckedRows));
  std::error_code ignored;
  state.counters["bytes"] =
      static_cast<double>(std::filesystem::file_size(*platform::ResolveDevicePath(path), ignored));
  state.SetItemsProcessed(state.iterations() * state.range(1));
}

void WriteArguments(benchmark::internal::Benchmark* b) {
  for (int64_t type = 0; type < 7; ++type) b->Args({type, 100000});
}

}  // namespace

BENCHMARK(BM_ReadM3uIntoSongList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePlaylist)->Apply(WriteArguments)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
