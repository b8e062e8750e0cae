#pragma once
// Reading a playlist file of any of the six formats, chosen by its extension. In Song List
// mode each entry is looked up among the library's songs and the song found is appended to
// the Song List; in view mode the entries' paths are collected as text, one per line.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/ui_types.h"

// Song List mode without `textControl`, else view mode: the text ("<path>\r\n" per entry) is
// put into the control. Returns 1 when the reading ran to its end (also after a reported read
// error or with an extension that is none of the six), 0 when the file could not be opened or
// closed, the path has no extension, or the reading was stopped (by the user at "File Not In
// Library", or at an entry whose file name has no ".").
int ReadPlaylist(std::u16string_view path, int checkImage, platform::WindowHandle textControl = 0);

// View mode into `paths` (one per entry, in file order) instead of a control: for the command
// line and the host copy of a playlist. The same results as ReadPlaylist.
int ReadPlaylistPaths(std::u16string_view path, std::vector<std::u16string>& paths);
