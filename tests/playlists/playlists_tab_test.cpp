// The Playlists tab on its real page: the playlist search's rows, the column sorts, the taps,
// Copy checked playlists, and rename and delete on real files in a temporary device root,
// where nothing but the playlist named may change.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "library/tables.h"
#include "platform/file_system.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_headless.h"
#include "platform/ui/ui_list_view.h"
#include "platform/ui/ui_model.h"
#include "playlists/playlist_hooks.h"
#include "playlists/playlist_test_support.h"
#include "playlists/playlist_writer.h"
#include "playlists/playlists_tab.h"
#include "preferences/preferences.h"
#include "resources/program_resources.h"
#include "scan/scan_sequence.h"
#include "scan/song_intake.h"

namespace {

using platform::WindowHandle;

class PlaylistsTabTest : public PlaylistTest {
 protected:
  void SetUp() override {
    PlaylistTest::SetUp();
    InstallProgramResources();
    page_ = platform::CreateDialogWindow(kPageTemplate, 0, PlaylistsPageProc);
    platform::ShowWindow(page_, true);
    view_ = PlaylistsControl();
    ASSERT_NE(view_, 0u);
    // The Song List stays the test's own; the Playlists tab is the real one.
    PlaylistHooks hooks = CurrentPlaylistHooks();
    hooks.playlistsView = PlaylistsControl;
    hooks.playlistListed = PlaylistListed;
    hooks.sortPlaylistsByName = SortPlaylistsByName;
    SetPlaylistHooks(std::move(hooks));
  }

  // Writes the playlist files and runs the playlist search over the device.
  void ScanPlaylists(const std::map<std::u16string, std::string>& files) {
    for (const auto& [path, bytes] : files) test::WriteDeviceFile(path, bytes);
    BuildPlaylistIndex();
    platform::ClearMessageLog();
    platform::ClearUiEventLog();
  }

  // Each row as its name, "[x]" when checked.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (int row = 0; row < platform::ListRowCount(view_); ++row) {
      std::string name = test::Printable(platform::ListCellText(view_, row, kPlaylistsColumnName));
      if (platform::ListRowImage(view_, row) == kPlaylistChecked) name += "[x]";
      names.push_back(name);
    }
    return names;
  }

  int RowOf(std::u16string_view name) const {
    for (int row = 0; row < platform::ListRowCount(view_); ++row) {
      if (platform::ListCellText(view_, row, kPlaylistsColumnName) == name) return row;
    }
    ADD_FAILURE() << "no row " << test::Printable(name);
    return -1;
  }

  void Check(std::u16string_view name) { platform::ListSetRowImage(view_, RowOf(name), 0); }

  // Every file under the device root with its bytes: what a rename or delete may change.
  std::map<std::string, std::string> DeviceFiles() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(device_.Root())) {
      std::string name = std::filesystem::relative(entry.path(), device_.Root()).string();
      if (entry.is_directory()) {
        files[name + "/"] = "";
      } else {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        files[name] = bytes.str();
      }
    }
    return files;
  }

  WindowHandle page_ = 0;
  WindowHandle view_ = 0;
};

