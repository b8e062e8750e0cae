// Copy Selection, Delete Selection and Select/Deselect All on the three tabs, on real song and
// playlist files: exactly the chosen files go, and nothing else on the device changes.

#include <map>
#include <string>
#include <vector>

#include "file_commands_support.h"
#include "library/database_file.h"
#include "platform/ui/ui_headless.h"
#include "shell/commands.h"
#include "shell/selection_commands.h"

namespace {

using namespace shell_test;

// Runs the selection commands through the headless UI and compares the state before and after each
// one. A test picks a tab, sets a selection or check marks there, queues any dialog or message
// answers, and then fires the command by menu, toolbar button or direct call. The tab in front
// decides what the command works on: tree songs, playlist files or song list rows. Results are
// read from the shared library tables and counters, the controls, the message log and a snapshot
// of the device's files. Scripts must be queued before the command, because the dialog runs inside
// it.
class SelectionCommandsTest : public FileCommandsTest {
 protected:
  // Every file below the device root with its bytes, the library file left out (Delete
  // Selection changes the library, never its file).
  std::map<std::string, std::string> DeviceFiles() const {
    // Keys are paths relative to the root with forward slashes and no leading one, such as
    // "Music/id3v22.mp3", so tests erase entries in that form and not as device paths. Folders are
    // skipped, so a folder appearing or vanishing would not show in a comparison.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(device_.Root())) {
      if (!entry.is_regular_file()) continue;
      std::string name = std::filesystem::relative(entry.path(), device_.Root()).string();
      if (name == "My Documents/Marrowtune.tsv") continue;
      files[name] = test::ReadDeviceFile(test::Wide("\\" + name));
    }
    return files;
  }
  // A deleted song keeps its slot in SongTable and is only flagged, so the count alone still
  // includes it.
  static int32_t LiveSongs() { return SongTable.count - RemovedCount; }
  static void ChooseInSelectDialog(int control) {
    platform::ScriptDialog(130, {platform::TapAction(control), platform::TapAction(platform::kIdOk)});
  }
};

TEST_F(SelectionCommandsTest, DeleteOnTheLibraryTabDeletesOnlyTheSelectedSongsFile) {
  const std::u16string path = u"\\Music\\mutagen_id3v24_utf8.mp3";
  const int32_t song = SongAt(path);
  // The handle is saved now because the test has to ask about this same item after the delete.
  const TreeItemHandle item = SongTable[song].TreeItem;
  std::map<std::string, std::string> before = DeviceFiles();
  const int32_t mp3 = Mp3Count, wma = WmaCount, ogg = OggCount, live = LiveSongs();
  SelectTreeItem(item);

  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandDeleteSelection));
  EXPECT_EQ(test::LoggedMessages(),
            (std::vector<std::string>{"Delete File: Delete File \\Music\\mutagen_id3v24_utf8.mp3?"}));
  EXPECT_EQ(platform::MessageLog().back().style, platform::kMbYesNo | platform::kMbIconQuestion);
  // Taking just this one entry out of the earlier snapshot makes the comparison fail on an extra
  // deletion, a new file or changed bytes alike.
  before.erase("Music/mutagen_id3v24_utf8.mp3");
  EXPECT_EQ(DeviceFiles(), before) << "that file and no other is gone";
  // The index found before the delete still names the same song, since rows are not moved up.
  EXPECT_EQ(SongTable[song].Removed, 1);
  EXPECT_EQ(std::tuple(Mp3Count, WmaCount, OggCount, LiveSongs()),
            std::tuple(mp3 - 1, wma, ogg, live - 1));
  EXPECT_FALSE(platform::TreeItemExists(LibraryTreeView(), item));
  EXPECT_TRUE(LibraryChanged);
  EXPECT_EQ(platform::CurrentCursor(), platform::Cursor::Arrow);

  // A save after the delete must leave the removed song out. Looking for another song as well
  // keeps an empty library file from passing.
  SaveLibrary();
  std::string library = test::ReadDeviceFile(Preferences.defaultPath);
  EXPECT_EQ(library.find("mutagen_id3v24_utf8"), std::string::npos) << library;
  EXPECT_NE(library.find("lame_id3v23.mp3"), std::string::npos) << library;
}

