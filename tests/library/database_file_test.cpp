/*
 * Saves a small library to a temporary device folder, reads it back, and checks the file's exact
 * bytes, the tables and the logged messages. SaveLibrary writes a version line (V), a totals line
 * (T) and one line per song (S) from the global tables to Preferences.defaultPath; ReadLibraryFile
 * fills the same tables again, first from the header and then from the song lines. The tables, the
 * per-type counters, Preferences, LibraryChanged and the injected faults are shared by the whole
 * process, so the fixture resets them around each test. Where a test compares a save with a read,
 * it empties the tables in between.
 */
#include "library/database_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "library/tables.h"
#include "platform/file_system.h"
#include "platform/registry.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_headless.h"
#include "platform/ui/ui_model.h"
#include "preferences/preferences.h"
#include "resources/program_resources.h"
#include "support/browser_script.h"
#include "support/program_test.h"
#include "support/support.h"

namespace {

using test::Printable;

// A device path, not a host path: the test helpers map it below the temporary device root. SetUp
// makes it the library location, and some tests replace it there.
constexpr char16_t kLibraryPath[] = u"\\My Documents\\Marrowtune.tsv";

class DatabaseFileTest : public test::ProgramTest {
 protected:
  // Allocation failures go first, since one left armed could break ResetAllTables. LibraryChanged
  // starts true so that finding it false after a save proves the save cleared it, and finding it
  // true proves the save did not count as done.
  void SetUp() override {
    ClearAllocationFailures();
    ASSERT_TRUE(ResetAllTables());
    Preferences.defaultPath = kLibraryPath;
    test::MakeDeviceFolder(u"\\My Documents");
    LibraryChanged = true;
  }
  // Faults are process-wide. A test that leaves early through a failed ASSERT skips its own
  // clean-up, and its fault would hit the next test.
  void TearDown() override {
    ClearAllocationFailures();
    platform::ClearFileFaults();
  }

  // Adds a song as a scan would, keeping the per-type counters.
  static void Add(SongInfo info) {
    // Makes room before AddSong is called on a full table. With 8 songs in a table of 8, the new
    // table holds 16.
    if (SongTable.count == SongTable.capacity) {
      // Keep what is there: copy the records out and back into a larger table.
      std::vector<SongRecord> kept(SongTable.records.begin(),
                                   SongTable.records.begin() + SongTable.count);
      // The count is noted before the allocation and put back after the copy, so nothing here
      // depends on what AllocateSongTable leaves in it.
      int32_t count = SongTable.count;
      ASSERT_TRUE(AllocateSongTable(count + 8));
      for (int32_t i = 0; i < count; ++i) SongTable[i] = kept[static_cast<size_t>(i)];
      SongTable.count = count;
    }
    // The counter goes up only once AddSong has succeeded, because a failed ASSERT returns from
    // Add first. SaveLibrary compares the counters with the records, so a song without its count
    // would bring up the warning about inconsistent counters. The ASSERT ends Add alone; the
    // calling test goes on.
    const SongType type = CountedSongType(info.fileType);
    ASSERT_TRUE(AddSong(info));
    ++SongTypeCounter(type);
  }

  static SongInfo Song(std::u16string artist, std::u16string album, std::u16string title,
                       std::u16string type = u"mp3") {
    SongInfo info;
    info.artist = std::move(artist);
    info.album = std::move(album);
    info.title = std::move(title);
    info.fileType = type;
    // The path follows from title and type: "One" and "mp3" give \Storage Card\Music\One.mp3, so
    // songs with different titles get different paths.
    info.path = u"\\Storage Card\\Music\\" + info.title + u"." + type;
    info.fileSize = 4000000;
    // A multiple of 10000, that is whole milliseconds in 100 ns units. The reader rounds times
    // down to such a multiple, so this value survives a round trip unchanged.
    info.fileTime = 127000000000000000ull;
    info.genreIndex = 17;
    info.trackNumber = 3;
    return info;
  }

  // Reads the library file at defaultPath; true when it is corrupt.
  static bool Read(const LibraryReadHooks& hooks = {}) {
    platform::File file = platform::CreateFile(Preferences.defaultPath, platform::Access::Read,
                                               platform::Share::None,
                                               platform::Disposition::OpenExisting);
    // An EXPECT and not an ASSERT: the fatal assertions of gtest return without a value and do not
    // compile in a function returning bool.
    EXPECT_TRUE(file.IsOpen());
    return ReadLibraryFile(file, hooks);
  }

