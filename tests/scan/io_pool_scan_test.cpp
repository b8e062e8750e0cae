// A rebuild with the I/O pool against the same rebuild on the program thread alone, on real
// files in a temporary device root: the library file, the tag cache file, every message with
// what the progress dialogs showed when it came up, and where a stop ends are the same.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/database_file.h"
#include "library/scan_progress.h"
#include "library/tables.h"
#include "platform/clock.h"
#include "platform/device_config.h"
#include "platform/io_pool.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_headless.h"
#include "platform/ui/ui_model.h"
#include "preferences/preferences.h"
#include "resources/program_resources.h"
#include "scan/scan_sequence.h"
#include "support/program_test.h"
#include "support/support.h"
#include "views/library_tree.h"

namespace {

using namespace std::string_literals;

std::string Frame(const std::string& id, const std::string& text) {
  const std::string body = '\0' + text;
  const auto n = static_cast<uint32_t>(body.size());
  return id + std::string{char(n >> 24), char(n >> 16), char(n >> 8), char(n)} + "\0\0"s + body;
}

// An MP3 file with an ID3v2.3 tag of `frames` and `padding` bytes of nothing after it.
std::string Mp3(const std::string& frames, size_t padding) {
  const auto n = static_cast<uint32_t>(frames.size());
  return "ID3\x03\0\0"s + char((n >> 21) & 0x7F) + char((n >> 14) & 0x7F) +
         char((n >> 7) & 0x7F) + char(n & 0x7F) + frames + std::string(padding, '\x55');
}

// The song files under `folder` get one old modification time, so that a device made again
// saves the same library.
void GiveOldTimes(const std::filesystem::path& folder) {
  const struct timespec times[2] = {{1'600'000'000, 0}, {1'600'000'000, 0}};
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) utimensat(AT_FDCWD, entry.path().c_str(), times, 0);
  }
}

// Every song, playlist-free fixture in a folder of its kind.
void PutEveryFixture() {
  for (const char* kind : {"mp3", "wma", "ogg"}) {
    for (const auto& entry :
         std::filesystem::directory_iterator(test::FixturePath(kind))) {
      const std::string name = entry.path().filename().string();
      test::CopyFixture(std::string(kind) + "/" + name,
                        test::Wide("\\Fixtures\\"s + kind + "\\" + name));
    }
  }
}

// Folders of songs with more files than the pool works ahead on at once, among subfolders:
// tags of every size (some longer than a first read takes), genres the table lacks, files too
// short to be songs, and a file that cannot be read at all (a pipe).
void PutGeneratedDevice(const test::TempDevice& device) {
  for (int artist = 0; artist < 6; ++artist) {
    const std::string folder = "\\Gen\\Artist " + std::to_string(artist);
    for (int album = 0; album < 3; ++album) {
      const std::string albumFolder = folder + "\\Album " + std::to_string(album);
      for (int track = 0; track < 45; ++track) {
        const int n = (artist * 3 + album) * 45 + track;
        std::string frames = Frame("TIT2", "Song " + std::to_string(n)) +
                             Frame("TPE1", "Artist " + std::to_string(artist)) +
                             Frame("TALB", "Album " + std::to_string(album)) +
                             Frame("TRCK", std::to_string(track + 1));
        if (n % 7 == 0) frames += Frame("TCON", "Genre " + std::to_string(n % 5));
        if (n % 11 == 0) frames += Frame("COMM", std::string(9000, 'c'));
        const std::string bytes = n % 13 == 5 ? "ID3"s : Mp3(frames, 1500 + (n % 9) * 100);
        test::WriteDeviceFile(test::Wide(albumFolder + "\\" + std::to_string(track) + ".mp3"),
                              bytes);
      }
    }
    test::WriteDeviceFile(test::Wide(folder + "\\loose.mp3"),
                          Mp3(Frame("TIT2", "Loose " + std::to_string(artist)), 1200));
  }
  GiveOldTimes(device.Host(u"\\Gen"));
  test::MakeDeviceFolder(u"\\Gen\\Pipes");
  ASSERT_EQ(mkfifo(device.Host(u"\\Gen\\Pipes\\pipe.mp3").c_str(), 0644), 0);
}

size_t OpenDescriptors() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

