// The host M3U8 copy of a device playlist: host paths in the playlist's order, entries that name
// no file of the device left out, a copy that cannot be written reported.

#include <filesystem>
#include <fstream>
#include <sstream>

#include "playlists/playlist_export.h"
#include "playlists/playlist_test_support.h"

namespace {

// Playlists on a temporary device are exported to host files, which are then compared byte for
// byte. The copies go beside the device root, so they are not part of the device. ReadHostFile
// gives an empty string for a file it cannot open, so a missing copy shows up as a content
// mismatch.
std::string ReadHostFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class ExportTest : public PlaylistTest {};

TEST_F(ExportTest, WritesHostPathsInOrderAndLeavesOutWhatIsNotOnTheDevice) {
  test::WriteDeviceFile(u"\\Music\\Caf\u00E9.mp3", "song");
  // The folder exists so that a missing song in a real folder and an entry naming a folder are
  // tested apart from a missing folder.
  test::MakeDeviceFolder(u"\\Other");
  test::WriteDeviceFile(u"\\list.lst",
                        "\\MUSIC\\Caf\xC3\xA9.mp3\r\n"  // the device ignores case
                        "\\Other\\not yet there.mp3\r\n"
                        "relative.mp3\r\n"
                        "Music/Caf\xC3\xA9.mp3\r\n"  // relative to the playlist's folder
                        "\\..\\outside.mp3\r\n"
                        "\\Other\r\n"  // a folder
                        "\\Missing\\Folder\\song.mp3\r\n");
  const std::filesystem::path copy = device_.Root().parent_path() / "copy.m3u8";
  PlaylistExport result = ExportHostPlaylist(u"\\list.lst", copy);
  EXPECT_TRUE(result.done);
  // Of the seven lines two are kept, both naming the same song: duplicates stay in the copy.
  EXPECT_EQ(result.entries, 2);
  EXPECT_EQ(Printable(result.leftOut),
            (std::vector<std::string>{"\\Other\\not yet there.mp3", "relative.mp3", "\\..\\outside.mp3",
                                      "\\Other", "\\Missing\\Folder\\song.mp3"}));
  // The copy has the name as the host spells it, Music, although the first entry says MUSIC; a
  // host that minds case could not open the other.
  const std::string song = test::HostPath(u"\\Music\\Caf\u00E9.mp3").string();
  EXPECT_EQ(ReadHostFile(copy), "#EXTM3U\n" + song + "\n" + song + "\n");
  EXPECT_TRUE(test::LoggedMessages().empty());
}

// A copy written over an earlier one replaces it whole and keeps the access its owner gave it.
TEST_F(ExportTest, ACopyOverAnEarlierOneKeepsItsPermissions) {
  test::WriteDeviceFile(u"\\a.mp3", "song");
  test::WriteDeviceFile(u"\\list.m3u", "\\a.mp3\r\n");
  const std::filesystem::path folder = device_.Root().parent_path() / "copies";
  const std::filesystem::path copy = folder / "list.m3u8";
  std::filesystem::create_directories(folder);
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // export starts.
  std::ofstream(copy) << "an earlier copy, longer than the new one\n";
  // Owner-only access differs from what a new file usually gets, so a copy that lost the old
  // permissions would be noticed.
  std::filesystem::permissions(copy, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::owner_write);
  ASSERT_TRUE(ExportHostPlaylist(u"\\list.m3u", copy).done);
  EXPECT_EQ(ReadHostFile(copy), "#EXTM3U\n" + test::HostPath(u"\\a.mp3").string() + "\n");
  EXPECT_EQ(std::filesystem::status(copy).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // The copy has a folder to itself, so a temporary file left behind by the export would raise
  // this count to 2.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(ExportTest, FailuresAreReported) {
  EXPECT_FALSE(ExportHostPlaylist(u"\\none.m3u", device_.Root().parent_path() / "a.m3u8").done);
  test::WriteDeviceFile(u"\\list.m3u", "\\a.mp3\r\n");
  const std::filesystem::path unwritable = device_.Root().parent_path() / "no folder" / "a.m3u8";
  EXPECT_FALSE(ExportHostPlaylist(u"\\list.m3u", unwritable).done);
  EXPECT_EQ(test::LoggedMessages(),
            (std::vector<std::string>{"Error 1061: \\none.m3u does not exist!",
                                      "Error 4201: Couldn't write " + unwritable.string() +
                                          "!\r\nError Code 2"}));
  // A failed export must not create the missing folder either.
  EXPECT_FALSE(std::filesystem::exists(unwritable.parent_path()));
}

}  // namespace
