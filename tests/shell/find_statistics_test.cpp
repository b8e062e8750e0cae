// Find and Statistics through their commands and the headless dialogs, on a device of real
// songs.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/ui_list_view.h"
#include "playlists/song_list.h"
#include "shell/commands.h"
#include "shell/main_window.h"
#include "shell/menus.h"
#include "shell/start_up.h"
#include "shell_test_support.h"
#include "views/library_find.h"
#include "views/library_tree.h"

namespace {

using namespace shell_test;
using platform::WindowHandle;

// Opens the Find and Statistics dialogs through their commands, plays queued actions in them, and
// checks the library tree, the Song List and the numbers shown. Each test calls Start itself,
// because the device's contents must be in place before the program starts and differ between
// tests. Lambdas in the scripts copy what a dialog shows into locals while it is open, and the
// test compares these after the command has returned. The rows of Find's result list carry tree
// node handles, which tie a hit to the library tree.
constexpr int kFind = 142;
constexpr int kSearchText = 1065;
constexpr int kGo = 1067;
constexpr int kResults = 1069;
constexpr int kSelect = 1005;
constexpr int kCopyAll = 1120;
constexpr int kCancel = 1006;

class FindStatisticsTest : public ShellTest {
 protected:
  // The playlist is written even without songs, so an empty library still counts one playlist. The
  // view is set after StartUp because Find searches the tree of the current view, and the tests
  // expect artist and album nodes unless they choose another view.
  void Start(bool withSongs = true) {
    if (withSongs) PutSongsOnDevice();
    test::WriteDeviceFile(u"\\My Documents\\Party.m3u", "\\Music\\id3v22.mp3\r\n");
    ASSERT_TRUE(StartUp());
    SetViewOrder(kViewArtistAlbum);
  }

  // Reads the result rows from top to bottom. It needs the handle of a dialog that is still open,
  // so call it from a script action.
  static std::vector<std::string> ListLines(WindowHandle dialog) {
    std::vector<std::string> lines;
    WindowHandle list = platform::DialogItem(dialog, kResults);
    for (int row = 0; row < platform::ListCount(list); ++row) {
      lines.push_back(test::Printable(platform::ListText(list, row)));
    }
    return lines;
  }
  // A row's item data is the handle of the tree node the hit stands for, so a test can compare it
  // with the tree's selection after Find has closed.
  static TreeItemHandle NodeOfRow(WindowHandle dialog, int row) {
    return static_cast<TreeItemHandle>(
        platform::ListItemData(platform::DialogItem(dialog, kResults), row));
  }
  // Makes the action that enters the text and nothing more; the search starts when a later action
  // taps kGo.
  static platform::ScriptAction Search(std::u16string_view text) {
    return platform::SetTextAction(kSearchText, text);
  }
  // A dialog counts as ended either when its window is gone or when the window still exists but is
  // marked ended, so both are tested, the null case first.
  static bool Ended(WindowHandle dialog) {
    const platform::Window* window = platform::FindWindow(dialog);
    return window == nullptr || window->ended;
  }
};

TEST_F(FindStatisticsTest, FindListsHitsAndSelectInLibraryChoosesAndRemembersTheNode) {
  Start();
  std::vector<std::string> lines;
  TreeItemHandle chosen = 0;
  platform::ScriptDialog(
      kFind, {platform::RunAction([](WindowHandle dialog) {
                // Find opens set to search song names, with artist and album unchecked and the
                // focus in the text field, so text can be typed at once.
                EXPECT_TRUE(platform::IsButtonChecked(platform::DialogItem(dialog, 1063)));
                EXPECT_FALSE(platform::IsButtonChecked(platform::DialogItem(dialog, 1064)));
                EXPECT_FALSE(platform::IsButtonChecked(platform::DialogItem(dialog, 1062)));
                EXPECT_EQ(platform::FocusedControl(dialog),
                          platform::DialogItem(dialog, kSearchText));
                EXPECT_FALSE(platform::IsWindowEnabled(platform::MainWindow()));
              }),
              Search(u"tit"), platform::TapAction(kGo),
              platform::RunAction([&](WindowHandle dialog) {
                // The rows and the second hit's node are read between the search and the tap on
                // Select, while the result list still exists.
                lines = ListLines(dialog);
                chosen = NodeOfRow(dialog, 1);
              }),
              platform::ChooseItemAction(kResults, 1), platform::TapAction(kSelect)});
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandFind));
  // The lower-case "tit" matches inside "Title", so neither case nor position in the name matters.
  // A song hit is shown as its title with the artist and album in brackets.
  EXPECT_EQ(lines, (std::vector<std::string>{"FFmpeg Title [FFmpeg Artist - FFmpeg Album]",
                                             "Vorbis Title [Vorbis Artist - Vorbis Album]"}));
  WindowHandle tree = LibraryTreeView();
  EXPECT_EQ(platform::TreeSelection(tree), chosen);
  EXPECT_EQ(test::Printable(platform::TreeItemText(tree, chosen)), "Vorbis Title");
  EXPECT_TRUE(platform::IsWindowEnabled(platform::MainWindow()));

  // The main window, active again, selects the node Find chose.
  platform::TreeSelectItem(tree, platform::TreeFirstRoot(tree));
  // The selection was just moved to the first root, so finding the chosen node selected again
  // proves that the activation message restored it.
  platform::Message activate;
  activate.kind = platform::MessageKind::Activate;
  activate.code = 1;
  platform::SendWindowMessage(platform::MainWindow(), activate);
  EXPECT_EQ(platform::TreeSelection(tree), chosen);
}

