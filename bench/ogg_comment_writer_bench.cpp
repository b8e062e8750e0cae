// The Ogg Vorbis comment writer on a 10 MB song: an edit that fits in the comment packet
// (bytes written per edit as a counter, from the process's write count), a growth that moves
// the later pages (the file rewritten through a temporary copy), a growth that lays the header
// pages out anew and renumbers every later page, and, as the yardstick, the same file copied
// whole through the same temporary-file rewrite.

#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "formats/byte_window.h"
#include "formats/ogg.h"
#include "platform/file_system.h"
#include "tags/ogg_comment_writer.h"

#include "support/tag_writer_bench_support.h"

namespace {

// A fixture's pages up to its first audio page, then that audio page again and again (each
// with the next sequence number) to 10 MB, then its last page: a sound stream of 10 MB.
std::string BigSong(const char* fixture) {
  const std::string bytes = bench::FixtureBytes(std::string("ogg/") + fixture);
  const std::span<const uint8_t> b(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  ByteWindow window(b);
  std::vector<OggPage> pages;
  std::optional<OggPage> page;
  for (uint64_t pos = 0; ReadOggPage(window, pos, page) && page; pos = page->End()) {
    pages.push_back(*page);
  }
  const OggPage& audio = pages[pages.size() - 2];
  const OggPage& last = pages.back();
  std::string song = bytes.substr(0, audio.offset);
  uint32_t sequence = audio.header.sequence;
  auto append = [&](const OggPage& source) {
    std::vector<uint8_t> copy(b.begin() + ptrdiff_t(source.offset), b.begin() + ptrdiff_t(source.End()));
    RenumberOggPage(copy, sequence++);
    song.append(copy.begin(), copy.end());
  };
  while (song.size() < bench::kBigSongBytes) append(audio);
  append(last);
  return song;
}

void BM_InPlaceEdit(benchmark::State& state) {
  bench::TagWriterDevice device(UpdateOggComments, "ogg");
  device.Put(BigSong("writer_noise.ogg"));
  device.song.Title = u"Short A";
  device.Update();  // from here on the packet keeps its size: every edit is in place
  bool flip = false;
  bench::CountBytesWrittenPerEdit(state, device, [&] {
    device.song.Title = (flip = !flip) ? u"Short B" : u"Short A";
  });
}
BENCHMARK(BM_InPlaceEdit)->Unit(benchmark::kMicrosecond);

// `fixture`'s header grows: the later pages are moved (writer_noise, one header page before
// and after) or renumbered too (writer_picture, three header pages become one).
void GrowingEdit(benchmark::State& state, const char* fixture) {
  bench::TagWriterDevice device(UpdateOggComments, "ogg");
  const std::string original = BigSong(fixture);
  bench::TimeEditsOf(state, device, original);
}

void BM_PageMove(benchmark::State& state) { GrowingEdit(state, "writer_noise.ogg"); }
BENCHMARK(BM_PageMove)->Unit(benchmark::kMillisecond);

void BM_HeaderAnewAndRenumbered(benchmark::State& state) {
  GrowingEdit(state, "writer_picture.ogg");
}
BENCHMARK(BM_HeaderAnewAndRenumbered)->Unit(benchmark::kMillisecond);

// The yardstick: the whole file copied through the rewrite the writer uses.
void BM_CopyFile(benchmark::State& state) {
  bench::TagWriterDevice device(UpdateOggComments, "ogg");
  const std::string original = BigSong("writer_noise.ogg");
  for (auto _ : state) {
    state.PauseTiming();
    device.Put(original);
    state.ResumeTiming();
    platform::File file = platform::CreateFile(device.song.Path, platform::Access::ReadWrite,
                                               platform::Share::None,
                                               platform::Disposition::OpenExisting);
    SongFileRewrite copy(file);
    if (!copy.Begin(original.size()) || !copy.CopyOriginal(0, original.size()) ||
        !copy.Commit()) {
      state.SkipWithError("copy failed");
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(original.size()));
}
BENCHMARK(BM_CopyFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
