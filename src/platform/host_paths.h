#pragma once
// Host paths that name something on the device: an absolute path of this machine under the
// device root or a mapped network share, a file:// URI, or a path relative to a playlist's
// folder (as other programs' playlists and the user's command lines hold them), turned into
// the device paths they stand for.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A host folder the device shows, and the device path it shows it at ("" for the root, whose
// names follow "\" directly; "\NETWORK\<name>" for a share).
struct HostBinding {
  std::u16string devicePrefix;
  std::filesystem::path hostFolder;
};

// Every host folder the device shows now: the device root (once one is set), then each mapped
// share while the network root is present.
std::vector<HostBinding> HostBindings();

// The device path of an absolute host path ("/home/u/device/Music/a.mp3" gives
// "\Music\a.mp3"); "." and ".." are taken as the host takes them, and a path through a link to
// a bound folder is found as well. The deepest binding that holds the path wins. nullopt for a
// relative path, a path outside every binding, or one with a name the device cannot show (a
// name holding "\").
std::optional<std::u16string> DevicePathForHostPath(std::string_view hostPath);

// The device path of a "file:" URI: "file:///path", "file://localhost/path" or "file:/path",
// with percent escapes ("%20") decoded, then as DevicePathForHostPath. nullopt for another
// host or scheme.
std::optional<std::u16string> DevicePathForFileUri(std::string_view uri);

// `relative` ("Music/a.mp3", "..\Other\b.mp3", either slash) taken from the device folder of
// `playlistPath` (its text up to the last "\"). nullopt when ".." would leave the device or
// `relative` is empty or absolute.
std::optional<std::u16string> DevicePathRelativeTo(std::u16string_view playlistPath,
                                                   std::u16string_view relative);

// A playlist entry in any of the three forms above (a file:// URI, an absolute host path, a
// path relative to the playlist's folder); nullopt for an entry that is none of them, such as
// a device path ("\Music\a.mp3"), or that names nothing on the device.
std::optional<std::u16string> DevicePathForPlaylistEntry(std::u16string_view playlistPath,
                                                         std::u16string_view entry);

// A path as the user types it on a command line: an absolute host path under a binding gives
// its device path; any other text is a device path, forward slashes taken as backslashes.
// nullopt (a host path elsewhere) for an absolute path outside every binding whose first name
// exists on this machine ("/tmp/x.m3u"); "/My Documents/x.m3u" stays a device path.
std::optional<std::u16string> DevicePathForArgument(std::string_view argument);

// Where the device is, for a message: "\ is /home/u/device", and "\NETWORK\Share is /mnt/s"
// for each share, joined by "; ".
std::string DeviceWhereabouts();

}  // namespace platform
