#pragma once
// What the tag writer fuzz targets share: the input as the device file "\<name>", an edit run
// through a writer (short texts, or texts long enough to make most tags grow, chosen by the
// input's size so that the fixtures seed both), and the check that the writer either refused
// the file and left it as it was, or the file reads back with the new values.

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

// A text read back as written, or cut as a short field (ID3v1's 30 bytes) cuts it.
inline bool ReadsAs(const std::u16string& read, const std::u16string& written) {
  return read == written || (read.size() >= 15 && written.starts_with(read));
}

inline int RunTagWriter(FormatTagUpdate writer, TagReadBack readBack, TagWriteRefused refused,
                        const uint8_t* data, size_t size, const char* name) {
  OpenInput(data, size, name).Close();  // writes the file, makes the tables
  const std::filesystem::path host = DeviceFolder() / name;
  const std::string before = HostBytes(host);

  // The long texts hold as many characters as a record keeps, two bytes each in UTF-8.
  const size_t longKind = size % 3;
  const std::u16string title = longKind == 0 ? u"Fuzz Title Ω" : std::u16string(kNameWidth - 1, u'Ω');
  const std::u16string artist =
      longKind == 2 ? std::u16string(kNameWidth - 1, u'Ж') : std::u16string(u"Fuzz Artist");
  const std::u16string album =
      longKind == 2 ? std::u16string(kNameWidth - 1, u'é') : std::u16string(u"Fuzz Album");
  SongRecord song;
  song.Title = title;
  song.ArtistIndex = FindOrAddArtist(artist);
  song.AlbumIndex = FindOrAddAlbum(album, song.ArtistIndex);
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
    if (!readBack(reopened, read, DiscardedFoundTags()) || !ReadsAs(read.title, title) ||
        !ReadsAs(read.artist, artist) || !ReadsAs(read.album, album) || read.genreIndex != 17 ||
        read.trackNumber != 5) {
      __builtin_trap();
    }
  }
  FinishInput();
  return 0;
}

}  // namespace fuzz
