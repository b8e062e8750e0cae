// Loading and rebuilding the library through the headless backend: real song files and library
// files in a temporary device root, taps scheduled for the stop check, questions answered by
// script.

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "library/database_file.h"
#include "library/load_sequence.h"
#include "library/tables.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/registry.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_headless.h"
#include "platform/ui/ui_model.h"
#include "preferences/preferences.h"
#include "resources/program_resources.h"
#include "scan/scan_sequence.h"
#include "shell/main_window.h"
#include "shell/selection_commands.h"
#include "shell/start_up.h"
#include "support/browser_script.h"
#include "support/program_test.h"
#include "support/support.h"
#include "views/library_tree.h"

namespace {

// The library location that applies after ResetPreferences, and the one the command line prints
// when no other path is stored.
constexpr char16_t kLibraryFile[] = u"\\My Documents\\Marrowtune.tsv";

// A library file of `songs` MP3 songs (paths \Music\<n>.mp3).
std::string LibraryFileText(int songs, int announced = -1) {
  // By default the header announces as many songs as there are. LibraryFileText(2, 5) announces 5
  // and holds 2, for tests where the two differ.
  if (announced < 0) announced = songs;
  std::string text = "V\t1.0\t" MARROWTUNE_VERSION "\r\nT\t" + std::to_string(announced) + "\t" +
                     std::to_string(announced) + "\t0\t0\r\n";
  for (int i = 0; i < songs; ++i) {
    // The paths follow the song number, \Music\0.mp3 and on, so they differ from the a, b and c of
    // PutThreeSongs and show whether songs came from the file or from the device.
    text += "S\tFile Artist\tFile Album\tSong " + std::to_string(i) +
            "\t2048\t0\t0\tmp3\t1\t-1\tRock\t\\Music\\" + std::to_string(i) + ".mp3\r\n";
  }
  return text;
}

class LoadSequenceTest : public test::ProgramTest {
 protected:
  // The scan works on globals that outlive a test: dialogs, preferences, tables, sort keys, stop
  // flag, logged messages and scripted answers. The dialog templates must be installed before a
  // scan can open its dialogs.
  void SetUp() override {
    platform::ResetUiModel();
    InstallProgramResources();
    ResetProgramLocations();
    ResetPreferences();
    ASSERT_TRUE(ResetAllTables());
    AppliedSortKey = -1;
    SongSortKey = Preferences.sortByDate;
    LibraryChanged = false;
    StopFlag = false;
    platform::ClearMessageLog();
    platform::ClearScriptedAnswers();
    test::MakeDeviceFolder(u"\\My Documents");
  }
  // The scan dialogs go while the window model still knows them; a finished playlist scan leaves
  // one up. Installing no backend then drops the one a test may have put in.
  void TearDown() override {
    DestroyScanDialogs();
    platform::InstallMessageBackend(nullptr);
    platform::ResetUiModel();
  }

  // Three real songs of the three formats, found in this order.
  static void PutThreeSongs() {
    // The names set the order in which the files are found, and the poll numbers given to
    // ScheduleTap in the tests below are counted from that order.
    test::CopyFixture("mp3/lame_id3v23.mp3", u"\\Music\\a.mp3");
    test::CopyFixture("ogg/oggenc_tags.ogg", u"\\Music\\b.ogg");
    test::CopyFixture("wma/ffmpeg_tags.wma", u"\\Music\\c.wma");
  }

  // Sorted, so that the tests do not depend on the order in which the table holds the songs.
  static std::vector<std::string> SongPaths() {
    std::vector<std::string> paths;
    for (int32_t i = 0; i < SongTable.count; ++i) paths.push_back(test::Printable(SongTable[i].Path));
    std::sort(paths.begin(), paths.end());
    return paths;
  }

  // Removed songs keep their record but leave their counter, hence the subtraction. FLAC and Opus
  // are not in the sum, so this fits libraries of the three other types.
  static void ExpectCountersMatchTable() {
    EXPECT_EQ(Mp3Count + WmaCount + OggCount, SongTable.count - RemovedCount);
  }

  // A handle of 0 means no dialog. The cursor is checked too, since a scan that ends early must
  // also put the arrow back.
  static void ExpectDialogsGone() {
    EXPECT_EQ(SearchDialog, 0u);
    EXPECT_EQ(ProgressDialog, 0u);
    EXPECT_EQ(platform::CurrentCursor(), platform::Cursor::Arrow);
  }

