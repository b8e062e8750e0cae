// Start-up and the exit sequence through the headless backend, on a temporary device.

#include <memory>

#include "library/database_file.h"
#include "library/load_sequence.h"
#include "playlists/playlists_tab.h"
#include "playlists/song_list.h"
#include "shell/commands.h"
#include "shell/main_window.h"
#include "shell/menus.h"
#include "shell/start_up.h"
#include "shell_test_support.h"
#include "views/library_tree.h"

namespace {

using namespace shell_test;

// Answers message boxes like the headless backend (scripted answers aside) and notes, for
// each, how many dialogs other than the pages had been opened and how many songs were loaded.
class RecordingMessages : public platform::MessageBackend {
 public:
  // The counts are taken at the moment the box appears, since both go on growing once start-up
  // continues.
  struct Seen {
    std::u16string text;
    size_t dialogsBefore;
    int32_t songsBefore;
  };
  // The backend is handed over to the platform on installation, so it writes into a vector the
  // fixture keeps and can still read.
  explicit RecordingMessages(std::vector<Seen>& seen) : seen_(seen) {}
  int ShowMessageBox(std::u16string_view text, std::u16string_view, uint32_t style) override {
    std::vector<int> opened = platform::DialogsOpened();
    // The pages, and the file browser asking for the library file: what counts is whether
    // the playlist search or the library work has begun.
    std::erase(opened, 117);
    // This works on a copy, so the platform's own list of opened dialogs stays complete for later
    // checks.
    std::erase(opened, 143);
    seen_.push_back({std::u16string(text), opened.size(), SongTable.count});
    // No lets start-up carry on without the preferences dialog. Other questions get the default
    // answer for their style.
    if (text == u"Open Preferences?") return platform::kIdNo;
    return platform::DefaultAnswer(style);
  }

 private:
  std::vector<Seen>& seen_;
};

class StartUpTest : public ShellTest {
 protected:
  // Call this before StartUp, or the boxes shown during start-up are not recorded.
  void RecordMessages() {
    platform::InstallMessageBackend(std::make_unique<RecordingMessages>(seen_));
  }
  // Finds the first box with exactly this text, or null if there was none. The pointer goes into
  // seen_, so it must not be used after another message is recorded or the vector is cleared.
  const RecordingMessages::Seen* SeenMessage(std::u16string_view text) const {
    for (const auto& each : seen_) {
      if (each.text == text) return &each;
    }
    return nullptr;
  }
  // A library file at the default place holding one song that is not on the device.
  static void WriteLibraryFileWithOneSong() {
    LoadPreferences();
    test::MakeDeviceFolder(u"\\My Documents");
    ASSERT_TRUE(ResetAllTables());
    // The table needs room for the one row before AddSong fills it.
    ASSERT_TRUE(AllocateSongTable(1));
    SongInfo info;
    info.artist = u"File Artist";
    info.album = u"File Album";
    info.title = u"From File";
    info.fileType = u"mp3";
    info.path = u"\\Elsewhere\\from_file.mp3";
    AddSong(info);
    // Set by hand so that the counter agrees with the single mp3 row when the library is saved.
    Mp3Count = 1;
    SaveLibrary();
    ASSERT_TRUE(test::DeviceFileExists(u"\\My Documents\\Marrowtune.tsv"));
    // With the tables emptied again, a song found after StartUp can only have come from start-up
    // itself.
    ASSERT_TRUE(ResetAllTables());
  }
  static std::vector<std::u16string> SongTitles() {
    std::vector<std::u16string> titles;
    for (int32_t i = 0; i < SongTable.count; ++i) titles.push_back(SongTable[i].Title);
    return titles;
  }

