// The song file intake on real song files in a temporary device root.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/tables.h"
#include "platform/file_system.h"
#include "platform/ui/message_box.h"
#include "preferences/preferences.h"
#include "scan/song_intake.h"
#include "support/program_test.h"
#include "support/support.h"

namespace {

// Runs the song file intake against files in a temporary device root and checks what it leaves in
// the shared tables, counters and message log. The same entry point serves a counting pass, which
// goes by the name alone, a reading pass, which opens the file and fills the song table, and a
// playlist scan, which fills the playlist index. The tables, counters and preferences are globals,
// so the fixture resets them before each test and a test sets its own preferences after that. File
// locks, scripted answers and injected faults drive the failure paths.
constexpr char kRealMp3[] = "mp3/lame_id3v23.mp3";

class SongIntakeTest : public test::ProgramTest {
 protected:
  void SetUp() override {
    ResetProgramLocations();
    ResetPreferences();
    ASSERT_TRUE(ResetAllTables());
    // The asserts compare absolute counts, so a value left by an earlier test would add to them.
    Mp3Count = WmaCount = OggCount = RemovedCount = 0;
    platform::ClearMessageLog();
  }

  // The reading pass over one file found by the walk, with room for `room` songs. The pass
  // counts the file again itself (the counters start from 0 after the counting pass).
  static int ReadFile(std::u16string_view path, int32_t room = 1) {
    // Allocates only when the table is too small, so a test that has sized the table itself keeps
    // its size, and songs read by earlier calls stay.
    if (SongTable.capacity < room) {
      EXPECT_TRUE(AllocateSongTable(room));
    }
    // The name is what follows the last backslash: "\Music\song.Mp3" gives "song.Mp3".
    return TakeFile(ScanKind::Library, false, path, path.substr(path.rfind(u'\\') + 1), 1, 1);
  }

  static int32_t SongCount() { return Mp3Count + WmaCount + OggCount; }

  // A real MP3 cut or padded (with zero bytes before its end) to exactly `size` bytes.
  static std::string RealMp3OfSize(size_t size) {
    std::string bytes = test::ReadFixture(kRealMp3);
    bytes.resize(size, '\0');
    return bytes;
  }

