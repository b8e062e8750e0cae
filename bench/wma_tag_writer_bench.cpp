// The WMA tag writer on a 10 MB song: an edit that the Header Extension Object's padding
// absorbs (bytes written per edit as a counter, from the process's write count), an edit that
// must rewrite the whole file through a temporary file, and, as the yardstick, a copy of the
// same file through the same file calls (64 KB chunks to a temporary file that replaces
// another).

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "tags/wma_tag_writer.h"

#include "support/tag_writer_bench_support.h"

namespace {

// A fixture's header followed by its Data Object repeated to 10 MB (the writer copies what
// follows the header as it is).
std::string BigSong(const char* fixture) {
  const std::string bytes = bench::FixtureBytes(std::string("wma/") + fixture);
  uint64_t headerSize = 0;
  std::memcpy(&headerSize, bytes.data() + 16, sizeof headerSize);  // little-endian host
  std::string song = bytes.substr(0, headerSize);
  const std::string data = bytes.substr(headerSize);
  while (song.size() < bench::kBigSongBytes) song += data;
  return song;
}

void BM_WmaEditIntoPadding(benchmark::State& state) {
  bench::TagWriterDevice device(UpdateWmaTags, "wma");
  const std::string original = BigSong("padded_extension_first.wma");
  bench::CountBytesWrittenPerEdit(state, device, [&] {
    state.PauseTiming();
    device.Put(original);
    state.ResumeTiming();
  });
}
BENCHMARK(BM_WmaEditIntoPadding)->Unit(benchmark::kMicrosecond);

void BM_WmaRewrite(benchmark::State& state) {
  bench::TagWriterDevice device(UpdateWmaTags, "wma");
  const std::string original = BigSong("ffmpeg_tags.wma");
  bench::TimeEditsOf(state, device, original);
}
BENCHMARK(BM_WmaRewrite)->Unit(benchmark::kMillisecond);

// The yardstick: the same file copied through the same calls the rewrite makes.
void BM_WmaCopyFile(benchmark::State& state) {
  bench::TagWriterDevice device(UpdateWmaTags, "wma");
  const std::string original = BigSong("ffmpeg_tags.wma");
  device.Put(original);
  bench::CopySongFile(state, device, original.size());
}
BENCHMARK(BM_WmaCopyFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