// Answers every box with its default and notes it with what the scan dialogs show.
class RecordingBackend : public platform::MessageBackend {
 public:
  explicit RecordingBackend(std::vector<std::string>& record) : record_(record) {}
  int ShowMessageBox(std::u16string_view text, std::u16string_view caption,
                     uint32_t style) override {
    std::string line = test::Printable(caption) + ": " + test::Printable(text) + " |";
    for (platform::WindowHandle dialog : {SearchDialog, ProgressDialog}) {
      if (dialog == 0) continue;
      for (int id = 1000; id < 1200; ++id) {
        const platform::WindowHandle item = platform::DialogItem(dialog, id);
        if (item == 0) continue;
        line += " " + std::to_string(id) + "=" + test::Printable(platform::WindowText(item)) +
                "/" + std::to_string(platform::ProgressPosition(item));
      }
    }
    record_.push_back(line);
    switch (style & 0xF) {
      case platform::kMbYesNo: return platform::kIdYes;
      case platform::kMbRetryCancel: return platform::kIdCancel;
      default: return platform::kIdOk;
    }
  }

 private:
  std::vector<std::string>& record_;
};

struct Outcome {
  bool completed = false;
  std::string library;
  std::string cache;
  std::vector<std::string> messages;
  bool operator==(const Outcome&) const = default;
};

[[maybe_unused]] void PrintTo(const Outcome& outcome, std::ostream* out) {
  *out << (outcome.completed ? "completed, " : "stopped, ") << outcome.library.size()
       << " library bytes, " << outcome.cache.size() << " cache bytes, messages "
       << testing::PrintToString(outcome.messages);
}

// What happens at a stop check during the rebuild, counted from its start: the user changes
// files, or taps to stop.
struct DuringScan {
  int atPoll = 0;  // 0: nothing
  bool tap = false;
  std::function<void(const test::TempDevice&)> change;
};

struct PoolCase {
  const char* name;
  bool fixtures;
  bool generated;
  bool warnings;
  DuringScan during;
  bool faultAtThirdSongOpen = false;  // a test's injected fault: the pool stays off for it
};

class IoPoolScanTest : public test::ProgramTest, public ::testing::WithParamInterface<PoolCase> {
 protected:
  void SetUp() override {
    InstallProgramResources();
    ResetProgramLocations();
    ResetPreferences();
    test::MakeDeviceFolder(u"\\My Documents");
    cache_ = device_.Root().parent_path() / "pool.cache";
    // Progress shown by the tick count: frozen, so what shows does not hang on the speed.
    platform::SetFakeTickCount(1000);
  }

  // The same rebuild twice from no cache file (the second one takes every unchanged song from
  // the cache), then once without a cache, with `threads` I/O threads.
  std::vector<Outcome> Rebuilds(int threads) {
    platform::SetIoThreads(threads);
    // The library file the first rebuild saves is an entry of the walks after it.
    std::filesystem::remove(cache_);
    std::filesystem::remove(test::HostPath(Preferences.defaultPath));
    std::vector<Outcome> outcomes;
    for (bool cached : {true, true, false}) {
      platform::SetTagCacheFile(cached ? cache_ : std::filesystem::path());
      outcomes.push_back(Rebuild());
    }
    return outcomes;
  }

  Outcome Rebuild() {
    Outcome outcome;
    platform::InstallMessageBackend(std::make_unique<RecordingBackend>(outcome.messages));
    const DuringScan& during = GetParam().during;
    if (during.atPoll > 0 && during.tap) platform::ScheduleTap(during.atPoll);
    if (during.atPoll > 0 && during.change) {
      platform::ScheduleAtPoll(during.atPoll, [this, &during] { during.change(device_); });
    }
    EXPECT_TRUE(ResetAllTables());
    AppliedSortKey = -1;
    StopFlag = false;
    if (GetParam().faultAtThirdSongOpen) {
      platform::InjectFileFault(platform::FileOperation::Open, platform::kErrorAccessDenied, 2);
    }
    const size_t descriptors = OpenDescriptors();
    outcome.completed = RunScan(ScanKind::Library) && !StopFlag;
    // Once the scan is back, nothing of the pool runs or holds a file open.
    EXPECT_EQ(platform::IoJobsRunning(), 0);
    EXPECT_EQ(OpenDescriptors(), descriptors);
    DestroyScanDialogs();
    SaveLibrary();
    if (test::DeviceFileExists(Preferences.defaultPath)) {
      outcome.library = test::ReadDeviceFile(Preferences.defaultPath);
    }
    std::ifstream file(cache_, std::ios::binary);
    outcome.cache.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    platform::InstallMessageBackend(nullptr);
    return outcome;
  }