  test::TempDevice device;
};

// The three numbers are the counters expected after a single file, all 0 for a name that is not
// counted.
struct TypeCase {
  const char16_t* name;
  int mp3;
  int wma;
  int ogg;
};

class FileTypeTest : public SongIntakeTest, public ::testing::WithParamInterface<TypeCase> {};

// The counting pass decides by name alone and never opens a file, so none of these exist.
TEST_P(FileTypeTest, CountingPassCountsSongFilesByType) {
  const TypeCase& c = GetParam();
  std::u16string path = std::u16string(u"\\Music\\") + c.name;
  // The return value is 1 for names that are not songs too; only the counters tell them apart.
  EXPECT_EQ(TakeFile(ScanKind::Library, true, path, c.name, 1, 1), 1);
  EXPECT_EQ(Mp3Count, c.mp3);
  EXPECT_EQ(WmaCount, c.wma);
  EXPECT_EQ(OggCount, c.ogg);
  EXPECT_EQ(SongTable.count, 0);
  EXPECT_TRUE(test::LoggedMessages().empty());
}

// Only the last extension decides, in any case, and it needs its dot: "a.b.OGG" counts,
// "archive.mp3.bak" and a bare "mp3" do not. "wm_start.wma" and "PocketMVPFiller.ogg" are left out
// by their whole names despite a song extension. The welcome file does count here; it is the
// reading pass that drops it when it is short.
INSTANTIATE_TEST_SUITE_P(
    Names, FileTypeTest,
    ::testing::Values(TypeCase{u"song.mp3", 1, 0, 0}, TypeCase{u"song.Mp3", 1, 0, 0},
                      TypeCase{u"song.WMA", 0, 1, 0}, TypeCase{u"song.ogg", 0, 0, 1},
                      TypeCase{u"a.b.OGG", 0, 0, 1}, TypeCase{u"archive.mp3.bak", 0, 0, 0},
                      TypeCase{u"mp3", 0, 0, 0}, TypeCase{u"song.", 0, 0, 0},
                      TypeCase{u"song.m3u", 0, 0, 0}, TypeCase{u"wm_start.wma", 0, 0, 0},
                      TypeCase{u"WM_Start.WMA", 0, 0, 0}, TypeCase{u"PocketMVPFiller.ogg", 0, 0, 0},
                      TypeCase{u"Welcome To Windows Media.wma", 0, 1, 0}),
    [](const auto& info) { return test::CaseName(info.param.name, info.index); });

TEST_F(SongIntakeTest, ReadingPassAddsTheSongWithItsFileFacts) {
  std::string bytes = test::ReadFixture(kRealMp3);
  test::WriteDeviceFile(u"\\Music\\song.Mp3", bytes);
  EXPECT_EQ(ReadFile(u"\\Music\\song.Mp3"), 1);
  ASSERT_EQ(SongTable.count, 1);
  const SongRecord& song = SongTable[0];
  // The type keeps the spelling of the file name, not a normalized "mp3".
  EXPECT_EQ(test::Printable(song.FileType), "Mp3");
  EXPECT_EQ(test::Printable(song.Path), "\\Music\\song.Mp3");
  EXPECT_EQ(song.FileSize, bytes.size());
  // The time depends on when the test wrote the file, so it is only checked to be set.
  EXPECT_NE(song.FileTime, 0u);
  EXPECT_EQ(song.SortOrder, 1);
  EXPECT_EQ(Mp3Count, 1);
  EXPECT_TRUE(test::LoggedMessages().empty());
}

TEST_F(SongIntakeTest, SongWithoutTagsGetsTheDefaults) {
  // 2048 bytes clears the 1024-byte limit, and zero bytes hold no tag, so the title has to come
  // from the file name without its extension.
  test::WriteDeviceFile(u"\\Music\\Plain Song.mp3", std::string(2048, '\0'));
  ReadFile(u"\\Music\\Plain Song.mp3");
  ASSERT_EQ(SongTable.count, 1);
  EXPECT_EQ(test::Printable(SongTable[0].Title), "Plain Song");
  EXPECT_EQ(test::Printable(ArtistTable[SongTable[0].ArtistIndex].Name), "Unknown");
  EXPECT_EQ(SongTable[0].GenreIndex, kNoGenre);
  EXPECT_EQ(SongTable[0].TrackNumber, -1);
}

// `warnings` is the preference set before the read, `warned` the message expected from it. They
// differ where a name silences the message although warnings are on.
struct SizeCase {
  const char16_t* name;
  size_t size;
  bool warnings;
  bool added;
  bool warned;
};

class SizeTest : public SongIntakeTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SizeTest, FilesBelow1024BytesAreSkipped) {
  const SizeCase& c = GetParam();
  Preferences.showWarnings = c.warnings;
  std::u16string path = std::u16string(u"\\Music\\") + c.name;
  test::WriteDeviceFile(path, RealMp3OfSize(c.size));
  ReadFile(path);
  EXPECT_EQ(SongTable.count, c.added ? 1 : 0);
  // A skipped file must not stay in the counter either, or the counters would no longer add up to
  // the songs in the table.
  EXPECT_EQ(Mp3Count, c.added ? 1 : 0);
  std::vector<std::string> expected;
  if (c.warned) {
    expected.push_back("Warning: File:" + test::Printable(path) +
                       " - Too short and will be skipped!  ");
  }
  EXPECT_EQ(test::LoggedMessages(), expected);
}

// The limit itself is accepted: 1024 bytes is added, 1023 is not. An underscore as the second
// character ("._song.mp3", "a_song.mp3") skips the file without a message, while as the third
// ("ab_song.mp3") it still warns.
INSTANTIATE_TEST_SUITE_P(
    Sizes, SizeTest,
    ::testing::Values(SizeCase{u"song.mp3", 1024, true, true, false},
                      SizeCase{u"song.mp3", 1023, true, false, true},
                      SizeCase{u"song.mp3", 1023, false, false, false},
                      SizeCase{u"song.mp3", 0, true, false, true},
                      SizeCase{u"._song.mp3", 1023, true, false, false},
                      SizeCase{u"a_song.mp3", 1023, true, false, false},
                      SizeCase{u"ab_song.mp3", 1023, true, false, true}),
    [](const auto& info) {
      // Several cases share the name "song.mp3", and test names within a suite must be unique.
      return test::CaseName(info.param.name, info.index) + "_" + std::to_string(info.param.size);
    });

TEST_F(SongIntakeTest, ShortWelcomeFileIsSkippedSilently) {
  test::WriteDeviceFile(u"\\Welcome To Windows Media.wma", std::string(500, 'x'));
  // Warnings are on after the reset, so the silence here comes from the file's name.
  ReadFile(u"\\Welcome To Windows Media.wma");
  EXPECT_EQ(WmaCount, 0);
  EXPECT_TRUE(test::LoggedMessages().empty());
}

TEST_F(SongIntakeTest, FileThatIsNoSongIsTakenBackFromItsCounter) {
  Preferences.showWarnings = false;
  test::WriteDeviceFile(u"\\fake.wma", std::string(2000, 'x'));
  test::WriteDeviceFile(u"\\fake.ogg", std::string(2000, 'x'));
  // Room for two songs rules out a full table as the cause: 2000 bytes is long enough, so only the
  // content can turn these files away.
  ReadFile(u"\\fake.wma", 2);
  ReadFile(u"\\fake.ogg", 2);
  EXPECT_EQ(SongTable.count, 0);
  EXPECT_EQ(SongCount(), 0);
}