TEST_F(FindStatisticsTest, SelectWithoutAHitKeepsFindOpenAndADoubleTapSelects) {
  Start();
  // Starts false, so the check after the command passes just when the script step ran and found
  // the dialog still open.
  bool openAfterSelect = false;
  TreeItemHandle first = 0;
  platform::ScriptDialog(kFind, {platform::TapAction(kSelect),
                                 platform::RunAction([&](WindowHandle dialog) {
                                   openAfterSelect = !Ended(dialog);
                                 }),
                                 platform::CheckAction(1064), platform::TapAction(kGo),
                                 platform::RunAction([&](WindowHandle dialog) {
                                   // No text has been entered, and an empty search with the artist
                                   // choice lists one row for each of the six artists.
                                   EXPECT_EQ(ListLines(dialog).size(), 6u) << "every artist";
                                   first = NodeOfRow(dialog, 0);
                                 }),
                                 platform::DoubleTapItemAction(kResults, 0)});
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandFind));
  EXPECT_TRUE(openAfterSelect);
  EXPECT_EQ(platform::TreeSelection(LibraryTreeView()), first);
  EXPECT_EQ(test::Printable(platform::TreeItemText(LibraryTreeView(), first)), "FFmpeg Artist");
  // Zero here means no dialog opened without a script waiting for it, so the single script covered
  // the whole visit.
  EXPECT_EQ(platform::UnscriptedDialogCount(), 0);
}

TEST_F(FindStatisticsTest, CopyAllAppendsTheSongsOfEveryHitInOrderAndCloses) {
  Start();
  int refreshes = 0;
  // Counts the refreshes of the tree's marks; copying five songs must cause one refresh, not one
  // for each song.
  SetTreeMarksRefresh([&refreshes] { ++refreshes; });
  // The expected hits come from a direct search for "album" in lower case, while the dialog is
  // given "ALBUM". Equal results therefore also show that case is ignored.
  std::vector<FindHit> expected =
      FindInLibraryTree(LibraryTreeView(), ViewOrder, FindKind::Album, u"album");
  ASSERT_EQ(expected.size(), 5u);
  platform::ScriptDialog(kFind, {platform::CheckAction(1062), Search(u"ALBUM"),
                                 platform::TapAction(kGo), platform::TapAction(kCopyAll)});
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandFind));
  std::vector<int32_t> copied;
  for (int32_t i = 0; i < SongListTable.count; ++i) copied.push_back(SongListTable[i].SongIndex);
  std::vector<int32_t> underHits;
  for (const FindHit& hit : expected) {
    // Joins the songs under each hit in the order of the hits, which is the order Copy All must
    // append them in. The Song List starts empty, so its whole contents can be compared.
    std::vector<int32_t> songs = SongsUnderTreeNode(LibraryTreeView(), hit.node);
    underHits.insert(underHits.end(), songs.begin(), songs.end());
  }
  EXPECT_EQ(copied, underHits);
  EXPECT_EQ(copied.size(), 5u);
  EXPECT_EQ(refreshes, 1);
  EXPECT_TRUE(platform::IsWindowEnabled(platform::MainWindow()));

  // Without hits nothing is copied, and Find closes all the same.
  platform::ScriptDialog(kFind, {Search(u"no such song"), platform::TapAction(kGo),
                                 platform::TapAction(kCopyAll)});
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandFind));
  // The count must still be the five songs of the first visit, since a search without hits has
  // nothing to append.
  EXPECT_EQ(SongListTable.count, static_cast<int32_t>(copied.size()));
  EXPECT_EQ(platform::UnscriptedDialogCount(), 0);
}

