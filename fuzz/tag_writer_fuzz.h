#pragma once
// What the tag writer fuzz targets share: the input as the device file "\<name>", one fixed
// edit run through a writer, and the check that the writer either refused the file and left it
// as it was, or the file reads back with the new values.

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_support.h"
#include "tags/tag_update.h"

namespace fuzz {

inline std::string HostBytes(const std::filesystem::path& host) {
  std::ifstream in(host, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What the writer did with the input, for a target to tell whether it refused the file.
struct TagWriteOutcome {
  FormatUpdateResult result;
  TagUpdateFlags flags;
  bool openAfterWrite;        // the song file still open when the writer returned
  const std::string& before;  // the file's bytes before the write
};

// Whether the writer refused the file, which must then be left byte for byte as it was. It may
// trap itself on an outcome no writer may give.
using TagWriteRefused = bool (*)(const TagWriteOutcome& outcome);

// The writers that refuse by their result and close the file they refuse.
inline bool RefusedAndClosed(const TagWriteOutcome& outcome) {
  if (outcome.result == FormatUpdateResult::Continue) return false;
  if (outcome.openAfterWrite) __builtin_trap();
  return true;
}

using TagReadBack = bool (*)(platform::File&, SongInfo&, FoundTags&);

inline int RunTagWriter(FormatTagUpdate writer, TagReadBack readBack, TagWriteRefused refused,
                        const uint8_t* data, size_t size, const char* name) {
  OpenInput(data, size, name).Close();  // writes the file, makes the tables
  const std::filesystem::path host = DeviceFolder() / name;
  const std::string before = HostBytes(host);

  SongRecord song;
  song.Title = u"Fuzz Title Ω";
  song.ArtistIndex = FindOrAddArtist(u"Fuzz Artist");
  song.AlbumIndex = FindOrAddAlbum(u"Fuzz Album", song.ArtistIndex);
  song.GenreIndex = 17;
  song.TrackNumber = 5;
  song.TrackText = u"5";
  song.Path = u"\\" + std::u16string(name, name + std::strlen(name));

  platform::File file = platform::CreateFile(song.Path, platform::Access::ReadWrite,
                                             platform::Share::None,
                                             platform::Disposition::OpenExisting);
  if (!file.IsOpen()) return 0;
  uint64_t fileSize = 0;
  if (!file.Size(fileSize)) return 0;
  TagUpdateFlags flags;
  // Headless, the rewrite question is answered with its default button, OK.
  const FormatUpdateResult result = writer(file, fileSize, song, true, flags);
  const bool openAfterWrite = file.IsOpen();
  if (result == FormatUpdateResult::Continue) file.Close();
  if (refused({result, flags, openAfterWrite, before})) {
    if (HostBytes(host) != before) __builtin_trap();
  } else {
    platform::File reopened = platform::CreateFile(song.Path, platform::Access::Read,
                                                   platform::Share::None,
                                                   platform::Disposition::OpenExisting);
    SongInfo read;
    if (!readBack(reopened, read, DiscardedFoundTags()) || read.title != song.Title ||
        read.artist != u"Fuzz Artist" || read.album != u"Fuzz Album" || read.genreIndex != 17 ||
        read.trackNumber != 5) {
      __builtin_trap();
    }
  }
  FinishInput();
  return 0;
}

}  // namespace fuzz