  test::TempDevice device;
};

// The text file is neither counted nor read.
TEST_F(LoadSequenceTest, RebuildCountsThenReadsEveryFormat) {
  PutThreeSongs();
  test::WriteDeviceFile(u"\\Music\\notes.txt", "not a song");
  BuildPlaylistIndex();
  ASSERT_NE(SearchDialog, 0u);
  RunScan(ScanKind::Library);
  EXPECT_EQ(SongPaths(), (std::vector<std::string>{"\\Music\\a.mp3", "\\Music\\b.ogg",
                                                   "\\Music\\c.wma"}));
  EXPECT_EQ(Mp3Count, 1);
  EXPECT_EQ(OggCount, 1);
  EXPECT_EQ(WmaCount, 1);
  EXPECT_EQ(SongTable.capacity, 3);  // sized by the counting pass
  EXPECT_TRUE(LibraryChanged);
  // One dialog of each kind: the search dialog left up by the playlist scan serves the counting
  // pass too, and the progress dialog follows for reading.
  EXPECT_EQ(platform::DialogsOpened(), (std::vector<int>{119, 116}));
  ExpectDialogsGone();
  EXPECT_TRUE(test::LoggedMessages().empty());
  // `rebuild` is on: the scan does not write the library file.
  EXPECT_FALSE(test::DeviceFileExists(kLibraryFile));
}

TEST_F(LoadSequenceTest, RebuildWithRebuildOffSavesTheLibrary) {
  // With this preference off the library file is what the next start reads, so the scan saves it
  // and clears LibraryChanged.
  Preferences.rebuild = false;
  PutThreeSongs();
  RunScan(ScanKind::Library);
  ASSERT_TRUE(test::DeviceFileExists(kLibraryFile));
  EXPECT_NE(test::ReadDeviceFile(kLibraryFile).find("T\t3\t1\t1\t1\r\n"), std::string::npos);
  EXPECT_FALSE(LibraryChanged);
}

// Reads the dialogs' controls while the stop question is up.
class DialogSnapshot : public platform::MessageBackend {
 public:
  // Runs in place of the message box, in the middle of the scan, when the dialogs still exist.
  // Each question adds one entry to all three lists, so the same index in each belongs to the same
  // moment.
  int ShowMessageBox(std::u16string_view text, std::u16string_view caption, uint32_t) override {
    questions.push_back(test::Printable(caption) + ": " + test::Printable(text));
    auto item = [](platform::WindowHandle dialog, int id) {
      // A dialog that is not open gives "-", which keeps the lists the same length.
      return dialog == 0 ? std::string("-") : test::Printable(platform::ItemText(dialog, id));
    };
    search.push_back(item(SearchDialog, 1030) + " | " + item(SearchDialog, 1116));
    progress.push_back(item(ProgressDialog, 1011) + " | " + item(ProgressDialog, 1009) + " | " +
                       item(ProgressDialog, 1055));
    if (ProgressDialog != 0) {
      // Range and position are overwritten by each question that finds the progress dialog open,
      // so they hold the last such state; -1 means there was none.
      platform::WindowHandle bar = platform::DialogItem(ProgressDialog, 1010);
      barHigh = platform::FindWindow(bar)->high;
      barPosition = platform::ProgressPosition(bar);
    }
    return answer;
  }
  int answer = platform::kIdNo;
  std::vector<std::string> questions, search, progress;
  int32_t barHigh = -1;
  int32_t barPosition = -1;
};

TEST_F(LoadSequenceTest, DialogsShowTheCountsAndTheFileBeingRead) {
  PutThreeSongs();
  auto owned = std::make_unique<DialogSnapshot>();
  // Ownership moves to the platform on installation. The plain pointer stays good for the checks
  // because the backend is replaced no earlier than TearDown.
  DialogSnapshot* snapshot = owned.get();
  platform::InstallMessageBackend(std::move(owned));
  BuildPlaylistIndex();
  // Polls while counting: 1 \Music, 2 to 4 its files, 5 \My Documents; then again.
  platform::ScheduleTap(4);  // counting: before the third file
  // Counting takes polls 1 to 5. Reading then polls for \Music (6), a.mp3 (7) and b.ogg (8), so at
  // the second question a.mp3 is the file last shown and the bar is still at 0.
  platform::ScheduleTap(8);  // reading: before the second file
  RunScan(ScanKind::Library);
  ASSERT_EQ(snapshot->questions.size(), 2u);
  EXPECT_EQ(snapshot->questions[0], "Build Library: Stop Building Library?");
  // Two files had been counted when the question came up before the third.
  EXPECT_EQ(snapshot->search[0], "Looking for Song Files | Found: 2");
  EXPECT_EQ(snapshot->progress[1], "Building Library | 3 | \\Music\\a.mp3");
  EXPECT_EQ(snapshot->barHigh, 3);
  EXPECT_EQ(snapshot->barPosition, 0);
  EXPECT_EQ(SongTable.count, 3);  // both answered No
}

TEST_F(LoadSequenceTest, ProgressShowsAtMostEveryFiftyMillisecondsAndWholeBeforeAQuestion) {
  platform::SetFakeTickCount(1000);
  // The dialog takes its total from the counters, so 4 songs give the bar room for the positions 0
  // to 4 used below.
  Mp3Count = 4;
  // The last argument is the error code to report if the dialog cannot be created.
  ASSERT_TRUE(CreateProgressDialog(ProgressMode::Building, 1050));
  platform::WindowHandle bar = platform::DialogItem(ProgressDialog, 1010);
  auto shown = [&] {
    return test::Printable(platform::ItemText(ProgressDialog, 1055)) + " @" +
           std::to_string(platform::ProgressPosition(bar));
  };
  ShowSongBeingRead(u"\\a.mp3", 0);  // the first report into a new dialog shows at once
  EXPECT_EQ(shown(), "\\a.mp3 @0");
  ShowSongBeingRead(u"\\b.mp3", 1);
  EXPECT_EQ(shown(), "\\a.mp3 @0");
  // 49 ms after the first report nothing changes yet; at 1050, 50 ms after it, the next report is
  // shown. What b.mp3 and c.mp3 reported in between is never seen.
  platform::SetFakeTickCount(1049);
  ShowSongBeingRead(u"\\c.mp3", 2);
  EXPECT_EQ(shown(), "\\a.mp3 @0");
  platform::SetFakeTickCount(1050);
  ShowSongBeingRead(u"\\d.mp3", 3);
  EXPECT_EQ(shown(), "\\d.mp3 @3");
  ShowSongBeingRead(u"\\e.mp3", 4);
  // e.mp3 came within the same 50 ms and was held back. Disabling the dialogs brings it out, so
  // that the user sees the current state while answering.
  SetScanDialogsEnabled(false);  // as before a question
  EXPECT_EQ(shown(), "\\e.mp3 @4");
  SetScanDialogsEnabled(true);
  // Held back like a song report. The step that follows shows at once and takes the new position
  // along, so the bar goes from 4 to 2.
  MoveScanProgress(2);
  ShowProgressStep(u"Saving");  // a step shows over what was still to be shown
  EXPECT_EQ(shown(), "Saving @2");
}

// Whether the main window, its tab control and its three pages are enabled while the stop
// question is up.
class EnabledSnapshot : public platform::MessageBackend {
 public:
  // Adds five values per question. Answering No lets the scan run to its end, where the windows
  // must be enabled again.
  int ShowMessageBox(std::u16string_view, std::u16string_view, uint32_t) override {
    for (platform::WindowHandle window :
         {platform::MainWindow(), TabControl, PageOfTab(0), PageOfTab(1), PageOfTab(2)}) {
      enabled.push_back(platform::IsWindowEnabled(window));
    }
    return platform::kIdNo;
  }
  std::vector<bool> enabled;
};

TEST_F(LoadSequenceTest, ScanDisablesTheMainWindowItsTabsAndItsPages) {
  // Creates the main window, the tab control and the pages, which the other tests of this fixture
  // do without.
  ASSERT_TRUE(StartUp());
  PutThreeSongs();
  auto owned = std::make_unique<EnabledSnapshot>();
  EnabledSnapshot* snapshot = owned.get();
  platform::InstallMessageBackend(std::move(owned));
  platform::ScheduleTap(2);
  RunScan(ScanKind::Library);
  // Five values also prove that the question came up exactly once.
  EXPECT_EQ(snapshot->enabled, std::vector<bool>(5, false));
  for (platform::WindowHandle window :
       {platform::MainWindow(), TabControl, PageOfTab(0), PageOfTab(1), PageOfTab(2)}) {
    // A handle of 0 would mean that a window was never created, and the check after it would say
    // nothing.
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(platform::IsWindowEnabled(window));
  }
}

TEST_F(LoadSequenceTest, StopDuringCountingLeavesAnEmptyLibrary) {
  Preferences.rebuild = false;
  PutThreeSongs();
  platform::ScheduleTap(2);
  RunScan(ScanKind::Library);  // the stop question is answered with its default, Yes
  EXPECT_TRUE(StopFlag);
  // The counting pass had begun to count, but no song was read, so the counters must return to 0
  // to match the empty table.
  EXPECT_EQ(SongTable.count, 0);
  EXPECT_EQ(Mp3Count + WmaCount + OggCount, 0);
  EXPECT_EQ(test::LoggedMessages(),
            (std::vector<std::string>{"Build Library: Stop Building Library?"}));
  EXPECT_FALSE(test::DeviceFileExists(kLibraryFile));  // nothing to save
  ExpectDialogsGone();
}

TEST_F(LoadSequenceTest, StopDuringReadingKeepsAndSavesTheSongsReadSoFar) {
  Preferences.rebuild = false;
  PutThreeSongs();
  platform::ScheduleTap(8);  // 5 polls counting, then \Music, a.mp3, and before b.ogg
  RunScan(ScanKind::Library);
  EXPECT_EQ(SongPaths(), (std::vector<std::string>{"\\Music\\a.mp3"}));
  // Counting had found three songs while one was read. The counters are brought down to that one,
  // and the totals line saved is 1, 1, 0, 0.
  ExpectCountersMatchTable();
  EXPECT_NE(test::ReadDeviceFile(kLibraryFile).find("T\t1\t1\t0\t0\r\n"), std::string::npos);
  ExpectDialogsGone();
}

TEST_F(LoadSequenceTest, StopQuestionAnsweredNoGoesOn) {
  PutThreeSongs();
  // Scripted answers are matched by the text of the question. The answer No must also leave
  // StopFlag clear, or later steps would take the scan as stopped.
  platform::ScriptMessageAnswer(u"Stop Building Library?", platform::kIdNo);
  platform::ScheduleTap(2);
  RunScan(ScanKind::Library);
  EXPECT_FALSE(StopFlag);
  EXPECT_EQ(SongTable.count, 3);
}

TEST_F(LoadSequenceTest, StopDuringThePlaylistScan) {
  test::WriteDeviceFile(u"\\a.m3u", "x");
  test::WriteDeviceFile(u"\\b.m3u", "x");
  platform::ScheduleTap(2);
  BuildPlaylistIndex();
  EXPECT_TRUE(StopFlag);
  // By the second poll one playlist is in the index, and it stays there. A stopped playlist scan
  // takes its dialog down, unlike one that runs to its end.
  EXPECT_EQ(PlaylistIndexTable.count, 1);
  EXPECT_EQ(test::LoggedMessages(),
            (std::vector<std::string>{"Build Playlist Index: Stop Looking for Playlists?"}));
  EXPECT_EQ(SearchDialog, 0u);
}

TEST_F(LoadSequenceTest, PlaylistScanStartsFromAnEmptyIndex) {
  test::WriteDeviceFile(u"\\a.m3u", "x");
  BuildPlaylistIndex();
  // The second run must replace the first one's entry; adding to it would give 2.
  BuildPlaylistIndex();
  EXPECT_EQ(PlaylistIndexTable.count, 1);
  EXPECT_NE(SearchDialog, 0u);  // stays up for the load that follows
  DestroyScanDialogs();
}

TEST_F(LoadSequenceTest, RootThatCannotBeListedEndsTheScanWithoutATreeOrASave) {
  Preferences.rebuild = false;
  // A scan that cannot begin is not an empty library: saving its result would put nothing in the
  // place of the two songs on file. The file stays as it was and the library is not marked
  // changed.
  Preferences.defaultSourcePath = u"\\Gone\\";
  test::WriteDeviceFile(kLibraryFile, LibraryFileText(2));
  RunScan(ScanKind::Library);
  EXPECT_EQ(test::LoggedMessages(),
            (std::vector<std::string>{"Error 1049: Error Finding First File!"}));
  EXPECT_FALSE(LibraryChanged);
  EXPECT_EQ(test::ReadDeviceFile(kLibraryFile), LibraryFileText(2));
  ExpectDialogsGone();
}

TEST_F(LoadSequenceTest, StartUpWithRebuildOnNeverOpensTheLibraryFile) {
  PutThreeSongs();
  test::WriteDeviceFile(kLibraryFile, LibraryFileText(2));
  BuildPlaylistIndex();
  // The device holds three songs and the file two, so the count of 3 shows that the device was
  // scanned. The file keeps its text because this preference also holds back the save.
  LoadSongLibrary(false);
  EXPECT_EQ(SongTable.count, 3);
  EXPECT_EQ(test::ReadDeviceFile(kLibraryFile), LibraryFileText(2));
  EXPECT_EQ(platform::DialogsOpened(), (std::vector<int>{119, 116}));
}

TEST_F(LoadSequenceTest, ForcedRebuildIgnoresTheLibraryFile) {
  Preferences.rebuild = false;
  PutThreeSongs();
  test::WriteDeviceFile(kLibraryFile, LibraryFileText(2));
  // The argument forces a rebuild although the preference and the existing file would both lead to
  // a plain read.
  LoadSongLibrary(true);
  EXPECT_EQ(SongTable.count, 3);
}

TEST_F(LoadSequenceTest, StartUpReadsTheLibraryFile) {
  Preferences.rebuild = false;
  PutThreeSongs();  // not scanned: the file holds the library
  test::WriteDeviceFile(kLibraryFile, LibraryFileText(2));
  BuildPlaylistIndex();
  LoadSongLibrary(false);
  EXPECT_EQ(SongPaths(), (std::vector<std::string>{"\\Music\\0.mp3", "\\Music\\1.mp3"}));
  // What was read equals what is on file, so there is nothing to save.
  EXPECT_FALSE(LibraryChanged);
  EXPECT_TRUE(test::LoggedMessages().empty());
  EXPECT_EQ(platform::DialogsOpened(), (std::vector<int>{119, 116}));
  ExpectDialogsGone();
}

TEST_F(LoadSequenceTest, MissingLibraryFileIsCreatedByARebuild) {
  Preferences.rebuild = false;
  PutThreeSongs();
  LoadSongLibrary(false);
  // Logged as caption, colon and text. The message tells the user; the rebuild follows without a
  // further question.
  EXPECT_EQ(test::LoggedMessages(),
            (std::vector<std::string>{"Marrowtune: Library Database will be created."}));
  EXPECT_EQ(SongTable.count, 3);
  EXPECT_TRUE(test::DeviceFileExists(kLibraryFile));
}

TEST_F(LoadSequenceTest, MissingLibraryFileCanBeSelectedElsewhere) {
  Preferences.rebuild = false;
  test::WriteDeviceFile(u"\\Storage Card\\Old.tsv", LibraryFileText(2));
  std::string buttons;
  // Scripted ahead because the browser opens inside LoadSongLibrary when the file is missing. For
  // this use its buttons read Select and Rebuild, which the first action notes before the others
  // go on to pick the file.
  platform::ScriptDialog(
      test::kFileBrowserDialog,
      {platform::RunAction([&](platform::WindowHandle dialog) {
         buttons = test::Printable(platform::ItemText(dialog, 1072) + u"|" +
                                   platform::ItemText(dialog, 1005) + u"|" +
                                   platform::ItemText(dialog, 1006));
       }),
       platform::TapAction(1084), test::DoubleTapBrowserEntry(u"Storage Card"),
       test::TapBrowserEntry(u"Old.tsv"), platform::TapAction(1005)});
  LoadSongLibrary(false);

  EXPECT_EQ(buttons, "Library File Not Found|Select|Rebuild");
  EXPECT_TRUE(test::LoggedMessages().empty());
  EXPECT_EQ(SongPaths(), (std::vector<std::string>{"\\Music\\0.mp3", "\\Music\\1.mp3"}));
  // The picked file becomes the library location both in memory and in the registry, so the next
  // start finds it without asking.
  EXPECT_EQ(test::Printable(Preferences.defaultPath), "\\Storage Card\\Old.tsv");
  std::optional<std::u16string> stored =
      platform::OpenRegistryKey(kPreferencesKey).ReadString(u"defaultPath");
  ASSERT_TRUE(stored);
  EXPECT_EQ(test::Printable(*stored), "\\Storage Card\\Old.tsv");
}

// The name becomes part of the test's name, where gtest allows letters, digits and underscores.
struct CorruptCase {
  const char* name;
  std::string text;
};

class CorruptLibraryTest : public LoadSequenceTest,
                           public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptLibraryTest, CorruptFileGivesTheWarningAndARebuild) {
  Preferences.rebuild = false;
  PutThreeSongs();
  test::WriteDeviceFile(kLibraryFile, GetParam().text);
  LoadSongLibrary(false);
  EXPECT_EQ(test::LoggedMessages(),
            (std::vector<std::string>{
                "Warning: Library Database is corrupt or does not exist and will be rebuilt."}));
  // Three songs, not four: the song read before the bad line of one case must not stay beside the
  // rebuilt ones.
  EXPECT_EQ(SongTable.count, 3);
  EXPECT_NE(test::ReadDeviceFile(kLibraryFile).find("T\t3\t1\t1\t1\r\n"), std::string::npos);
  ExpectDialogsGone();
}

