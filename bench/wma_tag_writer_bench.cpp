// The WMA tag writer on a 10 MB song: an edit that the Header Extension Object's padding
// absorbs (bytes written per edit as a counter, from the process's write count), an edit that
// must rewrite the whole file through a temporary file, and, as the yardstick, a copy of the
// same file through the same file calls (64 KB chunks to a temporary file that replaces
// another).

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "library/tables.h"
#include "platform/file_system.h"
#include "tags/wma_tag_writer.h"

#include "support/bench_support.h"

namespace {

constexpr uint64_t kSongBytes = 10u << 20;

std::string ReadHost(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fixture's header followed by its Data Object repeated to 10 MB (the writer copies what
// follows the header as it is).
std::string BigSong(const char* fixture) {
  const std::string bytes =
      ReadHost(std::filesystem::path(MARROWTUNE_SOURCE_DIR) / "tests/fixtures/wma" / fixture);
  uint64_t headerSize = 0;
  std::memcpy(&headerSize, bytes.data() + 16, sizeof headerSize);  // little-endian host
  std::string song = bytes.substr(0, headerSize);
  const std::string data = bytes.substr(headerSize);
  while (song.size() < kSongBytes) song += data;
  return song;
}

// Bytes this process has handed to write() so far.
int64_t BytesWrittenSoFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  int64_t value = 0;
  while (io >> key >> value) {
    if (key == "wchar:") return value;
  }
  return 0;
}

struct Device {
  std::filesystem::path root = bench::ScratchFolder();
  SongRecord song;
  Device() {
    platform::SetDeviceRoot(root);
    ResetAllTables();
    song.Title = u"A Rather Longer Title Than Before Ω";
    song.ArtistIndex = FindOrAddArtist(u"Кино");
    song.AlbumIndex = FindOrAddAlbum(u"Ágætis byrjun", song.ArtistIndex);
    song.GenreIndex = 17;
    song.TrackNumber = 9;
    song.TrackText = u"9";
    song.Path = u"\\song.wma";
  }
  void Put(const std::string& bytes) const {
    std::ofstream(root / "song.wma", std::ios::binary | std::ios::trunc) << bytes;
  }
  bool Update() {
    platform::File file = platform::CreateFile(song.Path, platform::Access::ReadWrite,
                                               platform::Share::None,
                                               platform::Disposition::OpenExisting);
    uint64_t size = 0;
    TagUpdateFlags flags;
    if (!file.Size(size)) return false;
    UpdateWmaTags(file, size, song, false, flags);
    return file.Close() && flags.UpdateOk && flags.IoOk;
  }
};

void BM_WmaEditIntoPadding(benchmark::State& state) {
  Device device;
  const std::string original = BigSong("padded_extension_first.wma");
  int64_t written = 0;
  for (auto _ : state) {
    state.PauseTiming();
    device.Put(original);
    state.ResumeTiming();
    const int64_t before = BytesWrittenSoFar();
    if (!device.Update()) state.SkipWithError("update failed");
    written += BytesWrittenSoFar() - before;
  }
  state.counters["bytes_written_per_edit"] =
      benchmark::Counter(double(written) / double(state.iterations()));
}
BENCHMARK(BM_WmaEditIntoPadding)->Unit(benchmark::kMicrosecond);

void BM_WmaRewrite(benchmark::State& state) {
  Device device;
  const std::string original = BigSong("ffmpeg_tags.wma");
  for (auto _ : state) {
    state.PauseTiming();
    device.Put(original);
    state.ResumeTiming();
    if (!device.Update()) state.SkipWithError("update failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(original.size()));
}
BENCHMARK(BM_WmaRewrite)->Unit(benchmark::kMillisecond);

// The yardstick: the same file copied through the same calls the rewrite makes.
void BM_WmaCopyFile(benchmark::State& state) {
  Device device;
  const std::string original = BigSong("ffmpeg_tags.wma");
  device.Put(original);
  std::ofstream(device.root / "copy.wma") << "x";
  std::vector<uint8_t> chunk(64 * 1024);
  for (auto _ : state) {
    platform::File in = platform::CreateFile(u"\\song.wma", platform::Access::Read,
                                             platform::Share::None,
                                             platform::Disposition::OpenExisting);
    const std::u16string temporary = platform::TemporaryPathBeside(u"\\copy.wma");
    platform::File out = platform::CreateFile(temporary, platform::Access::Write,
                                              platform::Share::None,
                                              platform::Disposition::CreateNew);
    uint32_t got = 0;
    uint32_t put = 0;
    while (in.Read(chunk.data(), uint32_t(chunk.size()), got) && got > 0) {
      out.Write(chunk.data(), got, put);
    }
    out.Close();
    in.Close();
    if (!platform::ReplaceFileWith(temporary, u"\\copy.wma")) state.SkipWithError("copy failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(original.size()));
}
BENCHMARK(BM_WmaCopyFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