  // Shows what a save left behind beside the library file. The directory iterator gives no fixed
  // order, which is harmless while callers expect one name or none.
  static std::vector<std::filesystem::path> FilesInMyDocuments() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(test::HostPath(u"\\My Documents"))) {
      files.push_back(entry.path().filename());
    }
    return files;
  }

  // Built before SetUp runs and destroyed after TearDown, so the device root exists for the folder
  // SetUp makes and for the whole test body.
  test::TempDevice device;
};

// Fixes the order of the song fields: artist, album, title, size, high and low half of the time,
// type, sort order, track, genre, path. Each line ends in CR LF and text is UTF-8, so the o with
// diaeresis takes the two bytes C3 B6.
TEST_F(DatabaseFileTest, WritesTheExactLineFormat) {
  SongInfo info = Song(u"Bj\u00F6rk", u"Post", u"Army of Me");
  info.fileTime = 0x01C4'0000'8000'2670ull;  // whole milliseconds, low half's top bit set
  info.trackNumber = -1;
  info.sortOrder = 12;
  info.genreIndex = kNoGenre;
  Add(info);
  SaveLibrary();
  EXPECT_FALSE(LibraryChanged);
  EXPECT_TRUE(platform::MessageLog().empty());
  // The time is written as two signed decimals. The high half 0x01C40000 gives 29622272; the low
  // half 0x80002670 has its top bit set and gives -2147483648 + 9840 = -2147473808. A song without
  // a genre gets the text "None" behind two spaces.
  EXPECT_EQ(test::ReadDeviceFile(kLibraryPath),
            "V\t1.0\t" MARROWTUNE_VERSION "\r\n"
            "T\t1\t1\t0\t0\r\n"
            "S\tBj\xC3\xB6rk\tPost\tArmy of Me\t4000000\t29622272\t-2147473808\tmp3\t12\t-1\t"
            "  None\t\\Storage Card\\Music\\Army of Me.mp3\r\n");
  // A save must leave no working file beside the library.
  EXPECT_EQ(FilesInMyDocuments(), std::vector<std::filesystem::path>{"Marrowtune.tsv"});
}

