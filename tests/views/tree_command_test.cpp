/*
 * Runs the `tree` command end to end against a temporary device and compares its printed text,
 * exit status and error output. Each test gets a fresh fixture, so songs and stored preferences
 * start anew. A preference has to be stored before the run that is meant to see it, because every
 * run is handed the device's registry path.
 */
#include <gtest/gtest.h>

#include "platform/registry.h"
#include "support/program_test.h"
#include "support/support.h"

namespace {

// Five real song files in two folders; the first run scans them and saves the library file.
class TreeCommandTest : public test::ProgramTest {
 protected:
  void SetUp() override { test::PutFiveSongsInTwoFolders(); }
  static void StorePreference(std::u16string_view name, uint32_t value) {
    {
      // The inner block destroys the key before SaveRegistry runs, so the write is finished and
      // the key released by then.
      platform::RegistryKey key =
          platform::CreateRegistryKey(u"HKEY_LOCAL_MACHINE\\Software\\Vorn\\Marrowtune");
      key.WriteDword(name, value);
    }
    // A failure here returns from this helper only; the calling test is marked failed but carries
    // on.
    ASSERT_TRUE(platform::SaveRegistry());
  }
  test::CliResult Tree(const std::vector<std::string>& options = {}) {
    std::vector<std::string> arguments = {"tree"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return test::RunCli(arguments, device_.Root(), device_.RegistryPath());
  }

  test::TempDevice device_;
};

// Each level indents by two spaces. Lame Artist appears under both genres because artists are
// grouped within their genre.
constexpr const char* kGenreArtistAlbum =
    "genre: Jazz\n"
    "  artist: Lame Artist\n"
    "    album: Lame Album\n"
    "      song: Second Song\n"
    "  artist: Version Two\n"
    "    album: Old Album\n"
    "      song: Two Two\n"
    "genre: Rock\n"
    "  artist: FFmpeg Artist\n"
    "    album: FFmpeg Album\n"
    "      song: FFmpeg Title\n"
    "  artist: Lame Artist\n"
    "    album: Lame Album\n"
    "      song: Quiet Title\n"
    "  artist: Vorbis Artist\n"
    "    album: Vorbis Album\n"
    "      song: Vorbis Title\n";

TEST_F(TreeCommandTest, PrintsTheChosenViewFromAScanAndAgainFromTheSavedFile) {
  test::CliResult scanned = Tree({"--view", "1"});
  ASSERT_EQ(scanned.status, 0) << scanned.err;
  EXPECT_EQ(scanned.out, kGenreArtistAlbum);

  // Saved by a rebuild, then read at start-up as `rebuild` off makes it.
  ASSERT_EQ(test::RunCli({"rebuild"}, device_.Root(), device_.RegistryPath()).status, 0);
  ASSERT_TRUE(test::DeviceFileExists(u"\\My Documents\\Marrowtune.tsv"));
  StorePreference(u"rebuild", 0);
  test::CliResult read = Tree({"--view=1"});
  ASSERT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(read.out, kGenreArtistAlbum);

  // Folder view prints file names, not titles. Here misc comes before Rock, which a plain byte
  // comparison would reverse, since 'R' sorts below 'm'.
  test::CliResult folders = Tree({"--view", "5"});
  EXPECT_EQ(folders.out,
            "folder: Music\n"
            "  folder: misc\n"
            "    song: id3v22.mp3\n"
            "    song: oggenc_tags.ogg\n"
            "    song: ffmpeg_tags.wma\n"
            "  folder: Rock\n"
            "    song: lame_id3v1.mp3\n"
            "    song: lame_id3v23.mp3\n");
}

TEST_F(TreeCommandTest, WithoutAViewPrintsTheStoredViewOrder) {
  // Order 6 has no genre or album level, so Lame Artist's Rock and Jazz songs merge under one
  // heading.
  StorePreference(u"viewOrder", 6);
  test::CliResult result = Tree();
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "artist: FFmpeg Artist\n"
            "  song: FFmpeg Title\n"
            "artist: Lame Artist\n"
            "  song: Quiet Title\n"
            "  song: Second Song\n"
            "artist: Version Two\n"
            "  song: Two Two\n"
            "artist: Vorbis Artist\n"
            "  song: Vorbis Title\n");
}

TEST_F(TreeCommandTest, RefusesAViewOutsideTheSevenOrders) {
  // 7 is just past the range, and 12 catches a parser that stops after the valid digit 1.
  for (const char* bad : {"7", "-1", "x", "12"}) {
    test::CliResult result = Tree({"--view", bad});
    EXPECT_EQ(result.status, 2) << bad;
    EXPECT_EQ(result.out, "") << bad;
    EXPECT_NE(result.err.find("--view takes a view order from 0 to 6"), std::string::npos)
        << result.err;
  }
}

}  // namespace
