#pragma once
// Reading a playlist file of any of the six formats, or an M3U8 or PLS file of another
// program, chosen by its extension. In Song List mode each entry is looked up among the
// library's songs (by its whole path, then by its file name) and the song found is appended
// to the Song List; in view mode the entries' paths are collected as text, one per line.
//
// Entries that are host paths: in M3U8 and PLS an entry that is an absolute host path under
// the device root or a share, a file:// URI or a path relative to the playlist's folder is
// taken as the device path it names (also in view mode) before it is looked up. In the six
// formats an entry is looked up as it stands, and only one that is not found so is looked up
// once more as the device path it names, when it names one.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/ui_types.h"

// Song List mode without `textControl`, else view mode: the text ("<path>\r\n" per entry) is
// put into the control. Returns 1 when the reading ran to its end (also after a reported read
// error or with an extension that is none of the eight), 0 when the file could not be opened
// or closed, the path has no extension, or the reading was stopped (by the user at "File Not
// In Library", or, in the six formats, at an entry whose file name has no ".").
int ReadPlaylist(std::u16string_view path, int checkImage, platform::WindowHandle textControl = 0);

// View mode into `paths` (one per entry, in file order) instead of a control: for the command
// line and the host copy of a playlist. The same results as ReadPlaylist.
int ReadPlaylistPaths(std::u16string_view path, std::vector<std::u16string>& paths);

// Why a Song List mode reading stopped before the file's end.
enum class ReadingStop {
  None,
  NoFileName,  // an entry whose file name has no "." (a blank line, a comment)
  Cancelled,   // the user answered Cancel at "File Not In Library"
};

// What a Song List mode reading did.
struct PlaylistReading {
  int32_t entries = 0;  // entries found, the one the reading stopped at included
  int32_t songs = 0;    // songs appended to the Song List
  ReadingStop stop = ReadingStop::None;
  std::u16string stopEntry;  // the entry the reading stopped at, as the file holds it
};

// ReadPlaylist in Song List mode, telling what the reading did.
int ReadPlaylistToSongList(std::u16string_view path, int checkImage, PlaylistReading& reading);