TEST_F(SelectionCommandsTest, EachSongTypeCountsDownItsOwnCounter) {
  struct Case {
    std::u16string_view path;
    int32_t mp3, wma, ogg;
  };
  // The expected values add up from case to case because nothing is restored in between: the ogg
  // case still expects wma - 1 from the case before it.
  const int32_t mp3 = Mp3Count, wma = WmaCount, ogg = OggCount;
  const Case cases[] = {
      {u"\\Music\\ffmpeg_tags.wma", mp3, wma - 1, ogg},
      {u"\\Music\\oggenc_tags.ogg", mp3, wma - 1, ogg - 1},
      {u"\\Music\\id3v22.mp3", mp3 - 1, wma - 1, ogg - 1},
  };
  for (const Case& c : cases) {
    SelectTreeItem(SongTable[SongAt(c.path)].TreeItem);
    ASSERT_TRUE(HandleCommand(kToolbarEighth));
    EXPECT_FALSE(test::DeviceFileExists(c.path));
    EXPECT_EQ(std::tuple(Mp3Count, WmaCount, OggCount), std::tuple(c.mp3, c.wma, c.ogg))
        << test::Printable(c.path);
  }
  EXPECT_EQ(RemovedCount, 3);
}

TEST_F(SelectionCommandsTest, NothingIsDeletedForNoSongOrAnAnswerOfNo) {
  struct Case {
    std::string name;
    // Held as a function so that each selection is made inside the loop, just before its command,
    // and not while the table is built.
    std::function<void()> select;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"nothing selected", [] { SelectTreeItem(0); },
       {"Warning: No items were selected!"}},
      {"an album", [] { SelectTreeItem(AlbumTable[SongTable[0].AlbumIndex].TreeItem); },
       {"Warning: No Songs Were Selected!"}},
      {"a song, answered No",
       [] {
         SelectTreeItem(SongTable[0].TreeItem);
         platform::ScriptMessageAnswer(u"Delete File", platform::kIdNo);
       },
       {"Delete File: Delete File " + test::Printable(SongTable[0].Path) + "?"}},
  };
  const std::map<std::string, std::string> before = DeviceFiles();
  LibraryChanged = false;  // as after a save
  for (const Case& c : cases) {
    // The whole log is compared for each case, so messages from the previous one have to go first.
    platform::ClearMessageLog();
    c.select();
    ASSERT_TRUE(platform::UserChooseMenuItem(kCommandDeleteSelection));
    EXPECT_EQ(test::LoggedMessages(), c.messages) << c.name;
    EXPECT_EQ(DeviceFiles(), before) << c.name;
    EXPECT_EQ(RemovedCount, 0) << c.name;
    EXPECT_FALSE(LibraryChanged) << c.name;
  }
}

TEST_F(SelectionCommandsTest, ASongFileThatCannotBeDeletedStaysInTheLibrary) {
  const std::u16string path = u"\\Music\\lame_id3v23.mp3";
  // The read-only permission is what makes the delete fail, so it has to be in place before the
  // command runs.
  std::filesystem::permissions(test::HostPath(path), std::filesystem::perms::owner_read);
  const int32_t song = SongAt(path);
  const TreeItemHandle item = SongTable[song].TreeItem;
  const int32_t mp3 = Mp3Count;
  LibraryChanged = false;  // as after a save
  SelectTreeItem(item);
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandDeleteSelection));
  // Only the last message is checked, which lets a confirmation come before the error.
  EXPECT_EQ(test::LoggedMessages().back(), "Error 1016: Couldn't Delete File!");
  EXPECT_TRUE(test::DeviceFileExists(path));
  // The failed delete must leave the flag, the counter, the tree item and LibraryChanged as they
  // were, so that library and device still agree.
  EXPECT_EQ(SongTable[song].Removed, 0);
  EXPECT_EQ(Mp3Count, mp3);
  EXPECT_TRUE(platform::TreeItemExists(LibraryTreeView(), item));
  EXPECT_FALSE(LibraryChanged);
  EXPECT_EQ(platform::CurrentCursor(), platform::Cursor::Arrow);
}