TEST_F(PlaylistsTabTest, TheSearchFillsTheListAndTheColumnsSortAsTapped) {
  ScanPlaylists({{u"\\Lists\\b.m3u", "x"},
                 {u"\\Lists\\A.wpl", "x"},
                 {u"\\c.asx", "x"},
                 {u"\\Party\\Party.lst", "x"},
                 {u"\\notes.txt", "x"}});
  // In the order found (a folder's files before its folders), unchecked, with their paths.
  ASSERT_EQ(Names(), (std::vector<std::string>{"c", "A", "b", "Party"}));
  EXPECT_EQ(test::Printable(platform::ListCellText(view_, 3, kPlaylistsColumnPath)),
            "\\Party\\Party.lst");

  SortPlaylistsByName();
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "b", "c", "Party"}));
  EXPECT_EQ(PlaylistsSortColumn(), 0);
  Check(u"c");

  struct Tap {
    int column;
    bool descending;
    std::vector<std::string> names;
  };
  const Tap taps[] = {
      // The name column was not the last tapped: still ascending.
      {1, false, {"A", "b", "c[x]", "Party"}},
      {1, true, {"Party", "c[x]", "b", "A"}},
      // Another column keeps the direction: by path, descending.
      {2, true, {"Party", "b", "A", "c[x]"}},
      // By check image: unchecked (1) before checked (0) while descending, then reversed.
      {0, true, {"Party", "b", "A", "c[x]"}},
      {0, false, {"c[x]", "Party", "b", "A"}},
  };
  for (const Tap& tap : taps) {
    platform::UserTapListColumn(view_, tap.column);
    EXPECT_EQ(PlaylistsDescending(), tap.descending) << "column " << tap.column;
    EXPECT_EQ(Names(), tap.names) << "column " << tap.column;
  }
  // Sort by name resets the direction.
  SortPlaylistsByName();
  EXPECT_FALSE(PlaylistsDescending());
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "b", "c[x]", "Party"}));
}

TEST_F(PlaylistsTabTest, TapsToggleChecksAndDoubleTapsRenameOrShowTheContents) {
  ScanPlaylists({{u"\\a.m3u", "\\a.mp3\r\n"}, {u"\\b.m3u", "x"}});
  platform::UserTapListRow(view_, 1, kPlaylistsColumnCheck);
  platform::UserTapListRow(view_, 0, kPlaylistsColumnName);  // not the check column
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b[x]"}));
  platform::UserTapListRow(view_, 1, kPlaylistsColumnCheck);
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));

  EXPECT_TRUE(SetAllPlaylistChecks(kPlaylistChecked));
  EXPECT_EQ(Names(), (std::vector<std::string>{"a[x]", "b[x]"}));
  EXPECT_TRUE(SetAllPlaylistChecks(kPlaylistUnchecked));
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));

  // A double tap on a name opens the rename dialog (cancelled here), one on a path the
  // contents view; a double tap on the check column opens nothing.
  platform::ScriptDialog(150, {platform::TapAction(platform::kIdCancel)});
  platform::UserDoubleTapListRow(view_, 0, kPlaylistsColumnName);
  platform::UserDoubleTapListRow(view_, 0, kPlaylistsColumnPath);
  platform::UserDoubleTapListRow(view_, 0, kPlaylistsColumnCheck);
  EXPECT_EQ(platform::DialogsOpened(), (std::vector<int>{150, 132}));
  EXPECT_TRUE(test::DeviceFileExists(u"\\a.m3u"));
}

struct RenameCase {
  const char* name;
  std::u16string path;        // the playlist renamed
  std::u16string typed;       // "-": Cancel in the dialog
  int answer;                 // to the question
  std::u16string renamedTo;   // empty: the file stays where it was
  std::vector<std::string> messages;
};

class PlaylistRenameTest : public PlaylistsTabTest,
                           public ::testing::WithParamInterface<RenameCase> {};