// The case of the bad song line announces 2 songs and holds 1, so that the X line is met as the
// second song and not as a line past the announced end.
INSTANTIATE_TEST_SUITE_P(
    Files, CorruptLibraryTest,
    ::testing::Values(CorruptCase{"empty", ""}, CorruptCase{"garbage", "\x01\x02garbage\r\n"},
                      CorruptCase{"zero_total", LibraryFileText(0)},
                      CorruptCase{"bad_song_line", LibraryFileText(1, 2) + "X\tnot a song\r\n"},
                      CorruptCase{"sum_mismatch",
                                  "V\t1.0\t" MARROWTUNE_VERSION "\r\nT\t2\t1\t0\t0\r\n"}),
    [](const auto& info) { return info.param.name; });

TEST_F(LoadSequenceTest, LockedLibraryFileCountsAsMissing) {
  Preferences.rebuild = false;
  test::WriteDeviceFile(kLibraryFile, LibraryFileText(2));
  // Held open without sharing until the test ends, so the load cannot open the file. There are no
  // songs on the device either, so the rebuild that follows finds nothing to save and one message
  // is all that is logged.
  platform::File lock = platform::CreateFile(kLibraryFile, platform::Access::Read,
                                             platform::Share::None,
                                             platform::Disposition::OpenExisting);
  ASSERT_TRUE(lock.IsOpen());
  LoadSongLibrary(false);
  EXPECT_EQ(test::LoggedMessages(),
            (std::vector<std::string>{"Marrowtune: Library Database will be created."}));
}