TEST_F(SelectionCommandsTest, DeleteOnThePlaylistsTabDeletesTheCheckedPlaylistFiles) {
  platform::UserChooseTab(TabControl, kTabPlaylists);
  CheckPlaylistRow(u"\\Lists\\two.m3u");
  std::map<std::string, std::string> before = DeviceFiles();
  ASSERT_TRUE(platform::UserTapMenuBarButton(kToolbarEighth));
  EXPECT_EQ(test::LoggedMessages().back(), "Confirm Delete Playlist: Delete ALL checked playlists?");
  before.erase("Lists/two.m3u");
  EXPECT_EQ(DeviceFiles(), before);
  EXPECT_FALSE(PlaylistListed(u"\\Lists\\two.m3u"));
  EXPECT_TRUE(PlaylistListed(u"\\Lists\\kept.m3u"));
  EXPECT_EQ(RemovedCount, 0) << "no song leaves the library";
}

TEST_F(SelectionCommandsTest, DeleteOnTheSongListRemovesTheCheckedRowsAndNoFile) {
  SelectFirstRoot();
  ASSERT_TRUE(HandleCommand(kCommandCopySelection));
  platform::UserChooseTab(TabControl, kTabPlaylists);
  CheckPlaylistRow(u"\\Lists\\two.m3u");
  ASSERT_TRUE(HandleCommand(kCommandCopySelection));
  platform::UserChooseTab(TabControl, kTabSongList);
  std::vector<std::string> rows = SongListPaths();
  ASSERT_EQ(rows.size(), 3u);
  platform::WindowHandle list = SongListControl();
  // Copied rows arrive checked, so this toggle unchecks row 1. The delete then takes rows 0 and 2
  // and leaves rows[1].
  ToggleSongListCheck(1);
  const std::map<std::string, std::string> before = DeviceFiles();
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandDeleteSelection));
  EXPECT_EQ(test::LoggedMessages().back(), "Confirm Delete Items: Delete ALL checked items?");
  EXPECT_EQ(SongListPaths(), (std::vector<std::string>{rows[1]})) << "the unchecked row stays";
  EXPECT_EQ(RowImages(list), (std::vector<int>{kSongRowUnchecked}));
  EXPECT_EQ(DeviceFiles(), before);
}

TEST_F(SelectionCommandsTest, CopyAllSongsAndSelectOrClearAll) {
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandSelectAll));
  EXPECT_EQ(SongListTable.count, LiveSongs()) << "Copy All Songs to Song List";
  // Every slot can be tested without looking at Removed because this test deletes no song.
  for (int32_t song = 0; song < SongTable.count; ++song) {
    EXPECT_EQ(platform::TreeItemImage(LibraryTreeView(), SongTable[song].TreeItem), kImageSongMarked);
  }

  struct Case {
    int tab;
    int control;  // 1014 Select All, 1015 Clear all, 0 Cancel
    int image;
  };
  // The order matters, as check marks carry over between cases. Each Cancel follows a choice that
  // set the marks and expects them unchanged: Clear all then Cancel stays unchecked, Select All
  // then Cancel stays checked.
  const Case cases[] = {
      {kTabSongList, 1015, kSongRowUnchecked}, {kTabSongList, 0, kSongRowUnchecked},
      {kTabSongList, 1014, kSongRowChecked},   {kTabPlaylists, 1014, kPlaylistChecked},
      {kTabPlaylists, 0, kPlaylistChecked},    {kTabPlaylists, 1015, kPlaylistUnchecked},
  };
  for (const Case& c : cases) {
    platform::UserChooseTab(TabControl, c.tab);
    if (c.control != 0) {
      ChooseInSelectDialog(c.control);
    } else {
      platform::ScriptDialog(130, {platform::TapAction(platform::kIdCancel)});
    }
    ASSERT_TRUE(platform::UserTapMenuBarButton(kToolbarNinth));
    platform::WindowHandle list = c.tab == kTabSongList ? SongListControl() : PlaylistsControl();
    std::vector<int> images = RowImages(list);
    // With no rows the next comparison would hold for two empty vectors and prove nothing.
    ASSERT_FALSE(images.empty());
    EXPECT_EQ(images, std::vector<int>(images.size(), c.image)) << c.tab << " " << c.control;
  }
}

}  // namespace