TEST_P(PlaylistRenameTest, RenamesOnlyThePlaylistNamed) {
  const RenameCase& c = GetParam();
  // Another playlist, a song and a folder of the same name stay as they are in every case.
  ScanPlaylists({{c.path, "the playlist"},
                 {u"\\Party\\Taken.m3u", "another"},
                 {u"\\Party\\Party.mp3", "a song"}});
  auto recordOf = [](std::u16string_view path) {
    for (int32_t i = 0; i < PlaylistIndexTable.count; ++i) {
      if (PlaylistIndexTable[i].Path == path) return i;
    }
    return -1;
  };
  // A file the search leaves out, as a save under another extension lists it.
  if (recordOf(c.path) < 0) AddPlaylistToIndex(c.path, c.path.substr(c.path.rfind(u'\\') + 1));
  std::map<std::string, std::string> before = DeviceFiles();
  int32_t record = recordOf(c.path);
  ASSERT_GE(record, 0);
  std::u16string oldName = PlaylistIndexTable[record].Name;
  platform::ListSetRowSelected(view_, platform::ListFindParam(view_, record), true);

  std::u16string shown;
  std::vector<platform::ScriptAction> script = {
      platform::RunAction([&shown](WindowHandle dialog) { shown = platform::ItemText(dialog, 1027); })};
  if (c.typed == u"-") {
    script.push_back(platform::TapAction(platform::kIdCancel));
  } else {
    script.push_back(platform::SetTextAction(1027, c.typed));
    script.push_back(platform::TapAction(platform::kIdOk));
  }
  platform::ScriptDialog(150, script);
  platform::ScriptMessageAnswer(u"Rename '", c.answer);
  RenamePlaylist();

  EXPECT_EQ(test::Printable(shown), test::Printable(oldName));
  EXPECT_EQ(test::LoggedMessages(), c.messages);
  std::map<std::string, std::string> expected = before;
  std::u16string nowAt = c.path;
  if (!c.renamedTo.empty()) {
    auto relative = [](std::u16string_view path) {
      std::string text = test::Printable(path.substr(1));
      std::replace(text.begin(), text.end(), '\\', '/');
      return text;
    };
    expected.erase(relative(c.path));
    expected[relative(c.renamedTo)] = "the playlist";
    nowAt = c.renamedTo;
  }
  EXPECT_EQ(DeviceFiles(), expected);
  EXPECT_EQ(test::Printable(PlaylistIndexTable[record].Path), test::Printable(nowAt));
  EXPECT_TRUE(PlaylistListed(nowAt));
  if (nowAt != c.path) {
    EXPECT_FALSE(PlaylistListed(c.path));
  }
  EXPECT_EQ(static_cast<size_t>(PlaylistIndexTable.count), Names().size());
}

const char kAsk[] = "Rename Playlist: Rename 'Party'\r\nto 'Dance' ?";

INSTANTIATE_TEST_SUITE_P(
    Cases, PlaylistRenameTest,
    ::testing::Values(
        // The file keeps its folder (named as the playlist) and only its name changes.
        RenameCase{"InItsFolder", u"\\Party\\Party.m3u", u"Dance", platform::kIdYes,
                   u"\\Party\\Dance.m3u", {kAsk}},
        // A typed extension is dropped: the file keeps its type.
        RenameCase{"TypedExtension", u"\\Party\\Party.wpl", u"Dance.m3u", platform::kIdYes,
                   u"\\Party\\Dance.wpl", {kAsk}},
        RenameCase{"UpperCaseExtension", u"\\Party.ASX", u"Dance", platform::kIdYes,
                   u"\\Dance.asx", {kAsk}},
        RenameCase{"AnsweredNo", u"\\Party\\Party.m3u", u"Dance", platform::kIdNo, u"", {kAsk}},
        RenameCase{"Cancelled", u"\\Party\\Party.m3u", u"-", platform::kIdYes, u"", {}},
        RenameCase{"EmptyName", u"\\Party\\Party.m3u", u"", platform::kIdYes, u"",
                   {"Rename Playlist: A playlist name cannot be empty or hold any of \\ / : * ? "
                    "\" < > |"}},
        RenameCase{"NoPlaylistType", u"\\Party.txt", u"Dance", platform::kIdYes, u"",
                   {"Error 1010: Unrecognized File Extension!"}},
        // MoveFileW never replaces: the other playlist stays.
        RenameCase{"TargetExists", u"\\Party\\Party.m3u", u"Taken", platform::kIdYes, u"",
                   {"Rename Playlist: Rename 'Party'\r\nto 'Taken' ?",
                    "Error 1010: Couldn't Rename File"}},
        // A name that would move the file to another folder is refused before anything.
        RenameCase{"IntoAnotherFolder", u"\\Party\\Party.m3u", u"Sub\\Dance", platform::kIdYes,
                   u"",
                   {"Rename Playlist: A playlist name cannot be empty or hold any of \\ / : * ? "
                    "\" < > |"}},
        // A line break or other control character pasted into the name would split every
        // line that lists the playlist.
        RenameCase{"ControlCharacter", u"\\Party\\Party.m3u", u"Dance\nParty", platform::kIdYes,
                   u"",
                   {"Rename Playlist: A playlist name cannot be empty or hold any of \\ / : * ? "
                    "\" < > |"}}),
    [](const ::testing::TestParamInfo<RenameCase>& info) { return std::string(info.param.name); });

