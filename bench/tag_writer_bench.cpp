// The MP3 tag writer on a 10 MB song: an edit that fits in the tag's padding (bytes written per
// edit as a counter, from the process's write count), an edit that must grow the tag (the
// whole file rewritten through a temporary file), and, as the yardstick, a copy of the same
// file through the same file calls (64 KB chunks to a temporary file that replaces another).

#include <benchmark/benchmark.h>

#include <string>

#include "tags/mp3_tag_writer.h"

#include "support/tag_writer_bench_support.h"

namespace {

// A fixture's tag followed by its audio repeated to 10 MB.
std::string BigSong(const char* fixture) {
  const std::string bytes = bench::FixtureBytes(std::string("mp3/") + fixture);
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t tagEnd = 10 + ((b[6] & 0x7F) << 21 | (b[7] & 0x7F) << 14 | (b[8] & 0x7F) << 7 |
                              (b[9] & 0x7F));
  std::string song = bytes.substr(0, tagEnd);
  const std::string audio = bytes.substr(tagEnd);
  while (song.size() < bench::kBigSongBytes) song += audio;
  return song;
}

void BM_InPlaceEdit(benchmark::State& state) {
  bench::TagWriterDevice device(UpdateMp3Tags, "mp3");
  device.Put(BigSong("mutagen_id3v23_utf16.mp3"));
  device.Update();  // the first edit appends the ID3v1 record; later ones are all in place
  bench::CountBytesWrittenPerEdit(state, device);
}
BENCHMARK(BM_InPlaceEdit)->Unit(benchmark::kMicrosecond);

void BM_EnlargingEdit(benchmark::State& state) {
  bench::TagWriterDevice device(UpdateMp3Tags, "mp3");
  const std::string original = BigSong("lame_id3v23.mp3");
  bench::TimeEditsOf(state, device, original);
}
BENCHMARK(BM_EnlargingEdit)->Unit(benchmark::kMillisecond);

// The yardstick: the same file copied through the same calls the rewrite makes.
void BM_CopyFile(benchmark::State& state) {
  bench::TagWriterDevice device(UpdateMp3Tags, "mp3");
  const std::string original = BigSong("lame_id3v23.mp3");
  device.Put(original);
  bench::CopySongFile(state, device, original.size());
}
BENCHMARK(BM_CopyFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
