// New Playlist, Open Playlist, Save As and Save Playlist on real playlist files, with a scripted
// user of the file browser: where it starts, the name it offers, and what is read and written.

#include <string>
#include <vector>

#include "file_commands_support.h"
#include "filedialog/file_browser.h"
#include "platform/ui/ui_headless.h"
#include "platform/ui/ui_menu.h"
#include "shell/commands.h"
#include "shell/menus.h"
#include "shell/player_launch.h"
#include "shell/playlist_file_commands.h"
#include "support/browser_script.h"

namespace {

using namespace shell_test;
using platform::ScriptAction;

// Exercises the four playlist file commands from the menu and toolbar down to the files on the
// device. Each test scripts the file browser first and then chooses the command, which opens the
// browser and runs the script inside it. Each scripted opening adds the folder and name on offer
// to a list in the fixture, so the list also tells how often the browser was opened. Results are
// checked in the Song List and its name, in the preferences and in the files written.
constexpr int kNameField = 1016;
constexpr int kBrowserOk = 1005;

struct Offered {
  std::string folder;
  std::string name;
};

class PlaylistFileCommandsTest : public FileCommandsTest {
 protected:
  // The browser's next opening: what it offers is kept, then the actions run.
  void ScriptBrowser(std::vector<ScriptAction> actions) {
    // Put in front of the caller's actions, so the offer is recorded before the script types a
    // name or closes the browser.
    actions.insert(actions.begin(), platform::RunAction([this](platform::WindowHandle dialog) {
      offered_.push_back({test::Printable(FileBrowserRequest.path),
                          test::Printable(platform::ItemText(dialog, kNameField))});
    }));
    platform::ScriptDialog(test::kFileBrowserDialog, std::move(actions));
  }
  void ScriptBrowserName(std::u16string_view name) {
    // The typed name replaces the offered one, and OK then takes it with the folder the browser
    // started in.
    ScriptBrowser({platform::SetTextAction(kNameField, name), platform::TapAction(kBrowserOk)});
  }
  // The songs of the first root item, in the Song List on its tab.
  void FillSongListFromTree() {
    SelectFirstRoot();
    // A failed ASSERT in a helper leaves the helper only; the test that called it goes on.
    ASSERT_TRUE(HandleCommand(40035));
    platform::UserChooseTab(TabControl, kTabSongList);
  }

  std::vector<Offered> offered_;
};

TEST_F(PlaylistFileCommandsTest, NewPlaylistClearsAtOnceFromOtherTabsAndAfterAskingOnTheSongList) {
  // Both are switched on so that the menu marks have something to lose when the list is cleared.
  Preferences.repeat = Preferences.shuffle = true;
  FillSongListFromTree();
  UpdateMenus(kTabSongList);
  // This answer serves one question. The second New Playlist below meets an unscripted question
  // and goes ahead, which is how the same command can be tried both ways.
  platform::ScriptMessageAnswer(u"Clear ALL items", platform::kIdCancel);
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandNewPlaylist));
  EXPECT_GT(SongListTable.count, 0) << "Cancel keeps the rows";
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandNewPlaylist));
  EXPECT_EQ(test::LoggedMessages().back(), "Confirm New Playlist: Clear ALL items from list?");
  EXPECT_EQ(platform::MessageLog().back().style, platform::kMbOkCancel | platform::kMbIconQuestion);
  EXPECT_EQ(SongListTable.count, 0);
  EXPECT_EQ(SongListName(), u"Untitled");
  EXPECT_FALSE(Item(kCommandRepeat)->checked);
  EXPECT_FALSE(Item(kCommandShuffle)->checked);
  EXPECT_TRUE(Preferences.repeat && Preferences.shuffle) << "only the marks go";

  // The list was emptied above and must have rows again, or the clearing from another tab would
  // prove nothing.
  FillSongListFromTree();
  platform::UserChooseTab(TabControl, kTabPlaylists);
  // The number of messages before the command; an unchanged number afterwards shows that no
  // question was asked.
  size_t messages = platform::MessageLog().size();
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandNewPlaylist));
  EXPECT_EQ(platform::MessageLog().size(), messages) << "no question from another tab";
  EXPECT_EQ(SelectedTab(), kTabSongList);
  EXPECT_EQ(SongListTable.count, 0);
}

