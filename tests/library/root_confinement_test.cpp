// Rebuilds while another process swaps the device's folders for links to folders outside the
// device root: whatever moment the swap hits, nothing is read from outside and nothing is
// written there.

#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "library/load_sequence.h"
#include "library/tables.h"
#include "platform/file_system.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_model.h"
#include "preferences/preferences.h"
#include "resources/program_resources.h"
#include "scan/scan_sequence.h"
#include "support/program_test.h"
#include "support/support.h"

namespace {

// Swaps each folder of the root for a link to its counterpart outside, and back, until stopped.
class FolderSwapper {
 public:
  FolderSwapper(std::filesystem::path root, std::vector<std::pair<std::string, std::string>> swaps)
      : root_(std::move(root)), swaps_(std::move(swaps)), thread_([this] { Run(); }) {}
  ~FolderSwapper() {
    stop_ = true;
    thread_.join();
  }
  int Swaps() const { return swaps_done_; }

 private:
  void Run() {
    while (!stop_) {
      for (const auto& [name, outside] : swaps_) {
        std::string folder = (root_ / name).string();
        std::string held = folder + ".held";
        if (rename(folder.c_str(), held.c_str()) != 0) continue;
        if (symlink(outside.c_str(), folder.c_str()) == 0) {
          std::this_thread::yield();
          unlink(folder.c_str());
        }
        rename(held.c_str(), folder.c_str());
        ++swaps_done_;
      }
    }
  }

  std::filesystem::path root_;
  std::vector<std::pair<std::string, std::string>> swaps_;
  std::atomic<bool> stop_{false};
  std::atomic<int> swaps_done_{0};
  std::thread thread_;
};

std::vector<std::string> Entries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

class RootConfinementTest : public test::ProgramTestWithParam<bool> {
 protected:
  void SetUp() override {
    InstallProgramResources();
    ResetProgramLocations();
    ResetPreferences();
    Preferences.rebuild = false;  // every rebuild saves the library file
    platform::ResolveNameByName(GetParam());
  }
  void TearDown() override { DestroyScanDialogs(); }
  test::TempDevice device;
};

TEST_P(RootConfinementTest, FoldersSwappedForLinksDuringRebuildsNeverLeadOutside) {
  const std::filesystem::path outside = device.Root().parent_path() / "outside";
  std::filesystem::create_directories(outside / "Documents");
  std::filesystem::create_directories(outside / "Music");
  std::filesystem::copy_file(test::FixturePath("mp3/id3v22.mp3"), outside / "Music" / "outside.mp3");
  test::MakeDeviceFolder(u"\\My Documents");
  test::CopyFixture("mp3/lame_id3v23.mp3", u"\\Music\\a.mp3");
  test::CopyFixture("ogg/oggenc_tags.ogg", u"\\Music\\Deep\\b.ogg");

  constexpr int kRebuilds = 200;
  int songsSeen = 0;
  {
    // An absolute link and a relative one that climbs out of the root.
    FolderSwapper swapper(device.Root(), {{"My Documents", (outside / "Documents").string()},
                                          {"Music", "../outside/Music"}});
    // At least kRebuilds rebuilds, and on until the swapper has had as many swaps: on a busy
    // machine its thread may get little time while the rebuilds run.
    for (int run = 0; run < kRebuilds || (swapper.Swaps() < kRebuilds && run < 50 * kRebuilds);
         ++run) {
      ASSERT_TRUE(ResetAllTables());
      LibraryChanged = false;
      StopFlag = false;
      RunScan(ScanKind::Library);
      DestroyScanDialogs();
      for (int32_t i = 0; i < SongTable.count; ++i) {
        EXPECT_EQ(test::Printable(SongTable[i].Path).find("outside"), std::string::npos);
      }
      songsSeen += SongTable.count;
      platform::ClearMessageLog();
    }
    EXPECT_GE(swapper.Swaps(), kRebuilds);
  }
  EXPECT_GT(songsSeen, 0);
  EXPECT_EQ(Entries(outside / "Documents"), std::vector<std::string>{});
  EXPECT_EQ(Entries(outside / "Music"), std::vector<std::string>{"outside.mp3"});
}

INSTANTIATE_TEST_SUITE_P(OneCallAndNameByName, RootConfinementTest, ::testing::Bool());

}  // namespace
