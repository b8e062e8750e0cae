#pragma once
// What the tag reader tests share: a device with fresh tables, a reader run on a device file,
// and byte builders for the layouts the tests write by hand.

#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "library/tables.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "scan/tag_reader.h"
#include "shell/preferences.h"
#include "support/support.h"

namespace tags_test {

using Reader = bool (*)(platform::File&, SongInfo&, FoundTags&);

struct ReadResult {
  bool yielded = false;
  SongInfo song;
  FoundTags found;
  std::string artist, album, title, genre;  // UTF-8, for comparisons and messages
};

// Opens the device file as the intake does (read, no sharing) and runs the reader on it.
inline ReadResult ReadDeviceSong(Reader reader, std::u16string_view devicePath) {
  ReadResult result;
  platform::File file = platform::CreateFile(devicePath, platform::Access::Read,
                                             platform::Share::None,
                                             platform::Disposition::OpenExisting);
  EXPECT_TRUE(file.IsOpen()) << test::Printable(devicePath);
  if (!file.IsOpen()) return result;
  result.yielded = reader(file, result.song, result.found);
  result.artist = test::Printable(result.song.artist);
  result.album = test::Printable(result.song.album);
  result.title = test::Printable(result.song.title);
  if (result.song.genreIndex >= 0 && result.song.genreIndex < GenreTable.count) {
    result.genre = test::Printable(GenreTable[result.song.genreIndex].Name);
  }
  return result;
}

inline ReadResult ReadBytes(Reader reader, std::string_view bytes,
                            std::u16string_view devicePath) {
  test::WriteDeviceFile(devicePath, bytes);
  return ReadDeviceSong(reader, devicePath);
}

// A temporary device, tables with the preset genres, warnings on.
class TagReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ResetAllTables());
    Preferences.showWarnings = true;
  }
  test::TempDevice device_;
};

inline std::string Le16(uint32_t v) { return {char(v & 0xFF), char((v >> 8) & 0xFF)}; }
inline std::string Le32(uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }
inline std::string Le64(uint64_t v) {
  return Le32(static_cast<uint32_t>(v)) + Le32(static_cast<uint32_t>(v >> 32));
}
inline std::string Be32(uint32_t v) {
  return {char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)};
}
// UTF-16LE bytes of an ASCII text.
inline std::string Utf16Le(std::string_view ascii) {
  std::string out;
  for (char c : ascii) out += std::string{c, '\0'};
  return out;
}

}  // namespace tags_test
