/*
 * Answers questions about playlist formats by linear search of two tables: the player types, whose
 * extensions carry a dot, and a local one for M3U8 and PLS, whose extensions do not.
 */
#include "formats/playlist_types.h"

#include <algorithm>

#include "platform/code_page.h"
#include "text/device_paths.h"
#include "text/text_helpers.h"

namespace {

// The extension must not be empty: substr(1) would throw. The result views the caller's text.
std::u16string_view WithoutDot(std::u16string_view extension) { return extension.substr(1); }

struct OtherProgramsFormat {
  std::u16string_view extension;  // without the dot
  PlaylistFormat format;
};

constexpr std::array<OtherProgramsFormat, 2> kOtherProgramsFormats{{
    {u"m3u8", PlaylistFormat::M3u8},
    {u"pls", PlaylistFormat::Pls},
}};

}  // namespace

bool IsOtherProgramsFormat(PlaylistFormat format) {
  return std::any_of(kOtherProgramsFormats.begin(), kOtherProgramsFormats.end(),
                     [format](const OtherProgramsFormat& other) { return other.format == format; });
}

const PlaylistTypeInfo& PlaylistTypeOf(int32_t playlistType) {
  // The range is tested while the value is signed, so -1 gives type 0 instead of a huge index.
  if (playlistType < 0 || playlistType >= static_cast<int32_t>(kPlaylistTypes.size())) return kPlaylistTypes[0];
  return kPlaylistTypes[static_cast<size_t>(playlistType)];
}

std::u16string WithPlaylistTypeExtension(std::u16string_view path, int32_t playlistType) {
  // The type's extension brings its own dot, so none is added here.
  return std::u16string(PathWithoutExtension(path)) +
         std::u16string(PlaylistTypeOf(playlistType).extension);
}

std::optional<PlaylistFormat> PlaylistFormatOfExtension(std::u16string_view extension) {
  for (const PlaylistTypeInfo& type : kPlaylistTypes) {
    if (platform::EqualNoCase(extension, WithoutDot(type.extension))) return type.format;
  }
  for (const OtherProgramsFormat& other : kOtherProgramsFormats) {
    if (platform::EqualNoCase(extension, other.extension)) return other.format;
  }
  return std::nullopt;
}

bool IsLeftOutOfPlaylistIndex(std::u16string_view fileName, std::u16string_view extension) {
  for (const PlaylistTypeInfo& type : kPlaylistTypes) {
    // The loop goes on after a matching row, so types that share an extension all contribute their
    // names.
    if (!platform::EqualNoCase(extension, WithoutDot(type.extension))) continue;
    for (std::u16string_view name : type.leftOutOfIndex) {
      // An empty entry is passed over, so it cannot match an empty file name.
      if (!name.empty() && platform::EqualNoCase(fileName, name)) return true;
    }
  }
  return false;
}