TEST_F(PlaylistFileCommandsTest, OpenPlaylistReadsTheChosenFileAndStartsThereNextTime) {
  test::WriteDeviceFile(u"\\Other\\mix.m3u", "\\Music\\id3v22.mp3\r\n\\Music\\ffmpeg_tags.wma\r\n");
  // The browser starts in \Lists\, so the script taps 1084 to go up to the root, enters Other from
  // there and picks the file before OK.
  ScriptBrowser({platform::TapAction(1084), test::DoubleTapBrowserEntry(u"Other"),
                 test::TapBrowserEntry(u"mix.m3u"), platform::TapAction(kBrowserOk)});
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandOpenPlaylist));
  EXPECT_EQ(SelectedTab(), kTabSongList);
  EXPECT_EQ(SongListPaths(),
            (std::vector<std::string>{"\\Music\\id3v22.mp3", "\\Music\\ffmpeg_tags.wma"}));
  EXPECT_EQ(RowImages(SongListControl()), (std::vector<int>{0, 0}));
  EXPECT_EQ(SongListName(), u"\\Other\\mix.m3u");
  EXPECT_EQ(Preferences.defaultPlaylistPath, u"\\Other\\");
  // Read from the registry itself, since the preference in memory would look the same without a
  // save.
  platform::RegistryKey key = platform::OpenRegistryKey(kPreferencesKey);
  EXPECT_EQ(key.ReadString(u"defaultPlaylistPath"), u"\\Other\\") << "saved at once";
  // The tree marks the songs now in the list.
  EXPECT_EQ(platform::TreeItemImage(LibraryTreeView(), SongTable[SongAt(u"\\Music\\id3v22.mp3")].TreeItem),
            kImageSongMarked);

  // Opened a second time just to see where it starts: the first opening offered \Lists\, this one
  // the folder of the file opened before.
  ScriptBrowser({platform::TapAction(platform::kIdCancel)});
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandOpenPlaylist));
  ASSERT_EQ(offered_.size(), 2u);
  EXPECT_EQ(offered_[0].folder, "\\Lists\\");
  EXPECT_EQ(offered_[1].folder, "\\Other\\");
  EXPECT_EQ(SongListTable.count, 2) << "Cancel leaves the Song List alone";
}

TEST_F(PlaylistFileCommandsTest, AFailedOpenLeavesAnEmptyUntitledListAndTheFolderAlone) {
  FillSongListFromTree();
  // The reading stops at the entry whose name has no extension, after the first song.
  test::WriteDeviceFile(u"\\Lists\\broken.m3u", "\\Music\\id3v22.mp3\r\n\\Music\\README\r\n");
  // The first entry of the file is a good one, so the failure comes when a song has already been
  // read.
  ScriptBrowser({test::TapBrowserEntry(u"broken.m3u"), platform::TapAction(kBrowserOk)});
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandOpenPlaylist));
  // The song read before the failure is not kept: a failed open ends with no rows rather than with
  // half a playlist.
  EXPECT_EQ(SongListTable.count, 0);
  EXPECT_EQ(SongListName(), u"Untitled");
  // The default folder follows a successful open only, as the test above shows with \Other\.
  EXPECT_EQ(Preferences.defaultPlaylistPath, u"\\Lists\\");
}

TEST_F(PlaylistFileCommandsTest, SavePlaylistPutsThePlayerExtensionOnTheOpenedNameWithoutADialog) {
  ScriptBrowser({test::TapBrowserEntry(u"two.m3u"), platform::TapAction(kBrowserOk)});
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandOpenPlaylist));
  ASSERT_EQ(SongListName(), u"\\Lists\\two.m3u");
  // Type 0 stands for the .asx extension here, so two.m3u is saved as two.asx in the same folder.
  Preferences.playlistType = 0;
  // The Song List tab's toolbar button 40029 is Save Playlist.
  ASSERT_TRUE(platform::UserTapMenuBarButton(kToolbarSixth));
  // The one recorded offer is that of the opening above; a second browser would have made it two.
  EXPECT_EQ(offered_.size(), 1u) << "no dialog";
  EXPECT_EQ(SongListName(), u"\\Lists\\two.asx");
  // Only the presence of both paths is checked, so the layout of the written file may change
  // without failing this test.
  std::string asx = test::ReadDeviceFile(u"\\Lists\\two.asx");
  EXPECT_NE(asx.find("\\Music\\lame_id3v23.mp3"), std::string::npos) << asx;
  EXPECT_NE(asx.find("\\Music\\oggenc_tags.ogg"), std::string::npos) << asx;
  EXPECT_EQ(test::ReadDeviceFile(u"\\Lists\\two.m3u"),
            "\\Music\\lame_id3v23.mp3\r\n\\Music\\oggenc_tags.ogg\r\n")
      << "the opened file stays as it was";
  // The rows of the Playlists tab carry the index of their table entry. The new file is the last
  // entry, count - 1, and -1 would mean that no row carries it.
  EXPECT_NE(platform::ListFindParam(PlaylistsControl(), uint64_t(PlaylistIndexTable.count - 1)), -1)
      << "the new file joins the Playlists tab";
}

