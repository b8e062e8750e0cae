#pragma once
// The parts of a device path, by one rule: the folder runs up to and including the last "\" or
// ":" (a drive or share mark ends a folder as a backslash does), the file name is the rest; the
// extension is what follows the file name's last "." (a "." in a folder's name is none), the
// stem is the file name before that ".".
//   "\Music\Rock.Pop\song.live.mp3": folder "\Music\Rock.Pop\", name "song.live.mp3",
//   extension "mp3", stem "song.live".

#include <cstddef>
#include <optional>
#include <string_view>

// The index just after the last '\' or ':' (0 when there is neither).
size_t FileNameStart(std::u16string_view path);

std::u16string_view PathFolder(std::u16string_view path);
std::u16string_view PathFileName(std::u16string_view path);
// The extension without its dot; nullopt when the file name has no "." ("" after a final one).
std::optional<std::u16string_view> PathExtension(std::u16string_view path);
std::u16string_view PathStem(std::u16string_view path);
// The path with its file name's extension and dot taken off (the whole path without one).
std::u16string_view PathWithoutExtension(std::u16string_view path);