TEST_F(PlaylistsTabTest, RenameWithoutASelectedRowSaysSo) {
  ScanPlaylists({{u"\\a.m3u", "x"}});
  RenamePlaylist();
  EXPECT_EQ(test::LoggedMessages(),
            std::vector<std::string>{"Warning: No Playlist file was selected!"});
  EXPECT_EQ(platform::DialogsOpened(), std::vector<int>{});
}

TEST_F(PlaylistsTabTest, RenamedRowSortsByItsNewName) {
  ScanPlaylists({{u"\\a.m3u", "x"}, {u"\\b.m3u", "x"}, {u"\\c.m3u", "x"}});
  SortPlaylistsByName();
  platform::UserTapListColumn(view_, 1);
  platform::UserTapListColumn(view_, 1);  // descending: c b a
  platform::ListSetRowSelected(view_, RowOf(u"c"), true);
  platform::ScriptDialog(150, {platform::SetTextAction(1027, u"0 first"),
                               platform::TapAction(platform::kIdOk)});
  RenamePlaylist();
  EXPECT_EQ(Names(), (std::vector<std::string>{"0 first", "a", "b"}));
  EXPECT_FALSE(PlaylistsDescending());
  EXPECT_TRUE(test::DeviceFileExists(u"\\0 first.m3u"));
}

// Other programs' playlists are listed, so they are renamed as the six are, keeping their type.
TEST_F(PlaylistsTabTest, M3u8AndPlsPlaylistsAreListedAndRenamed) {
  ScanPlaylists({{u"\\Linux.M3U8", "x"}, {u"\\old.pls", "x"}, {u"\\notes.txt", "x"}});
  SortPlaylistsByName();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Linux", "old"}));
  platform::ListSetRowSelected(view_, RowOf(u"Linux"), true);
  platform::ScriptDialog(150, {platform::SetTextAction(1027, u"Road.asx"),
                               platform::TapAction(platform::kIdOk)});
  RenamePlaylist();
  EXPECT_EQ(Names(), (std::vector<std::string>{"old", "Road"}));
  EXPECT_TRUE(test::DeviceFileExists(u"\\Road.m3u8"));
}

TEST_F(PlaylistsTabTest, DeleteRemovesTheCheckedFilesAndReportsOneThatStays) {
  ScanPlaylists({{u"\\a.m3u", "1"}, {u"\\b.m3u", "2"}, {u"\\c.m3u", "3"}, {u"\\d.m3u", "4"}});
  test::WriteDeviceFile(u"\\song.mp3", "a song");
  for (std::u16string_view name : {u"a", u"b", u"c"}) Check(name);

  // Cancel deletes nothing.
  std::map<std::string, std::string> before = DeviceFiles();
  platform::ScriptMessageAnswer(u"Delete ALL", platform::kIdCancel);
  DeleteCheckedPlaylists();
  EXPECT_EQ(DeviceFiles(), before);
  EXPECT_EQ(Names().size(), 4u);

  // The second is held open by another program: it cannot go.
  platform::File held = platform::CreateFile(u"\\b.m3u", platform::Access::Read,
                                             platform::Share::None,
                                             platform::Disposition::OpenExisting);
  ASSERT_TRUE(held);
  platform::ClearMessageLog();
  DeleteCheckedPlaylists();
  held.Close();
  EXPECT_EQ(test::LoggedMessages(),
            (std::vector<std::string>{"Confirm Delete Playlist: Delete ALL checked playlists?",
                                      "Error 1015: Couldn't Delete File!"}));
  EXPECT_EQ(Names(), (std::vector<std::string>{"b[x]", "d"}));
  before.erase("a.m3u");
  before.erase("c.m3u");
  EXPECT_EQ(DeviceFiles(), before);
  // The records stay; only those whose file went count as removed.
  ASSERT_EQ(PlaylistIndexTable.count, 4);
  std::vector<int> removed;
  for (int32_t i = 0; i < 4; ++i) removed.push_back(PlaylistIndexTable[i].Removed);
  EXPECT_EQ(removed, (std::vector<int>{1, 0, 1, 0}));
  EXPECT_FALSE(PlaylistListed(u"\\a.m3u"));
  EXPECT_TRUE(PlaylistListed(u"\\b.m3u"));
}

