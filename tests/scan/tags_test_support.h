#pragma once
// What the tag reader tests share: a device with fresh tables, a reader run on a device file,
// and byte builders for the layouts the tests write by hand.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "library/tables.h"
#include "platform/file_system.h"
#include "platform/ui/message_box.h"
#include "preferences/preferences.h"
#include "scan/tag_reader.h"
#include "support/program_test.h"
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

// The five values a read should give.
struct Expected {
  const char* title;
  const char* artist;
  const char* album;
  const char* genre;
  int track;
};

// Checks that the read yielded a song with the expected values, without a word.
inline void ExpectSong(const ReadResult& r, const Expected& e) {
  EXPECT_TRUE(r.yielded);
  EXPECT_EQ(r.title, e.title);
  EXPECT_EQ(r.artist, e.artist);
  EXPECT_EQ(r.album, e.album);
  EXPECT_EQ(r.genre, e.genre);
  EXPECT_EQ(r.song.trackNumber, e.track);
  EXPECT_TRUE(platform::MessageLog().empty()) << testing::PrintToString(test::LoggedMessages());
}

// A file built by hand and what the reader should give for it.
struct ByteCase {
  const char* what;
  std::string bytes;
  Expected expected;
};

inline void ExpectByteCases(Reader reader, std::span<const ByteCase> cases,
                            std::u16string_view devicePath) {
  for (const ByteCase& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ClearMessageLog();
    ExpectSong(ReadBytes(reader, c.bytes, devicePath), c.expected);
  }
}

// Makes the `skip`+1-th file operation of the kind fail while the reader reads the device
// file, and expects no song and exactly the one error box `message` ("caption: text").
inline void ExpectReadFailure(Reader reader, std::u16string_view devicePath,
                              platform::FileOperation operation, uint32_t error, uint32_t skip,
                              const std::string& message) {
  platform::ClearMessageLog();
  platform::InjectFileFault(operation, error, skip);
  const bool yielded = ReadDeviceSong(reader, devicePath).yielded;
  platform::ClearFileFaults();
  EXPECT_FALSE(yielded);
  EXPECT_EQ(test::LoggedMessages(), std::vector<std::string>{message});
}

// A temporary device, tables with the preset genres, warnings on.
class TagReaderTest : public test::ProgramTest {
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
