#pragma once
// A generated device of song files for the scan benchmarks: MP3 (ID3v2.3 tag and MPEG frames),
// WMA (ASF header with both description objects and a data object) and Ogg Vorbis (pages with
// the three Vorbis headers and audio), with realistic tags, in folders several levels deep:
// "\Storage Card\Music\<Artist>\<Album>\<NN Title>.<ext>", plus a few playlists.

#include <cstdint>
#include <filesystem>
#include <string>

namespace bench {

struct SongDeviceSummary {
  int64_t songFiles = 0;
  int64_t playlistFiles = 0;
  int64_t bytes = 0;
};

// Writes `songCount` song files (one in three of each format) below `hostRoot`, which stands
// for the device's "\". The same count and seed give the same files.
SongDeviceSummary MakeSongDevice(const std::filesystem::path& hostRoot, int64_t songCount,
                                 uint32_t seed = 1);

// The byte images of one song file of each format, for tests of the generator itself.
std::string Mp3SongBytes(const std::string& artist, const std::string& album,
                         const std::string& title, const std::string& genre, int track);
std::string WmaSongBytes(const std::string& artist, const std::string& album,
                         const std::string& title, const std::string& genre, int track);
std::string OggSongBytes(const std::string& artist, const std::string& album,
                         const std::string& title, const std::string& genre, int track);

}  // namespace bench