TEST_F(DatabaseFileTest, RoundTripKeepsEveryFieldAndDropsRemovedSongs) {
  std::vector<SongInfo> songs = {
      Song(u"ABBA", u"Gold", u"Waterloo"),
      Song(u"\u041A\u0438\u043D\u043E", u"\u0413\u0440\u0443\u043F\u043F\u0430 \u043A\u0440\u043E\u0432\u0438", u"\u041A\u0443\u043A\u0443\u0448\u043A\u0430", u"ogg"),
      Song(u"Removed Artist", u"Gone", u"Deleted", u"wma"),
      Song(u"\u6D5C\u5D0E\u3042\u3086\u307F", u"A Best \U0001F3B5", u"SEASONS", u"wma"),
  };
  // The highest multiple of 10000 not above 0xFFFFFFFFFFFF0000. Both halves have their top bit
  // set, so both pass through the file as negative numbers and must come back as the same bits.
  songs[0].fileTime = 0xFFFFFFFF'FFFF0000ull - 0xFFFFFFFF'FFFF0000ull % 10000;
  songs[1].trackNumber = -1;
  songs[1].sortOrder = 999;
  songs[1].genreIndex = FindOrAddGenre(u"Russian Rock");
  songs[2].fileSize = 0;
  // The largest 32-bit size must not turn into a negative or clipped number on the way.
  songs[3].fileSize = 0xFFFFFFFFu;
  songs[3].genreIndex = 146;
  // 500 characters of three UTF-8 bytes each make a path of 1500 bytes, which must come back
  // whole.
  songs[3].path = std::u16string(500, u'\u3042');
  for (const SongInfo& info : songs) Add(info);
  // Removing a song takes three steps that belong together: the mark in the record, RemovedCount,
  // and the counter of its type. Here 4 records less 1 removed equal 1 MP3 + 1 WMA + 1 Ogg;
  // leaving out a step would make the counters inconsistent.
  SongTable[2].Removed = 1;
  ++RemovedCount;
  --WmaCount;
  // Records and names are copied out because the reset wipes the tables. Artists, albums and
  // genres are compared by name: the removed song's artist and album are missing after the reload,
  // so the indexes of later ones may differ.
  std::vector<SongRecord> before = {SongTable[0], SongTable[1], SongTable[3]};
  std::vector<std::u16string> artists, albums, genres;
  for (const SongRecord& song : before) {
    artists.push_back(ArtistTable[song.ArtistIndex].Name);
    albums.push_back(AlbumTitleTable[AlbumTable[song.AlbumIndex].TitleIndex].Title);
    genres.push_back(GenreTable[song.GenreIndex].Name);
  }
  SaveLibrary();
  std::string text = test::ReadDeviceFile(kLibraryPath);
  EXPECT_NE(text.find("T\t3\t1\t1\t1\r\n"), std::string::npos);
  EXPECT_EQ(text.find("Deleted"), std::string::npos);

  ASSERT_TRUE(ResetAllTables());
  EXPECT_FALSE(Read());
  ASSERT_EQ(SongTable.count, 3);
  EXPECT_EQ(RemovedCount, 0);
  EXPECT_EQ(Mp3Count, 1);
  EXPECT_EQ(WmaCount, 1);
  EXPECT_EQ(OggCount, 1);
  for (int32_t i = 0; i < 3; ++i) {
    const SongRecord& a = before[static_cast<size_t>(i)];
    const SongRecord& b = SongTable[i];
    SCOPED_TRACE(Printable(a.Title));
    EXPECT_EQ(ArtistTable[b.ArtistIndex].Name, artists[static_cast<size_t>(i)]);
    EXPECT_EQ(AlbumTitleTable[AlbumTable[b.AlbumIndex].TitleIndex].Title,
              albums[static_cast<size_t>(i)]);
    EXPECT_EQ(GenreTable[b.GenreIndex].Name, genres[static_cast<size_t>(i)]);
    EXPECT_EQ(b.Title, a.Title);
    EXPECT_EQ(b.FileType, a.FileType);
    EXPECT_EQ(b.Path, a.Path);
    EXPECT_EQ(b.FileSize, a.FileSize);
    EXPECT_EQ(b.FileTime, a.FileTime);
    EXPECT_EQ(b.SortOrder, a.SortOrder);
    EXPECT_EQ(b.TrackNumber, a.TrackNumber);
    EXPECT_EQ(b.SizeText, a.SizeText);
    EXPECT_EQ(b.SortOrderText, a.SortOrderText);
    EXPECT_EQ(b.DateText, a.DateText);
    EXPECT_EQ(b.TrackText, a.TrackText);
    EXPECT_EQ(b.Removed, 0);
  }
  // The track number -1 stands for no track and is shown as "na".
  EXPECT_EQ(SongTable[1].TrackText, u"na");
  EXPECT_EQ(GenreTable[SongTable[1].GenreIndex].SongCount, 1);
}

TEST_F(DatabaseFileTest, TextFieldsNeverSplitTheLine) {
  // The length is given because a bare pointer would end the string at the inner NUL. It counts 4
  // + 1 + 5 + 1 + 3 = 14 characters and the literal's own closing NUL as the fifteenth, which
  // leaves no trace in the album name expected below.
  Add(Song(u"Tab\tArtist", std::u16string(u"Line\nBreak\0Nul", 15), u"Carriage\rReturn"));
  // Past a character outside ASCII too.
  Add(Song(u"Caf\u00e9\tNoir", u"\u65e5\u672c\nAlbum", u"\u00c5se\r\U0001F3B5\tEnd"));
  SaveLibrary();
  ASSERT_TRUE(ResetAllTables());
  EXPECT_FALSE(Read());
  ASSERT_EQ(SongTable.count, 2);
  // Tab, LF, CR and NUL each come back as one space. Left as they were, a tab would shift the
  // following fields and an LF would end the song line early.
  EXPECT_EQ(ArtistTable[0].Name, u"Tab Artist");
  EXPECT_EQ(AlbumTitleTable[0].Title, u"Line Break Nul");
  EXPECT_EQ(SongTable[0].Title, u"Carriage Return");
  EXPECT_EQ(ArtistTable[1].Name, u"Caf\u00e9 Noir");
  EXPECT_EQ(AlbumTitleTable[1].Title, u"\u65e5\u672c Album");
  EXPECT_EQ(SongTable[1].Title, u"\u00c5se \U0001F3B5 End");
}

