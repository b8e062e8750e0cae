#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/registry.h"
#include "platform/storage_card.h"
#include "support/program_test.h"
#include "support/support.h"

using namespace platform;

namespace {

class StorageCardTest : public test::ProgramTest {
 protected:
  void SetUp() override {
    card = device.Root().parent_path() / "music";
    std::filesystem::create_directories(card / "Albums");
    std::ofstream(card / "Albums" / "song.mp3") << "card";
    std::ofstream(device.Root().parent_path() / "private.txt") << "private";
    test::WriteDeviceFile(u"\\My Documents\\local.mp3", "local");
    // A folder of that name in the root itself is what the device shows without a card.
    test::WriteDeviceFile(u"\\Storage Card\\old.mp3", "old");
  }
  std::string Read(std::u16string_view path) {
    File file = CreateFile(path, Access::Read, Share::Read, Disposition::OpenExisting);
    if (!file) return "(error " + std::to_string(LastError()) + ")";
    char buffer[16];
    uint32_t n = 0;
    return file.Read(buffer, sizeof buffer, n) ? std::string(buffer, n) : "(read error)";
  }
  test::TempDevice device;
  std::filesystem::path card;
};

}  // namespace

TEST_F(StorageCardTest, TheBoundFolderIsTheDevicesStorageCard) {
  EXPECT_EQ(Read(u"\\Storage Card\\old.mp3"), "old");

  SetStorageCardForRun(card);
  EXPECT_EQ(test::ListDevice(u"\\*"),
            (std::vector<std::string>{"My Documents\\", "Storage Card\\"}));
  EXPECT_EQ(test::ListDevice(u"\\*.mp3"), std::vector<std::string>{});
  EXPECT_EQ(test::ListDevice(u"\\storage card\\albums\\*"), (std::vector<std::string>{"song.mp3"}));
  EXPECT_EQ(Read(u"\\STORAGE CARD\\Albums\\Song.mp3"), "card");
  EXPECT_EQ(Read(u"\\Storage Card\\old.mp3"), "(error 2)");
  EXPECT_EQ(GetFileAttributes(u"\\Storage Card"), kAttributeDirectory);
  EXPECT_EQ(ResolveDevicePath(u"\\Storage Card\\Albums\\song.mp3"), card / "Albums" / "song.mp3");
  // The card is a base of its own: ".." and links never lead out of it.
  std::filesystem::create_symlink("../private.txt", card / "out.txt");
  EXPECT_EQ(Read(u"\\Storage Card\\out.txt"), "(error 2)");
  EXPECT_EQ(Read(u"\\Storage Card\\..\\private.txt"), "(error 3)");

  // Written through the device, a file lands in the card folder.
  File made = CreateFile(u"\\Storage Card\\Albums\\new.m3u", Access::Write, Share::None,
                         Disposition::CreateNew);
  ASSERT_TRUE(made);
  made.Close();
  EXPECT_TRUE(std::filesystem::exists(card / "Albums" / "new.m3u"));
}

TEST_F(StorageCardTest, TheStoredCardServesUntilRemovedAndTheRunsCardComesFirst) {
  ASSERT_TRUE(StoreStorageCard(card / "Albums" / ".."));
  EXPECT_EQ(StoredStorageCard(), card);
  LoadRegistry(device.RegistryPath());  // as the next run reads it
  EXPECT_EQ(StorageCardFolder(), card);
  EXPECT_EQ(Read(u"\\Storage Card\\Albums\\song.mp3"), "card");

  std::filesystem::path other = device.Root().parent_path() / "other";
  std::filesystem::create_directories(other);
  SetStorageCardForRun(other);
  EXPECT_EQ(StorageCardFolder(), other);
  EXPECT_EQ(test::ListDevice(u"\\Storage Card\\*"), std::vector<std::string>{});
  SetStorageCardForRun(std::nullopt);

  // A card folder that is gone is a card taken out: the root's own folder shows again.
  std::filesystem::rename(card, device.Root().parent_path() / "away");
  EXPECT_FALSE(StorageCardFolder());
  EXPECT_EQ(Read(u"\\Storage Card\\old.mp3"), "old");

  EXPECT_TRUE(RemoveStoredStorageCard());
  EXPECT_FALSE(RemoveStoredStorageCard());
  LoadRegistry(device.RegistryPath());
  EXPECT_FALSE(StoredStorageCard());
  EXPECT_FALSE(StoreStorageCard(device.Root().parent_path() / "missing"));
}
