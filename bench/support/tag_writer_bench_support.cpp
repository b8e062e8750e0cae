/*
 * Runs a tag writer on a real file in a scratch folder and measures what it costs. Constructing a
 * TagWriterDevice points the platform's device root at that folder, empties the library tables and
 * prepares the edit. Put writes the song file from the host side, and Update opens the same file
 * by its device path and calls the writer once. The file must exist before the first Update or
 * copy, since both open only an existing one.
 */
#include "support/tag_writer_bench_support.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/file_system.h"
#include "support/bench_support.h"

namespace bench {

// A fixture that cannot be opened gives an empty string, not an error.
std::string FixtureBytes(const std::string& relativePath) {
  std::ifstream in(std::filesystem::path(MARROWTUNE_SOURCE_DIR) / "tests/fixtures" / relativePath,
                   std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TagWriterDevice::TagWriterDevice(FormatTagUpdate writer, const std::string& extension)
    : writer(writer), extension(extension), root(ScratchFolder()) {
  platform::SetDeviceRoot(root);
  // Emptied before the lookups below, so that the indexes kept in the song belong to the fresh
  // tables; the album lookup in turn needs the artist's index.
  ResetAllTables();
  song.Title = u"A Rather Longer Title Than Before Ω";
  song.ArtistIndex = FindOrAddArtist(u"Кино");
  song.AlbumIndex = FindOrAddAlbum(u"Ágætis byrjun", song.ArtistIndex);
  song.GenreIndex = 17;
  song.TrackNumber = 9;
  song.TrackText = u"9";
  // Widened character by character, which suits ASCII extensions: "mp3" gives "\song.mp3", the
  // file Put writes as "song.mp3" under the root.
  song.Path = u"\\song." + std::u16string(extension.begin(), extension.end());
}

void TagWriterDevice::Put(const std::string& bytes) const {
  // The stream is a temporary, so it is flushed and closed when the statement ends, before Update
  // opens the file unshared.
  std::ofstream(root / ("song." + extension), std::ios::binary | std::ios::trunc) << bytes;
}

bool TagWriterDevice::Update() {
  platform::File file = platform::CreateFile(song.Path, platform::Access::ReadWrite,
                                             platform::Share::None,
                                             platform::Disposition::OpenExisting);
  uint64_t size = 0;
  TagUpdateFlags flags;
  if (!file.Size(size) ||
      writer(file, size, song, false, flags) != FormatUpdateResult::Continue) {
    return false;
  }
  // Close stands first so that it runs even when a flag is false.
  return file.Close() && flags.UpdateOk && flags.IoOk;
}

void CountBytesWrittenPerEdit(benchmark::State& state, TagWriterDevice& device,
                              const std::function<void()>& beforeEach) {
  int64_t written = 0;
  for (auto _ : state) {
    if (beforeEach) beforeEach();
    // Read after beforeEach, so that bytes written while restoring the file stay out of the sum.
    const int64_t before = BytesWrittenSoFar();
    if (!device.Update()) state.SkipWithError("update failed");
    written += BytesWrittenSoFar() - before;
  }
  state.counters["bytes_written_per_edit"] =
      benchmark::Counter(double(written) / double(state.iterations()));
}

void TimeEditsOf(benchmark::State& state, TagWriterDevice& device, const std::string& original) {
  for (auto _ : state) {
    state.PauseTiming();
    // Without this, the second iteration would edit the first one's output, whose tag already
    // holds the new texts.
    device.Put(original);
    state.ResumeTiming();
    if (!device.Update()) state.SkipWithError("update failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(original.size()));
}

void CopySongFile(benchmark::State& state, const TagWriterDevice& device, uint64_t songBytes) {
  const std::u16string extension(device.extension.begin(), device.extension.end());
  const std::u16string copyPath = u"\\copy." + extension;
  // Gives the first iteration an existing target to replace, as the later ones have.
  std::ofstream(device.root / ("copy." + device.extension)) << "x";
  std::vector<uint8_t> chunk(64 * 1024);
  for (auto _ : state) {
    platform::File in = platform::CreateFile(device.song.Path, platform::Access::Read,
                                             platform::Share::None,
                                             platform::Disposition::OpenExisting);
    const std::u16string temporary = platform::TemporaryPathBeside(copyPath);
    platform::File out = platform::CreateFile(temporary, platform::Access::Write,
                                              platform::Share::None,
                                              platform::Disposition::CreateNew);
    uint32_t got = 0;
    uint32_t put = 0;
    // A short last chunk is written at its own length: 150,000 bytes go as 65,536, 65,536 and
    // 18,928.
    while (in.Read(chunk.data(), uint32_t(chunk.size()), got) && got > 0) {
      out.Write(chunk.data(), got, put);
    }
    out.Close();
    in.Close();
    if (!platform::ReplaceFileWith(temporary, copyPath)) state.SkipWithError("copy failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(songBytes));
}

}  // namespace bench
