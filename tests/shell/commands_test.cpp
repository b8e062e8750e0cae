// The shell's commands through the menus, the accelerators and the headless dialogs.

#include "library/load_sequence.h"
#include "playlists/song_list.h"
#include "playlists/tree_selection.h"
#include "shell/commands.h"
#include "shell/main_window.h"
#include "shell/menus.h"
#include "shell/repeat_dialog.h"
#include "shell/start_up.h"
#include "shell_test_support.h"
#include "views/library_tree.h"

namespace {

using namespace shell_test;
using platform::WindowHandle;

// Runs menu commands and accelerators against a started program and checks what they leave in
// Preferences, the stored preferences, the song tables, the menu items and the windows. The
// fixture puts songs on the device and starts the program, so a test begins with a loaded library.
// A dialog's answers are queued first, by dialog number, and played when a command opens that
// dialog. The dialog has ended by the time the menu choice returns, so results are checked
// straight after it.
class CommandsTest : public ShellTest {
 protected:
  // The songs go on the device before StartUp, so SongTable is already filled when a test body
  // begins. A fatal failure here makes GoogleTest skip that body.
  void SetUp() override {
    ShellTest::SetUp();
    PutSongsOnDevice();
    ASSERT_TRUE(StartUp());
  }
  // The notice before Rebuild Library answered with OK.
  static void ConfirmRebuildNotice() {
    platform::ScriptDialog(149, {platform::TapAction(platform::kIdOk)});
  }
  // Queues one visit to the Repeat dialog: the up-down control moves by delta, then OK. The lambda
  // takes delta by value because it runs after this function has returned. Call this before the
  // command that opens the dialog.
  static void StepRepeatCount(int delta) {
    platform::ScriptDialog(135, {platform::RunAction([delta](WindowHandle dialog) {
                                   platform::UserStepUpDown(platform::DialogItem(dialog, 1141),
                                                            delta);
                                 }),
                                 platform::TapAction(platform::kIdOk)});
  }
};

TEST_F(CommandsTest, RepeatDialogShowsACountOfZeroAsOneAndOkStoresIt) {
  ASSERT_EQ(Preferences.repeatCount, 0);
  std::u16string shown;
  platform::ScriptDialog(135, {platform::RunAction([&shown](WindowHandle dialog) {
                                 // Writing to a local by reference works because the dialog runs
                                 // inside the menu choice below, while the local still exists.
                                 shown = platform::ItemText(dialog, 1046);
                                 EXPECT_FALSE(platform::IsWindowEnabled(platform::MainWindow()));
                               }),
                               platform::TapAction(platform::kIdOk)});
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandRepeat));
  EXPECT_EQ(shown, u"1");
  // OK was tapped without a step, so the count that was 0 becomes the 1 the dialog displayed.
  EXPECT_EQ(Preferences.repeatCount, 1);
  EXPECT_TRUE(Preferences.repeat);
  EXPECT_EQ(Item(kCommandRepeat)->text, u"Repeat 1X");
  EXPECT_TRUE(Item(kCommandRepeat)->checked);
  EXPECT_TRUE(platform::IsWindowEnabled(platform::MainWindow()));
  EXPECT_FALSE(StoredPreference(u"repeat").has_value()) << "not saved now";
}

TEST_F(CommandsTest, RepeatCountStaysWithinOneToTwentyFive) {
  struct Case {
    int32_t stored;
    int delta;
    int32_t chosen;
  };
  // The step is limited at both ends: 3 + 2 gives 5, 24 + 5 would be 29 and stops at 25, and 2 - 4
  // would be -2 and stops at 1.
  for (const Case& c : {Case{3, 2, 5}, Case{24, 5, 25}, Case{2, -4, 1}}) {
    // Choosing Repeat while it is on just turns it off, so it must be off here for the dialog to
    // open and use up the queued step.
    Preferences.repeat = false;
    Preferences.repeatCount = c.stored;
    StepRepeatCount(c.delta);
    ASSERT_TRUE(platform::UserChooseMenuItem(kCommandRepeat));
    EXPECT_EQ(Preferences.repeatCount, c.chosen) << c.stored << " " << c.delta;
    EXPECT_EQ(Item(kCommandRepeat)->text, u"Repeat " + test::Wide(std::to_string(c.chosen)) + u"X");
  }
}

