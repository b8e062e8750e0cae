#pragma once
// The seven player types a playlist is written for (the preference `playlistType`): the file
// extension of each, its format, the file name a Play Selection writes, and the file names the
// playlist index leaves out.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The six file formats the player types write (types 2 and 5 share the M3U format), and two of
// other programs that are read and listed but never written: M3U8 (UTF-8 lines) and PLS
// ("FileN=" lines).
enum class PlaylistFormat { Asx, Pdl, M3u, Plt, Lst, Wpl, M3u8, Pls };

// True for M3U8 and PLS, whose entries are host paths, file:// URIs or paths relative to the
// playlist more often than device paths.
bool IsOtherProgramsFormat(PlaylistFormat format);

struct PlaylistTypeInfo {
  std::u16string_view extension;          // with its dot: ".asx"
  PlaylistFormat format;
  std::u16string_view playSelectionName;  // "Marrowtune.asx"
  // Files of this type's extension that the playlist index leaves out (empty for none):
  // the program's own Play Selection files and the players' own lists.
  std::array<std::u16string_view, 2> leftOutOfIndex;
};


// Indexed by `playlistType` (0 to 6).
extern const std::array<PlaylistTypeInfo, 7> kPlaylistTypes;

// The type's record; a value outside 0 to 6 gives type 0.
const PlaylistTypeInfo& PlaylistTypeOf(int32_t playlistType);

// `path` with its file name's extension (from the name's last ".", when it has one) replaced by
// the type's: "\Lists\party.m3u" gives "\Lists\party.asx" for type 0. A "." in a folder name
// is no extension.
std::u16string WithPlaylistTypeExtension(std::u16string_view path, int32_t playlistType);

// The format of a file by its extension without the dot ("M3U", "wpl", "m3u8", "pls"),
// compared without regard to case; nullopt for any other extension.
std::optional<PlaylistFormat> PlaylistFormatOfExtension(std::u16string_view extension);

// True when `fileName` (compared without regard to case) is one of the names the playlist
// index leaves out for files of this extension (without the dot).
bool IsLeftOutOfPlaylistIndex(std::u16string_view fileName, std::u16string_view extension);
