// The menus' per-tab state, tab switching, the Action button and cursor keys, and the walk
// over the tree's selected item, on the real window pieces start-up makes.

#include <array>

#include "playlists/song_list.h"
#include "playlists/tree_selection.h"
#include "shell/main_window.h"
#include "shell/menus.h"
#include "shell/start_up.h"
#include "shell_test_support.h"
#include "views/library_tree.h"

namespace {

using namespace shell_test;
using platform::WindowHandle;

// Menu tests change the preferences or globals, switch tabs or call UpdateMenus, and read the
// resulting menu items and toolbar back. Key tests go through the main window or call
// HandleActionKey directly, where 1 means the key was used and 0 that it was left alone. Collect
// tests select a tree node and compare CollectTreeSelection's result with the tables and the Song
// List. MenusTest leaves StartUp to each test, while the two derived fixtures put songs on the
// device first so that the tree has nodes.
class MenusTest : public ShellTest {
 protected:
  static WindowHandle Tree() { return LibraryTreeView(); }
  static void SelectTab(int tab) { platform::UserChooseTab(TabControl, tab); }
  static bool Grayed(int command) { return Item(command)->grayed; }
};

// The menu state of each tab: label (nullptr: the resource's own) and whether grayed.
struct ItemState {
  int command;
  const char16_t* label;
  bool grayed;
};
struct TabState {
  int tab;
  int bitmap;
  std::array<ItemState, 10> items;
  // Expected state of the button at index 2, the one whose tooltip is "Show/Hide Genre" on tab 0
  // and empty on the other two tabs.
  bool viewOrderButtonEnabled;
  std::array<const char16_t*, 9> tooltips;
};

// The same command carries a different label or gray state from tab to tab, so each switch has to
// set it anew. For example, 40037 is "Copy All Songs to Song List" on tab 0 and "Select/Deselect
// All" on the others, and 40038 is enabled on tab 1 only.
const TabState kTabStates[] = {
    {0,
     114,
     {{{40020, u"Save Selected to Playlist", false},
       {40023, nullptr, true},
       {40018, nullptr, false},
       {40019, nullptr, false},
       {40033, u"Edit Song File Tags", false},
       {40042, nullptr, false},
       {40035, nullptr, false},
       {40036, nullptr, false},
       {40037, u"Copy All Songs to Song List", false},
       {40038, nullptr, true}}},
     true,
     {u"", u"", u"Show/Hide Genre", u"Edit Song File Tags", u"Find", u"Play Selection",
      u"Copy Selection", u"Delete Selection", u"N/A"}},
    {1,
     116,
     {{{40020, u"Save As...", true},
       {40023, nullptr, true},
       {40018, nullptr, false},
       {40019, nullptr, false},
       {40033, u"View Playlist Contents", false},
       {40042, nullptr, true},
       {40035, nullptr, false},
       {40036, nullptr, false},
       {40037, u"Select/Deselect All", false},
       {40038, nullptr, false}}},
     false,
     {u"", u"", u"", u"Rename Playlist", u"View Playlist Contents", u"Play Selection",
      u"Copy Selection", u"Delete Selection", u"Select/Deselect All"}},
    {2,
     115,
     {{{40020, u"Save As...", false},
       {40023, nullptr, false},
       {40018, nullptr, false},
       {40019, nullptr, false},
       {40033, u"View File Data", true},  // left as the menu resource has it
       {40042, nullptr, true},
       {40035, nullptr, true},
       {40036, nullptr, false},
       {40037, u"Select/Deselect All", false},
       {40038, nullptr, true}}},
     false,
     {u"", u"", u"", u"Move Selection Up", u"Move Selection Down", u"Save Playlist",
      u"Play Selection", u"Delete Selection", u"Select/Deselect All"}},
};

TEST_F(MenusTest, EachTabGetsItsToolbarTooltipsLabelsGraysAndChecks) {
  ASSERT_TRUE(StartUp());
  // These are set after StartUp, so the labels and checks expected below have to come from the tab
  // switches and not from the state at start.
  Preferences.repeat = true;
  Preferences.repeatCount = 3;
  Preferences.shuffle = true;
  Preferences.playlistType = 5;
  // Three starting tabs times three target tabs give nine switches, including a tab chosen again
  // while it shows. An item that a tab forgets to reset keeps the state of the tab before it and
  // fails here.
  for (int from : {2, 0, 1}) {
    for (const TabState& state : kTabStates) {
      SCOPED_TRACE(testing::Message() << "tab " << state.tab << " after tab " << from);
      SelectTab(from);
      SelectTab(state.tab);
      const platform::MenuBar* bar = platform::CurrentMenuBar();
      ASSERT_NE(bar, nullptr);
      EXPECT_EQ(bar->bitmap, state.bitmap);
      ASSERT_EQ(bar->buttons.size(), 9u);
      for (size_t b = 0; b < 9; ++b) EXPECT_EQ(bar->buttons[b].tooltip, state.tooltips[b]);
      EXPECT_EQ(bar->buttons[2].enabled, state.viewOrderButtonEnabled);

      for (const ItemState& item : state.items) {
        SCOPED_TRACE(item.command);
        // A null label leaves the text unchecked; the gray state is compared for every item.
        if (item.label) {
          EXPECT_EQ(Item(item.command)->text, item.label);
        }
        EXPECT_EQ(Grayed(item.command), item.grayed);
      }
      // The label is built from repeatCount, so 3 gives "3X", and the count appears only while
      // repeat is on.
      EXPECT_EQ(Item(40050)->text, u"Repeat 3X");
      EXPECT_TRUE(Item(40050)->checked);
      EXPECT_TRUE(Item(40051)->checked);
      // The player items work as a radio group: playlistType 5 checks 40058 and no other. The ids
      // are not contiguous, since 40056 belongs to the view order group tested below.
      for (int player : {40052, 40053, 40054, 40055, 40057, 40058, 40060}) {
        EXPECT_EQ(Item(player)->checked, player == 40058) << player;
        EXPECT_FALSE(Grayed(player));
      }
      EXPECT_FALSE(Grayed(40043));  // the device is a Pocket PC
      EXPECT_EQ(platform::CurrentPage(), PageOfTab(state.tab));
      EXPECT_TRUE(platform::IsWindowVisible(PageOfTab(state.tab)));
      EXPECT_EQ(SelectedTab(), state.tab);
    }
  }
}

TEST_F(MenusTest, ViewOrderChecksFollowTheViewOnTheSongLibraryTabOnly) {
  ASSERT_TRUE(StartUp());
  // The variable is set directly, so nothing refreshes the menu until UpdateMenus runs. On the
  // Playlists tab the old check on 40045 stays; on the Song Library tab it moves to 40047.
  ViewOrder = 5;
  UpdateMenus(kTabPlaylists);
  EXPECT_TRUE(Item(40045)->checked) << "unchanged on tab 1";
  UpdateMenus(kTabSongLibrary);
  // Command ids do not follow the view numbers: view 5 is 40047, not 40044 plus 5, so the mapping
  // cannot be replaced by simple addition.
  for (int command : {40044, 40045, 40046, 40047, 40048, 40049, 40056}) {
    EXPECT_EQ(Item(command)->checked, command == 40047) << command;
  }
}

TEST_F(MenusTest, MapNetworkConnectionIsGrayedOffAPocketPC) {
  ASSERT_TRUE(StartUp());
  // A global rather than a preference, so the test puts it back to true at the end.
  IsPocketPC = false;
  for (int tab = 0; tab < kTabCount; ++tab) {
    UpdateMenus(tab);
    EXPECT_TRUE(Grayed(40043)) << tab;
  }
  IsPocketPC = true;
}

// Repeat itself is not set here: the test relies on it being off after StartUp, and a count of 7
// must then leave no trace in the label.
TEST_F(MenusTest, RepeatLabelIsPlainWhileRepeatIsOff) {
  ASSERT_TRUE(StartUp());
  Preferences.repeatCount = 7;
  UpdateMenus(kTabSongList);
  EXPECT_EQ(Item(40050)->text, u"Repeat");
  EXPECT_FALSE(Item(40050)->checked);
}

class TreeKeysTest : public MenusTest {
 protected:
  // Songs must be on the device before StartUp for the tree to be filled. Two root items are
  // required because the reactivation test selects the second; handle 0 stands for the level above
  // the roots.
  void SetUp() override {
    MenusTest::SetUp();
    PutSongsOnDevice();
    ASSERT_TRUE(StartUp());
    ASSERT_GE(platform::TreeChildCount(Tree(), 0), 2);
  }
};

TEST_F(TreeKeysTest, DownWithNothingSelectedSelectsTheFirstRootThenMovesOn) {
  ASSERT_EQ(platform::TreeSelection(Tree()), 0u);
  // One press does two things when nothing is selected: it selects the first root and then moves
  // down from it. The selection therefore ends on the item after the first root, and a single Up
  // returns to the root.
  EXPECT_TRUE(platform::UserKey(platform::kKeyDown));
  TreeItemHandle first = platform::TreeFirstRoot(Tree());
  EXPECT_EQ(platform::TreeSelection(Tree()), platform::TreeNextVisible(Tree(), first));
  EXPECT_TRUE(platform::UserKey(platform::kKeyUp));
  EXPECT_EQ(platform::TreeSelection(Tree()), first);
  EXPECT_EQ(HandleActionKey(platform::kKeyPrior), 0) << "nothing above the first root";
}

TEST_F(TreeKeysTest, RightExpandsLeftCollapsesOtherKeysAreLeftAlone) {
  TreeItemHandle first = platform::TreeFirstRoot(Tree());
  platform::TreeSelectItem(Tree(), first);
  // The numeric keypad keys act like the arrows: 6 expands as Right does, and 2 moves down.
  EXPECT_EQ(HandleActionKey(platform::kKeyNumpad6), 1);
  EXPECT_TRUE(platform::TreeIsExpanded(Tree(), first));
  EXPECT_EQ(HandleActionKey(platform::kKeyNumpad2), 1);
  // The first child is the next visible item only because the root was just expanded; with the
  // root collapsed, the same key would go to the next root.
  EXPECT_EQ(platform::TreeSelection(Tree()), platform::TreeFirstChild(Tree(), first));
  // The selection had moved to the child, so the root is selected again for Left to collapse it.
  platform::TreeSelectItem(Tree(), first);
  EXPECT_EQ(HandleActionKey(platform::kKeyLeft), 1);
  EXPECT_FALSE(platform::TreeIsExpanded(Tree(), first));
  EXPECT_EQ(HandleActionKey('A'), 0);
  EXPECT_EQ(HandleActionKey(platform::kKeyReturn), 1) << "Play Selection sent";
}

TEST_F(TreeKeysTest, KeysGoToTheTreeWhenUseActionIsOffOrAnotherTabShows) {
  // The key is sent to the main window as a message, so the result tells whether the window took
  // it. False leaves the key to the control that has the focus.
  platform::Message down;
  down.kind = platform::MessageKind::KeyDown;
  down.id = platform::kKeyDown;
  Preferences.useAction = false;
  EXPECT_FALSE(platform::SendWindowMessage(platform::MainWindow(), down));
  Preferences.useAction = true;
  SelectTab(kTabSongList);
  EXPECT_FALSE(platform::SendWindowMessage(platform::MainWindow(), down));
  // Neither refused key moved the selection. Had one been handled, the first root or an item below
  // it would be selected now.
  EXPECT_EQ(platform::TreeSelection(Tree()), 0u);
  SelectTab(kTabSongLibrary);
  EXPECT_TRUE(platform::SendWindowMessage(platform::MainWindow(), down));
}

TEST_F(TreeKeysTest, ReactivationReselectsTheRememberedTreeItemAndSetsTheMenus) {
  TreeItemHandle second = platform::TreeNextSibling(Tree(), platform::TreeFirstRoot(Tree()));
  platform::TreeSelectItem(Tree(), second);
  platform::Message activate;
  activate.kind = platform::MessageKind::Activate;
  // Code 0 tells the window that it is losing activation, which is when the tree selection is
  // remembered; code 1 below brings it back.
  activate.code = 0;
  EXPECT_TRUE(platform::SendWindowMessage(platform::MainWindow(), activate));
  // The selection, a menu label and the foreground window are all spoiled on purpose, so each
  // check after reactivation passes only if the handler restored that part.
  platform::TreeSelectItem(Tree(), 0);
  platform::SetMenuItemText(ToolsMenu, 40050, u"stale");
  platform::SetForegroundWindow(LibraryPage);

  activate.code = 1;
  EXPECT_TRUE(platform::SendWindowMessage(platform::MainWindow(), activate));
  EXPECT_EQ(platform::TreeSelection(Tree()), second);
  EXPECT_EQ(Item(40050)->text, u"Repeat");
  EXPECT_EQ(platform::ForegroundWindow(), platform::MainWindow());
}

// No songs are put on the device, so there is no first root to select, and the key is reported as
// unused.
TEST_F(MenusTest, KeysOnAnEmptyTreeAreNotHandled) {
  ASSERT_TRUE(StartUp());
  EXPECT_EQ(HandleActionKey(platform::kKeyDown), 0);
}

class CollectTest : public MenusTest {
 protected:
  void SetUp() override {
    MenusTest::SetUp();
    PutSongsOnDevice();
    ASSERT_TRUE(StartUp());
  }
  // Song indexes in row order, duplicates kept. A caller that does not care about the order has to
  // sort them.
  static std::vector<int32_t> SongListSongs() {
    std::vector<int32_t> songs;
    for (int32_t i = 0; i < SongListTable.count; ++i) songs.push_back(SongListTable[i].SongIndex);
    return songs;
  }
  // The first node (depth first) whose image is `image`.
  static TreeItemHandle FirstNodeWithImage(int image, TreeItemHandle from = 0) {
    for (TreeItemHandle item = platform::TreeFirstChild(Tree(), from); item != 0;
         item = platform::TreeNextSibling(Tree(), item)) {
      if (platform::TreeItemImage(Tree(), item) == image) return item;
      if (TreeItemHandle below = FirstNodeWithImage(image, item)) return below;
    }
    return 0;
  }
  // The node's parameter holds the record index. Which table it indexes depends on the kind of
  // node, so the caller must know whether this is an artist, album, song or genre.
  static int32_t RecordOf(TreeItemHandle item) {
    return NodeRecordIndex(platform::TreeItemParam(Tree(), item));
  }
};

TEST_F(CollectTest, WithoutCollectingSelectsTheRecordAndReportsTheKind) {
  SetViewOrder(kViewGenreArtistAlbum);
  TreeItemHandle album = FirstNodeWithImage(kImageAlbum);
  ASSERT_NE(album, 0u);
  platform::TreeSelectItem(Tree(), album);
  // With collecting off, the return value is the kind of node and the only effect is on the
  // tables' current records.
  EXPECT_EQ(CollectTreeSelection(0, false), kSelectedAlbum);
  int32_t albumIndex = RecordOf(album);
  // An album record refers to a title and an artist, so selecting one album moves the current
  // record of three tables.
  EXPECT_EQ(AlbumTable.currentIndex, albumIndex);
  EXPECT_EQ(AlbumTitleTable.currentIndex, AlbumTable[albumIndex].TitleIndex);
  EXPECT_EQ(ArtistTable.currentIndex, AlbumTable[albumIndex].ArtistIndex);

  struct Case {
    int image;
    int kind;
    // A pointer rather than a value, because the current index has to be read after the selection
    // has been processed.
    const int32_t* current;
  };
  const Case cases[] = {{kImageArtist, kSelectedArtist, &ArtistTable.currentIndex},
                        {kImageSong, kSelectedSong, &SongTable.currentIndex},
                        {kImageGenre, kSelectedGenre, &GenreTable.currentIndex}};
  for (const Case& c : cases) {
    TreeItemHandle item = FirstNodeWithImage(c.image);
    ASSERT_NE(item, 0u) << c.image;
    platform::TreeSelectItem(Tree(), item);
    EXPECT_EQ(CollectTreeSelection(0, false), c.kind);
    EXPECT_EQ(*c.current, RecordOf(item)) << c.image;
  }

  SetViewOrder(kViewDirectoryFilename);
  // In the directory view the roots are folders, which belong to no record table and are reported
  // as the "other" kind.
  platform::TreeSelectItem(Tree(), platform::TreeFirstRoot(Tree()));
  EXPECT_EQ(CollectTreeSelection(0, false), kSelectedOther);
  // Still empty after all the calls above, so none of them added a row.
  EXPECT_EQ(SongListTable.count, 0);
}

TEST_F(CollectTest, NothingSelectedIsReportedInBothModes) {
  for (bool collect : {false, true}) {
    // Cleared on each pass, so that exactly one warning is expected from each mode.
    platform::ClearMessageLog();
    EXPECT_EQ(CollectTreeSelection(0, collect), 1);
    EXPECT_EQ(test::LoggedMessages(), std::vector<std::string>{"Warning: No items were selected!"});
  }
}

TEST_F(CollectTest, AGenreCollectsEverySongOfItsGenreFromUnderArtistsAndAlbums) {
  SetViewOrder(kViewGenreArtistAlbum);
  for (TreeItemHandle genre = platform::TreeFirstRoot(Tree()); genre != 0;
       genre = platform::TreeNextSibling(Tree(), genre)) {
    // The list is emptied for each genre; otherwise rows of earlier genres would be counted with
    // this one.
    ASSERT_TRUE(ResetSongList());
    platform::TreeSelectItem(Tree(), genre);
    EXPECT_EQ(CollectTreeSelection(0, true), 0);
    std::vector<int32_t> expected;
    for (int32_t s = 0; s < SongTable.count; ++s) {
      // The expected songs come straight from the song table, independent of the tree, in
      // ascending index order.
      if (SongTable[s].GenreIndex == RecordOf(genre)) expected.push_back(s);
    }
    std::vector<int32_t> collected = SongListSongs();
    // Collecting follows the tree, by artist and album, so the result is sorted before it is
    // compared with the ascending indexes.
    std::sort(collected.begin(), collected.end());
    EXPECT_EQ(collected, expected) << test::Printable(GenreTable[RecordOf(genre)].Name);
  }
}

TEST_F(CollectTest, ASongCollectsItselfWithTheCheckImageGiven) {
  SetViewOrder(kViewArtistOnly);
  // In this view songs sit below the artists, so the search goes down from the roots to the first
  // song node it meets.
  TreeItemHandle song = FirstNodeWithImage(kImageSong);
  platform::TreeSelectItem(Tree(), song);
  EXPECT_EQ(CollectTreeSelection(kCheckImageTemporary, true), 0);
  EXPECT_EQ(SongListSongs(), std::vector<int32_t>{RecordOf(song)});
  EXPECT_EQ(SongTable.currentIndex, RecordOf(song));
}

TEST_F(CollectTest, AFolderCollectsSongsDownToEightLevelsAndNoDeeper) {
  // A chain of folders, each holding one song: the songs 1 to 8 levels below the top folder
  // are collected, those 9 and 10 levels below are not.
  platform::TreeDeleteAll(Tree());
  // The record indexes below are taken modulo the number of songs, which must not be zero.
  ASSERT_GE(SongTable.count, 1);
  TreeItemHandle top = platform::TreeInsertItem(
      Tree(), {0, platform::TreeInsertAt::Last, u"Top", kImageFolderClosed, kImageFolderClosed,
               NodeParameter(kImageFolderClosed, 0)});
  TreeItemHandle folder = top;
  std::vector<TreeItemHandle> songs;
  // Each round puts a song and then a folder into the current folder and goes down into that
  // folder. Song 1 is directly in the top folder, and song 8 is inside the seventh folder below
  // it.
  for (int level = 1; level <= 10; ++level) {
    songs.push_back(platform::TreeInsertItem(
        Tree(), {folder, platform::TreeInsertAt::Last, u"song", kImageSong, kImageSong,
                 NodeParameter(kImageFolderClosed, level % SongTable.count)}));
    folder = platform::TreeInsertItem(
        Tree(), {folder, platform::TreeInsertAt::Last, u"folder", kImageFolderClosed,
                 kImageFolderClosed, NodeParameter(kImageFolderClosed, 0)});
  }
  platform::TreeSelectItem(Tree(), top);
  EXPECT_EQ(CollectTreeSelection(0, true), 0);
  std::vector<int32_t> expected;
  // The modulo keeps the index within the table, so songs can repeat: with three songs, levels 1
  // to 8 give 1, 2, 0, 1, 2, 0, 1, 2. The repeats must all appear, in order of depth.
  for (int level = 1; level <= 8; ++level) expected.push_back(level % SongTable.count);
  EXPECT_EQ(SongListSongs(), expected);
}

}  // namespace