TEST_F(DatabaseFileTest, NothingToSaveLeavesTheOldFile) {
  test::WriteDeviceFile(kLibraryPath, "old contents");
  Add(Song(u"A", u"B", u"C"));
  // One record less one removed leaves nothing to write. The counter is lowered too, so that it
  // agrees with the table. The save then keeps the old file and leaves LibraryChanged set.
  SongTable[0].Removed = 1;
  RemovedCount = 1;
  Mp3Count = 0;
  SaveLibrary();
  EXPECT_EQ(test::ReadDeviceFile(kLibraryPath), "old contents");
  EXPECT_TRUE(LibraryChanged);
}

TEST_F(DatabaseFileTest, InconsistentCountersAreAdjustedBeforeWriting) {
  Add(Song(u"A", u"B", u"One"));
  Add(Song(u"A", u"B", u"Two", u"ogg"));
  Add(Song(u"A", u"B", u"Three"));
  // The counters now say 1 MP3 + 1 Ogg = 2 while the table holds 3 songs. After the warning two
  // songs are written, so the totals line reads 2, 1, 0, 1 and the last record, "Three", is left
  // out.
  Mp3Count = 1;  // one song too many in the table
  SaveLibrary();
  ASSERT_EQ(test::LoggedMessages().size(), 1u);
  EXPECT_EQ(platform::MessageLog()[0].caption, u"Warning: Counters Inconsistent");
  EXPECT_EQ(platform::MessageLog()[0].style, platform::kMbOk | platform::kMbIconWarning);
  std::string text = test::ReadDeviceFile(kLibraryPath);
  EXPECT_NE(text.find("T\t2\t1\t0\t1\r\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("Three"), std::string::npos);

  // Counters above the records never add records that hold no song.
  platform::ClearMessageLog();
  ASSERT_TRUE(ResetAllTables());
  Add(Song(u"A", u"B", u"One"));
  // The opposite mismatch: 5 counted, 1 in the table. The warning appears again, and reading the
  // saved file gives the one real song.
  Mp3Count = 5;
  SaveLibrary();
  EXPECT_EQ(test::LoggedMessages().size(), 1u);
  ASSERT_TRUE(ResetAllTables());
  EXPECT_FALSE(Read());
  EXPECT_EQ(SongTable.count, 1);
}

// The skip value lets that many operations of the kind pass before one fails. For a library of one
// song the first write fails with 1021, the second with 1022 and the third with 1026. A failed
// flush and a failed replace share the code 1027.
TEST_F(DatabaseFileTest, WriteFailuresKeepTheOldFileAndReportTheirCode) {
  struct Case {
    platform::FileOperation operation;
    uint32_t skip;
    std::string message;
  };
  const std::vector<Case> cases = {
      {platform::FileOperation::Write, 0, "Error 1021: Error Writing DB!"},
      {platform::FileOperation::Write, 1, "Error 1022: Error Writing DB!"},
      {platform::FileOperation::Write, 2, "Error 1026: Error Writing DB!"},
      {platform::FileOperation::SetEnd, 0, "Error 1038: Error Truncating file!"},
      {platform::FileOperation::Close, 0, "Error 1039: Error Closing file!"},
      {platform::FileOperation::Replace, 0, "Error 1027: Error Writing DB!"},
      {platform::FileOperation::Flush, 0, "Error 1027: Error Writing DB!"},
  };
  Add(Song(u"A", u"B", u"C"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    test::WriteDeviceFile(kLibraryPath, "old contents");
    platform::ClearMessageLog();
    LibraryChanged = true;
    // Armed after the old file has been put in place, so that skip counts from the start of the
    // save.
    platform::InjectFileFault(c.operation, platform::kErrorDiskFull, c.skip);
    SaveLibrary();
    platform::ClearFileFaults();
    EXPECT_EQ(test::LoggedMessages(), std::vector<std::string>{c.message});
    EXPECT_EQ(test::ReadDeviceFile(kLibraryPath), "old contents");
    EXPECT_TRUE(LibraryChanged);
    // The old file is intact and alone in the folder: the half-written new one is gone after each
    // kind of failure.
    EXPECT_EQ(FilesInMyDocuments(), std::vector<std::filesystem::path>{"Marrowtune.tsv"});
  }
}

TEST_F(DatabaseFileTest, LibraryFilesOfEveryPossibleNameLengthAreSaved) {
  Add(Song(u"A", u"B", u"C"));
  for (size_t length : {243, 244, 250, 255}) {
    SCOPED_TRACE(length);
    // The four characters of ".tsv" are part of the length: 255 means 251 times n and the
    // extension. 255 is the usual limit for one file name, so at that length a save cannot make a
    // working name by adding to this one.
    std::u16string name(length - 4, u'n');
    name += u".tsv";
    Preferences.defaultPath = u"\\My Documents\\" + name;
    test::WriteDeviceFile(Preferences.defaultPath, "old contents");
    platform::ClearMessageLog();
    LibraryChanged = true;
    SaveLibrary();
    EXPECT_EQ(test::LoggedMessages(), std::vector<std::string>{});
    EXPECT_FALSE(LibraryChanged);
    const std::string versionLine = "V\t1.0\t" MARROWTUNE_VERSION "\r\n";
    EXPECT_EQ(test::ReadDeviceFile(Preferences.defaultPath).substr(0, versionLine.size()),
              versionLine);
    // Leaves the folder empty for the next length. The check after it would also find a working
    // file left under another name.
    ASSERT_TRUE(platform::DeleteFile(Preferences.defaultPath));
    EXPECT_EQ(FilesInMyDocuments(), std::vector<std::filesystem::path>{});
  }
}

// The folder is missing, so the file cannot be created. The message shows the file name without
// its folder, and the library still counts as changed.
TEST_F(DatabaseFileTest, UncreatableFileReportsItsName) {
  Preferences.defaultPath = u"\\No Such Folder\\Lib.tsv";
  Add(Song(u"A", u"B", u"C"));
  SaveLibrary();
  EXPECT_EQ(test::LoggedMessages(),
            std::vector<std::string>{"Error 1020: Couldn't open or create Lib.tsv! Library has "
                                     "not been saved.  Change Library Location in Preferences"});
  EXPECT_TRUE(LibraryChanged);
}

TEST_F(DatabaseFileTest, UncreatableFileIsSavedWhereTheUserChooses) {
  InstallProgramResources();
  Preferences.defaultPath = u"\\No Such Folder\\Lib.tsv";
  test::MakeDeviceFolder(u"\\Storage Card");
  Add(Song(u"A", u"B", u"C"));
  std::string title, proposed;
  // Scripted before the save because the browser opens inside SaveLibrary and the save waits for
  // it. The script notes the title and the proposed name, opens Storage Card, types a name and
  // confirms.
  platform::ScriptDialog(
      test::kFileBrowserDialog,
      {platform::RunAction([&](platform::WindowHandle dialog) {
         title = Printable(platform::ItemText(dialog, 1072));
         proposed = Printable(platform::ItemText(dialog, 1016));
       }),
       test::DoubleTapBrowserEntry(u"Storage Card"), platform::SetTextAction(1016, u"Backup"),
       platform::TapAction(1005)});
  SaveLibrary();

  EXPECT_EQ(title, "Save Library File:");
  EXPECT_EQ(proposed, "Lib.tsv");
  EXPECT_TRUE(test::LoggedMessages().empty());
  // The typed name "Backup" gets the extension .tsv. The chosen path replaces defaultPath and is
  // stored in the registry as well, so it outlasts the program run.
  EXPECT_EQ(Printable(Preferences.defaultPath), "\\Storage Card\\Backup.tsv");
  EXPECT_NE(test::ReadDeviceFile(u"\\Storage Card\\Backup.tsv").find("\tC\t"), std::string::npos);
  EXPECT_FALSE(LibraryChanged);
  std::optional<std::u16string> stored =
      platform::OpenRegistryKey(kPreferencesKey).ReadString(u"defaultPath");
  ASSERT_TRUE(stored);
  EXPECT_EQ(Printable(*stored), "\\Storage Card\\Backup.tsv");
}

// The two results are independent: a corrupt file can still leave the songs that came before its
// bad line.
struct ReadCase {
  const char* name;
  std::string text;
  bool corrupt;
  int32_t songs;  // SongTable count after the read
};

const std::string kLine1 = "S\tA\tB\tOne\t100\t0\t0\tmp3\t1\t1\tRock\t\\One.mp3\r\n";
const std::string kLine2 = "S\tA\tB\tTwo\t100\t0\t0\twma\t1\t2\tRock\t\\Two.wma\r\n";
// Holds NUL bytes, so its users take the length from sizeof less 1; as a plain C string it would
// end at the first NUL.
constexpr char kGarbage[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe\0\n\tS\t";
const std::string kHeader = "V\t1.0\t" MARROWTUNE_VERSION "\r\nT\t2\t1\t1\t0\r\n";

TEST_F(DatabaseFileTest, ReadsGoodAndBadFilesAsTheyAre) {
  // A bad header leaves no songs; a bad song line keeps those before it. Fewer songs than
  // announced are accepted, more are corrupt. In the wrapping case 2147483647 + 2147483647 + 4 =
  // 4294967298, which is 2 in 32 bits and would match the announced total, so the sum has to be
  // made in a wider type.
  const std::vector<ReadCase> cases = {
      {"two songs", kHeader + kLine1 + kLine2, false, 2},
      {"no version line", "T\t2\t1\t1\t0\r\n" + kLine1 + kLine2, false, 2},
      {"LF line ends in the header",
       "V\t1.0\t" MARROWTUNE_VERSION "\nT\t2\t1\t1\t0\n" + kLine1 + kLine2, false, 2},
      {"totals split over lines", "T\t2\nT\t2\t1\t1\t0\r\n" + kLine1 + kLine2, false, 2},
      {"totals not adding up",
       "V\t1.0\t" MARROWTUNE_VERSION "\r\nT\t2\t1\t0\t0\r\n" + kLine1 + kLine2, true, 0},
      {"total of zero", "V\t1.0\t" MARROWTUNE_VERSION "\r\nT\t0\t0\t0\t0\r\n", true, 0},
      {"negative totals", "T\t-1\t-1\t0\t0\r\n" + kLine1, true, 0},
      {"totals wrapping to a sum", "T\t2\t2147483647\t2147483647\t4\r\n" + kLine1 + kLine2, true, 0},
      {"empty file", "", true, 0},
      {"first line neither V nor T", "X\r\n" + kHeader + kLine1 + kLine2, true, 0},
      {"no totals line", "V\t1.0\t" MARROWTUNE_VERSION "\r\n", true, 0},
      {"totals line without its last TAB",
       "V\t1.0\t" MARROWTUNE_VERSION "\r\nT\t1\t1\t0\r\n", true, 0},
      {"totals without LF", "V\t1.0\t" MARROWTUNE_VERSION "\r\nT\t2\t1\t1\t0", true, 0},
      {"non-numeric totals", "T\tmany\t1\t1\t0\r\n" + kLine1 + kLine2, true, 0},
      {"huge total in a small file", "T\t2000000000\t2000000000\t0\t0\r\n" + kLine1, true, 0},
      {"binary garbage", std::string(kGarbage, sizeof kGarbage - 1), true, 0},
      {"fewer song lines than announced", kHeader + kLine1, false, 1},
      {"more song lines than announced", kHeader + kLine1 + kLine2 + kLine1, true, 2},
      {"song line of only S is skipped", kHeader + "S\r\n" + kLine1 + kLine2, false, 2},
      {"empty line among songs", kHeader + kLine1 + "\r\n" + kLine2, true, 1},
      {"not a song line", kHeader + kLine1 + "T\t1\t1\t0\t0\r\n", true, 1},
      {"missing field", kHeader + kLine1 + "S\tA\tB\tTwo\t100\t0\t0\twma\t1\t2\r\n", true, 1},
      {"song line without CR", kHeader + kLine1 + "S\tA\tB\tTwo\t1\t0\t0\twma\t1\t2\tRock\t\\T\n",
       true, 1},
      {"last line without LF", kHeader + kLine1 + kLine2.substr(0, kLine2.size() - 1), true, 1},
      {"NUL inside a line", kHeader + kLine1 + std::string("S\tA\0\tB", 6) + kLine2, true, 1},
      {"line over the limit", kHeader + kLine1 + "S\tA\tB\t" + std::string(4100, 'x') + "\r\n",
       true, 1},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(ResetAllTables());
    platform::ClearMessageLog();
    test::WriteDeviceFile(kLibraryPath, c.text);
    EXPECT_EQ(Read(), c.corrupt);
    EXPECT_EQ(SongTable.count, c.songs);
    // The table is sized from the announced total, so a total of 2000000000 has to be refused
    // before memory is asked for. Corruption is told by the return value alone, without a message.
    EXPECT_LE(SongTable.capacity, 3);
    EXPECT_TRUE(platform::MessageLog().empty());
  }
}

TEST_F(DatabaseFileTest, ReadsSongFieldsAsDecimalsAndTexts) {
  std::string longPath(4000, 'p');
  test::WriteDeviceFile(
      kLibraryPath,
      "V\t1.0\t" MARROWTUNE_VERSION "\r\nT\t3\t3\t0\t0\r\n"
      "S\tABBA \tGold \tTitle \t-1\t-1\t-1\tMP3\t7x\t99999999999\t  None\t\\a\tb.mp3\r\n"
      "S\t\t\t\t\t\t\t\t\t\t\t\r\n"
      "S\tA\tB\tC\t1\t2\t3\tmp3\t1\t1\tUnknown Genre\t\\" + longPath + "\r\n");
  EXPECT_FALSE(Read());
  ASSERT_EQ(SongTable.count, 3);
  const SongRecord& song = SongTable[0];
  EXPECT_EQ(ArtistTable[song.ArtistIndex].Name, u"ABBA");
  EXPECT_EQ(song.Title, u"Title ");
  EXPECT_EQ(song.FileSize, 0xFFFFFFFFu);
  // Two halves of -1 set all 64 bits, 18446744073709551615, which is rounded down by 1615 to a
  // multiple of 10000.
  EXPECT_EQ(song.FileTime, 0xFFFFFFFF'FFFFFFFFull - 0xFFFFFFFF'FFFFFFFFull % 10000);
  EXPECT_EQ(song.FileType, u"MP3");
  EXPECT_EQ(song.SortOrder, 7);
  // Numbers end at the first character that is no digit, so "7x" gives 7. Too large ones keep
  // their low 32 bits: 99999999999 becomes 1215752191.
  EXPECT_EQ(song.TrackNumber, static_cast<int32_t>(99999999999ll & 0xFFFFFFFF));
  EXPECT_EQ(song.GenreIndex, kNoGenre);
  EXPECT_EQ(song.Path, u"\\a\tb.mp3");  // the path runs to the CR
  // An empty genre field names a genre with an empty name, unlike the "None" text, which gives
  // kNoGenre.
  EXPECT_EQ(SongTable[1].GenreIndex, FindOrAddGenre(u""));
  EXPECT_EQ(SongTable[1].SizeText, u"NA");
  EXPECT_EQ(GenreTable[SongTable[2].GenreIndex].Name, u"Unknown Genre");
  // A path that is too long is cut to kPathWidth - 1 characters; it does not make the line
  // corrupt.
  EXPECT_EQ(SongTable[2].Path.size(), kPathWidth - 1);
}

TEST_F(DatabaseFileTest, HooksRunPerLineAndCanStop) {
  test::WriteDeviceFile(kLibraryPath, kHeader + kLine1 + kLine2);
  std::vector<int32_t> progress;
  int checks = 0;
  // The first hook is asked before each song line, the second told the count after it. Check 1
  // allows the first song and progress reports 1; check 2 returns false and ends the read. A
  // stopped read is not a corrupt one.
  LibraryReadHooks hooks{[&] { return ++checks < 2; },
                         [&](int32_t count) { progress.push_back(count); }};
  EXPECT_FALSE(Read(hooks));
  EXPECT_EQ(SongTable.count, 1);
  EXPECT_EQ(progress, std::vector<int32_t>{1});
  EXPECT_EQ(checks, 2);
}

TEST_F(DatabaseFileTest, PhasesRunSeparately) {
  test::WriteDeviceFile(kLibraryPath, kHeader + kLine1 + kLine2);
  platform::File file = platform::CreateFile(kLibraryPath, platform::Access::Read,
                                             platform::Share::None,
                                             platform::Disposition::OpenExisting);
  // Leaves the file at the first song line, so the song phase must use the same open file. The
  // counters already come from the totals line here, while the table is still empty.
  LibraryHeader header = ReadLibraryHeader(file);
  EXPECT_FALSE(header.corrupt);
  EXPECT_EQ(header.total, 2);
  EXPECT_EQ(SongTable.count, 0);
  EXPECT_EQ(Mp3Count, 1);
  EXPECT_EQ(WmaCount, 1);
  EXPECT_FALSE(ReadLibrarySongs(file, header.total));
  EXPECT_EQ(SongTable.count, 2);
  // Exactly the announced total, with no spare room.
  EXPECT_EQ(SongTable.capacity, 2);
  // Repeated artist, album and genre fields name the same records.
  EXPECT_EQ(ArtistTable.count, 1);
  EXPECT_EQ(AlbumTable.count, 1);
  EXPECT_EQ(SongTable[1].AlbumIndex, 0);
  EXPECT_EQ(GenreTable[17].SongCount, 2);
  EXPECT_EQ(SongTable[1].Title, u"Two");
  EXPECT_EQ(SongTable[1].TrackNumber, 2);
}

TEST_F(DatabaseFileTest, ReadingAgainLeavesNothingOfTheSongsBefore) {
  // The closing "S" line carries no song and is skipped, so the file still holds the two songs
  // announced.
  test::WriteDeviceFile(kLibraryPath, kHeader + kLine1 + kLine2 + "S\r\n");
  EXPECT_FALSE(Read());
  ASSERT_EQ(SongTable.count, 2);
  // Two songs announced, one line: the second record stays blank.
  test::WriteDeviceFile(kLibraryPath,
                        kHeader + "S\tC\tD\tThree\t5\t0\t0\togg\t4\t-1\tPop\t\\Three.ogg\r\n");
  EXPECT_FALSE(Read());
  ASSERT_EQ(SongTable.count, 1);
  EXPECT_EQ(SongTable.capacity, 2);
  EXPECT_EQ(SongTable.records.size(), 2u);
  const SongRecord& song = SongTable[0];
  EXPECT_EQ(song.Title, u"Three");
  EXPECT_EQ(song.Path, u"\\Three.ogg");
  EXPECT_EQ(song.FileType, u"ogg");
  EXPECT_EQ(song.SizeText, u"0.00MB");
  EXPECT_EQ(song.SortOrderText, u"4");
  EXPECT_EQ(song.TrackText, u"na");
  // Lies past the count but within the capacity. The song "Two" stood here after the first read,
  // and nothing of it may remain.
  const SongRecord& unused = SongTable[1];
  for (std::u16string_view text : {std::u16string_view(unused.Title), unused.FileType.view(),
                                   std::u16string_view(unused.Path), unused.SizeText.view(),
                                   std::u16string_view(unused.SortOrderText),
                                   unused.DateText.view(), std::u16string_view(unused.TrackText)}) {
    EXPECT_EQ(text, u"");
  }
  EXPECT_EQ(unused.FileSize, 0u);
  EXPECT_EQ(unused.FileTime, 0u);
  EXPECT_EQ(unused.TrackNumber, 0);
  EXPECT_EQ(unused.GenreIndex, 0);
}

TEST_F(DatabaseFileTest, ReadFailuresReportTheirPhase) {
  struct Case {
    platform::FileOperation operation;
    uint32_t skip;
    bool corrupt;
    int32_t songs;
    std::string message;
  };
  // A failure on the first read falls in the header and counts as corrupt; one on the second falls
  // among the songs and is reported without calling the file corrupt.
  const std::vector<Case> cases = {
      {platform::FileOperation::Read, 0, true, 0, "Error 1040: Error Reading file!"},
      {platform::FileOperation::Read, 1, false, 0, "Error 1045: Error Reading file!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ASSERT_TRUE(ResetAllTables());
    platform::ClearMessageLog();
    test::WriteDeviceFile(kLibraryPath, kHeader + kLine1 + kLine2);
    platform::InjectFileFault(c.operation, platform::kErrorReadFault, c.skip);
    EXPECT_EQ(Read(), c.corrupt);
    platform::ClearFileFaults();
    EXPECT_EQ(SongTable.count, c.songs);
    EXPECT_EQ(test::LoggedMessages(), std::vector<std::string>{c.message});
  }

  platform::ClearMessageLog();
  // The good file from the last round is still there, so the failed allocation is the one thing
  // that goes wrong. It too is not corruption.
  InjectAllocationFailure();
  EXPECT_FALSE(Read());
  EXPECT_EQ(SongTable.count, 0);
  EXPECT_EQ(test::LoggedMessages(),
            std::vector<std::string>{"Error 1043: Error Allocating Song Memory!"});
}

}  // namespace
