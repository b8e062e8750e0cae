// Fuzzes the playlist entry finders of every format with whole files, read in pieces of
// changing size so that lines and records fall across the reads.

#include <algorithm>
#include <cstring>

#include "formats/playlist_types.h"
#include "playlists/playlist_entries.h"

namespace {

constexpr PlaylistFormat kFormats[] = {PlaylistFormat::Asx, PlaylistFormat::Pdl,
                                       PlaylistFormat::M3u, PlaylistFormat::Plt,
                                       PlaylistFormat::Lst, PlaylistFormat::Wpl,
                                       PlaylistFormat::M3u8, PlaylistFormat::Pls};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (PlaylistFormat format : kFormats) {
    size_t offset = 0;
    uint32_t piece = 1;
    ReadBytes read = [&](void* buffer, uint32_t count, uint32_t& got) {
      got = static_cast<uint32_t>(std::min<size_t>({count, size - offset, piece}));
      std::memcpy(buffer, data + offset, got);
      offset += got;
      piece = piece * 7 % 4099 + 1;
      return true;
    };
    size_t units = 0;
    TakeEntry take = [&](std::u16string_view path) {
      // No entry is longer than the bytes it came from.
      units += path.size();
      if (path.size() > kPlaylistLineLimit || units > size) __builtin_trap();
      return true;
    };
    EntryFinderOf(format)(read, take);
  }
  return 0;
}