TEST_F(FindStatisticsTest, ViewsWithoutArtistsOrAlbumsOfferNoSearchForThem) {
  Start();
  struct Case {
    int32_t view;
    bool artist;
    bool album;
    const char* songLabel;
  };
  // The three views lose choices step by step: the first offers artists and albums, the second
  // albums alone, and the third neither. In the third the song choice is also labelled "File Name"
  // instead of "Song Name".
  for (const Case& c : {Case{kViewArtistAlbum, true, true, "Song Name"},
                        Case{kViewAlbumTitleOnly, false, true, "Song Name"},
                        Case{kViewDirectoryFilename, false, false, "File Name"}}) {
    SetViewOrder(c.view);
    // Taking the case by reference is enough, because the dialog opens and closes within the same
    // pass of the loop.
    platform::ScriptDialog(kFind, {platform::RunAction([&c](WindowHandle dialog) {
                                     EXPECT_EQ(platform::IsWindowEnabled(
                                                   platform::DialogItem(dialog, 1064)),
                                               c.artist);
                                     EXPECT_EQ(platform::IsWindowEnabled(
                                                   platform::DialogItem(dialog, 1062)),
                                               c.album);
                                     EXPECT_EQ(test::Printable(platform::ItemText(dialog, 1063)),
                                               c.songLabel);
                                   }),
                                   platform::TapAction(kCancel)});
    ASSERT_TRUE(platform::UserChooseMenuItem(kCommandFind)) << c.view;
  }
}

TEST_F(FindStatisticsTest, ButtonsStayAboveTheInputPanel) {
  Start();
  struct Place {
    int listHeight, select, copy, cancel;
  };
  // Measures the open dialog; running the same lambda before and after the search makes the two
  // results directly comparable.
  auto place = [](WindowHandle dialog) {
    return Place{platform::WindowRect(platform::DialogItem(dialog, kResults)).height,
                 platform::WindowRect(platform::DialogItem(dialog, kSelect)).y,
                 platform::WindowRect(platform::DialogItem(dialog, kCopyAll)).y,
                 platform::WindowRect(platform::DialogItem(dialog, kCancel)).y};
  };
  Place typing{}, searched{};
  platform::ScriptDialog(kFind, {platform::RunAction([&](WindowHandle dialog) {
                                   // The input panel is up as soon as Find opens, and tapping kGo
                                   // puts it away, so one visit gives both layouts.
                                   EXPECT_TRUE(platform::InputPanelUp());
                                   typing = place(dialog);
                                 }),
                                 platform::TapAction(kGo),
                                 platform::RunAction([&](WindowHandle dialog) {
                                   EXPECT_FALSE(platform::InputPanelUp());
                                   searched = place(dialog);
                                 }),
                                 platform::CloseAction()});
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandFind));
  // With the panel down, the places of the template; up, 80 pixels higher and shorter.
  EXPECT_EQ(searched.listHeight, 126);
  EXPECT_EQ(searched.select, 214);
  EXPECT_EQ(searched.copy, 214);
  EXPECT_EQ(searched.cancel, 242);
  // Each value is 80 less than its counterpart above: 126 becomes 46, 214 becomes 134 and 242
  // becomes 162. The list gives up in height what the buttons need to rise.
  EXPECT_EQ(typing.listHeight, 46);
  EXPECT_EQ(typing.select, 134);
  EXPECT_EQ(typing.cancel, 162);
}

