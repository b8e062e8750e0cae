// The tag cache on real song files in a temporary device root: a rebuild that takes songs from
// it builds the library file a full read builds, byte for byte, and a changed or damaged cache
// costs reads, never a wrong song.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/database_file.h"
#include "library/tables.h"
#include "platform/device_config.h"
#include "platform/file_system.h"
#include "platform/ui/message_box.h"
#include "preferences/preferences.h"
#include "resources/program_resources.h"
#include "scan/scan_sequence.h"
#include "scan/tag_cache.h"
#include "support/program_test.h"
#include "support/support.h"
#include "views/library_tree.h"

namespace {

using namespace std::string_literals;

// An ID3v2.3 tag of title and genre before a megabyte's worth of nothing: same size whatever
// the genre text of equal length.
std::string Mp3WithGenre(const std::string& title, const std::string& genre) {
  auto frame = [](const std::string& id, const std::string& text) {
    const std::string body = '\0' + text;
    const auto n = static_cast<uint32_t>(body.size());
    return id + std::string{char(n >> 24), char(n >> 16), char(n >> 8), char(n)} + "\0\0"s +
           body;
  };
  const std::string frames = frame("TIT2", title) + frame("TCON", genre);
  const auto n = static_cast<uint32_t>(frames.size());
  return "ID3\x03\0\0"s + char((n >> 21) & 0x7F) + char((n >> 14) & 0x7F) + char((n >> 7) & 0x7F) +
         char(n & 0x7F) + frames + std::string(2000, '\x55');
}

class TagCacheTest : public test::ProgramTest {
 protected:
  void SetUp() override {
    InstallProgramResources();
    ResetProgramLocations();
    ResetPreferences();
    test::MakeDeviceFolder(u"\\My Documents");
    cache_ = device_.Root().parent_path() / "tags.cache";
    platform::SetTagCacheFile(cache_);
    const char* fixtures[] = {"mp3/lame_id3v23.mp3",    "mp3/id3v22.mp3",
                              "mp3/id3v1_genre255.mp3", "mp3/lame_notag.mp3",
                              "wma/ffmpeg_tags.wma",    "wma/mutagen_genreid_only.wma",
                              "ogg/oggenc_tags.ogg",    "ogg/vorbiscomment_case.ogg",
                              "flac/flac_case.flac",    "opus/opusenc_case.opus"};
    for (const char* fixture : fixtures) {
      test::CopyFixture(fixture, test::Wide("\\Music\\"s + fixture));
    }
    // Two spellings of a genre the table does not have: the first met is the one appended.
    test::WriteDeviceFile(u"\\Music\\a.mp3", Mp3WithGenre("A", "Trip hop"));
    test::WriteDeviceFile(u"\\Music\\b.mp3", Mp3WithGenre("B", "TRIP HOP"));
    Settle();
  }

  // Files changed just before a rebuild are not cached (their times could still hide a change).
  static void Settle() { usleep(80000); }

  // A whole rebuild and the library file it saves.
  static std::string Rebuild() {
    EXPECT_TRUE(ResetAllTables());
    AppliedSortKey = -1;  // a rebuilt table is sorted anew, as the rebuild command does
    EXPECT_TRUE(RunScan(ScanKind::Library));
    SaveLibrary();
    return test::ReadDeviceFile(Preferences.defaultPath);
  }

  std::string RebuildWithoutCache() {
    platform::SetTagCacheFile({});
    std::string library = Rebuild();
    platform::SetTagCacheFile(cache_);
    return library;
  }