TEST_F(PlaylistFileCommandsTest, SavePlaylistOfAnUntitledListAsksInTheDefaultFolder) {
  Preferences.playlistType = 6;
  FillSongListFromTree();
  // Taken before the save, because saving reads the new file back into the Song List; the
  // comparison at the end shows that nothing was lost or reordered on the way.
  const std::vector<std::string> songs = SongListPaths();
  ScriptBrowserName(u"party");
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandSavePlaylist));
  ASSERT_EQ(offered_.size(), 1u);
  EXPECT_EQ(offered_[0].folder, "\\Lists\\");
  EXPECT_EQ(offered_[0].name, "Untitled.wpl");
  // The request holds the extension spelled backwards: ".wpl" becomes "lpw.".
  EXPECT_EQ(FileBrowserRequest.defaultExtension, u"lpw.");
  EXPECT_EQ(SongListName(), u"\\Lists\\party.wpl");
  EXPECT_TRUE(test::DeviceFileExists(u"\\Lists\\party.wpl"));
  EXPECT_EQ(SongListPaths(), songs) << "the list read back from the file is the same";
  // The pointer is the plain arrow again when the command has returned.
  EXPECT_EQ(platform::CurrentCursor(), platform::Cursor::Arrow);
}

TEST_F(PlaylistFileCommandsTest, SaveAsOnTheSongListStartsBesideANamedListElseInTheDefaultFolder) {
  struct Case {
    std::u16string_view name;  // the Song List's name before
    int32_t type;
    std::string folder, offeredName;
  };
  // The folders of the named lists exist on the device, while the lists themselves are only names
  // set on the Song List.
  test::MakeDeviceFolder(u"\\Mixes");
  test::MakeDeviceFolder(u"\\My.Music");
  // Only what follows the last dot of the file name is replaced: road.trip.asx with type 3 gives
  // road.trip.plt. A dot in the folder does not count, so \My.Music\late has no extension and
  // simply gets .lst added.
  const Case cases[] = {
      {u"Untitled", 2, "\\Lists\\", "Untitled.m3u"},
      {u"\\Mixes\\road.trip.asx", 3, "\\Mixes\\", "road.trip.plt"},
      {u"\\My.Music\\late", 4, "\\My.Music\\", "late.lst"},
  };
  FillSongListFromTree();
  for (const Case& c : cases) {
    SetSongListName(c.name);
    Preferences.playlistType = c.type;
    // Cancelled, so no case writes a file or changes the name that it set.
    ScriptBrowser({platform::TapAction(platform::kIdCancel)});
    ASSERT_TRUE(platform::UserChooseMenuItem(kCommandSaveAs));
    EXPECT_EQ(offered_.back().folder, c.folder) << test::Printable(c.name);
    EXPECT_EQ(offered_.back().name, c.offeredName) << test::Printable(c.name);
    EXPECT_EQ(SongListName(), c.name) << "Cancel keeps the name";
  }
  SetSongListName(u"Untitled");
  Preferences.playlistType = 2;
  // A typed extension gives way to that of the playlist type: party.txt with type 2 is saved as
  // party.m3u.
  ScriptBrowserName(u"party.txt");
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandSaveAs));
  EXPECT_EQ(SongListName(), u"\\Lists\\party.m3u");
  ASSERT_EQ(SongListPaths().size(), 1u);
  EXPECT_NE(test::ReadDeviceFile(u"\\Lists\\party.m3u").find(SongListPaths()[0]), std::string::npos);
}

TEST_F(PlaylistFileCommandsTest, SaveSelectedToPlaylistAsksBeforeErasingTheSongList) {
  FillSongListFromTree();
  // The command saves the tree's selection from this tab and the Song List's rows from the other.
  // The first root is still selected from the filling above.
  platform::UserChooseTab(TabControl, kTabSongLibrary);
  // Rows and paths are kept before anything is erased: the question quotes the number, and the
  // paths are later sought in the written file.
  const int32_t rows = SongListTable.count;
  const std::vector<std::string> listed = SongListPaths();

  platform::ScriptMessageAnswer(u"erased", platform::kIdNo);
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandSaveAs));
  EXPECT_EQ(test::LoggedMessages().back(),
            "Clear Song List?: The Song List contains " + std::to_string(rows) +
                " items which will be erased if you proceed. Continue?");
  EXPECT_EQ(SongListTable.count, rows) << "No keeps the Song List";
  // No ends the command before the browser opens.
  EXPECT_EQ(offered_.size(), 0u);

  // No answer is scripted this time, so the question lets the command proceed and the browser
  // opens. The list is already erased by then, and cancelling the browser does not bring it back.
  ScriptBrowser({platform::TapAction(platform::kIdCancel)});
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandSaveAs));
  EXPECT_EQ(offered_.back().folder, "\\Lists\\");
  EXPECT_EQ(SongListTable.count, 0) << "Yes, then Cancel: the Song List is empty";

  // The selection alone goes into the file; the Song List is empty again afterwards.
  ScriptBrowserName(u"picked");
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandSaveAs));
  EXPECT_EQ(SongListTable.count, 0);
  EXPECT_EQ(SongListName(), u"Untitled");
  std::string written = test::ReadDeviceFile(u"\\Lists\\picked.asx");
  // The Song List was filled from the same root that is selected now, so its former paths are the
  // ones the file must hold.
  for (const std::string& path : listed) EXPECT_NE(written.find(path), std::string::npos) << path;
  EXPECT_TRUE(PlaylistListed(u"\\Lists\\picked.asx"));
}

}  // namespace