TEST_F(SongIntakeTest, SongBeyondTheCountedRoomIsNotCounted) {
  test::WriteDeviceFile(u"\\a.mp3", RealMp3OfSize(2048));
  test::WriteDeviceFile(u"\\b.mp3", RealMp3OfSize(2048));
  // Both reads ask for room for one song, so this capacity stands and the second file finds the
  // table full.
  ASSERT_TRUE(AllocateSongTable(1));  // one was counted; the second appeared since
  ReadFile(u"\\a.mp3");
  ReadFile(u"\\b.mp3");
  EXPECT_EQ(SongTable.count, 1);
  // Without taking the second file back, the counters would give 2 against one song in the table.
  EXPECT_EQ(SongCount(), SongTable.count);
}

class LockedFileTest : public SongIntakeTest {
 protected:
  void SetUp() override {
    SongIntakeTest::SetUp();
    test::WriteDeviceFile(u"\\Music\\song.mp3", RealMp3OfSize(2048));
    // Held open without sharing, so the intake's own open fails for as long as `lock` is open.
    lock = platform::CreateFile(u"\\Music\\song.mp3", platform::Access::Read,
                                platform::Share::None, platform::Disposition::OpenExisting);
    ASSERT_TRUE(lock.IsOpen());
  }
  // An installed backend may hold a reference to `lock`, so it has to go before the fixture is
  // destroyed.
  void TearDown() override { platform::InstallMessageBackend(nullptr); }

  platform::File lock;
};

// The message gives the bare file name after "Path:", not the folder.
constexpr char kInUse[] = "File Access Error: File does not exist or is in use!\r\nPath:song.mp3";

TEST_F(LockedFileTest, CancelGivesTheFileUp) {
  // Must be set before the read, which asks its question during the call.
  platform::ScriptMessageAnswer(u"in use", platform::kIdCancel);
  ReadFile(u"\\Music\\song.mp3");
  EXPECT_EQ(test::LoggedMessages(), (std::vector<std::string>{kInUse}));
  EXPECT_EQ(Mp3Count, 0);
  EXPECT_EQ(SongTable.count, 0);
}

TEST_F(LockedFileTest, ConfirmingTheQuestionGivesUpRatherThanRetryingForEver) {
  ReadFile(u"\\Music\\song.mp3");
  // Exactly one message shows that the intake did not ask again: with no scripted answer, the
  // question ends as Cancel.
  ASSERT_EQ(platform::MessageLog().size(), 1u);
  EXPECT_EQ(platform::MessageLog()[0].answer, platform::kIdCancel);
  EXPECT_EQ(Mp3Count, 0);
}

// A user who closes the other program and then taps Retry.
class ReleaseThenRetry : public platform::MessageBackend {
 public:
  explicit ReleaseThenRetry(platform::File& lock) : lock_(lock) {}
  int ShowMessageBox(std::u16string_view, std::u16string_view, uint32_t) override {
    // A second question would mean the freed file still could not be opened; Cancel then ends the
    // test instead of retrying without end.
    if (!lock_.IsOpen()) return platform::kIdCancel;
    // The lock has to be gone before Retry is returned, since the retry opens the file again.
    lock_.Close();
    return platform::kIdRetry;
  }

 private:
  platform::File& lock_;
};

TEST_F(LockedFileTest, RetryAfterTheFileIsFreedReadsIt) {
  platform::InstallMessageBackend(std::make_unique<ReleaseThenRetry>(lock));
  ReadFile(u"\\Music\\song.mp3");
  // One message only: the open after Retry succeeds, so the question is not repeated.
  EXPECT_EQ(test::LoggedMessages(), (std::vector<std::string>{kInUse}));
  EXPECT_EQ(SongTable.count, 1);
  EXPECT_EQ(Mp3Count, 1);
}

TEST_F(LockedFileTest, WithoutWarningsTheFileIsGivenUpSilently) {
  Preferences.showWarnings = false;
  ReadFile(u"\\Music\\song.mp3");
  EXPECT_TRUE(test::LoggedMessages().empty());
  EXPECT_EQ(Mp3Count, 0);
}

TEST_F(LockedFileTest, CountingPassNeverOpensTheFile) {
  // The file is still locked, so an attempt to open it would show up as a message.
  EXPECT_EQ(TakeFile(ScanKind::Library, true, u"\\Music\\song.mp3", u"song.mp3", 1, 1), 1);
  EXPECT_EQ(Mp3Count, 1);
  EXPECT_TRUE(test::LoggedMessages().empty());
}

