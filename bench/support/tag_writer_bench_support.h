#pragma once
// What the tag writer benchmarks share: the fixtures' bytes, a device holding one song file and
// the edit that every run writes to it, and the yardstick of a plain copy of the file.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "library/tables.h"
#include "tags/tag_update.h"

namespace bench {

// The size the benchmarks blow each fixture up to.
constexpr uint64_t kBigSongBytes = 10u << 20;

// The bytes of tests/fixtures/<relativePath>.
std::string FixtureBytes(const std::string& relativePath);

// A scratch device root holding "\song.<extension>", and the edit written to it: longer texts
// than the fixtures' with characters beyond U+00FF, genre 17 and track 9.
struct TagWriterDevice {
  TagWriterDevice(FormatTagUpdate writer, const std::string& extension);

  // Replaces the song file's bytes.
  void Put(const std::string& bytes) const;
  // Writes the edit without asking; true when it went through and the file closed.
  bool Update();

  FormatTagUpdate writer;
  std::string extension;
  std::filesystem::path root;
  SongRecord song;
};

// Times an edit of the device's song per iteration, each run after `beforeEach` (which pauses
// the timing itself for work that is not to be counted), and reports the bytes each edit wrote
// as the counter "bytes_written_per_edit".
void CountBytesWrittenPerEdit(benchmark::State& state, TagWriterDevice& device,
                              const std::function<void()>& beforeEach = {});

// Times an edit of `original` per iteration, the song file put back to it outside the timing
// before each, and reports the bytes of `original` as the bytes processed.
void TimeEditsOf(benchmark::State& state, TagWriterDevice& device, const std::string& original);

// The yardstick: the device's song copied through the file calls a rewrite makes (64 KB
// chunks to a temporary file that then replaces "\copy.<extension>").
void CopySongFile(benchmark::State& state, const TagWriterDevice& device, uint64_t songBytes);

}  // namespace bench
