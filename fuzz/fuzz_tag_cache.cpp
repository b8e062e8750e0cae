// Fuzzes the tag cache reader with damaged caches: a small device's cache, made by a real
// rebuild, is damaged by the input (bytes changed, cut short, or replaced), and a rebuild that
// reads it must save the library a full read of the song files saves, byte for byte.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz_support.h"
#include "library/database_file.h"
#include "platform/code_page.h"
#include "platform/device_config.h"
#include "resources/program_resources.h"
#include "scan/scan_sequence.h"
#include "views/library_tree.h"

namespace {

using namespace std::string_literals;

// An ID3v2.3 tag of title, artist and genre before some audio bytes.
std::string Mp3(const std::string& title, const std::string& artist, const std::string& genre) {
  auto frame = [](const std::string& id, const std::string& text) {
    const std::string body = '\0' + text;
    const auto n = static_cast<uint32_t>(body.size());
    return id + std::string{char(n >> 24), char(n >> 16), char(n >> 8), char(n)} + "\0\0"s + body;
  };
  const std::string frames = frame("TIT2", title) + frame("TPE1", artist) + frame("TCON", genre);
  const auto n = static_cast<uint32_t>(frames.size());
  return "ID3\x03\0\0"s + char((n >> 21) & 0x7F) + char((n >> 14) & 0x7F) +
         char((n >> 7) & 0x7F) + char(n & 0x7F) + frames + std::string(600, '\x55');
}

// The same with an ID3v1 record only.
std::string Id3v1Mp3(const std::string& title, uint8_t genre) {
  std::string tag = "TAG" + title;
  tag.resize(127, '\0');
  tag += static_cast<char>(genre);
  return std::string(600, '\x55') + tag;
}

void WriteSong(const std::string& name, const std::string& bytes) {
  std::filesystem::create_directories(fuzz::DeviceFolder() / "Music");
  std::ofstream(fuzz::DeviceFolder() / "Music" / name, std::ios::binary) << bytes;
}

std::string ReadHost(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A whole rebuild, and the library it built as the library file's song lines and the genre
// names in the table's order.
std::string Rebuild() {
  if (!ResetAllTables()) abort();
  AppliedSortKey = -1;
  if (!RunScan(ScanKind::Library)) abort();
  platform::ClearMessageLog();
  std::string library;
  for (int32_t i = 0; i < SongTable.count; ++i) AppendSongLine(library, i);
  for (int32_t i = 0; i < GenreTable.count; ++i) {
    library += platform::WideToNarrow(GenreTable[i].Name) + '\n';
  }
  return library;
}

struct Device {
  std::filesystem::path cache;
  std::string fullRead;  // the library file a rebuild without the cache saves
  std::string cacheFile;  // the cache a rebuild wrote for it
};

const Device& TheDevice() {
  static const Device device = [] {
    Device made;
    InstallProgramResources();
    ResetProgramLocations();
    ResetPreferences();
    WriteSong("a.mp3", Mp3("First", "Ann", "Trip hop"));
    WriteSong("b.mp3", Mp3("Second", "Ann", "TRIP HOP"));
    WriteSong("c.mp3", Mp3("Third", "Ben", "Rock"));
    WriteSong("d.mp3", Id3v1Mp3("Fourth", 8));
    WriteSong("e.mp3", Id3v1Mp3("Fifth", 255));
    usleep(100000);  // files changed just before a rebuild are not cached
    made.cache = fuzz::DeviceFolder().parent_path() /
                 (fuzz::DeviceFolder().filename().string() + ".tag-cache");
    platform::SetTagCacheFile({});
    made.fullRead = Rebuild();
    platform::SetTagCacheFile(made.cache);
    Rebuild();
    made.cacheFile = ReadHost(made.cache);
    atexit([] {
      std::error_code ignored;
      std::filesystem::remove(platform::TagCacheFile(), ignored);
    });
    return made;
  }();
  return device;
}

// The cache damaged by the input. Its first byte chooses how: 0 replaces the whole file by the
// rest, 1 cuts the file at a place and appends the rest, anything else changes bytes (each
// three bytes of the rest: a place and a byte put there).
std::string Damaged(const std::string& cache, const uint8_t* data, size_t size) {
  if (size == 0) return cache;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 3) {
    case 0: return rest;
    case 1: {
      const size_t cut = rest.empty() ? 0 : static_cast<uint8_t>(rest[0]) * cache.size() / 256;
      return cache.substr(0, cut) + rest.substr(std::min<size_t>(rest.size(), 1));
    }
    default: {
      std::string damaged = cache;
      for (size_t i = 0; i + 3 <= rest.size() && !damaged.empty(); i += 3) {
        const size_t at = static_cast<uint8_t>(rest[i]) << 8 | static_cast<uint8_t>(rest[i + 1]);
        const size_t place = at % damaged.size();
        damaged[place] = rest[i + 2];
      }
      return damaged;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Device& device = TheDevice();
  std::ofstream(device.cache, std::ios::binary | std::ios::trunc)
      << Damaged(device.cacheFile, data, size);
  if (Rebuild() != device.fullRead) __builtin_trap();
  return 0;
}
