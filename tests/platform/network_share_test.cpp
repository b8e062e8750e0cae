/*
 * Exercises host folders mapped under the device path \NETWORK, using the ordinary device file
 * calls. The fixture builds a share folder beside the device root; each test maps it and sets the
 * redirector value in the registry, in either order. Device paths are then looked up, listed and
 * opened, and the results compared with what lies on the host. Mappings live in the registry
 * store, so the last test reloads that store before reading them back.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/network_share.h"
#include "platform/registry.h"
#include "support/program_test.h"
#include "support/support.h"

using namespace platform;

namespace {


// The key is a temporary, so it closes at the end of the statement, and closing a written key
// saves the store.
void SetRedirector(uint32_t value) {
  CreateRegistryKey(kRedirectorKey).WriteDword(kRegisterFSRoot, value);
}

class NetworkShareTest : public test::ProgramTest {
 protected:
  void SetUp() override {
    // The share lies beside the device root, not in it, so only a mapping can make its files
    // reachable by a device path.
    share = device.Root().parent_path() / "share";
    std::filesystem::create_directories(share / "Albums");
    std::ofstream(share / "Albums" / "song.mp3") << "net";
    // Sits one level above the share, as the target that the ".." and symlink paths try to reach.
    std::ofstream(device.Root().parent_path() / "private.txt") << "private";
    test::WriteDeviceFile(u"\\My Documents\\local.mp3", "local");
  }
  test::TempDevice device;
  std::filesystem::path share;
};

}  // namespace

TEST_F(NetworkShareTest, TheNetworkRootExistsOnlyWhileTheRedirectorIsSet) {
  // Mapping succeeds while the redirector value is still unset; the share just stays hidden until
  // it is 1.
  ASSERT_TRUE(MapNetworkShare(u"Music", share));
  EXPECT_EQ(test::ListDevice(u"\\*"), (std::vector<std::string>{"My Documents\\"}));
  EXPECT_FALSE(GetFileAttributes(u"\\NETWORK"));
  EXPECT_FALSE(GetFileAttributes(u"\\NETWORK\\Music\\Albums\\song.mp3"));

  SetRedirector(0);
  EXPECT_FALSE(NetworkRootPresent());
  EXPECT_FALSE(GetFileAttributes(u"\\NETWORK"));

  SetRedirector(1);
  EXPECT_TRUE(NetworkRootPresent());
  EXPECT_EQ(test::ListDevice(u"\\*"), (std::vector<std::string>{"My Documents\\", "Network\\"}));
  EXPECT_EQ(GetFileAttributes(u"\\network"), kAttributeDirectory);
  EXPECT_EQ(test::ListDevice(u"\\NETWORK\\*"), (std::vector<std::string>{"Music\\"}));
  EXPECT_EQ(test::ListDevice(u"\\Network\\music\\albums\\*.MP3"), (std::vector<std::string>{"song.mp3"}));

  File file = CreateFile(u"\\NETWORK\\Music\\Albums\\SONG.mp3", Access::Read, Share::Read,
                         Disposition::OpenExisting);
  ASSERT_TRUE(file);
  // Larger than the three-byte file, so n must report the bytes really read.
  char buffer[8];
  uint32_t n = 0;
  ASSERT_TRUE(file.Read(buffer, sizeof buffer, n));
  EXPECT_EQ(std::string(buffer, n), "net");
}

TEST_F(NetworkShareTest, PathsStayInsideTheirShare) {
  SetRedirector(1);
  ASSERT_TRUE(MapNetworkShare(u"Music", share));
  // The link leads to the folder holding private.txt, so a refusal cannot come from a missing
  // file. The listing below must leave the link out too.
  std::filesystem::create_directory_symlink(device.Root().parent_path(), share / "up");
  EXPECT_FALSE(CreateFile(u"\\NETWORK\\Music\\..\\private.txt", Access::Read, Share::Read,
                          Disposition::OpenExisting));
  EXPECT_FALSE(CreateFile(u"\\NETWORK\\Music\\up\\private.txt", Access::Read, Share::Read,
                          Disposition::OpenExisting));
  EXPECT_EQ(test::ListDevice(u"\\NETWORK\\Music\\*"), (std::vector<std::string>{"Albums\\"}));
  EXPECT_FALSE(CreateFile(u"\\NETWORK\\Other\\x.mp3", Access::Read, Share::Read,
                          Disposition::OpenExisting));
  // Reads the error of the CreateFile just above, so no other platform call may come between them.
  EXPECT_EQ(LastError(), kErrorPathNotFound);
  EXPECT_FALSE(CreateFile(u"\\NETWORK\\new.mp3", Access::Write, Share::None,
                          Disposition::CreateAlways));
  EXPECT_FALSE(CreateDirectory(u"\\NETWORK"));

  // Share names that would reach elsewhere are refused.
  for (const char16_t* name : {u"", u".", u"..", u"a\\b", u"a/b", u"a\nb"}) {
    EXPECT_FALSE(MapNetworkShare(name, share)) << test::Printable(name);
  }
  EXPECT_FALSE(MapNetworkShare(u"Missing", share / "none"));
  EXPECT_TRUE(UnmapNetworkShare(u"music"));
  EXPECT_TRUE(NetworkShares().empty());
  EXPECT_FALSE(GetFileAttributes(u"\\NETWORK\\Music"));
}

TEST_F(NetworkShareTest, MappingsAreKeptInTheRegistryStore) {
  SetRedirector(1);
  ASSERT_TRUE(MapNetworkShare(u"Zeta", share));
  ASSERT_TRUE(MapNetworkShare(u"alpha", share / "Albums"));
  LoadRegistry(device.RegistryPath());
  std::vector<NetworkShare> shares = NetworkShares();
  ASSERT_EQ(shares.size(), 2u);
  // Zeta was mapped first, yet alpha leads: the order ignores case. By plain code units "Z" (0x5A)
  // would come before "a" (0x61).
  EXPECT_EQ(shares[0].name, u"alpha");
  EXPECT_EQ(shares[0].hostFolder, share / "Albums");
  EXPECT_EQ(shares[1].name, u"Zeta");
  EXPECT_EQ(test::ListDevice(u"\\NETWORK\\alpha\\*"), (std::vector<std::string>{"song.mp3"}));

  // A host folder whose name is not valid UTF-8 comes back byte for byte.
  std::filesystem::path latin1 = share / "M\xFCsik";
  std::filesystem::create_directory(latin1);
  std::ofstream(latin1 / "old.mp3") << "old";
  ASSERT_TRUE(MapNetworkShare(u"Old", latin1));
  LoadRegistry(device.RegistryPath());
  EXPECT_EQ(NetworkShareFolder(u"old"), latin1);
  EXPECT_EQ(test::ListDevice(u"\\NETWORK\\Old\\*"), (std::vector<std::string>{"old.mp3"}));
}