TEST_F(PlaylistsTabTest, CopyCheckedReadsThePlaylistsInRowOrder) {
  AddSongs({u"\\Music\\one.mp3", u"\\Music\\two.mp3",
                                         u"\\Music\\three.mp3"});
  ScanPlaylists({{u"\\first.m3u", "\\Music\\two.mp3\r\n\\Music\\one.mp3\r\n"},
                 {u"\\second.m3u", "\\Music\\three.mp3\r\n"},
                 {u"\\third.m3u", "\\Music\\one.mp3\r\n"},
                 {u"\\stops.m3u", "\\Music\\one.mp3\r\n\\Music\\gone.mp3\r\n\\Music\\two.mp3\r\n"}});
  struct Case {
    std::vector<std::u16string> checked;
    int checkImage;
    bool result;
    std::vector<std::string> rows;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {{u"first", u"second"}, 0, true,
       {"\\Music\\two.mp3", "\\Music\\one.mp3", "\\Music\\three.mp3"}, {}},
      {{u"third"}, 3, true, {"\\Music\\one.mp3"}, {}},
      {{}, 0, false, {}, {"Warning: No Items Were Checked!"}},
      // Cancel at the missing song: the rest of that playlist and the next are left unread.
      {{u"stops", u"third"}, 0, false, {"\\Music\\one.mp3"},
       {"File Not In Library: Path:\\Music\\gone.mp3"}},
  };
  Preferences.showWarnings = true;
  for (const Case& c : cases) {
    ClearRows();
    SetAllPlaylistChecks(kPlaylistUnchecked);
    for (const std::u16string& name : c.checked) Check(name);
    platform::ClearMessageLog();
    platform::ScriptMessageAnswer(u"gone.mp3", platform::kIdCancel);
    EXPECT_EQ(CopyCheckedPlaylists(c.checkImage), c.result);
    EXPECT_EQ(Printable(RowPaths()), c.rows);
    EXPECT_EQ(test::LoggedMessages(), c.messages);
    for (int image : RowImages()) EXPECT_EQ(image, c.checkImage);
    EXPECT_EQ(platform::CurrentCursor(), platform::Cursor::Arrow);
  }
}

TEST_F(PlaylistsTabTest, ASavedPlaylistIsListedOncePerExactPath) {
  AppendRows(AddSongs({u"\\Music\\one.mp3"}));
  Preferences.playlistType = 2;
  ASSERT_EQ(WritePlaylist(u"\\Mix.m3u", WriteMode::Save), 1);
  // (The save read the file back into the Song List.)
  ASSERT_EQ(WritePlaylist(u"\\Mix.m3u", WriteMode::Save), 1);
  EXPECT_EQ(Names(), std::vector<std::string>{"Mix"});
  // The device ignores case, the list does not.
  ASSERT_EQ(WritePlaylist(u"\\MIX.m3u", WriteMode::Save), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Mix", "MIX"}));
  // A new search starts the list again.
  ClearPlaylistsList();
  EXPECT_FALSE(PlaylistListed(u"\\Mix.m3u"));
  EXPECT_EQ(platform::ListRowCount(view_), 0);
}

}  // namespace