TEST_F(FindStatisticsTest, FindIsASongLibraryCommand) {
  Start();
  // Counts the Find dialogs opened since the log began, so the second check expects the same 1
  // rather than 0.
  auto findsOpened = [] { return std::ranges::count(platform::DialogsOpened(), kFind); };
  platform::ScriptDialog(kFind, {platform::CloseAction()});
  ASSERT_TRUE(platform::UserTapMenuBarButton(kToolbarFifth));
  EXPECT_EQ(findsOpened(), 1);

  // On the Song List tab the button moves its selection, and the menu's Find does nothing.
  platform::UserChooseTab(TabControl, kTabSongList);
  HandleCommand(kToolbarFifth);
  // True means the command counts as handled although no dialog opens, so it is not passed on to
  // the default handling.
  EXPECT_TRUE(HandleCommand(kCommandFind));
  EXPECT_EQ(findsOpened(), 1);
}

// --- Statistics ------------------------------------------------------------------------------

struct Shown {
  std::vector<std::string> numbers;  // controls 1007 .. 1013 in dialog order
  std::vector<std::string> genres;   // "name|count" per row
  // Starts true, so a test expecting false fails if the script never ran.
  bool mainWindowEnabled = true;
};

// Opens Statistics, copies its contents while it is on screen, and closes it with control 1005.
// The command returns after the dialog has ended, so the result is complete when it is handed
// back.
Shown ShowStatistics() {
  Shown shown;
  platform::ScriptDialog(131, {platform::RunAction([&shown](WindowHandle dialog) {
                                 // 1013 is read third because the Ogg number stands between the
                                 // WMA number and the total, out of step with the control numbers.
                                 for (int id : {1007, 1008, 1013, 1009, 1010, 1011, 1012}) {
                                   shown.numbers.push_back(
                                       test::Printable(platform::ItemText(dialog, id)));
                                 }
                                 WindowHandle list = platform::DialogItem(dialog, 1052);
                                 for (int row = 0; row < platform::ListRowCount(list); ++row) {
                                   shown.genres.push_back(
                                       test::Printable(platform::ListCellText(list, row, 1)) +
                                       "|" + test::Printable(platform::ListCellText(list, row, 2)));
                                 }
                                 shown.mainWindowEnabled =
                                     platform::IsWindowEnabled(platform::MainWindow());
                               }),
                               platform::TapAction(1005)});
  EXPECT_TRUE(platform::UserChooseMenuItem(kCommandStatistics));
  return shown;
}

TEST_F(FindStatisticsTest, StatisticsOfAnEmptyLibraryAreZeroWithNoGenreRows) {
  Start(false);
  Shown shown = ShowStatistics();
  // The last number is 1 because Start writes its playlist even when it puts no songs on the
  // device.
  EXPECT_EQ(shown.numbers, (std::vector<std::string>{"0", "0", "0", "0", "0", "0", "1"}));
  EXPECT_TRUE(shown.genres.empty());
  EXPECT_FALSE(shown.mainWindowEnabled);
  EXPECT_TRUE(platform::IsWindowEnabled(platform::MainWindow()));
}

TEST_F(FindStatisticsTest, StatisticsCountTheLibraryOnEveryTabAndADeletedSongAtOnce) {
  Start();
  Shown shown = ShowStatistics();
  // MP3, WMA, OGG, total, artists, album titles, playlists.
  EXPECT_EQ(shown.numbers, (std::vector<std::string>{"3", "2", "1", "6", "6", "6", "1"}));
  EXPECT_EQ(shown.genres, (std::vector<std::string>{"Jazz:|   3", "Rock:|   3"}));

  // A song file deleted from the library tab: its record stays, marked removed, and its type
  // counter drops.
  int32_t wma = -1;
  for (int32_t s = 0; s < SongTable.count; ++s) {
    // The type is compared in both spellings, since it may be held in either case. If several
    // songs match, the last one is used.
    if (SongTable[s].FileType == u"wma" || SongTable[s].FileType == u"WMA") wma = s;
  }
  ASSERT_GE(wma, 0);
  // Imitates the deletion by hand. The mark and the two counters belong together: setting the mark
  // alone would leave the WMA number at 2.
  SongTable[wma].Removed = 1;
  --WmaCount;
  ++RemovedCount;
  platform::UserChooseTab(TabControl, kTabPlaylists);
  shown = ShowStatistics();
  // WMA goes from 2 to 1 and album titles from 6 to 5. The total stays 6 although 3 + 1 + 1 is 5,
  // because the removed song's record is still in the table; the artists and the genre rows stay
  // as well.
  EXPECT_EQ(shown.numbers, (std::vector<std::string>{"3", "1", "1", "6", "6", "5", "1"}));
  EXPECT_EQ(shown.genres, (std::vector<std::string>{"Jazz:|   3", "Rock:|   3"}));
}

}  // namespace

