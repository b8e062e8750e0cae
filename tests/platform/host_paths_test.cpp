// Host paths, file:// URIs, relative playlist entries and command-line arguments turned into the
// device paths they name, on a real device root with a mapped share beside it and a link to it.

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/host_paths.h"
#include "platform/network_share.h"
#include "platform/registry.h"
#include "platform/storage_card.h"
#include "support/program_test.h"
#include "support/support.h"

using namespace platform;

namespace {

// Folds a missing result into the text "(none)", so one table of plain strings can hold both
// successes and refusals. The two can't be confused, because the expected device paths start with
// a backslash.
std::string Shown(const std::optional<std::u16string>& device) {
  return device ? test::Printable(*device) : "(none)";
}

// Puts the device root, the share, the card and a link side by side in one parent folder, so
// `base_` itself lies outside the device. Only folders are made here, not the files that the tests
// name: a path is mapped without its file having to exist.
class HostPathsTest : public test::ProgramTest {
 protected:
  void SetUp() override {
    base_ = device_.Root().parent_path();
    std::filesystem::create_directories(base_ / "share" / "Albums");
    std::filesystem::create_directories(device_.Root() / "Music");
    std::filesystem::create_directories(base_ / "card" / "Albums");
    SetStorageCardForRun(base_ / "card");
    std::filesystem::create_symlink(device_.Root(), base_ / "link");
    // A failed ASSERT in SetUp also keeps the test body from running, so no test goes on without
    // its share.
    ASSERT_TRUE(MapNetworkShare(u"Net", base_ / "share"));
    // The share counts as part of the device only while this value is on; the first test turns it
    // off again to show that.
    CreateRegistryKey(kRedirectorKey).WriteDword(kRegisterFSRoot, 1);
  }
  std::string Root() const { return device_.Root().string(); }
  std::string Base() const { return base_.string(); }