// The parameter is the answer to the stop question: true for Yes, false for No.
class StoppedReadTest : public LoadSequenceTest, public ::testing::WithParamInterface<bool> {};

TEST_P(StoppedReadTest, TapDuringTheReadOf500Songs) {
  bool stop = GetParam();
  Preferences.rebuild = false;
  test::WriteDeviceFile(kLibraryFile, LibraryFileText(500));
  platform::ScriptMessageAnswer(u"Stop Building Library?", stop ? platform::kIdYes : platform::kIdNo);
  // There is one poll before each song line, so at poll 101 the table holds 100 songs. Yes leaves
  // those 100; No goes on to 500.
  platform::ScheduleTap(101);  // before the 101st song line
  LoadSongLibrary(false);
  EXPECT_EQ(test::LoggedMessages(),
            (std::vector<std::string>{"Build Library: Stop Building Library?"}));
  EXPECT_EQ(SongTable.count, stop ? 100 : 500);
  // The totals line had set the counters to 500. After a stop they must be counted again from the
  // 100 songs in the table.
  ExpectCountersMatchTable();
  // A library cut short must not be marked changed, or a later save would replace the 500 songs on
  // file with 100.
  EXPECT_FALSE(LibraryChanged);
  ExpectDialogsGone();
}

INSTANTIATE_TEST_SUITE_P(Answers, StoppedReadTest, ::testing::Bool());

