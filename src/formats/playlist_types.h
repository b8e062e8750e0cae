#pragma once
// Lookups in the player types' table (resources/player_types.h): a type's record, the format
// of a file by its extension, the file names the playlist index leaves out.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "resources/player_types.h"

// True for M3U8 and PLS, whose entries are host paths, file:// URIs or paths relative to the
// playlist more often than device paths.
bool IsOtherProgramsFormat(PlaylistFormat format);

// The type's record; a value outside 0 to kPlaylistTypeCount - 1 gives type 0.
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
