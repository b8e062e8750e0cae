#pragma once
// Each playlist format's writer and reader, one file per format in this folder, and the table
// that picks them by format (FormatWriterOf, EntryFinderOf).

#include "playlists/playlist_entries.h"
#include "playlists/playlist_formats.h"

struct PlaylistCodec {
  const PlaylistFormatWriter* writer;  // null for the formats that are only read
  FindEntries find;
};

extern const PlaylistCodec kAsxCodec;
extern const PlaylistCodec kPdlCodec;
extern const PlaylistCodec kM3uCodec;
extern const PlaylistCodec kPltCodec;
extern const PlaylistCodec kLstCodec;
extern const PlaylistCodec kWplCodec;
extern const PlaylistCodec kM3u8Codec;
extern const PlaylistCodec kPlsCodec;

const PlaylistCodec& PlaylistCodecOf(PlaylistFormat format);