  test::TempDevice device_;
  std::filesystem::path base_;
};

TEST_F(HostPathsTest, HostPathsAndUrisUnderTheRootOrAShareNameTheirDevicePaths) {
  // Rows are host path and expected device path. Dots are resolved before the path is compared
  // with the root, so "/Music/../Music/./x.mp3" maps while "/../private.txt" falls outside.
  const std::pair<std::string, std::string> hostPaths[] = {
      {Root() + "/Music/a b.mp3", "\\Music\\a b.mp3"},
      {Root() + "/Music/../Music/./x.mp3", "\\Music\\x.mp3"},
      {Root(), "\\"},
      {Root() + "/", "\\"},
      {Base() + "/link/Music/x.mp3", "\\Music\\x.mp3"},  // through a link to the root
      {Base() + "/share/Albums/s.ogg", "\\NETWORK\\Net\\Albums\\s.ogg"},
      {Base() + "/share", "\\NETWORK\\Net"},
      {Base() + "/card/Albums/c.flac", "\\Storage Card\\Albums\\c.flac"},
      {Base() + "/elsewhere.mp3", "(none)"},
      {Root() + "x/a.mp3", "(none)"},  // a folder whose name only starts like the root's
      {Root() + "/../private.txt", "(none)"},
      {Root() + "/Music/back\\slash.mp3", "(none)"},  // no device name can hold it
      {"Music/a.mp3", "(none)"},
  };
  for (const auto& [host, device] : hostPaths) {
    EXPECT_EQ(Shown(DevicePathForHostPath(host)), device) << host;
  }
  // Escapes are decoded as UTF-8 bytes: "%C3%A9" becomes the two bytes of "é" and "%20" a space,
  // while the cut-off "%2" stays as written. The scheme may be in capitals and go without "//"; an
  // empty host or "localhost" is accepted, another host is not.
  const std::pair<std::string, std::string> uris[] = {
      {"file://" + Root() + "/Music/Caf%C3%A9%20Bleu.mp3", "\\Music\\Caf\xC3\xA9 Bleu.mp3"},
      {"file://localhost" + Root() + "/Music/a.mp3", "\\Music\\a.mp3"},
      {"FILE:" + Root() + "/Music/100%.mp3", "\\Music\\100%.mp3"},  // a lone "%" stays
      {"file://" + Root() + "/Music/%2", "\\Music\\%2"},
      {"file://otherhost" + Root() + "/Music/a.mp3", "(none)"},
      {"http://example.com/a.mp3", "(none)"},
  };
  for (const auto& [uri, device] : uris) {
    EXPECT_EQ(Shown(DevicePathForFileUri(uri)), device) << uri;
  }
  // The share is no part of the device while the network root is switched off.
  CreateRegistryKey(kRedirectorKey).WriteDword(kRegisterFSRoot, 0);
  // The same path mapped in the first table, so the switched-off value alone makes the difference.
  EXPECT_EQ(Shown(DevicePathForHostPath(Base() + "/share/Albums/s.ogg")), "(none)");
}

// Entries start from \Lists\Road, the folder of the list. Two ".." climb to the root, so
// "../../Music/a.mp3" gives \Music\a.mp3; a third would climb past it and gives nothing. Neither
// folder is created here, so the result comes from the names alone.
TEST_F(HostPathsTest, PlaylistEntriesAreTakenFromThePlaylistsFolder) {
  const std::u16string list = u"\\Lists\\Road\\mix.m3u8";
  const std::pair<std::u16string, std::string> cases[] = {
      {u"a.mp3", "\\Lists\\Road\\a.mp3"},
      {u"./Sub/a.mp3", "\\Lists\\Road\\Sub\\a.mp3"},
      {u"../../Music/a.mp3", "\\Music\\a.mp3"},
      {u"..\\Other\\b.mp3", "\\Lists\\Other\\b.mp3"},
      {u"Sub//a.mp3", "\\Lists\\Road\\Sub\\a.mp3"},
      {u"../../../outside.mp3", "(none)"},  // would leave the device
      {u"\\Music\\a.mp3", "(none)"},        // a device path: taken as it stands
      {u"C:\\Music\\a.mp3", "(none)"},
      {u"http://radio.example/stream", "(none)"},
      {u"", "(none)"},
      {test::Wide("file://" + Root() + "/Music/a%20b.mp3"), "\\Music\\a b.mp3"},
      {test::Wide(Root() + "/Music/a.mp3"), "\\Music\\a.mp3"},
      {test::Wide(Base() + "/elsewhere.mp3"), "(none)"},
  };
  for (const auto& [entry, device] : cases) {
    EXPECT_EQ(Shown(DevicePathForPlaylistEntry(list, entry)), device) << test::Printable(entry);
  }
  // A list name without a folder part counts as lying in the root.
  EXPECT_EQ(Shown(DevicePathForPlaylistEntry(u"top.m3u8", u"a.mp3")), "\\a.mp3");
}

// An argument starting with "/" could be either kind. "/tmp" exists on the host and is taken as a
// host path outside the device, hence "(none)"; "/My Documents" does not, so it is read as a
// device path with its slashes turned.
TEST_F(HostPathsTest, ArgumentsAreDevicePathsOrHostPathsUnderTheDevice) {
  const std::pair<std::string, std::string> cases[] = {
      {"\\My Documents\\Mix.m3u", "\\My Documents\\Mix.m3u"},
      {"\\My Documents/Mix.m3u", "\\My Documents\\Mix.m3u"},
      {"/My Documents/Mix.m3u", "\\My Documents\\Mix.m3u"},  // no "/My Documents" on this machine
      {Root() + "/Lists/Mix.m3u", "\\Lists\\Mix.m3u"},
      {Base() + "/share/Albums/s.ogg", "\\NETWORK\\Net\\Albums\\s.ogg"},
      {Base() + "/elsewhere.m3u", "(none)"},
      {"/tmp", "(none)"},
  };
  for (const auto& [argument, device] : cases) {
    EXPECT_EQ(Shown(DevicePathForArgument(argument)), device) << argument;
  }
  // One line names the host folder behind the root, the card and the share, in that order,
  // separated by "; ".
  EXPECT_EQ(DeviceWhereabouts(), "\\ is " + Root() + "; \\Storage Card is " + Base() +
                                     "/card; \\NETWORK\\Net is " + Base() + "/share");
}

}  // namespace