namespace {

// Where a control of the Statistics dialog lies and whether it is shown.
struct Placed {
  bool visible;
  int y;
  // Lets EXPECT_EQ compare whole vectors of rows, visibility and position together.
  bool operator==(const Placed&) const = default;
};

// FLAC and Opus rows appear under the Ogg row only when the library holds such songs; the rows
// below them move down to make room, and the genre list ends where it did.
TEST_F(FindStatisticsTest, StatisticsShowFlacAndOpusRowsOnlyForALibraryHoldingThem) {
  struct Seen {
    std::vector<std::string> numbers;  // MP3 .. Opus, total
    std::vector<Placed> rows;          // the FLAC label, the Opus number, Total, Playlists
    int listBottom = 0;
  };
  auto show = [] {
    Seen seen;
    platform::ScriptDialog(131, {platform::RunAction([&seen](WindowHandle dialog) {
                                   for (int id : {1007, 1008, 1013, 1014, 1015, 1009}) {
                                     seen.numbers.push_back(
                                         test::Printable(platform::ItemText(dialog, id)));
                                   }
                                   // One control stands for each row: 1018 for FLAC, 1015 for
                                   // Opus, 1020 for the total and 1012 for the playlists.
                                   for (int id : {1018, 1015, 1020, 1012}) {
                                     const WindowHandle control = platform::DialogItem(dialog, id);
                                     seen.rows.push_back({platform::IsWindowVisible(control),
                                                          platform::WindowRect(control).y});
                                   }
                                   const platform::Rect list =
                                       platform::WindowRect(platform::DialogItem(dialog, 1052));
                                   // The bottom edge is kept rather than the top or the height,
                                   // because it is the one that must stay put when the rows above
                                   // the list move.
                                   seen.listBottom = list.y + list.height;
                                 }),
                                 platform::TapAction(1005)});
    EXPECT_TRUE(platform::UserChooseMenuItem(kCommandStatistics));
    return seen;
  };
  Start();
  const Seen without = show();
  EXPECT_EQ(without.numbers, (std::vector<std::string>{"3", "2", "1", "0", "0", "6"}));
  // While hidden, the FLAC label has the same y as the total, 68, so its visibility has to be
  // checked along with its place.
  EXPECT_EQ(without.rows, (std::vector<Placed>{{false, 68}, {false, 82}, {true, 68}, {true, 110}}));

  test::CopyFixture("flac/ffmpeg_tags.flac", u"\\Music\\lossless.flac");
  // Starts the program a second time within one test: its state is cleared and the base fixture
  // set up again before Start. The FLAC file copied beforehand is still counted afterwards, and
  // the other songs are not counted twice.
  ResetProgramState();
  ShellTest::SetUp();
  Start();
  const Seen with = show();
  EXPECT_EQ(with.numbers, (std::vector<std::string>{"3", "2", "1", "1", "0", "7"}));
  // A single FLAC song brings in both rows, the Opus one showing 0. They take 14 pixels each, so
  // the total moves from 68 to 96 and the playlists from 110 to 138.
  EXPECT_EQ(with.rows, (std::vector<Placed>{{true, 68}, {true, 82}, {true, 96}, {true, 138}}));
  EXPECT_EQ(with.listBottom, without.listBottom);
}

}  // namespace
