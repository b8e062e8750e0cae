// Fuzzes the host copy of a playlist: the input, as a playlist of a format its first byte
// chooses, is exported over an earlier copy. The copy holds exactly the entries the reader
// found that lie on the device, one host path beneath the device root per line; a failed
// export keeps the earlier copy; no temporary file stays.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/code_page.h"
#include "playlists/playlist_export.h"
#include "playlists/playlist_reader.h"
#include "resources/program_resources.h"

namespace {

constexpr const char* kExtensions[] = {"asx", "pdl", "m3u", "plt", "lst", "wpl", "m3u8", "pls"};
constexpr std::string_view kEarlierCopy = "#EXTM3U\nearlier\n";

std::string ReadHost(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    InstallProgramResources();
    std::filesystem::create_directories(fuzz::DeviceFolder() / "Music" / "Sub");
    for (const char* song : {"Music/a.mp3", "Music/Sub/b.ogg", "Music/Ünï.wma"}) {
      std::ofstream(fuzz::DeviceFolder() / song) << "song";
    }
    return true;
  }();
  if (!ready || size == 0) return 0;
  const std::string name = std::string("list.") + kExtensions[data[0] % std::size(kExtensions)];
  platform::File input = fuzz::OpenInput(data + 1, size - 1, name.c_str());
  input.Close();
  const std::u16string playlist = u"\\" + platform::NarrowToWide(name);
  const std::filesystem::path copyFolder = fuzz::DeviceFolder().parent_path() /
                                           (fuzz::DeviceFolder().filename().string() + "-copy");
  std::filesystem::create_directories(copyFolder);
  const std::filesystem::path copy = copyFolder / "list.m3u8";
  std::ofstream(copy, std::ios::binary | std::ios::trunc) << kEarlierCopy;

  std::vector<std::u16string> paths;
  const bool read = ReadPlaylistPaths(playlist, paths) == 1;
  platform::ClearMessageLog();
  const PlaylistExport result = ExportHostPlaylist(playlist, copy);
  const std::string written = ReadHost(copy);
  if (!result.done) {
    if (read || written != kEarlierCopy) __builtin_trap();
  } else {
    if (!read || static_cast<size_t>(result.entries) + result.leftOut.size() != paths.size()) {
      __builtin_trap();
    }
    if (!written.starts_with("#EXTM3U\n") || written.back() != '\n') __builtin_trap();
    const std::string root = platform::DeviceRoot().string() + "/";
    int32_t lines = 0;
    for (size_t at = 8; at < written.size(); ++lines) {
      const size_t end = written.find('\n', at);
      const std::string line = written.substr(at, end - at);
      if (!line.starts_with(root) || line.find('\r') != std::string::npos) __builtin_trap();
      at = end + 1;
    }
    if (lines != result.entries) __builtin_trap();
  }
  for (const auto& entry : std::filesystem::directory_iterator(copyFolder)) {
    if (entry.path().filename() != "list.m3u8") __builtin_trap();
  }
  fuzz::FinishInput();
  return 0;
}
