// The folder walk on real folders in a temporary device root. The playlist scan makes the walk's
// order visible: every playlist file found lands in PlaylistIndexTable in the order met.

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/tables.h"
#include "platform/file_system.h"
#include "platform/network_share.h"
#include "platform/registry.h"
#include "platform/ui/message_box.h"
#include "preferences/preferences.h"
#include "resources/program_resources.h"
#include "scan/device_scan.h"
#include "scan/scan_sequence.h"
#include "support/program_test.h"
#include "support/support.h"

namespace {

class DeviceScanTest : public test::ProgramTest {
 protected:
  // The log is cleared last, so that messages from the setup itself cannot show up in tests that
  // compare the whole log.
  void SetUp() override {
    InstallProgramResources();
    ResetProgramLocations();
    ResetPreferences();
    ASSERT_TRUE(ResetAllTables());
    platform::ClearMessageLog();
  }

  // The paths of the playlist index, in order, as UTF-8.
  static std::vector<std::string> IndexedPaths() {
    std::vector<std::string> paths;
    for (int32_t i = 0; i < PlaylistIndexTable.count; ++i) {
      paths.push_back(test::Printable(PlaylistIndexTable[i].Path));
    }
    return paths;
  }

  // Returns the whole index, not just what this walk added: a walk appends to PlaylistIndexTable
  // without clearing it, so a second call in one test also returns the entries of the first. The
  // result is checked with EXPECT because GoogleTest's ASSERT macros need a function returning
  // void.
  static std::vector<std::string> WalkPlaylists() {
    EXPECT_EQ(WalkFolders(ScanKind::Playlists, false), WalkResult::Completed);
    return IndexedPaths();
  }

