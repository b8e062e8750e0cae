// marrowtune-cli tags: the printed verify groups as golden text, the library file and the song
// file afterwards, and the exit status of every way an edit is refused.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/tables.h"
#include "platform/file_system.h"
#include "platform/registry.h"
#include "preferences/preferences.h"
#include "scan/mp3_tags.h"
#include "support/program_test.h"
#include "support/support.h"

namespace {

// An empty part is found at position 0 of every text, so asking for one checks nothing.
bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The search resumes one character after the start of the last match, not after its end, so
// overlapping matches count too: "aa" is found twice in "aaa".
int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// GoogleTest builds a new object of this class for each test, so every test starts with its own
// device_ and its own copies of the songs, and no edit carries over to the next test.
class CliTags : public test::ProgramTest {
 protected:
  // Members are built before this body runs, so device_ already exists when the songs are copied,
  // although it is declared last.
  CliTags() {
    test::CopyFixture("mp3/lame_id3v23.mp3", u"\\Music\\lame.mp3");
    test::CopyFixture("mp3/mutagen_id3v24_utf8.mp3", u"\\Music\\padded.mp3");
    test::CopyFixture("ogg/oggenc_tags.ogg", u"\\Music\\vorbis.ogg");
  }
  // The arguments are taken by value because "tags" is inserted in front of them; the caller's
  // list, such as a row of a const table, stays as it was. The command gets the root and registry
  // of device_, so it works on the same files the tests read back.
  test::CliResult Tags(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "tags");
    return test::RunCli(arguments, device_.Root(), device_.RegistryPath());
  }
  // A library file that does not exist reads as empty text, so a test can compare before and after
  // even when nothing has been saved yet.
  static std::string LibraryFile() {
    return test::DeviceFileExists(kLibraryPath) ? test::ReadDeviceFile(kLibraryPath) : "";
  }
  static constexpr std::u16string_view kLibraryPath = u"\\My Documents\\Marrowtune.tsv";
  test::TempDevice device_;
};

