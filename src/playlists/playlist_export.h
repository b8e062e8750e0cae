#pragma once
// The host copy of a device playlist: an M3U8 file (UTF-8, LF line ends) whose entries are the
// host paths of the playlist's device paths, so that a player of the host can play it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include <string>
#include <vector>

struct PlaylistExport {
  bool done = false;
  int32_t entries = 0;  // entries written
  // Entries left out, as the playlist holds them: no song of the device (not a device path,
  // one that leaves the device, or a file that is not there).
  std::vector<std::u16string> leftOut;
};

// Reads `devicePlaylist` as the playlist contents view does and writes the copy to
// `hostFile`; an entry that is not found as it stands is taken as the host path, file:// URI
// or relative path it may be, as the reader does. Failures are reported (the reader's
// messages, or "Couldn't write ...").
PlaylistExport ExportHostPlaylist(std::u16string_view devicePlaylist,
                                  const std::filesystem::path& hostFile);

// The copy made in the user's copy folder (platform::HostCopyFolder), named after the playlist
// with the extension ".m3u8" ("Marrowtune.asx" gives "Marrowtune.m3u8"), for a host player to
// open. nullopt when it could not be made (a failure was reported, or there is no such folder).
std::optional<std::filesystem::path> ExportHostPlaylistCopy(std::u16string_view devicePlaylist);