  // Rewrites a file with new bytes of the same size and gives it back its modification time,
  // as a tagger that keeps file times does.
  void RewriteKeepingTime(std::u16string_view path, const std::string& bytes) {
    struct stat before {};
    ASSERT_EQ(stat(device_.Host(path).c_str(), &before), 0);
    test::WriteDeviceFile(path, bytes);
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, device_.Host(path).c_str(), times, 0), 0);
  }

  std::string ReadCacheFile() const {
    std::ifstream file(cache_, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

  // What tells whether the cache file was written anew (a rewrite renames a new file over it).
  std::pair<ino_t, int64_t> CacheStamp() const {
    struct stat status {};
    EXPECT_EQ(stat(cache_.c_str(), &status), 0);
    return {status.st_ino, status.st_mtim.tv_sec * 1'000'000'000LL + status.st_mtim.tv_nsec};
  }

  test::TempDevice device_;
  std::filesystem::path cache_;
};

constexpr int64_t kSongs = 12;

TEST_F(TagCacheTest, RebuildFromTheCacheSavesTheLibraryAFullReadSaves) {
  const std::string full = RebuildWithoutCache();
  ASSERT_NE(full.find("Trip hop"), std::string::npos);
  EXPECT_EQ(Rebuild(), full);  // reads every file, writes the cache
  EXPECT_EQ(LastTagCacheCounts().recorded, kSongs);
  EXPECT_EQ(Rebuild(), full);
  EXPECT_EQ(LastTagCacheCounts().taken, kSongs);
  EXPECT_TRUE(test::LoggedMessages().empty()) << testing::PrintToString(test::LoggedMessages());
}

// A file of `folder` named as a temporary of a writer that has ended (a killed run's).
std::filesystem::path AbandonedTemporaryIn(const std::filesystem::path& folder) {
  int report[2];
  if (pipe(report) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    const std::u16string path = platform::TemporaryPathBeside(u"\\My Documents\\x");
    const std::string name = test::Printable(path.substr(path.rfind(u'\\') + 1));
    std::ofstream(folder / name) << "left by a killed run";
    _exit(write(report[1], name.data(), name.size()) < 0 ? 1 : 0);
  }
  close(report[1]);
  char name[128];
  const ssize_t got = read(report[0], name, sizeof name);
  close(report[0]);
  waitpid(child, nullptr, 0);
  return got > 0 ? folder / std::string(name, static_cast<size_t>(got)) : std::filesystem::path();
}

// Also a rebuild that writes nothing beside the cache removes what a killed run left there.
TEST_F(TagCacheTest, AnUnchangedRebuildLeavesTheCacheFileAsItIs) {
  const std::string full = Rebuild();
  const auto written = CacheStamp();
  const std::string bytes = ReadCacheFile();
  const std::filesystem::path left = AbandonedTemporaryIn(cache_.parent_path());
  ASSERT_TRUE(std::filesystem::exists(left)) << left;
  EXPECT_EQ(Rebuild(), full);
  EXPECT_EQ(LastTagCacheCounts().taken, kSongs);
  EXPECT_EQ(CacheStamp(), written);
  EXPECT_EQ(ReadCacheFile(), bytes);
  EXPECT_FALSE(std::filesystem::exists(left));
}

// A change of the device between two rebuilds: the cache is written anew, and the rebuild
// after takes every song from it.
struct DeviceChange {
  const char* what;
  void (*apply)(const test::TempDevice& device);
  int64_t songsAfter;
};

const DeviceChange kDeviceChanges[] = {
    {"first_song_removed",
     [](const test::TempDevice& device) { std::filesystem::remove(device.Host(u"\\Music\\a.mp3")); },
     kSongs - 1},
    {"last_song_removed",
     [](const test::TempDevice& device) {
       std::filesystem::remove(device.Host(u"\\Music\\wma\\mutagen_genreid_only.wma"));
     },
     kSongs - 1},
    {"song_added",
     [](const test::TempDevice&) { test::WriteDeviceFile(u"\\Music\\c.mp3", Mp3WithGenre("C", "Jazz")); },
     kSongs + 1},
    {"song_in_the_middle_rewritten",
     [](const test::TempDevice&) {
       test::CopyFixture("ogg/oggenc_tags.ogg", u"\\Music\\ogg\\vorbiscomment_case.ogg");
     },
     kSongs},
};

void PrintTo(const DeviceChange& change, std::ostream* out) { *out << change.what; }

class DeviceChangeTest : public TagCacheTest, public ::testing::WithParamInterface<DeviceChange> {};

TEST_P(DeviceChangeTest, WritesTheCacheAnewWhichThenHoldsEverySong) {
  Rebuild();
  const auto written = CacheStamp();
  GetParam().apply(device_);
  Settle();
  const std::string full = RebuildWithoutCache();
  EXPECT_EQ(Rebuild(), full);
  EXPECT_NE(CacheStamp(), written);
  const auto rewritten = CacheStamp();
  EXPECT_EQ(Rebuild(), full);
  EXPECT_EQ(LastTagCacheCounts().taken, GetParam().songsAfter);
  EXPECT_EQ(CacheStamp(), rewritten);
}

INSTANTIATE_TEST_SUITE_P(Changes, DeviceChangeTest, ::testing::ValuesIn(kDeviceChanges),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(TagCacheTest, AFileChangedWithItsTimeKeptIsReadAgainAndTheGenresFollowTheFullRead) {
  Rebuild();
  // "a.mp3" no longer names the genre, so a full read appends the other spelling: the cached
  // "b.mp3" must ask the genre table as its read did, not keep the name it got then.
  RewriteKeepingTime(u"\\Music\\a.mp3", Mp3WithGenre("A", "Lounge!!"));
  const std::string cached = Rebuild();
  EXPECT_EQ(LastTagCacheCounts().taken, kSongs - 1);
  const std::string full = RebuildWithoutCache();
  EXPECT_EQ(cached, full);
  EXPECT_NE(full.find("TRIP HOP"), std::string::npos);
}

TEST_F(TagCacheTest, AFileTheTagWritersRewroteIsReadAgain) {
  Rebuild();
  ForgetTagCacheEntry(u"\\Music\\a.mp3");
  Rebuild();
  EXPECT_EQ(LastTagCacheCounts().taken, kSongs - 1);
  Rebuild();  // the entry written by the read that followed holds
  EXPECT_EQ(LastTagCacheCounts().taken, kSongs);
}

struct Damage {
  const char* what;
  void (*apply)(const std::filesystem::path& cache);
};

void Truncate(const std::filesystem::path& cache) {
  std::filesystem::resize_file(cache, std::filesystem::file_size(cache) - 30);
}
// Inverts the middle byte: setting it to a fixed value left the file as it was whenever that
// byte (part of a file time or an inode) already held the value.
void FlipAByte(const std::filesystem::path& cache) {
  std::fstream file(cache, std::ios::in | std::ios::out | std::ios::binary);
  const auto middle = static_cast<std::streamoff>(std::filesystem::file_size(cache) / 2);
  file.seekg(middle);
  const char byte = static_cast<char>(file.get());
  file.seekp(middle);
  file.put(static_cast<char>(~byte));
}
void OtherVersion(const std::filesystem::path& cache) {
  std::fstream file(cache, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(21);  // the version digit of the header line
  file.put('9');
}
void Garbage(const std::filesystem::path& cache) {
  std::ofstream(cache, std::ios::binary) << std::string(5000, '\xFF');
}
void Empty(const std::filesystem::path& cache) { std::ofstream(cache, std::ios::binary); }

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.what; }

class DamagedTagCacheTest : public TagCacheTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedTagCacheTest, IsTakenOnlyWhereWholeAndWrittenAnew) {
  const std::string full = RebuildWithoutCache();
  Rebuild();
  GetParam().apply(cache_);
  EXPECT_EQ(Rebuild(), full);
  EXPECT_LT(LastTagCacheCounts().taken, kSongs);
  EXPECT_EQ(Rebuild(), full);
  EXPECT_EQ(LastTagCacheCounts().taken, kSongs);
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedTagCacheTest,
                         ::testing::Values(Damage{"truncated", Truncate},
                                           Damage{"flipped", FlipAByte},
                                           Damage{"other_version", OtherVersion},
                                           Damage{"garbage", Garbage}, Damage{"empty", Empty}),
                         [](const auto& info) { return std::string(info.param.what); });

// A new cache that cannot be written (a full disk, a failed flush or rename) leaves the old
// one as it was and nothing beside it; the library is the full read's all the same.
TEST_F(TagCacheTest, ACacheThatCannotBeWrittenKeepsTheOldOne) {
  const std::pair<platform::FileOperation, uint32_t> faults[] = {
      {platform::FileOperation::Write, platform::kErrorDiskFull},
      {platform::FileOperation::Flush, platform::kErrorWriteFault},
      {platform::FileOperation::Replace, platform::kErrorAccessDenied},
  };
  Rebuild();
  const std::string before = ReadCacheFile();
  test::WriteDeviceFile(u"\\Music\\c.mp3", Mp3WithGenre("C", "Jazz"));
  Settle();
  const std::string full = RebuildWithoutCache();
  for (const auto& [operation, error] : faults) {
    SCOPED_TRACE(static_cast<int>(operation));
    std::filesystem::remove(device_.Host(Preferences.defaultPath));
    platform::ClearMessageLog();
    platform::InjectFileFault(operation, error);
    EXPECT_EQ(Rebuild(), full);
    platform::ClearFileFaults();
    EXPECT_TRUE(test::LoggedMessages().empty()) << testing::PrintToString(test::LoggedMessages());
    EXPECT_EQ(ReadCacheFile(), before);
    std::vector<std::string> beside;
    for (const auto& entry : std::filesystem::directory_iterator(cache_.parent_path())) {
      beside.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(std::count_if(beside.begin(), beside.end(),
                            [](const std::string& name) { return name.starts_with(".marrowtune-"); }),
              0)
        << testing::PrintToString(beside);
  }
  EXPECT_EQ(Rebuild(), full);
  EXPECT_EQ(Rebuild(), full);
  EXPECT_EQ(LastTagCacheCounts().taken, kSongs + 1);
}

TEST_F(TagCacheTest, BothProgramsCanDoWithout) {
  const std::filesystem::path registry = device_.RegistryPath();
  const std::filesystem::path cache = registry.string() + ".tag-cache";
  test::CliResult without = test::RunCli({"--no-tag-cache", "rebuild"}, device_.Root(), registry);
  EXPECT_EQ(without.status, 0) << without.err;
  EXPECT_FALSE(std::filesystem::exists(cache));
  test::CliResult with = test::RunCli({"rebuild"}, device_.Root(), registry);
  EXPECT_EQ(with.status, 0) << with.err;
  EXPECT_TRUE(std::filesystem::exists(cache));
}

}  // namespace