TEST_F(CommandsTest, RepeatCancelChangesNothingAndASecondRepeatTurnsItOff) {
  Preferences.repeatCount = 4;
  platform::ScriptDialog(135, {platform::RunAction([](WindowHandle dialog) {
                                 // The step would take the count from 4 to 7, and Cancel must drop
                                 // it.
                                 platform::UserStepUpDown(platform::DialogItem(dialog, 1141), 3);
                               }),
                               platform::TapAction(platform::kIdCancel)});
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandRepeat));
  EXPECT_FALSE(Preferences.repeat);
  EXPECT_EQ(Preferences.repeatCount, 4);
  EXPECT_EQ(Item(kCommandRepeat)->text, u"Repeat");
  EXPECT_FALSE(Item(kCommandRepeat)->checked);

  StepRepeatCount(0);
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandRepeat));
  ASSERT_TRUE(Preferences.repeat);
  // The number of dialogs opened so far is the baseline; turning repeat off must not add to it.
  int opened = static_cast<int>(platform::DialogsOpened().size());
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandRepeat));
  EXPECT_FALSE(Preferences.repeat);
  EXPECT_EQ(static_cast<int>(platform::DialogsOpened().size()), opened) << "no dialog to turn off";
  EXPECT_EQ(Item(kCommandRepeat)->text, u"Repeat");
  EXPECT_FALSE(Item(kCommandRepeat)->checked);
}

TEST_F(CommandsTest, ShuffleTogglesInMemoryOnly) {
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandShuffle));
  EXPECT_TRUE(Preferences.shuffle);
  EXPECT_TRUE(Item(kCommandShuffle)->checked);
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandShuffle));
  EXPECT_FALSE(Preferences.shuffle);
  EXPECT_FALSE(Item(kCommandShuffle)->checked);
  EXPECT_FALSE(StoredPreference(u"shuffle").has_value());
}

TEST_F(CommandsTest, PlayerChoiceIsCheckedAloneAndSavedAtOnce) {
  struct Case {
    int command;
    uint32_t playlistType;
  };
  // The type is not the command's offset: 40054 lies 2 past 40052 but stores 1. Successive cases
  // differ, so the check mark has to move each time.
  for (const Case& c : {Case{40055, 3}, Case{40054, 1}, Case{40060, 6}, Case{40052, 0}}) {
    ASSERT_TRUE(platform::UserChooseMenuItem(c.command));
    EXPECT_EQ(Preferences.playlistType, static_cast<int32_t>(c.playlistType));
    EXPECT_EQ(StoredPreference(u"playlistType"), c.playlistType);
    for (int player : {40052, 40053, 40054, 40055, 40057, 40058, 40060}) {
      EXPECT_EQ(Item(player)->checked, player == c.command) << player;
    }
  }
}

TEST_F(CommandsTest, ViewOrderCommandsRebuildTheTreeWithoutSortingAgain) {
  SetViewOrder(kViewArtistAlbum);
  std::vector<std::u16string> paths;
  // Copies the paths in table order once the first view is set. The same list must come back after
  // the seven commands, which shows that they left the table's order alone.
  for (int32_t i = 0; i < SongTable.count; ++i) paths.push_back(SongTable[i].Path);
  const std::pair<int, int32_t> commands[] = {{40049, 0}, {40044, 1}, {40045, 2}, {40048, 3},
                                              {40046, 4}, {40047, 5}, {40056, 6}};
  for (auto [command, view] : commands) {
    ASSERT_TRUE(platform::UserChooseMenuItem(command));
    EXPECT_EQ(ViewOrder, view);
    EXPECT_TRUE(Item(command)->checked);
    EXPECT_GT(platform::TreeItemCount(LibraryTreeView()), 0) << view;
  }
  std::vector<std::u16string> after;
  for (int32_t i = 0; i < SongTable.count; ++i) after.push_back(SongTable[i].Path);
  EXPECT_EQ(after, paths);
}