TEST_F(CliTags, PrintsTheVerifyGroupsAddsArtistAndAlbumAndSavesTheLibrary) {
  std::string song = test::ReadDeviceFile(u"\\Music\\lame.mp3");
  test::CliResult result =
      Tags({"\\Music\\lame.mp3", "--title", "Edited", "--artist", "New Artist", "--album",
            "New Album", "--genre", "rock", "--track", "3", "--file-tags", "off"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "File: lame.mp3\n"
            "Original Data\n"
            "  Title:  Second Song\n"
            "  Artist: Lame Artist\n"
            "  Album:  Lame Album\n"
            "  Genre:  Jazz\n"
            "  Track:  7\n"
            "New Data\n"
            "  Title:  Edited\n"
            "  Artist: New Artist\n"
            "  Album:  New Album\n"
            "  Genre:  Rock\n"
            "  Track:  3\n"
            "Library file: \\My Documents\\Marrowtune.tsv\n");
  EXPECT_EQ(result.err, "");
  // The tab after the title closes its field, so a longer title that merely begins with "Edited"
  // would not match.
  EXPECT_TRUE(Contains(LibraryFile(), "S\tNew Artist\tNew Album\tEdited\t")) << LibraryFile();
  EXPECT_EQ(test::ReadDeviceFile(u"\\Music\\lame.mp3"), song) << "--file-tags off";
}

TEST_F(CliTags, UpdatesTheFileOfAPathGivenInAnotherCase) {
  test::CliResult result = Tags({"\\MUSIC\\Padded.MP3", "--title", "Written", "--track", "9"});
  EXPECT_EQ(result.status, 0) << result.err;
  // The song is opened under the name it was copied to, which shows that the edit reached that
  // file and not a second one spelled in the other case.
  platform::File file = platform::CreateFile(u"\\Music\\padded.mp3", platform::Access::Read,
                                             platform::Share::Read,
                                             platform::Disposition::OpenExisting);
  SongInfo read;
  ASSERT_TRUE(file && ReadMp3Tags(file, read));
  EXPECT_EQ(read.title, u"Written");
  EXPECT_EQ(read.trackNumber, 9);
  EXPECT_TRUE(Contains(LibraryFile(), "\tWritten\t"));
}

// All rows run on one device, so their order matters. The rows for tracks 40 and -3 count on the
// title still being "Second Song"; the row for track 33 then saves "Retitled". Placed earlier, it
// would turn "--title Second Song" into a real change.
TEST_F(CliTags, RefusedEditsAndTheirExitStatus) {
  struct Case {
    std::vector<std::string> arguments;
    // In these rows 2 stands for arguments that cannot be accepted as written, 1 for a well-formed
    // edit that changes nothing, and 0 for an edit that was made, even if its track was turned
    // down.
    int status;
    std::string out;  // a part of standard output
    std::string err;  // a part of standard error
  };
  const Case cases[] = {
      {{"\\Music\\lame.mp3", "--genre", "Nope"}, 2, "",
       "\"Nope\" is not a genre of the genre list"},
      {{"\\Music\\none.mp3", "--title", "X"}, 1, "", "no song at \\Music\\none.mp3"},
      {{"\\Music\\lame.mp3", "--artist", "Nobody Yet"}, 1, "The library keeps the old values.",
       "Album Title Required: This artist does not have any associated albums."},
      // A track out of range is not taken, said so; with nothing else asked nothing changes.
      {{"\\Music\\lame.mp3", "--track", "40", "--file-tags", "off"}, 1,
       "New Data\n  Title:  Second Song\n  Artist: Lame Artist\n  Album:  Lame Album\n"
       "  Genre:  Jazz\n  Track:  7\n",
       "--track 40 was not taken: a track is 0 to 32 (the song keeps track 7)\n"
       "marrowtune-cli tags: nothing changed"},
      {{"\\Music\\lame.mp3", "--track", "-3", "--title", "Second Song"}, 1, "",
       "--track -3 was not taken"},
      {{"\\Music\\lame.mp3", "--track", "33", "--title", "Retitled", "--file-tags", "off"}, 0,
       "New Data\n  Title:  Retitled\n  Artist: Lame Artist\n  Album:  Lame Album\n"
       "  Genre:  Jazz\n  Track:  7\n",
       "--track 33 was not taken"},
      {{"\\Music\\lame.mp3", "--track", "seven"}, 2, "", "--track takes a number"},
      {{"\\Music\\lame.mp3", "--file-tags", "maybe"}, 2, "", "--file-tags takes on or off"},
      {{"--title", "X"}, 2, "", "no song path given"},
      {{"\\Music\\lame.mp3", "\\Music\\vorbis.ogg"}, 2, "", "unexpected argument"},
      {{"\\Music\\lame.mp3", "--titel", "X"}, 2, "", "unexpected argument \"--titel\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    // Read anew for each row, since an accepted row may have changed the file.
    std::string library = LibraryFile();
    test::CliResult result = Tags(c.arguments);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_TRUE(Contains(result.out, c.out)) << result.out;
    EXPECT_TRUE(Contains(result.err, c.err)) << result.err;
    if (c.status != 0) {
      EXPECT_EQ(LibraryFile(), library) << "the library file is not touched";
    }
  }
}

TEST_F(CliTags, AFileHeldByAnotherProgramIsTriedThreeTimesThenLeft) {
  // The library comes from its file, so the held song is in it without being read.
  platform::CreateRegistryKey(kPreferencesKey).WriteDword(u"rebuild", 0);
  // This has to run before the song is held, while its tags can still be read.
  ASSERT_EQ(test::RunCli({"rebuild"}, device_.Root(), device_.RegistryPath()).status, 0);
  std::string song = test::ReadDeviceFile(u"\\Music\\padded.mp3");
  // Share::None refuses every other open for as long as this handle lives, so it must stay open
  // across the call to Tags.
  platform::File held = platform::CreateFile(u"\\Music\\padded.mp3", platform::Access::ReadWrite,
                                             platform::Share::None,
                                             platform::Disposition::OpenExisting);
  ASSERT_TRUE(held);
  test::CliResult result = Tags({"\\Music\\padded.mp3", "--title", "Held"});
  EXPECT_EQ(result.status, 1);
  // The message is expected once for each try, so the exact count fails on a missing retry as well
  // as on one too many.
  EXPECT_EQ(Occurrences(result.err, "File Access Error: File does not exist or is in use!"), 3)
      << result.err;
  EXPECT_TRUE(Contains(result.out, "The library keeps the old values.\n"));
  // Released first, so that reading the song back does not meet the same refusal.
  held.Close();
  EXPECT_EQ(test::ReadDeviceFile(u"\\Music\\padded.mp3"), song);
}

}  // namespace
