// `find` and `stats` on a device of five real songs in two folders and one playlist (and an
// Opus song beside them).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_test.h"
#include "support/support.h"

namespace {

// Checks `find`, `playlist save --find` and `stats` from the outside: a test hands arguments to
// Run and compares the exit status, the printed output and the error text or the saved playlist.
// GoogleTest builds a new fixture for each test, so SetUp fills a device of its own before the
// body starts. Runs within one test share that device's root and registry, so a later run sees
// what an earlier one left there. Expected texts follow from the songs and the playlist SetUp puts
// in place, so changing either means changing them.
class FindStatsCommandTest : public test::ProgramTest {
 protected:
  void SetUp() override {
    test::PutFiveSongsInTwoFolders();
    test::WriteDeviceFile(u"\\Music\\party.m3u", "\\Music\\misc\\id3v22.mp3\r\n");
  }
  test::CliResult Run(std::vector<std::string> arguments) {
    return test::RunCli(arguments, device_.Root(), device_.RegistryPath());
  }

  test::TempDevice device_;
};

TEST_F(FindStatsCommandTest, FindPrintsTheLinesOfTheResultsList) {
  struct Case {
    std::vector<std::string> arguments;
    const char* out;
  };
  // Output is compared whole, so line order counts too. "LAME" finds "Lame Artist" whatever the
  // case, once under Jazz and once under Rock, because view 1 groups artists by genre. Empty text
  // matches all four albums. In view 5 "rock" can only come from the path, as neither title holds
  // it.
  const Case cases[] = {
      {{"find", "tit", "--view", "1"},
       "FFmpeg Title [Rock - FFmpeg Artist - FFmpeg Album]\n"
       "Quiet Title [Rock - Lame Artist - Lame Album]\n"
       "Vorbis Title [Rock - Vorbis Artist - Vorbis Album]\n"},
      {{"find", "--by", "artist", "LAME", "--view=1"}, "Lame Artist [Jazz]\nLame Artist [Rock]\n"},
      {{"find", "", "--by", "album", "--view", "4"},
       "FFmpeg Album\nLame Album\nOld Album\nVorbis Album\n"},
      {{"find", "rock", "--view", "5"},
       "Quiet Title [\\Music\\Rock\\lame_id3v1.mp3]\n"
       "Second Song [\\Music\\Rock\\lame_id3v23.mp3]\n"},
      // Without --view the stored view order, Artist-Album at first.
      {{"find", "o"},
       "Second Song [Lame Artist - Lame Album]\n"
       "Two Two [Version Two - Old Album]\n"
       "Vorbis Title [Vorbis Artist - Vorbis Album]\n"},
      {{"find", "nothing like it"}, ""},
  };
  // A search without hits still ends with status 0 and prints nothing.
  for (const Case& c : cases) {
    test::CliResult result = Run(c.arguments);
    EXPECT_EQ(result.status, 0) << c.arguments[1] << result.err;
    EXPECT_EQ(result.out, c.out) << c.arguments[1];
  }
}

TEST_F(FindStatsCommandTest, FindRefusesWhatTheDialogDoesNotOffer) {
  struct Case {
    std::vector<std::string> arguments;
    const char* problem;
  };
  const Case cases[] = {
      {{"find"}, "the text to look for is missing"},
      {{"find", "a", "b"}, "unexpected argument \"b\""},
      {{"find", "a", "--by", "genre"}, "--by takes artist, album or song"},
      {{"find", "a", "--by", "album", "--view", "5"},
       "this search is not offered in the Directory-Filename view"},
      {{"find", "a", "--by", "artist", "--view", "4"},
       "this search is not offered in the Album Title Only view"},
      {{"find", "a", "--view", "9"}, "--view takes a view order from 0 to 6"},
  };
  // Failures are labelled with the problem text, since the first case has no second argument to
  // show.
  for (const Case& c : cases) {
    test::CliResult result = Run(c.arguments);
    EXPECT_EQ(result.status, 2) << c.problem;
    EXPECT_EQ(result.out, "") << c.problem;
    EXPECT_NE(result.err.find(c.problem), std::string::npos) << result.err;
  }
}

// As a song source of `playlist save`, --find takes its --by and the --view before it, and
// refuses what the dialog does not offer.
TEST_F(FindStatsCommandTest, FindAsASongSourceTakesTheDialogsChoices) {
  struct Case {
    std::vector<std::string> source;
    const char* problem;
  };
  const Case cases[] = {
      {{"--find"}, "--find needs a value"},
      {{"--find", "a", "--by"}, "--by takes artist, album or song"},
      {{"--find", "a", "--by", "genre"}, "--by takes artist, album or song"},
      {{"--view", "5", "--find", "a", "--by", "album"},
       "this search is not offered in the Directory-Filename view"},
      {{"--view", "4", "--find", "a", "--by", "artist"},
       "this search is not offered in the Album Title Only view"},
  };
  for (const Case& c : cases) {
    // The source goes last, so a trailing `--find` or `--by` really has no value after it.
    std::vector<std::string> arguments = {"playlist", "save", "\\x.m3u"};
    arguments.insert(arguments.end(), c.source.begin(), c.source.end());
    test::CliResult result = Run(arguments);
    EXPECT_EQ(result.status, 2) << c.problem;
    EXPECT_NE(result.err.find(c.problem), std::string::npos) << result.err;
  }
}

// The songs of every hit, hit after hit: the artist's node under each genre in turn.
TEST_F(FindStatsCommandTest, FindAsASongSourceSavesTheSongsOfEveryHit) {
  test::MakeDeviceFolder(u"\\Lists");
  // The name is given without an extension; the list is read back as lame.lst.
  test::CliResult saved = Run({"playlist", "save", "\\Lists\\lame", "--player", "lst", "--view",
                               "1", "--find", "LAME", "--by", "artist", "--find", "vorbis"});
  ASSERT_EQ(saved.status, 0) << saved.err;
  // Hit order decides, not path order: Jazz comes before Rock, so lame_id3v23.mp3 precedes
  // lame_id3v1.mp3.
  EXPECT_EQ(test::ReadDeviceFile(u"\\Lists\\lame.lst"),
            "\\Music\\Rock\\lame_id3v23.mp3\r\n"   // Jazz: Second Song
            "\\Music\\Rock\\lame_id3v1.mp3\r\n"    // Rock: Quiet Title
            "\\Music\\misc\\oggenc_tags.ogg\r\n");  // the song search
}

TEST_F(FindStatsCommandTest, StatsPrintsTheDialogsLabelsAndTheGenreTotals) {
  test::CliResult result = Run({"stats"});
  ASSERT_EQ(result.status, 0) << result.err;
  // The file kinds (3 + 1 + 1) and the genres (2 + 3) both add up to 5, while two songs by Lame
  // Artist leave only 4 artists. No FLAC or Opus line may appear here.
  EXPECT_EQ(result.out,
            "MP3 Files: 3\n"
            "WMA Files: 1\n"
            "OGG Files: 1\n"
            "Total Files: 5\n"
            "Artists: 4\n"
            "Albums: 4\n"
            "Playlists: 1\n"
            "Genre Totals\n"
            "Jazz:    2\n"
            "Rock:    3\n");
  EXPECT_EQ(Run({"stats", "now"}).status, 2);
}

// A library holding an Opus song counts FLAC and Opus files too, under the Ogg line.
TEST_F(FindStatsCommandTest, StatsCountFlacAndOpusFilesOnceTheLibraryHoldsOne) {
  test::CopyFixture("opus/ffmpeg_tags.opus", u"\\Music\\misc\\speech.opus");
  test::CliResult result = Run({"stats"});
  ASSERT_EQ(result.status, 0) << result.err;
  // Only the part before "Artists:" is compared; were that label absent, substr would return the
  // whole output and the comparison would still work.
  EXPECT_EQ(result.out.substr(0, result.out.find("Artists:")),
            "MP3 Files: 3\n"
            "WMA Files: 1\n"
            "OGG Files: 1\n"
            "FLAC Files: 0\n"
            "Opus Files: 1\n"
            "Total Files: 6\n");
  // The genre totals lie beyond that cut, so the added song's genre is looked up separately.
  EXPECT_NE(result.out.find("Blues:    1\n"), std::string::npos) << result.out;
}

}  // namespace