TEST_F(LoadSequenceTest, ProgressRangeHoldsMoreThan65535Songs) {
  Preferences.rebuild = false;
  test::WriteDeviceFile(kLibraryFile, LibraryFileText(70000));
  auto owned = std::make_unique<DialogSnapshot>();
  DialogSnapshot* snapshot = owned.get();
  snapshot->answer = platform::kIdYes;
  platform::InstallMessageBackend(std::move(owned));
  // Stops after the first song, so the test need not read all 70000. The bar's range comes from
  // the totals line and is already set by then.
  platform::ScheduleTap(2);
  LoadSongLibrary(false);
  // A range kept in 16 bits would hold 70000 - 65536 = 4464 instead.
  EXPECT_EQ(snapshot->barHigh, 70000);
  EXPECT_EQ(snapshot->progress[0],
            "Reading Database | 70000 | \r\nLibrary:\\My Documents\\Marrowtune.tsv");
  EXPECT_EQ(SongTable.count, 1);
}

TEST_F(LoadSequenceTest, WorkGoesOnWithoutTheProgressDialogs) {
  // Without templates no dialog can be created. Each step reports this under its own code, 1044
  // for the load and 1050 for the scan, and then does its work all the same.
  platform::InstallResources(platform::ResourceSet{});  // no dialog templates
  Preferences.rebuild = false;
  test::WriteDeviceFile(kLibraryFile, LibraryFileText(2));
  LoadSongLibrary(false);
  EXPECT_EQ(SongTable.count, 2);
  PutThreeSongs();
  RunScan(ScanKind::Library);
  EXPECT_EQ(SongTable.count, 3);
  EXPECT_EQ(test::LoggedMessages(), (std::vector<std::string>{"Error 1044: Error Creating Dialog!",
                                                              "Error 1050: Error Creating Dialog!"}));
}

