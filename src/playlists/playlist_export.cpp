/*
 * Turns a device playlist into an extended M3U file of host paths. ExportHostPlaylist reads the
 * entries, resolves each through HostFileOf and gathers the text in memory before writing it in
 * one call. Entries without a usable host file go to `leftOut` and don't fail the export; `done`
 * becomes true only after the write succeeds. ExportHostPlaylistCopy chooses the target path and
 * passes on only success or failure.
 */
#include "playlists/playlist_export.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/device_config.h"
#include "platform/file_system.h"
#include "platform/host_paths.h"
#include "playlists/playlist_reader.h"
#include "text/device_paths.h"
#include "text/messages.h"
#include "text/text_helpers.h"

namespace {

// The host file of an entry when the device holds it: as a device path, else as the host
// path, file:// URI or relative path it may be.
std::optional<std::filesystem::path> HostFileOf(platform::DevicePathResolver& resolver,
                                                std::u16string_view devicePlaylist,
                                                std::u16string_view entry) {
  if (entry.starts_with(u'\\')) {
    // A failed lookup isn't final: the entry goes on to the playlist-based conversion below.
    if (std::optional<std::filesystem::path> host = resolver.ResolveFile(entry)) return host;
  }
  std::optional<std::u16string> device =
      platform::DevicePathForPlaylistEntry(devicePlaylist, entry);
  // Only a result that begins with a backslash is looked up; anything else counts as not held by
  // the device.
  return device && device->starts_with(u'\\') ? resolver.ResolveFile(*device) : std::nullopt;
}

}  // namespace

PlaylistExport ExportHostPlaylist(std::u16string_view devicePlaylist,
                                  const std::filesystem::path& hostFile) {
  PlaylistExport result;
  std::vector<std::u16string> paths;
  // The result returned here has `done` false and nothing in `leftOut`, and no file is written.
  if (ReadPlaylistPaths(devicePlaylist, paths) != 1) return result;
  std::string text = "#EXTM3U\n";
  platform::DevicePathResolver resolver;  // a playlist's songs lie in few folders
  for (const std::u16string& path : paths) {
    std::optional<std::filesystem::path> host = HostFileOf(resolver, devicePlaylist, path);
    // A line break in a name would split the entry.
    if (!host || host->empty() || host->string().find_first_of("\r\n") != std::string::npos) {
      result.leftOut.push_back(path);
      continue;
    }
    text += host->string();
    text += '\n';
    ++result.entries;
  }
  if (!platform::WriteHostFile(hostFile, text)) {
    ReportError(u"Couldn't write " + platform::NarrowToWide(hostFile.string()) +
                    u"!\r\nError Code " + DecimalText(platform::LastError()),
                4201);
    // `entries` and `leftOut` are already filled here, so callers must check `done` before relying
    // on them.
    return result;
  }
  result.done = true;
  return result;
}

std::optional<std::filesystem::path> ExportHostPlaylistCopy(std::u16string_view devicePlaylist) {
  std::filesystem::path folder = platform::HostCopyFolder();
  if (folder.empty()) return std::nullopt;
  std::u16string_view name = devicePlaylist.substr(FileNameStart(devicePlaylist));
  // Only the last extension goes: "Road.Trip.m3u" gives "Road.Trip". Without a dot, rfind returns
  // npos and the whole name stays; ".m3u" leaves nothing and takes the fallback name.
  std::u16string_view stem = name.substr(0, name.rfind(u'.'));
  if (stem.empty()) stem = u"Marrowtune";
  std::filesystem::path copy = folder / (platform::WideToNarrow(stem) + ".m3u8");
  if (!ExportHostPlaylist(devicePlaylist, copy).done) return std::nullopt;
  return copy;
}
