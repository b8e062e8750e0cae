#include "playlists/formats/playlist_codecs.h"

#include <array>

namespace {

// Indexed by PlaylistFormat.
constexpr std::array<const PlaylistCodec*, kPlaylistFormatCount> kPlaylistCodecs{
    &kAsxCodec, &kPdlCodec, &kM3uCodec,  &kPltCodec,
    &kLstCodec, &kWplCodec, &kM3u8Codec, &kPlsCodec};
static_assert(static_cast<size_t>(PlaylistFormat::Pls) + 1 == kPlaylistFormatCount);

}  // namespace

const PlaylistCodec& PlaylistCodecOf(PlaylistFormat format) {
  size_t index = static_cast<size_t>(format);
  if (index >= kPlaylistCodecs.size()) index = static_cast<size_t>(PlaylistFormat::Lst);
  return *kPlaylistCodecs[index];
}

// No player type writes the formats that are only read; LST's plain lines stand in.
const PlaylistFormatWriter& FormatWriterOf(PlaylistFormat format) {
  const PlaylistCodec& codec = PlaylistCodecOf(format);
  return codec.writer ? *codec.writer : *kLstCodec.writer;
}

FindEntries EntryFinderOf(PlaylistFormat format) { return PlaylistCodecOf(format).find; }