TEST_F(LoadSequenceTest, FailedCloseOfTheLibraryFileEndsTheLoad) {
  Preferences.rebuild = false;
  test::WriteDeviceFile(kLibraryFile, LibraryFileText(2));
  platform::InjectFileFault(platform::FileOperation::Close, platform::kErrorInvalidHandle);
  LoadSongLibrary(false);
  platform::ClearFileFaults();
  // The songs were read before the close failed, so they stay; the failure is reported and causes
  // no rebuild.
  EXPECT_EQ(test::LoggedMessages(), (std::vector<std::string>{"Error 1046: Error Closing file!"}));
  EXPECT_EQ(SongTable.count, 2);
  ExpectDialogsGone();
}

TEST_F(LoadSequenceTest, SongTableThatCannotBeSizedSkipsTheReadingPass) {
  PutThreeSongs();
  // Song List, empty song table, artists, albums; the fifth is the table sized for the songs.
  InjectAllocationFailure(4);
  RunScan(ScanKind::Library);
  ClearAllocationFailures();
  EXPECT_EQ(test::LoggedMessages(),
            (std::vector<std::string>{"Error 1051: Error Reallocating Memory!"}));
  EXPECT_EQ(SongTable.count, 0);
  // The counting pass had found three songs. With no table to hold them the counters go back to 0.
  EXPECT_EQ(Mp3Count + WmaCount + OggCount, 0);
  ExpectDialogsGone();
}

TEST_F(LoadSequenceTest, FileWithFewerSongsThanAnnouncedKeepsConsistentCounters) {
  Preferences.rebuild = false;
  // The totals line sets the MP3 counter to 5, and two songs follow. Without a new count the next
  // save would warn of inconsistent counters.
  test::WriteDeviceFile(kLibraryFile, LibraryFileText(2, 5));
  LoadSongLibrary(false);
  EXPECT_EQ(SongTable.count, 2);
  ExpectCountersMatchTable();
}

TEST_F(LoadSequenceTest, ASongOfAnUnknownTypeCountsAsMp3FromLoadToSave) {
  Preferences.rebuild = false;
  // Three songs announced and two there: the counters are counted again from the songs read.
  test::WriteDeviceFile(
      kLibraryFile,
      "V\t1.0\t" MARROWTUNE_VERSION "\r\nT\t3\t3\t0\t0\r\n"
      "S\tA\tB\tOdd\t2048\t0\t0\taac\t1\t-1\tRock\t\\Music\\odd.aac\r\n"
      "S\tA\tB\tVorbis\t2048\t0\t0\togg\t1\t-1\tRock\t\\Music\\v.ogg\r\n");
  LoadSongLibrary(false);
  ASSERT_EQ(SongTable.count, 2);
  // The aac song counts as MP3 and the ogg song as Ogg, although the totals line announced three
  // MP3 songs.
  EXPECT_EQ(std::tuple(Mp3Count, WmaCount, OggCount), std::tuple(1, 0, 1));
  // Looked up by title because the load may have put the songs in another order. Removal must
  // lower the MP3 counter, the same one that the load raised for this type text.
  RemoveSongFromLibrary(SongTable[0].Title == u"Odd" ? 0 : 1);
  EXPECT_EQ(std::tuple(Mp3Count, WmaCount, OggCount), std::tuple(0, 0, 1));
  SaveLibrary();
  const std::string saved = test::ReadDeviceFile(kLibraryFile);
  // The search text runs on into the next line, so it also shows that the songs follow the totals
  // directly. The absence of messages below shows that the save found counters and table in
  // agreement.
  EXPECT_NE(saved.find("\r\nT\t1\t0\t0\t1\r\nS\t"), std::string::npos) << saved;
  EXPECT_TRUE(test::LoggedMessages().empty());
}

}  // namespace

namespace {

// The command line on a device of real song files.
class CommandLineTest : public test::ProgramTest {
 protected:
  // Puts files on the device and leaves the tables and preferences of this process alone: the
  // results are read from the exit status, the two output texts and the files.
  void SetUp() override {
    test::CopyFixture("mp3/lame_id3v23.mp3", u"\\Music\\a.mp3");
    test::CopyFixture("ogg/oggenc_tags.ogg", u"\\Music\\b.ogg");
    test::CopyFixture("wma/ffmpeg_tags.wma", u"\\Music\\c.wma");
    // The one playlist counted in the expected output.
    test::WriteDeviceFile(u"\\Music\\mix.m3u", "#EXTM3U\r\n");
  }

  // The preferences key holding `values` (lines of the registry export format).
  void StorePreferences(const std::string& values) {
    std::FILE* f = std::fopen(device.RegistryPath().c_str(), "w");
    ASSERT_NE(f, nullptr);
    // The first line is the heading that registry export files begin with. The values end up under
    // the program's key, where the command finds them as stored preferences.
    std::fputs(("Windows Registry Editor Version 5.00\r\n\r\n"
                "[HKEY_LOCAL_MACHINE\\Software\\Vorn\\Marrowtune]\r\n" + values)
                   .c_str(),
               f);
    std::fclose(f);
  }
  // Without this value a command works with the rebuild preference on.
  void StoreRebuildOff() { StorePreferences("\"rebuild\"=dword:00000000\r\n"); }

  test::CliResult Run(const char* command) {
    return test::RunCli({command}, device.Root(), device.RegistryPath());
  }