  test::TempDevice device;
};

// A subfolder is walked completely at the place where it is met, so \B\D\e.m3u comes between
// \B\c.m3u and \B\f.m3u. The order ignores case: by character code "B" would come before "a.m3u".
TEST_F(DeviceScanTest, WalksDepthFirstInListingOrder) {
  test::WriteDeviceFile(u"\\a.m3u", "x");
  test::WriteDeviceFile(u"\\B\\c.m3u", "x");
  test::WriteDeviceFile(u"\\B\\D\\e.m3u", "x");
  test::WriteDeviceFile(u"\\B\\f.m3u", "x");
  test::WriteDeviceFile(u"\\g.m3u", "x");
  EXPECT_EQ(WalkPlaylists(), (std::vector<std::string>{"\\a.m3u", "\\B\\c.m3u", "\\B\\D\\e.m3u",
                                                       "\\B\\f.m3u", "\\g.m3u"}));
}

// Files directly in the root are at depth zero. G is the seventh folder and is still entered; H
// would be the eighth, so eight.m3u is passed over without ending the walk in an error.
TEST_F(DeviceScanTest, FindsFilesSevenFoldersDeepButNotEight) {
  test::WriteDeviceFile(u"\\A\\B\\C\\D\\E\\F\\G\\seven.m3u", "x");
  test::WriteDeviceFile(u"\\A\\B\\C\\D\\E\\F\\G\\H\\eight.m3u", "x");
  EXPECT_EQ(WalkPlaylists(), (std::vector<std::string>{"\\A\\B\\C\\D\\E\\F\\G\\seven.m3u"}));
}

TEST_F(DeviceScanTest, DepthCountsFromTheScanRoot) {
  Preferences.defaultPlaylistPath = u"\\A\\";
  test::WriteDeviceFile(u"\\A\\B\\C\\D\\E\\F\\G\\H\\eight.m3u", "x");
  test::WriteDeviceFile(u"\\A\\B\\C\\D\\E\\F\\G\\H\\I\\nine.m3u", "x");
  test::WriteDeviceFile(u"\\outside.m3u", "x");
  EXPECT_EQ(WalkPlaylists(), (std::vector<std::string>{"\\A\\B\\C\\D\\E\\F\\G\\H\\eight.m3u"}));
}

// Joined without a separator, the name would become \Musiclist.m3u. \Musical checks the opposite
// mistake, taking the root as a mere prefix of other folder names.
TEST_F(DeviceScanTest, RootWithoutClosingBackslashStillJoinsNames) {
  Preferences.defaultPlaylistPath = u"\\Music";
  test::WriteDeviceFile(u"\\Music\\list.m3u", "x");
  test::WriteDeviceFile(u"\\Musical\\other.m3u", "x");
  EXPECT_EQ(WalkPlaylists(), (std::vector<std::string>{"\\Music\\list.m3u"}));
}

// One folder directly below a scan root: networkAllowed goes into Preferences.netPlaylists, and
// walked tells whether the file inside the folder is expected in the index.
struct NetworkCase {
  const char16_t* root;
  const char16_t* folder;
  bool networkAllowed;
  bool walked;
};

class NetworkFolderTest : public DeviceScanTest,
                          public ::testing::WithParamInterface<NetworkCase> {};

TEST_P(NetworkFolderTest, SkipsFoldersNamedLikeTheNetworkRootUnlessAllowed) {
  const NetworkCase& c = GetParam();
  Preferences.defaultPlaylistPath = c.root;
  Preferences.netPlaylists = c.networkAllowed;
  std::u16string folder = std::u16string(c.root) + c.folder;
  test::WriteDeviceFile(folder + u"\\inside.m3u", "x");
  test::WriteDeviceFile(std::u16string(c.root) + u"zz.m3u", "x");  // listed after the folder
  std::vector<std::string> expected;
  if (c.walked) expected.push_back(test::Printable(folder + u"\\inside.m3u"));
  // Expected in every case: skipping the folder must not end the walk of the entries listed after
  // it.
  expected.push_back(test::Printable(std::u16string(c.root) + u"zz.m3u"));
  EXPECT_EQ(WalkPlaylists(), expected);
}

// The rule compares the first seven letters without regard to case, so "NETWORK" and "Networks"
// are skipped while "Networ" is walked. The last case shows that it concerns the device's own
// root, not whichever folder the scan starts from.
INSTANTIATE_TEST_SUITE_P(
    Cases, NetworkFolderTest,
    ::testing::Values(NetworkCase{u"\\", u"Network", false, false},
                      NetworkCase{u"\\", u"NETWORK", false, false},
                      NetworkCase{u"\\", u"Networks", false, false},
                      NetworkCase{u"\\", u"Networ", false, true},
                      NetworkCase{u"\\", u"Network", true, true},
                      NetworkCase{u"\\Storage Card\\", u"Network", false, true}),
    [](const auto& info) {
      return test::CaseName(std::u16string(info.param.root) + info.param.folder, info.index);
    });

// The folder has the name that is skipped in the device's root, but its parent is \Music, so it is
// walked like any other.
TEST_F(DeviceScanTest, NetworkRuleAppliesOnlyAtTheRoot) {
  test::WriteDeviceFile(u"\\Music\\Network\\deep.m3u", "x");
  EXPECT_EQ(WalkPlaylists(), (std::vector<std::string>{"\\Music\\Network\\deep.m3u"}));
}

// The second argument of WalkFolders() selects the counting pass, which raises Mp3Count without
// filling SongTable. The one-byte file is counted all the same, so its content plays no part here.
// The first count stays at zero, which means the final 1 comes from the second walk alone.
TEST_F(DeviceScanTest, SongScanUsesNetSongsAndPlaylistScanNetPlaylists) {
  test::WriteDeviceFile(u"\\Network\\song.mp3", "x");
  Preferences.netPlaylists = true;  // not the song scan's switch
  EXPECT_EQ(WalkFolders(ScanKind::Library, true), WalkResult::Completed);
  EXPECT_EQ(Mp3Count, 0);
  Preferences.netSongs = true;
  EXPECT_EQ(WalkFolders(ScanKind::Library, true), WalkResult::Completed);
  EXPECT_EQ(Mp3Count, 1);
}

class NetworkShareTest : public DeviceScanTest {
 protected:
  // Builds a host folder beside the device root and maps it as the share Office, which the walk
  // then meets as \Network\Office. The base SetUp() runs first, since it resets the state that the
  // mapping is added to.
  void SetUp() override {
    DeviceScanTest::SetUp();
    share = device.Root().parent_path() / "share";
    std::filesystem::create_directories(share / "Album");
    // The files stay empty: the tests using them only count songs and index playlists, and never
    // read tags.
    for (const char* name : {"Album/one.mp3", "Album/two.ogg", "list.m3u"}) {
      std::FILE* f = std::fopen((share / name).c_str(), "w");
      ASSERT_NE(f, nullptr);
      std::fclose(f);
    }
    // On Windows CE this value makes the network redirector show its shares in a folder of the
    // root, which is where the walk can find them.
    platform::CreateRegistryKey(platform::kRedirectorKey).WriteDword(platform::kRegisterFSRoot, 1);
    ASSERT_TRUE(platform::MapNetworkShare(u"Office", share));
  }
  // The share lies outside the device root, so the fixture removes it itself.
  void TearDown() override { std::filesystem::remove_all(share); }