  test::TempDevice device_;
  std::filesystem::path cache_;
};

TEST_P(IoPoolScanTest, BuildsWhatTheProgramThreadAloneBuilds) {
  const PoolCase& params = GetParam();
  if (params.fixtures) PutEveryFixture();
  if (params.generated) PutGeneratedDevice(device_);
  // Held alone by this program: refused to the pool's opens as to any other.
  test::CopyFixture("mp3/lame_id3v23.mp3", u"\\Held\\held.mp3");
  platform::File held = platform::CreateFile(u"\\Held\\held.mp3", platform::Access::Read,
                                             platform::Share::None,
                                             platform::Disposition::OpenExisting);
  ASSERT_TRUE(held.IsOpen());
  Preferences.showWarnings = params.warnings;
  // Files changed just before a rebuild are not cached (their times could hide a change).
  usleep(80000);
  // Each run of the three starts from the device as it was.
  auto restore = [&] {
    if (!params.during.change) return;
    std::filesystem::remove_all(device_.Host(u"\\Gen"));
    PutGeneratedDevice(device_);
    usleep(80000);
  };

  const std::vector<Outcome> alone = Rebuilds(1);
  ASSERT_FALSE(alone[0].messages.empty() && alone[0].library.empty());
  for (int threads : {4, 8}) {
    restore();
    std::vector<Outcome> pooled = Rebuilds(threads);
    ASSERT_EQ(pooled.size(), alone.size());
    for (size_t run = 0; run < alone.size(); ++run) {
      SCOPED_TRACE("run " + std::to_string(run) + " with " + std::to_string(threads) +
                   " threads");
      EXPECT_EQ(pooled[run].completed, alone[run].completed);
      EXPECT_EQ(pooled[run].library, alone[run].library);
      EXPECT_EQ(pooled[run].messages, alone[run].messages);
      // A file changed during the rebuild is cached or not by how soon after the change it is
      // looked at: the cache is compared where nothing changes.
      if (!params.during.change) {
        EXPECT_EQ(pooled[run].cache, alone[run].cache);
      }
    }
  }
  if (params.during.tap) {
    EXPECT_FALSE(alone[0].completed);
  }
}

// Rewrites a song far ahead of the walk, removes another and puts a new one in their folder.
void ChangeAhead(const test::TempDevice& device) {
  test::WriteDeviceFile(u"\\Gen\\Artist 4\\Album 1\\3.mp3",
                        Mp3(Frame("TIT2", "Rewritten while scanning"), 2000));
  std::filesystem::remove(test::HostPath(u"\\Gen\\Artist 4\\Album 1\\4.mp3"));
  test::WriteDeviceFile(u"\\Gen\\Artist 0\\Album 0\\20.mp3",
                        Mp3(Frame("TIT2", "Rewritten close by"), 2000));
  GiveOldTimes(device.Host(u"\\Gen\\Artist 4"));
  GiveOldTimes(device.Host(u"\\Gen\\Artist 0"));
}

// Stop checks: one per entry of both passes; the generated device's reading pass begins
// after about 845 of them, and its first album folder is read by poll 900.
const PoolCase kPoolCases[] = {
    {"Fixtures", true, false, true, {}},
    {"Generated", false, true, true, {}},
    {"GeneratedWithoutWarnings", false, true, false, {}},
    {"FilesChangedWhileReading", false, true, true, {860, false, ChangeAhead}},
    {"StoppedWhileReading", true, true, true, {1200, true, {}}},
    {"StoppedWhileCounting", false, true, true, {300, true, {}}},
    {"WithAnInjectedFault", true, false, true, {}, true},
};

INSTANTIATE_TEST_SUITE_P(Devices, IoPoolScanTest, ::testing::ValuesIn(kPoolCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