  test::TempDevice device;
};

constexpr char kCounts[] =
    "MP3 files: 1\nWMA files: 1\nOGG files: 1\nTotal files: 3\nPlaylists found: 1\n";

TEST_F(CommandLineTest, RebuildSavesTheLibraryEvenWithRebuildOn) {
  test::CliResult result = Run("rebuild");
  EXPECT_EQ(result.status, 0) << result.err;
  // The command asks for a rebuild and a save in one, so unlike RunScan alone it writes the file
  // even while the preference would leave it out.
  EXPECT_EQ(result.out, std::string(kCounts) + "Library file: \\My Documents\\Marrowtune.tsv\n");
  EXPECT_EQ(result.err, "");
  EXPECT_NE(test::ReadDeviceFile(kLibraryFile).find("T\t3\t1\t1\t1\r\n"), std::string::npos);
}

TEST_F(CommandLineTest, RebuildOfARootThatCannotBeListedKeepsTheLibraryFileAndFails) {
  StorePreferences("\"defaultSourcePath\"=\"\\\\Missing\\\\\"\r\n");
  test::WriteDeviceFile(kLibraryFile, LibraryFileText(2));
  test::CliResult result = Run("rebuild");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Error 1049: Error Finding First File!\n");
  EXPECT_NE(result.out.find("Library file: \\My Documents\\Marrowtune.tsv (not saved)\n"),
            std::string::npos)
      << result.out;
  // Status 1 and "(not saved)" go with a file that still holds its two songs.
  EXPECT_EQ(test::ReadDeviceFile(kLibraryFile), LibraryFileText(2));
}

TEST_F(CommandLineTest, LoadReadsTheLibraryFileWhenRebuildIsOff) {
  StoreRebuildOff();
  test::WriteDeviceFile(kLibraryFile, LibraryFileText(2));
  test::CliResult result = Run("load");
  EXPECT_EQ(result.status, 0) << result.err;
  // Two songs and not the device's three, so the counts come from the file.
  EXPECT_EQ(result.out,
            "MP3 files: 2\nWMA files: 0\nOGG files: 0\nTotal files: 2\nPlaylists found: 1\n"
            "Library read from: \\My Documents\\Marrowtune.tsv\n");
}

TEST_F(CommandLineTest, LoadRebuildsACorruptLibraryAndShowsTheWarning) {
  StoreRebuildOff();
  test::WriteDeviceFile(kLibraryFile, "garbage\r\n");
  test::CliResult result = Run("load");
  // A corrupt library that could be rebuilt and saved is a success; the warning goes to the error
  // output alone.
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, std::string(kCounts) + "Library rebuilt from the device\n");
  EXPECT_EQ(result.err,
            "Warning: Library Database is corrupt or does not exist and will be rebuilt.\n");
  EXPECT_NE(test::ReadDeviceFile(kLibraryFile).find("T\t3\t1\t1\t1\r\n"), std::string::npos);
}

TEST_F(CommandLineTest, LoadFailsWhenTheLibraryItRebuiltCannotBeSaved) {
  StorePreferences(
      "\"rebuild\"=dword:00000000\r\n\"defaultPath\"=\"\\\\No Such Folder\\\\Lib.tsv\"\r\n");
  test::CliResult result = Run("load");
  EXPECT_EQ(result.status, 1);
  // Searched for and not compared whole, because the message goes on after the file name. The
  // counts are still printed, since the rebuild itself worked and the save alone failed.
  EXPECT_NE(result.err.find("Error 1020: Couldn't open or create Lib.tsv!"), std::string::npos)
      << result.err;
  EXPECT_EQ(result.out, std::string(kCounts) + "Library rebuilt from the device (not saved)\n");
}

TEST_F(CommandLineTest, LoadWithRebuildOnScansTheDevice) {
  test::CliResult result = Run("load");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, std::string(kCounts) + "Library rebuilt from the device\n");
}

}  // namespace

namespace {

// FLAC and Opus songs are scanned, counted and saved beside the three; the totals line holds
// their two counters only while one of them holds a song, so the library of the three alone is
// saved byte for byte as before, and a saved line of five counters loads back as it was.
TEST_F(LoadSequenceTest, FlacAndOpusAreCountedInTheLibraryFileOnlyWhilePresent) {
  Preferences.rebuild = false;
  PutThreeSongs();
  RunScan(ScanKind::Library);
  // Kept whole, to be compared with the file saved after the other songs are gone again.
  const std::string threeTypes = test::ReadDeviceFile(kLibraryFile);
  ASSERT_NE(threeTypes.find("\r\nT\t3\t1\t1\t1\r\n"), std::string::npos) << threeTypes;

  test::CopyFixture("flac/ffmpeg_tags.flac", u"\\Music\\d.flac");
  test::CopyFixture("opus/ffmpeg_tags.opus", u"\\Music\\e.Opus");
  test::CopyFixture("opus/no_comments.opus", u"\\Music\\f.opus");
  RunScan(ScanKind::Library);
  EXPECT_EQ(std::tuple(Mp3Count, WmaCount, OggCount, FlacCount, OpusCount),
            std::tuple(1, 1, 1, 1, 2));
  const std::string fiveTypes = test::ReadDeviceFile(kLibraryFile);
  // Six songs: one each of MP3, WMA, Ogg and FLAC, and two Opus. The two further counters follow
  // the first three.
  EXPECT_NE(fiveTypes.find("\r\nT\t6\t1\t1\t1\t1\t2\r\n"), std::string::npos) << fiveTypes;
  // The type as the name spells it, four letters kept whole.
  EXPECT_NE(fiveTypes.find("\tflac\t"), std::string::npos);
  EXPECT_NE(fiveTypes.find("\tOpus\t"), std::string::npos);

  // Empties the tables, so that the counts checked next come from the file with its five counters.
  ASSERT_TRUE(ResetAllTables());
  LoadSongLibrary(false);
  EXPECT_EQ(SongTable.count, 6);
  EXPECT_EQ(std::tuple(Mp3Count, WmaCount, OggCount, FlacCount, OpusCount),
            std::tuple(1, 1, 1, 1, 2));
  EXPECT_TRUE(test::LoggedMessages().empty()) << test::LoggedMessages().front();

  for (const char16_t* gone : {u"\\Music\\d.flac", u"\\Music\\e.Opus", u"\\Music\\f.opus"}) {
    ASSERT_TRUE(platform::DeleteFile(gone));
  }
  RunScan(ScanKind::Library);
  // Equal to the last byte, so no zero counters for FLAC and Opus may stay behind in the totals
  // line.
  EXPECT_TRUE(test::ReadDeviceFile(kLibraryFile) == threeTypes);
}

}  // namespace