TEST_F(SongIntakeTest, FailedCloseIsReportedAndKeepsTheSong) {
  test::WriteDeviceFile(u"\\song.mp3", RealMp3OfSize(2048));
  // Injected after the file is written, so that it is the intake's close that fails.
  platform::InjectFileFault(platform::FileOperation::Close, platform::kErrorInvalidHandle);
  // The failure shows in the return value, 0 instead of 1, although the song has been read and
  // stays in the table.
  EXPECT_EQ(ReadFile(u"\\song.mp3"), 0);
  platform::ClearFileFaults();
  EXPECT_EQ(test::LoggedMessages(), (std::vector<std::string>{"Error 1056: Error Closing file!"}));
  EXPECT_EQ(SongTable.count, 1);
}

struct PlaylistCase {
  const char16_t* name;
  const char* indexedAs;  // nullptr: left out
};

class PlaylistScanTest : public SongIntakeTest,
                         public ::testing::WithParamInterface<PlaylistCase> {};

TEST_P(PlaylistScanTest, IndexesPlaylistFilesButNotTheProgramsOwn) {
  const PlaylistCase& c = GetParam();
  std::u16string path = std::u16string(u"\\Lists\\") + c.name;
  // Returns 1 whether or not the file is indexed, so the table is what has to be checked.
  EXPECT_EQ(TakeFile(ScanKind::Playlists, false, path, c.name, 1, 1), 1);
  if (c.indexedAs == nullptr) {
    EXPECT_EQ(PlaylistIndexTable.count, 0);
    return;
  }
  ASSERT_EQ(PlaylistIndexTable.count, 1);
  // Only the last extension is dropped: "party.mix.ASX" is indexed as "party.mix".
  EXPECT_EQ(test::Printable(PlaylistIndexTable[0].Name), c.indexedAs);
  EXPECT_EQ(test::Printable(PlaylistIndexTable[0].Path), test::Printable(path));
  EXPECT_EQ(PlaylistIndexTable[0].Removed, 0);
  EXPECT_EQ(Mp3Count, 0);
}

// The program's own lists are known by name and extension together, in any case: "Marrowtune.m3u"
// is left out but "Marrowtune.plt" is indexed, and "default.plt" is left out but "default.m3u" is
// indexed.
INSTANTIATE_TEST_SUITE_P(
    Names, PlaylistScanTest,
    ::testing::Values(
        PlaylistCase{u"party.m3u", "party"}, PlaylistCase{u"party.mix.ASX", "party.mix"},
        PlaylistCase{u"a.wpl", "a"}, PlaylistCase{u"a.pdl", "a"}, PlaylistCase{u"a.plt", "a"},
        PlaylistCase{u"a.lst", "a"}, PlaylistCase{u"Marrowtune.plt", "Marrowtune"},
        PlaylistCase{u"default.m3u", "default"}, PlaylistCase{u"Marrowtune.m3u", nullptr},
        PlaylistCase{u"GSPLAY.M3U", nullptr}, PlaylistCase{u"Marrowtune.asx", nullptr},
        PlaylistCase{u"marrowtune.WPL", nullptr}, PlaylistCase{u"Marrowtune.pdl", nullptr},
        PlaylistCase{u"default.plt", nullptr}, PlaylistCase{u"default.lst", nullptr},
        PlaylistCase{u"song.mp3", nullptr}, PlaylistCase{u"m3u", nullptr}),
    [](const auto& info) { return test::CaseName(info.param.name, info.index); });

TEST_F(SongIntakeTest, PlaylistIndexGrowsByTenRecords) {
  for (int i = 0; i < 25; ++i) {
    std::u16string name = u"list" + test::Wide(std::to_string(i)) + u".m3u";
    // The return value is the number of records after the call, so the first playlist gives 1.
    EXPECT_EQ(AddPlaylistToIndex(u"\\" + name, name), i + 1);
  }
  EXPECT_EQ(PlaylistIndexTable.count, 25);
  // 25 records need three blocks of ten; the last five places stay free.
  EXPECT_EQ(PlaylistIndexTable.capacity, 30);
  EXPECT_EQ(test::Printable(PlaylistIndexTable[24].Name), "list24");
}

TEST_F(SongIntakeTest, PlaylistIndexThatCannotGrowReports1060) {
  // Fills the index to its capacity, so the next call has to grow it. Adding the same playlist
  // repeatedly works because duplicates are not filtered out.
  for (int i = 0; i < PlaylistIndexTable.capacity; ++i) AddPlaylistToIndex(u"\\a.m3u", u"a.m3u");
  InjectAllocationFailure();
  // The count stays at the 10 records already there: a failed growth loses the new playlist but
  // keeps the old ones.
  EXPECT_EQ(AddPlaylistToIndex(u"\\b.m3u", u"b.m3u"), 10);
  ClearAllocationFailures();
  EXPECT_EQ(test::LoggedMessages(),
            (std::vector<std::string>{"Error 1060: Error Reallocating Memory!"}));
}

}  // namespace