  std::vector<RecordingMessages::Seen> seen_;
};

TEST_F(StartUpTest, BuildsTheWindowReadsTheDeviceAndShowsTheTree) {
  PutSongsOnDevice();
  ASSERT_TRUE(StartUp());

  platform::WindowHandle main = platform::MainWindow();
  ASSERT_NE(main, 0u);
  EXPECT_EQ(platform::WindowText(main), u"Marrowtune");
  EXPECT_TRUE(platform::IsWindowEnabled(main));
  EXPECT_EQ(platform::WindowRect(main), (platform::Rect{0, 26, 240, 268}));
  ASSERT_NE(platform::CurrentMenuBar(), nullptr);
  EXPECT_TRUE(platform::CurrentMenuBar()->visible);
  EXPECT_EQ(platform::CurrentMenuBar()->bitmap, 114);

  // The playlist search, then the song scan: counting in the search dialog, reading in the
  // progress dialog.
  EXPECT_EQ(DialogsAfterPages(), (std::vector<int>{119, 116}));
  EXPECT_EQ(SongTable.count, static_cast<int32_t>(std::size(kDeviceSongs)));
  // The tree also holds items above the songs, such as albums, so it must have more items than
  // there are songs.
  EXPECT_GT(platform::TreeItemCount(LibraryTreeView()), SongTable.count);
  EXPECT_EQ(ViewOrder, 2);

  ASSERT_NE(TabControl, 0u);
  ASSERT_EQ(platform::TabCount(TabControl), 3);
  EXPECT_EQ(platform::TabText(TabControl, 0), u"Song Library");
  EXPECT_EQ(platform::TabText(TabControl, 1), u"  Playlists  ");
  EXPECT_EQ(platform::TabText(TabControl, 2), u"Song List");
  // The value stored with a tab is not its index: the tab at index 2 carries 3.
  EXPECT_EQ(platform::TabData(TabControl, 2), 3);
  EXPECT_EQ(platform::CurrentTab(TabControl), 0);

  // Pages stop above the tab strip; the Song Library page is the one shown.
  for (platform::WindowHandle page : {LibraryPage, PlaylistsPage, SongListPage}) {
    ASSERT_NE(page, 0u);
    // Pages start at the top of the main window and take 221 of its 268 pixels, leaving 47 below
    // them.
    EXPECT_EQ(platform::WindowRect(page), (platform::Rect{0, 26, 240, 221}));
  }
  // The tree fills the page as placed, less 21 pixels at its bottom.
  EXPECT_EQ(platform::WindowRect(LibraryTreeView()).width, 240);
  // 221 - 21 = 200.
  EXPECT_EQ(platform::WindowRect(LibraryTreeView()).height, 200);
  EXPECT_EQ(platform::CurrentPage(), LibraryPage);
  EXPECT_TRUE(platform::IsWindowVisible(LibraryPage));
  platform::WindowHandle nameLabel = platform::DialogItem(SongListPage, kSongListNameLabel);
  EXPECT_TRUE(platform::IsWindowVisible(nameLabel));
  EXPECT_EQ(platform::WindowText(nameLabel), u"Untitled");
  EXPECT_TRUE(platform::IsMenuItemChecked(ViewOrderMenu, 40045));
  EXPECT_TRUE(platform::IsMenuItemChecked(FileMenu, 40052));
  // The changed flag may be set only while the rebuild preference is on, when the exit sequence
  // has nothing to ask about.
  EXPECT_FALSE(LibraryChanged && !Preferences.rebuild);
}

TEST_F(StartUpTest, SecondInstanceBringsTheFirstToTheFrontAndEnds) {
  // Must be set before the run, which looks for another instance ahead of creating its window.
  platform::SimulateRunningInstance(true);
  EXPECT_EQ(RunMarrowtune(), 0);
  EXPECT_EQ(platform::RunningInstanceFrontRequests(), 1);
  EXPECT_EQ(platform::MainWindow(), 0u);
  EXPECT_TRUE(platform::DialogsOpened().empty());
  // The exit sequence stores this value, so its absence shows that the second instance never got
  // as far as a normal exit.
  EXPECT_FALSE(StoredPreference(u"viewOrder").has_value());
}

TEST_F(StartUpTest, ALaterStartBringsThisWindowToTheFront) {
  ASSERT_TRUE(StartUp());
  // Another window is put in front first, otherwise the check could pass without the later start
  // doing anything.
  platform::SetForegroundWindow(LibraryPage);
  platform::SimulateLaterStart();
  EXPECT_EQ(platform::ForegroundWindow(), platform::MainWindow());
}

TEST_F(StartUpTest, DownKeyOffersPreferencesBeforeAnyLibraryWork) {
  PutSongsOnDevice();
  RecordMessages();
  // The key has to be down while StartUp runs and is released straight after, so that nothing
  // later in the test sees it held.
  platform::SetKeyHeld(platform::kKeyDown, true);
  ASSERT_TRUE(StartUp());
  platform::SetKeyHeld(platform::kKeyDown, false);

  const auto* offer = SeenMessage(u"Open Preferences?");
  ASSERT_NE(offer, nullptr);
  // No dialogs besides the pages and no songs at this point mean that neither the playlist search
  // nor the scan had begun.
  EXPECT_EQ(offer->dialogsBefore, 0u);
  EXPECT_EQ(offer->songsBefore, 0);
  // No goes on normally.
  EXPECT_EQ(SongTable.count, static_cast<int32_t>(std::size(kDeviceSongs)));
}

TEST_F(StartUpTest, PreferencesOptionOffersPreferencesAsTheDownKeyDoes) {
  RecordMessages();
  ASSERT_TRUE(StartUp({.preferencesAtStart = true}));
  EXPECT_NE(SeenMessage(u"Open Preferences?"), nullptr);
}

TEST_F(StartUpTest, WithoutTheDownKeyNothingIsOffered) {
  RecordMessages();
  ASSERT_TRUE(StartUp());
  EXPECT_EQ(SeenMessage(u"Open Preferences?"), nullptr);
}

TEST_F(StartUpTest, LastLibAsksForTheLibraryFileBeforeThePlaylistSearchUnlessRebuilding) {
  struct Case {
    bool lastLib;
    bool rebuild;
    bool fileExists;
    bool asked;         // "Library Database will be created." before the playlist search
    bool fromTheFile;   // the library read from its file rather than scanned
  };
  // In order: the file is asked for and read; it is asked for but missing, so a notice comes and
  // the songs are scanned; rebuild overrides lastLib and scans although the file exists; without
  // lastLib the file is read with no question.
  const Case cases[] = {
      {true, false, true, false, true},
      {true, false, false, true, false},
      {true, true, true, false, false},
      {false, false, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "lastLib " << c.lastLib << " rebuild " << c.rebuild
                                    << " file " << c.fileExists);
    // Each case gets its own device, window model and message record, so files and messages from
    // the case before cannot affect it.
    test::TempDevice device;
    platform::ResetUiModel();
    platform::ClearUiEventLog();
    seen_.clear();
    PutSongsOnDevice();
    // This has to come before RecordMessages and StartUp: it fills and empties the same tables
    // start-up uses.
    if (c.fileExists) WriteLibraryFileWithOneSong();
    StorePreference(u"lastLib", c.lastLib);
    StorePreference(u"rebuild", c.rebuild);
    // The user takes the proposed library file with "Select" when it is there.
    if (c.fileExists) platform::ScriptDialog(143, {platform::TapAction(1005)});
    RecordMessages();
    ASSERT_TRUE(StartUp());
    std::vector<int> opened = DialogsAfterPages();
    // The file browser must be the first dialog after the pages exactly when lastLib is on and
    // rebuild is off.
    EXPECT_EQ(!opened.empty() && opened.front() == 143, c.lastLib && !c.rebuild);

    const auto* notice = SeenMessage(u"Library Database will be created.");
    EXPECT_EQ(notice != nullptr, c.asked);
    if (notice) {
      // The recorder leaves the browser out of its count, so zero still holds when 143 was opened
      // before the notice.
      EXPECT_EQ(notice->dialogsBefore, 0u);
    }
    std::vector<std::u16string> titles = SongTitles();
    if (c.fromTheFile) {
      // This song is not on the device, so its title as the only one proves the file was read. A
      // scan would give the device's songs instead.
      EXPECT_EQ(titles, std::vector<std::u16string>{u"From File"});
    } else {
      EXPECT_EQ(titles.size(), std::size(kDeviceSongs));
    }
  }
}

TEST_F(StartUpTest, StoppingThePlaylistSearchLeavesTheLibraryEmptyForThisRun) {
  PutSongsOnDevice();
  // The search runs inside StartUp, so both the tap that interrupts it and the answer to the
  // question are queued beforehand.
  platform::ScheduleTap(1);
  platform::ScriptMessageAnswer(u"Stop Looking for Playlists?", platform::kIdYes);
  ASSERT_TRUE(StartUp());

  EXPECT_EQ(SongTable.count, 0);
  EXPECT_EQ(platform::TreeItemCount(LibraryTreeView()), 0);
  // Dialog 119 without 116 shows that the song scan's reading stage was never reached.
  EXPECT_EQ(DialogsAfterPages(), std::vector<int>{119});
  EXPECT_TRUE(platform::IsWindowEnabled(platform::MainWindow()));
  ASSERT_NE(platform::CurrentMenuBar(), nullptr);
  EXPECT_TRUE(platform::CurrentMenuBar()->visible);
}

TEST_F(StartUpTest, QuitStoresTheViewOrderAndTheNextStartOpensInIt) {
  PutSongsOnDevice();
  ASSERT_TRUE(StartUp());
  ASSERT_TRUE(platform::UserChooseMenuItem(40046));  // Album Title Only
  EXPECT_EQ(ViewOrder, 4);
  EXPECT_FALSE(StoredPreference(u"viewOrder").has_value()) << "stored only at exit";

  ASSERT_TRUE(platform::UserChooseMenuItem(40007));
  // The quit command has already been handled, so the loop returns at once with the exit code 0
  // instead of waiting.
  EXPECT_EQ(RunMainMessageLoop(), 0);
  EXPECT_EQ(platform::CurrentMenuBar(), nullptr);
  EXPECT_EQ(StoredPreference(u"viewOrder"), 4u);
  // The library is rebuilt at every start: nothing to save, no question.
  EXPECT_TRUE(test::LoggedMessages().empty());
  EXPECT_EQ(SongTable.count, 0) << "tables freed";

  // Clears the windows of the first run but not the stored preferences, which lets a second start
  // in the same process find view order 4.
  platform::ResetUiModel();
  ASSERT_TRUE(StartUp());
  EXPECT_EQ(ViewOrder, 4);
  EXPECT_TRUE(platform::IsMenuItemChecked(ViewOrderMenu, 40046));
  EXPECT_FALSE(platform::IsMenuItemChecked(ViewOrderMenu, 40045));
}

TEST_F(StartUpTest, AChangedLibraryIsSavedOnlyWhenTheUserSaysYes) {
  for (int answer : {platform::kIdYes, platform::kIdNo}) {
    SCOPED_TRACE(answer == platform::kIdYes ? "Yes" : "No");
    test::TempDevice device;
    platform::ResetUiModel();
    // An answer left over from the Yes pass must not reach the No pass.
    platform::ClearScriptedAnswers();
    PutSongsOnDevice();
    test::MakeDeviceFolder(u"\\My Documents");
    // With rebuild on, the exit sequence would not ask about saving at all.
    StorePreference(u"rebuild", 0);
    ASSERT_TRUE(StartUp());  // no library file yet: built by a scan and saved
    // Start-up has just written this file. Removing it makes its presence at the end depend only
    // on the answer given at exit.
    ASSERT_TRUE(platform::DeleteFile(u"\\My Documents\\Marrowtune.tsv"));
    LibraryChanged = true;
    // Drops the messages from start-up, so that the exact comparison below covers the exit alone.
    platform::ClearMessageLog();
    platform::ScriptMessageAnswer(u"Save it now?", answer, u"Save Song Library");

    // Close and then Destroy are sent directly to the window. The question may appear only once
    // over both.
    platform::Message close;
    close.kind = platform::MessageKind::Close;
    platform::SendWindowMessage(platform::MainWindow(), close);
    platform::Message destroy;
    destroy.kind = platform::MessageKind::Destroy;
    platform::SendWindowMessage(platform::MainWindow(), destroy);

    EXPECT_EQ(test::LoggedMessages(),
              std::vector<std::string>{"Save Song Library: Library Database has been changed "
                                       "and not yet saved.  Save it now?"});
    EXPECT_EQ(test::DeviceFileExists(u"\\My Documents\\Marrowtune.tsv"),
              answer == platform::kIdYes);
    // The view order is stored whichever answer is given.
    EXPECT_EQ(StoredPreference(u"viewOrder"), 2u);
    EXPECT_EQ(RunMainMessageLoop(), 0);
  }
}

TEST_F(StartUpTest, ARunEndingWithoutItsExitSequenceKeepsTheStoredViewOrder) {
  StorePreference(u"viewOrder", 6);
  ASSERT_TRUE(StartUp());
  // This changes the order in memory from the stored 6 to 0. As no exit sequence follows, the
  // stored value must stay 6.
  ASSERT_TRUE(platform::UserChooseMenuItem(40049));
  EXPECT_EQ(ViewOrder, 0);
  EXPECT_EQ(StoredPreference(u"viewOrder"), 6u);
}

TEST_F(StartUpTest, WithoutAMenuBarStartUpReportsItAndGoesOn) {
  // A copy of the program's resources with its menu bars emptied makes the creation fail. It must
  // be installed before StartUp.
  platform::ResourceSet withoutMenuBar = ProgramResources();
  withoutMenuBar.menuBars = {};
  platform::InstallResources(withoutMenuBar);
  PutSongsOnDevice();
  ASSERT_TRUE(StartUp());
  EXPECT_EQ(test::LoggedMessages(), std::vector<std::string>{"Error 1017: SHCreateMenuBar Failed"});
  EXPECT_EQ(platform::CurrentMenuBar(), nullptr);
  // The window gets the 26 pixels it otherwise gives up for the menu bar: 268 + 26 = 294.
  EXPECT_EQ(platform::WindowRect(platform::MainWindow()).height, 294);
  EXPECT_EQ(SongTable.count, static_cast<int32_t>(std::size(kDeviceSongs)));
  UpdateMenus(kTabSongList);  // no menus to set: nothing happens
  // The call still switches to the page of the given tab, even with no menus to update.
  EXPECT_EQ(platform::CurrentPage(), SongListPage);
}

TEST_F(StartUpTest, TablesThatCannotBeHadEndTheRun) {
  InjectAllocationFailure();
  EXPECT_EQ(RunMarrowtune(), 0);
  // Cleared before the checks so that the injected failure does not reach later allocations.
  ClearAllocationFailures();
  // The three entries are the pages. A search, scan or file browser would add its own number.
  EXPECT_EQ(platform::DialogsOpened(), (std::vector<int>{117, 117, 117})) << "no library work";
  ASSERT_EQ(test::LoggedMessages().size(), 1u);
}

TEST_F(StartUpTest, SongListNameShowsItsEndCutToFit) {
  ASSERT_TRUE(StartUp());
  // The path starts at 24 characters, grows by tens to 104 and ends at 111 with the file name,
  // well past the 64 that the label may show.
  std::u16string name = u"\\My Documents\\Playlists\\";
  while (name.size() < 96) name += u"Long Name ";
  name += u"end.asx";
  SetSongListName(name);
  // Only the label is shortened; the stored name stays whole.
  EXPECT_EQ(SongListName(), name);

  std::u16string shown = platform::ItemText(SongListPage, kSongListNameLabel);
  // Has to be an assertion: a shown text as long as the name would make the start position for
  // oneMore below wrap around.
  ASSERT_LE(shown.size(), 64u);
  EXPECT_EQ(name.substr(name.size() - shown.size()), shown);
  EXPECT_LE(platform::TextWidth(shown, platform::FontRole::Dialog), kSongListNameWidth);
  // One more character from the front must already be too wide, which proves that the label shows
  // the longest ending that fits and not just some short one.
  std::u16string oneMore = name.substr(name.size() - shown.size() - 1);
  EXPECT_GT(platform::TextWidth(oneMore, platform::FontRole::Dialog), kSongListNameWidth);

  // A name that fits is shown whole, with nothing left of the long one.
  SetSongListName(u"\\a.m3u");
  EXPECT_EQ(platform::ItemText(SongListPage, kSongListNameLabel), u"\\a.m3u");
}

}  // namespace