  std::filesystem::path share;
};

// The first walk must leave both counts at zero, so that the second shows the effect of netSongs
// alone. Both songs lie in Album, so the walk has to go below the top of the share; list.m3u adds
// to neither count.
TEST_F(NetworkShareTest, SongScanWalksAMappedShareOnlyWithNetSongs) {
  EXPECT_EQ(WalkFolders(ScanKind::Library, true), WalkResult::Completed);
  EXPECT_EQ(Mp3Count + OggCount, 0);
  Preferences.netSongs = true;
  EXPECT_EQ(WalkFolders(ScanKind::Library, true), WalkResult::Completed);
  EXPECT_EQ(Mp3Count, 1);
  EXPECT_EQ(OggCount, 1);
}

TEST_F(NetworkShareTest, PlaylistScanIndexesTheShareWithNetPlaylists) {
  Preferences.netPlaylists = true;
  EXPECT_EQ(WalkPlaylists(), (std::vector<std::string>{"\\Network\\Office\\list.m3u"}));
}

// A root that lists no entries counts as a completed walk, unlike a root that cannot be listed,
// which gives RootNotListed.
TEST_F(DeviceScanTest, EmptyRootIsAnEmptyPassWithoutMessages) {
  EXPECT_EQ(WalkFolders(ScanKind::Library, true), WalkResult::Completed);
  EXPECT_EQ(WalkFolders(ScanKind::Playlists, false), WalkResult::Completed);
  EXPECT_EQ(Mp3Count + WmaCount + OggCount, 0);
  EXPECT_TRUE(test::LoggedMessages().empty());
}

// Both scans return RootNotListed, but only the song scan logs a message. The playlist scan runs
// first so that the empty log can be checked before the error is added.
TEST_F(DeviceScanTest, MissingRootIsAnErrorOnlyForTheSongScan) {
  Preferences.defaultSourcePath = u"\\Nowhere\\";
  Preferences.defaultPlaylistPath = u"\\Nowhere\\";
  EXPECT_EQ(WalkFolders(ScanKind::Playlists, false), WalkResult::RootNotListed);
  EXPECT_TRUE(test::LoggedMessages().empty());
  EXPECT_EQ(WalkFolders(ScanKind::Library, true), WalkResult::RootNotListed);
  EXPECT_EQ(test::LoggedMessages(), (std::vector<std::string>{"Error 1049: Error Finding First File!"}));
}

// A root that exists but cannot be listed is no empty root: the song scan reports it as it
// reports a missing one, and builds nothing.
enum class Unlistable { NoPermission, ListingFails };

class UnlistableRootTest : public DeviceScanTest,
                           public ::testing::WithParamInterface<Unlistable> {};

TEST_P(UnlistableRootTest, SongScanReportsTheRootAndBuildsNothing) {
  test::WriteDeviceFile(u"\\Music\\song.mp3", std::string(2048, 'x'));
  Preferences.defaultSourcePath = u"\\Music\\";
  // Two ways to the same failure: real permissions, which the superuser is not bound by, and an
  // injected listing fault, which also works when the tests run as root.
  if (GetParam() == Unlistable::NoPermission) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root from listing";
    std::filesystem::permissions(device.Root() / "Music", std::filesystem::perms::none);
  } else {
    platform::InjectFileFault(platform::FileOperation::List, platform::kErrorAccessDenied);
  }
  EXPECT_FALSE(RunScan(ScanKind::Library));
  // Given back before the temporary device is cleaned up, because a folder without permissions
  // cannot be listed and emptied. The scan above is checked with EXPECT, so a failure there still
  // reaches this line.
  std::filesystem::permissions(device.Root() / "Music", std::filesystem::perms::owner_all);
  EXPECT_EQ(test::LoggedMessages(),
            (std::vector<std::string>{"Error 1049: Error Finding First File!"}));
  EXPECT_EQ(SongTable.count, 0);
  EXPECT_EQ(Mp3Count, 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, UnlistableRootTest,
                         ::testing::Values(Unlistable::NoPermission, Unlistable::ListingFails),
                         [](const auto& info) {
                           return info.param == Unlistable::NoPermission ? "NoPermission"
                                                                         : "ListingFails";
                         });

// The library file cannot hold a path with a tab or a line break: such songs are passed over
// like a path too long for its record, and with showWarnings a warning names each, once.
TEST_F(DeviceScanTest, SongNamesWithTabsOrLineBreaksArePassedOverWithAWarning) {
  // A tab, a carriage return and a line feed each occur in a file name, and a tab also in a folder
  // name. ok.mp3 shows that the scan goes on past them.
  for (const char16_t* path : {u"\\Music\\ok.mp3", u"\\Music\\tab\there.mp3",
                               u"\\Music\\cr\rhere.wma", u"\\Music\\lf\nhere.ogg",
                               u"\\Music\\Bad\tFolder\\inside.mp3"}) {
    test::CopyFixture("mp3/lame_id3v23.mp3", path);
  }
  // The name holds a tab, but the file is no song, so it must not cause a warning.
  test::WriteDeviceFile(u"\\Music\\notes\t.txt", "not a song");
  // RunScan() is repeated without resetting the tables; the totals of one after each round show
  // that a scan does not add to the results of the one before.
  for (bool warnings : {false, true}) {
    SCOPED_TRACE(warnings);
    platform::ClearMessageLog();
    Preferences.showWarnings = warnings;
    ASSERT_TRUE(RunScan(ScanKind::Library));
    ASSERT_EQ(SongTable.count, 1);
    EXPECT_EQ(test::Printable(SongTable[0].Path), "\\Music\\ok.mp3");
    EXPECT_EQ(Mp3Count + WmaCount + OggCount, 1);
    const std::string end = " - Name holds a tab or line break and will be skipped!  ";
    // The warnings follow the listing order: Bad, cr, lf, tab. The folder gets a single warning
    // and is not entered, so inside.mp3 is not named. Printable() shows the control characters as
    // escapes, hence the doubled backslashes.
    const std::vector<std::string> warned{
        "Warning: Folder:\\Music\\Bad\\tFolder" + end, "Warning: File:\\Music\\cr\\rhere.wma" + end,
        "Warning: File:\\Music\\lf\\nhere.ogg" + end, "Warning: File:\\Music\\tab\\there.mp3" + end};
    EXPECT_EQ(test::LoggedMessages(), warnings ? warned : std::vector<std::string>{});
  }
}

// The linked folder lies beside the device root and holds a playlist of its own. The link is
// passed over without an error, and the walk still completes.
TEST_F(DeviceScanTest, NeverFollowsALinkOutOfTheDeviceRoot) {
  std::filesystem::path outside = device.Root().parent_path() / "outside";
  std::filesystem::create_directories(outside);
  { std::FILE* f = std::fopen((outside / "secret.m3u").c_str(), "w"); std::fclose(f); }
  std::filesystem::create_directory_symlink(outside, device.Root() / "Link");
  test::WriteDeviceFile(u"\\inside.m3u", "x");
  EXPECT_EQ(WalkPlaylists(), (std::vector<std::string>{"\\inside.m3u"}));
  std::filesystem::remove_all(outside);
}

// Unlike the test above, these links stay within the device root, so being inside the root is not
// enough for a link to be followed.
TEST_F(DeviceScanTest, LinkedFoldersAreNotEnteredSoEachFileIsFoundOnce) {
  test::WriteDeviceFile(u"\\Music\\a.m3u", "x");
  // Two links back up in a folder would give 2^7 copies of it if they were followed.
  std::filesystem::create_directory_symlink(device.Root() / "Music", device.Root() / "Music" / "Up1");
  std::filesystem::create_directory_symlink(device.Root() / "Music", device.Root() / "Music" / "Up2");
  // A plain second name for the folder, without a loop: if it were entered, the same file would
  // also be indexed as \Alias\a.m3u.
  std::filesystem::create_directory_symlink(device.Root() / "Music", device.Root() / "Alias");
  EXPECT_EQ(WalkPlaylists(), (std::vector<std::string>{"\\Music\\a.m3u"}));
}

// The reading pass opens song files from their folder without a lock: only a file this
// process holds alone (Share::None) is refused, and only while it is held.
TEST_F(DeviceScanTest, ReadingPassRefusesOnlyAFileThisProgramHoldsAlone) {
  test::CopyFixture("mp3/lame_id3v23.mp3", u"\\Music\\held.mp3");
  test::CopyFixture("mp3/lame_id3v23.mp3", u"\\Music\\shared.mp3");
  platform::File held = platform::CreateFile(u"\\Music\\held.mp3", platform::Access::Read,
                                             platform::Share::None,
                                             platform::Disposition::OpenExisting);
  // This handle lets others read, so the scan can open the file beside it. Both handles stay open
  // during the first scan, and only the sharing mode differs between the two copies.
  platform::File shared = platform::CreateFile(u"\\Music\\shared.mp3", platform::Access::Read,
                                               platform::Share::Read,
                                               platform::Disposition::OpenExisting);
  ASSERT_TRUE(held.IsOpen() && shared.IsOpen());
  Preferences.showWarnings = true;
  RunScan(ScanKind::Library);
  DestroyScanDialogs();
  // The message gives the bare file name, as the reading pass opens files relative to their
  // folder. Only held.mp3 may be named.
  EXPECT_EQ(test::LoggedMessages(),
            (std::vector<std::string>{
                "File Access Error: File does not exist or is in use!\r\nPath:held.mp3"}));
  ASSERT_EQ(SongTable.count, 1);
  EXPECT_EQ(test::Printable(SongTable[0].Path), "\\Music\\shared.mp3");

  // With the handle closed, the same file must be readable again. Log and tables are cleared
  // first, so that the silence and the count of two belong to the second scan alone.
  held.Close();
  platform::ClearMessageLog();
  ASSERT_TRUE(ResetAllTables());
  RunScan(ScanKind::Library);
  DestroyScanDialogs();
  EXPECT_TRUE(test::LoggedMessages().empty());
  EXPECT_EQ(SongTable.count, 2);
}

// The passes of a rebuild share the listings of the folders they all walk, also where one
// scan's root lies inside the other's; a folder changed between two passes is listed again.
struct ScanRoots {
  const char16_t* playlists;
  const char16_t* songs;
};

class KeptListingTest : public DeviceScanTest, public ::testing::WithParamInterface<ScanRoots> {
 protected:
  // The song paths in table order, as UTF-8; filled by the reading pass only, since the counting
  // pass adds no records.
  static std::vector<std::string> SongPaths() {
    std::vector<std::string> paths;
    for (int32_t i = 0; i < SongTable.count; ++i) paths.push_back(test::Printable(SongTable[i].Path));
    return paths;
  }
};

// Four walks, with a change in the folders before each of the last three. Every root pair covers
// \Music\Deep, so each change falls in a folder whose listing may have been kept, and a stale
// listing would show as a missing or surplus path.
TEST_P(KeptListingTest, AFolderChangedBetweenPassesIsListedAgain) {
  Preferences.defaultPlaylistPath = GetParam().playlists;
  Preferences.defaultSourcePath = GetParam().songs;
  test::CopyFixture("mp3/lame_id3v23.mp3", u"\\Music\\Deep\\a.mp3");
  test::WriteDeviceFile(u"\\Music\\Deep\\list.m3u", "x");
  // A folder changed just before it is listed is listed anew by every pass: only settled
  // folders' listings are reused.
  usleep(80000);
  // Switched on before the first walk, so that the listings made there are the ones the later
  // walks could wrongly reuse.
  KeepScanListings(true);
  EXPECT_EQ(WalkPlaylists(), (std::vector<std::string>{"\\Music\\Deep\\list.m3u"}));

  // Added after the playlist walk has listed Deep. With the old listing the count would be 1, for
  // a.mp3 alone.
  test::CopyFixture("mp3/lame_id3v23.mp3", u"\\Music\\Deep\\b.mp3");
  EXPECT_EQ(WalkFolders(ScanKind::Library, true), WalkResult::Completed);
  EXPECT_EQ(Mp3Count, 2);

  // Changes two levels at once: Deep loses a file, and \Music gains a folder. The reading pass
  // must drop a.mp3 and also enter New, which was in no earlier listing.
  std::filesystem::remove(device.Host(u"\\Music\\Deep\\a.mp3"));
  test::CopyFixture("mp3/lame_id3v23.mp3", u"\\Music\\New\\c.mp3");
  Mp3Count = 0;
  // WalkFolders() is called directly here, so the test provides the table itself before the
  // reading pass fills it. Three records are more than the two songs left.
  ASSERT_TRUE(AllocateSongTable(3));
  EXPECT_EQ(WalkFolders(ScanKind::Library, false), WalkResult::Completed);
  EXPECT_EQ(SongPaths(), (std::vector<std::string>{"\\Music\\Deep\\b.mp3", "\\Music\\New\\c.mp3"}));

  test::WriteDeviceFile(u"\\Music\\Deep\\other.m3u", "x");
  // The index still holds list.m3u from the first walk, and this walk appends two entries,
  // list.m3u again and the new other.m3u, which makes three.
  EXPECT_EQ(WalkPlaylists(), (std::vector<std::string>{"\\Music\\Deep\\list.m3u",
                                                       "\\Music\\Deep\\list.m3u",
                                                       "\\Music\\Deep\\other.m3u"}));
}

// The pairs cover equal roots, the song root inside the playlist root, and the reverse. The last
// pair also leaves out the closing backslash of the song root.
INSTANTIATE_TEST_SUITE_P(Roots, KeptListingTest,
                         ::testing::Values(ScanRoots{u"\\", u"\\"}, ScanRoots{u"\\", u"\\Music\\"},
                                           ScanRoots{u"\\Music\\", u"\\"},
                                           ScanRoots{u"\\Music\\Deep\\", u"\\Music"}),
                         [](const auto& info) {
                           return test::CaseName(std::u16string(info.param.playlists) + u" " +
                                                     info.param.songs,
                                                 info.index);
                         });

TEST_F(DeviceScanTest, NamesThatAreNotUtf8OnTheHostAreFoundAndRead) {
  test::MakeDeviceFolder(u"\\Music");
  // The single byte E9 is not valid UTF-8, so the file is made through its host path, with the raw
  // byte in the name.
  std::filesystem::path host = device.Root() / "Music" / std::string("caf\xe9.m3u");
  { std::FILE* f = std::fopen(host.c_str(), "w"); ASSERT_NE(f, nullptr); std::fclose(f); }
  // The byte comes back as the character U+00E9, which is C3 A9 in UTF-8. The Name field holds it
  // too, without the extension.
  EXPECT_EQ(WalkPlaylists(), (std::vector<std::string>{"\\Music\\caf\xc3\xa9.m3u"}));
  EXPECT_EQ(test::Printable(PlaylistIndexTable[0].Name), "caf\xc3\xa9");
}

}  // namespace
