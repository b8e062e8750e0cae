#pragma once
// What the fuzz targets share: each input is written as a file on a temporary device and opened
// as the scan opens song files, so the readers see exactly what they see on a device.

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "library/tables.h"
#include "platform/file_system.h"
#include "platform/ui/message_box.h"
#include "preferences/preferences.h"
#include "scan/tag_reader.h"

namespace fuzz {

// A device root in a temporary folder, made once per process and removed at exit.
inline const std::filesystem::path& DeviceFolder() {
  static const std::filesystem::path folder = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "marrowtune-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) abort();
    platform::SetDeviceRoot(pattern);
    atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(platform::DeviceRoot(), ignored);
    });
    return std::filesystem::path(pattern);
  }();
  return folder;
}

// The input as the device file "\<name>", opened for reading without sharing as the scan opens
// song files; the tables hold only the preset genres and warnings are on.
inline platform::File OpenInput(const uint8_t* data, size_t size, const char* name) {
  static const bool tablesMade = ResetAllTables();
  if (!tablesMade) abort();
  const std::filesystem::path host = DeviceFolder() / name;
  {
    std::ofstream out(host, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Preferences.showWarnings = true;
  const std::u16string devicePath = u"\\" + std::u16string(name, name + std::strlen(name));
  return platform::CreateFile(devicePath, platform::Access::Read, platform::Share::None,
                              platform::Disposition::OpenExisting);
}

// Puts back what the input changed: the tables and the message log. Every run then starts
// from the same state and frees what it allocated, which keeps libFuzzer's leak check for
// runs that end with more memory than they began with for real leaks.
inline void FinishInput() {
  const bool pristine = GenreTable.count == kPresetGenreCount && SongTable.count == 0 &&
                        ArtistTable.count == 0 && AlbumTable.count == 0;
  if (!pristine && !ResetAllTables()) abort();
  platform::ClearMessageLog();
}

// Runs a tag reader on the input as the device file "\<name>". What it yields must fit the
// song record's fields and name a genre that exists.
inline int RunTagReader(bool (*reader)(platform::File&, SongInfo&, FoundTags&),
                        const uint8_t* data, size_t size, const char* name) {
  platform::File file = OpenInput(data, size, name);
  if (!file.IsOpen()) return 0;
  SongInfo song;
  FoundTags found;
  if (reader(file, song, found) &&
      (song.artist.size() >= kNameWidth || song.album.size() >= kNameWidth ||
       song.title.size() >= kNameWidth || song.genreIndex < 0 ||
       song.genreIndex >= GenreTable.count)) {
    __builtin_trap();
  }
  file.Close();
  FinishInput();
  return 0;
}

}  // namespace fuzz