namespace {

// Where a control of the progress dialog lies and whether it is shown.
struct Placed {
  // The comparison operator lets whole lists of controls be compared in one check.
  bool visible;
  int y;
  int height;
  bool operator==(const Placed&) const = default;
};

// FLAC and Opus counters appear under the Ogg counter only when one of them is not 0; the total,
// the bar and the subject move down to make room, the subject ending where it did. Three types
// alone leave every control where the template puts it.
TEST_F(LoadSequenceTest, ProgressShowsFlacAndOpusCountersOnlyWhenOneIsNotZero) {
  struct Case {
    std::array<int32_t, kSongTypeCount> counts;
    std::vector<std::string> numbers;  // MP3 .. Opus, total
    std::vector<Placed> rows;  // FLAC label, FLAC, Opus label, Opus, Total label, bar, subject
  };
  // The two rows are 15 apart, so everything below moves by 30: the total from 115 to 145, the bar
  // from 138 to 168, the subject from 158 to 188. The subject loses those 30 in height, 58 to 28,
  // and still ends at 158 + 58 = 188 + 28 = 216. One counter above 0 brings in both rows.
  const std::vector<Case> cases = {
      {{2, 1, 3, 0, 0},
       {"2", "1", "3", "0", "0", "6"},
       {{false, 115, 13}, {false, 115, 13}, {false, 130, 13}, {false, 130, 13}, {true, 115, 13},
        {true, 138, 12}, {true, 158, 58}}},
      {{2, 0, 0, 1, 0},
       {"2", "0", "0", "1", "0", "3"},
       {{true, 115, 13}, {true, 115, 13}, {true, 130, 13}, {true, 130, 13}, {true, 145, 13},
        {true, 168, 12}, {true, 188, 28}}},
      {{0, 0, 0, 0, 4},
       {"0", "0", "0", "0", "4", "4"},
       {{true, 115, 13}, {true, 115, 13}, {true, 130, 13}, {true, 130, 13}, {true, 145, 13},
        {true, 168, 12}, {true, 188, 28}}},
  };
  for (const Case& c : cases) {
    // Set before the dialog is created, since it reads the counters and places its controls at
    // that point.
    SongTypeCounts = c.counts;
    ASSERT_TRUE(CreateProgressDialog(ProgressMode::Building, 1050));
    std::vector<std::string> numbers;
    // In the order MP3, WMA, Ogg, FLAC, Opus, total. The numbers of hidden counters are filled in
    // too, as "0".
    for (int id : {1007, 1008, 1012, 1014, 1016, 1009}) {
      numbers.push_back(test::Printable(platform::ItemText(ProgressDialog, id)));
    }
    std::vector<Placed> rows;
    for (int id : {1013, 1014, 1015, 1016, 1017, 1010, 1055}) {
      const platform::WindowHandle control = platform::DialogItem(ProgressDialog, id);
      const platform::Rect rect = platform::WindowRect(control);
      rows.push_back({platform::IsWindowVisible(control), rect.y, rect.height});
    }
    EXPECT_EQ(numbers, c.numbers) << numbers[0];
    EXPECT_EQ(rows, c.rows) << numbers[5];
    EXPECT_EQ(test::Printable(platform::ItemText(ProgressDialog, 1015)), "Opus Files:");
    // The next round must start from the positions in the template, not from controls already
    // moved.
    DestroyProgressDialog();
  }
}

}  // namespace

namespace {

// Many encoders write Opus into files named ".ogg": such a song is read and counted as the
// name says, an Ogg song.
TEST_F(LoadSequenceTest, OpusInAFileNamedOggIsAnOggSong) {
  Preferences.rebuild = false;
  test::CopyFixture("opus/ffmpeg_opus_named.ogg", u"\\Music\\named.ogg");
  RunScan(ScanKind::Library);
  EXPECT_EQ(std::tuple(Mp3Count, WmaCount, OggCount, FlacCount, OpusCount),
            std::tuple(0, 0, 1, 0, 0));
  const std::string saved = test::ReadDeviceFile(kLibraryFile);
  // No Opus song is counted, so the totals line keeps its three counters. The tags are still read
  // from the Opus stream, as the artist, album and title in the next check show.
  EXPECT_NE(saved.find("\r\nT\t1\t0\t0\t1\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Opus Artist\tOpus Album\tNamed Ogg\t"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\togg\t"), std::string::npos) << saved;
  EXPECT_TRUE(test::LoggedMessages().empty()) << test::LoggedMessages().front();
}

}  // namespace