TEST_F(CommandsTest, AboutOpensFromTheMenuAndFromCtrlA) {
  std::vector<std::u16string> texts;
  auto readAbout = [&texts](WindowHandle dialog) {
    texts = {platform::ItemText(dialog, 1072), platform::ItemText(dialog, 1026),
             platform::ItemText(dialog, 1137)};
    EXPECT_FALSE(platform::IsWindowEnabled(platform::MainWindow()));
    EXPECT_FALSE(platform::IsWindowEnabled(LibraryPage));
  };
  platform::ScriptDialog(103, {platform::RunAction(readAbout), platform::CloseAction()});
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandAbout));
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"Marrowtune", u"Version " MARROWTUNE_VERSION,
                                                 u"Build 1012031000"}));
  EXPECT_TRUE(platform::IsWindowEnabled(platform::MainWindow()));
  EXPECT_TRUE(platform::IsWindowEnabled(LibraryPage));

  // Empties the log, so the list of opened dialogs below holds just what Ctrl+A opened.
  platform::ClearUiEventLog();
  EXPECT_TRUE(platform::UserKey('A', platform::kModControl));
  EXPECT_EQ(platform::DialogsOpened(), std::vector<int>{103});
  EXPECT_TRUE(platform::IsWindowEnabled(platform::MainWindow()));
}

TEST_F(CommandsTest, CtrlQQuitsAsTheFileMenuDoes) {
  EXPECT_TRUE(platform::UserKey('Q', platform::kModControl));
  platform::DispatchPostedMessages();
  EXPECT_TRUE(platform::QuitRequested());
}

TEST_F(CommandsTest, RebuildScansTheDeviceAgainAndReturnsToTheSongLibraryTab) {
  int32_t before = SongTable.count;
  // StartUp has already read the device, so this song is missing from SongTable until the rebuild.
  test::CopyFixture("ogg/vorbiscomment_case.ogg", u"\\Music\\New\\added.ogg");
  platform::TreeSelectItem(LibraryTreeView(), platform::TreeFirstRoot(LibraryTreeView()));
  // Fills the Song List; the next steps change the tab and the list's name, so the resets checked
  // below have something to undo.
  ASSERT_EQ(CollectTreeSelection(kCheckImageNormal, true), 0);
  ASSERT_GT(SongListTable.count, 0);
  platform::UserChooseTab(TabControl, kTabSongList);
  SetSongListName(u"\\list.m3u");

  ConfirmRebuildNotice();
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandRebuildLibrary));
  EXPECT_EQ(SongTable.count, before + 1);
  EXPECT_EQ(SongListTable.count, 0);
  EXPECT_EQ(SongListName(), u"Untitled");
  EXPECT_EQ(SelectedTab(), kTabSongLibrary);
  EXPECT_EQ(platform::CurrentMenuBar()->bitmap, 114);
  EXPECT_EQ(platform::CurrentPage(), LibraryPage);
  EXPECT_TRUE(platform::IsWindowEnabled(LibraryPage));
  EXPECT_EQ(platform::CurrentCursor(), platform::Cursor::Arrow);
  EXPECT_GT(platform::TreeItemCount(LibraryTreeView()), SongTable.count);
}

TEST_F(CommandsTest, RebuildStoppedDuringThePlaylistSearchLeavesAnEmptyLibrary) {
  platform::ScheduleTap(1);
  platform::ScriptMessageAnswer(u"Stop Looking for Playlists?", platform::kIdYes);
  ConfirmRebuildNotice();
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandRebuildLibrary));
  // The songs are still on the device: the table is empty because the search was stopped, not
  // because nothing was found.
  EXPECT_EQ(SongTable.count, 0);
  EXPECT_EQ(platform::TreeItemCount(LibraryTreeView()), 0);
  EXPECT_TRUE(platform::IsWindowEnabled(LibraryPage));
}

TEST_F(CommandsTest, ACommandWithoutAHandlerIsLeftToTheDefault) {
  // Ctrl+Q's command 1 has no handler: the main window leaves it to the default.
  EXPECT_FALSE(HandleCommand(1));
}

}  // namespace

namespace {

TEST_F(CommandsTest, RebuildWhoseTablesCannotBeHadStopsAfterTheError) {
  platform::ClearMessageLog();
  ConfirmRebuildNotice();
  // Set after the notice is queued and just before the command, so that the count starts with the
  // rebuild's own allocations.
  InjectAllocationFailure(1);  // the Song List's new table comes first
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandRebuildLibrary));
  ClearAllocationFailures();
  // The log was cleared at the start, so this exact comparison also rules out a second message.
  EXPECT_EQ(test::LoggedMessages(),
            (std::vector<std::string>{"Error 1601: Couldn't allocate memory!"}));
  EXPECT_EQ(SongTable.count, 0);
  EXPECT_EQ(platform::TreeItemCount(LibraryTreeView()), 0);
  EXPECT_TRUE(platform::IsWindowEnabled(LibraryPage));
  EXPECT_EQ(platform::CurrentCursor(), platform::Cursor::Arrow);
}

}  // namespace
