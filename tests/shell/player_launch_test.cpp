// Play Selection from the three tabs: where the playlist is written, which running player is
// closed, what is opened or started and in which folder, with a recording opener and real
// player processes in the device root. The Song List and playlist pieces are fakes that write
// the rows they are given.

#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/shell_execution.h"
#include "playlists/song_list.h"
#include "playlists/tree_selection.h"
#include "shell/main_window.h"
#include "shell/menus.h"
#include "shell/player_launch.h"
#include "shell/start_up.h"
#include "shell_test_support.h"
#include "views/library_tree.h"

namespace {

using namespace shell_test;

// Play Selection runs with four replaced hooks: one writes the playlist, one adds the checked
// playlists' songs, one removes temporary rows and one makes the host copy. The fakes note each
// call in the fixture, while the player scripts and the opener run as real processes and leave a
// record of their folder and arguments. Comparing the two shows both what was written and what was
// started. The fakes' results can be changed in the middle of a test to follow the failure paths.
struct Written {
  std::string path;
  int mode = 0;
  int32_t rows = 0;
  bool earlierPlayerAlive = false;
};

class PlayerLaunchTest : public ShellTest {
 protected:
  // Songs must be on the device before StartUp so that the tree has an artist to select.
  void SetUp() override {
    ShellTest::SetUp();
    PutSongsOnDevice();
    ASSERT_TRUE(StartUp());
    test::WriteDeviceScript(u"\\Tools\\open.sh", test::RecordingScript(Record()));
    setenv("MARROWTUNE_OPEN", test::HostPath(u"\\Tools\\open.sh").c_str(), 1);
    InstallPlayerLaunchHooks(FakeHooks());
  }
  void TearDown() override {
    // The fakes capture this fixture by pointer, so they are taken out before it is destroyed.
    InstallPlayerLaunchHooks({});
    ShellTest::TearDown();
  }

  std::filesystem::path Record() const { return device_.Root().parent_path() / "record.txt"; }
  std::filesystem::path HostCopy() const { return device_.Root().parent_path() / "copy.m3u8"; }

  // The writer writes one line per Song List row; the copy is a file beside the device root.
  PlayerLaunchHooks FakeHooks() {
    PlayerLaunchHooks fakes;
    fakes.writePlaylist = [this](std::u16string_view path, int mode) {
      // Noted before the result is considered, so failed writes are counted too. The row count is
      // kept because the temporary rows are removed later, and the earlier player is probed now to
      // show whether it had ended before the write.
      writes_.push_back({test::Printable(path), mode, SongListTable.count,
                         platform::StartedWindowAlive(earlierPlayer_)});
      if (writeResult_ != kWriteDone) return writeResult_;
      std::string lines;
      for (int32_t i = 0; i < SongListTable.count; ++i) {
        lines += test::Printable(SongTable[SongListTable[i].SongIndex].Path) + "\n";
      }
      test::WriteDeviceFile(path, lines);
      return kWriteDone;
    };
    fakes.copyCheckedPlaylists = [this](int checkImage) {
      // Rows added for playing only must carry the temporary check image, by which they can be
      // told apart from the user's own rows.
      EXPECT_EQ(checkImage, kCheckImageTemporary);
      // False stands for no checked playlist; otherwise songs 0 and 1 become two rows.
      if (!checkedPlaylists_) return false;
      AppendSongListRow(0, checkImage);
      AppendSongListRow(1, checkImage);
      return true;
    };
    fakes.removeTemporaryRows = [this] {
      ++removals_;
      // The whole list is emptied, which is enough here because these tests put no rows of their
      // own into it.
      SongListTable.count = 0;
    };
    fakes.hostPlaylistCopy = [this](std::u16string_view playlist) {
      copiedFrom_ = test::Printable(playlist);
      // The copy has one fixed name and a test may play more than once, so an existing file is
      // overwritten.
      std::filesystem::copy_file(test::HostPath(playlist), HostCopy(),
                                 std::filesystem::copy_options::overwrite_existing);
      return std::optional<std::filesystem::path>(HostCopy());
    };
    return fakes;
  }

  static void SelectFirstArtist() {
    // At start the tree's roots are artists, which the Action button test confirms through the
    // kind returned.
    platform::TreeSelectItem(LibraryTreeView(), platform::TreeFirstRoot(LibraryTreeView()));
  }
  // The recorded working folder and arguments of what was started.
  std::vector<std::string> Started() {
    return test::RecordedLines(Record());
  }
  static std::string Canonical(std::u16string_view folder) {
    // The folder must exist, as canonical fails otherwise. Links are resolved so that the path can
    // match the working folder a process reports.
    return std::filesystem::canonical(test::HostPath(folder)).string();
  }
  static bool AutoReturnTimerSet() {
    for (const platform::Timer& timer : platform::Timers()) {
      // Window, id and interval must all match, so a timer set for another purpose is not mistaken
      // for this one.
      if (timer.window == LibraryPage && timer.id == kAutoReturnTimer &&
          timer.intervalMs == kAutoReturnMilliseconds) {
        return true;
      }
    }
    return false;
  }
  // A player script at `path` that records its start and keeps running.
  void PutPlayer(std::u16string_view path) {
    // The last argument keeps the script running after it has recorded its start, so that its
    // window can be found and later closed.
    test::WriteDeviceScript(path, test::RecordingScript(Record(), true));
  }

  std::vector<Written> writes_;
  // The result the fake writer returns; anything but kWriteDone also means that no file is
  // written.
  int writeResult_ = kWriteDone;
  bool checkedPlaylists_ = true;
  // Counts over the whole test and is never reset, so the expected numbers add up across several
  // plays.
  int removals_ = 0;
  std::string copiedFrom_;
  // Stays 0 until a test stores the window of a running player here for the writer to probe.
  platform::StartedWindow earlierPlayer_ = 0;
};

TEST_F(PlayerLaunchTest, EachPlayerHasItsPlaylistProgramAndWorkingFolder) {
  Preferences.defaultPath = u"\\Lib\\Marrowtune.tsv";
  Preferences.defaultPlaylistPath = u"\\Lists\\";
  Preferences.myDocuments = u"\\Docs\\";
  Preferences.programFiles = u"\\Apps\\";
  Preferences.withMP3 = u"\\Apps\\withMP3\\withMP3.exe";
  Preferences.WinamPAQ = u"\\Apps\\Winamp\\WinamPAQ.exe";
  Preferences.GSPlayer = u"\\Other\\GSPlayer2.exe";
  struct Case {
    int32_t type;
    bool fromSongList;
    std::u16string_view playlist, program, folder;
  };
  // Types 0, 1, 2 and 6 name no program: the playlist goes beside defaultPath and is opened as a
  // document. Types 3 to 5 start a program and use the place that program expects. Type 5 depends
  // on the tab as well: beside the program normally, but in the programFiles folder when played
  // from the Song List.
  const Case cases[] = {
      {0, false, u"\\Lib\\Marrowtune.asx", u"", u"\\Lists\\"},
      {1, false, u"\\Lib\\Marrowtune.pdl", u"", u"\\Lists\\"},
      {2, true, u"\\Lib\\Marrowtune.m3u", u"", u"\\Lists\\"},
      {3, false, u"\\Docs\\Default.plt", u"\\Apps\\withMP3\\withMP3.exe", u"\\Docs\\"},
      {4, false, u"\\Apps\\Winamp\\default.lst", u"\\Apps\\Winamp\\WinamPAQ.exe", u"\\Apps\\"},
      {5, false, u"\\Other\\GSPlayer2.m3u", u"\\Other\\GSPlayer2.exe", u"\\Lists\\"},
      {5, true, u"\\Apps\\GSPlayer2.m3u", u"\\Other\\GSPlayer2.exe", u"\\Lists\\"},
      {6, false, u"\\Lib\\Marrowtune.wpl", u"", u"\\Lists\\"},
  };
  for (const Case& c : cases) {
    PlayerTarget target = PlayerTargetFor(c.type, c.fromSongList);
    EXPECT_EQ(target.playlistPath, c.playlist) << c.type;
    EXPECT_EQ(target.program, c.program) << c.type;
    EXPECT_EQ(target.workingFolder, c.folder) << c.type;
  }
}

TEST_F(PlayerLaunchTest, TheActionButtonPlaysTheArtistAndTheProgramComesBackOnce) {
  Preferences.autoReturn = true;
  Preferences.defaultPlaylistPath = u"\\My Documents\\";
  SelectFirstArtist();
  // Collecting is off, so this only makes the artist current and adds no row; it supplies the
  // index for counting the songs expected.
  ASSERT_EQ(CollectTreeSelection(kCheckImageNormal, false), kSelectedArtist);
  int32_t artist = ArtistTable.currentIndex;
  int32_t artistSongs = 0;
  for (int32_t i = 0; i < SongTable.count; ++i) artistSongs += SongTable[i].ArtistIndex == artist;

  ASSERT_TRUE(platform::UserKey(platform::kKeyReturn));
  ASSERT_EQ(writes_.size(), 1u);
  EXPECT_EQ(writes_[0].path, "\\My Documents\\Marrowtune.asx");
  EXPECT_EQ(writes_[0].mode, kWriteTemporaryRows);
  // All the artist's songs were in the list at the moment of writing, although the list is empty
  // again by the time the test looks.
  EXPECT_EQ(writes_[0].rows, artistSongs);
  EXPECT_EQ(removals_, 1);
  EXPECT_EQ(SongListTable.count, 0) << "the Song List is as it was";
  EXPECT_EQ(copiedFrom_, "\\My Documents\\Marrowtune.asx");
  EXPECT_EQ(Started(), (std::vector<std::string>{Canonical(u"\\My Documents"), HostCopy().string()}));
  EXPECT_EQ(platform::CurrentCursor(), platform::Cursor::Arrow);

  ASSERT_TRUE(AutoReturnTimerSet());
  // The foreground is cleared first, so finding the library page there afterwards can only be the
  // timer's work.
  platform::SetForegroundWindow(0);
  EXPECT_EQ(platform::FireAllTimers(), 1);
  EXPECT_EQ(platform::ForegroundWindow(), LibraryPage);
  EXPECT_EQ(platform::FireAllTimers(), 0) << "it fires once";
}

TEST_F(PlayerLaunchTest, NothingSelectedOrAFailedWriteStartsNothing) {
  Preferences.autoReturn = true;
  // With no selection the play stops at the warning, before the writer is called and before there
  // are temporary rows to remove.
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandPlaySelection));
  EXPECT_EQ(test::LoggedMessages(), (std::vector<std::string>{"Warning: No items were selected!"}));
  EXPECT_TRUE(writes_.empty());

  SelectFirstArtist();
  writeResult_ = kWriteFailed;
  ASSERT_TRUE(platform::UserTapMenuBarButton(kToolbarSixth));
  // One write and one removal in total, so the first attempt contributed to neither. The failed
  // write then prevents the start and the return timer, but the cursor is still set back.
  EXPECT_EQ(writes_.size(), 1u);
  EXPECT_EQ(removals_, 1) << "the temporary rows go whether the write worked or not";
  EXPECT_FALSE(AutoReturnTimerSet());
  EXPECT_FALSE(std::filesystem::exists(Record()));
  EXPECT_EQ(platform::CurrentCursor(), platform::Cursor::Arrow);
}

TEST_F(PlayerLaunchTest, TheCheckedPlaylistsPlayBesideGSPlayerAndTheRunningOneIsClosedFirst) {
  Preferences.autoReturn = true;
  Preferences.playlistType = 5;
  Preferences.GSPlayer = u"\\Players\\GSPlayer2.exe";
  Preferences.defaultPlaylistPath = u"\\Music\\";
  PutPlayer(u"\\Players\\GSPlayer2.exe");
  platform::UserChooseTab(TabControl, kTabPlaylists);

  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandPlaySelection));
  ASSERT_EQ(writes_.size(), 1u);
  EXPECT_EQ(writes_[0].path, "\\Players\\GSPlayer2.m3u");
  EXPECT_EQ(writes_[0].rows, 2);
  EXPECT_EQ(test::ReadDeviceFile(u"\\Players\\GSPlayer2.m3u"),
            test::Printable(SongTable[0].Path) + "\n" + test::Printable(SongTable[1].Path) + "\n");
  EXPECT_EQ(Started(), (std::vector<std::string>{Canonical(u"\\Music")})) << "no arguments";
  // The preference is on, so it is the tab that decides: the return is not set up when playing
  // from here.
  EXPECT_FALSE(AutoReturnTimerSet()) << "no return from the Playlists tab";
  // Stored only now, so that the second write notes whether this very process is still running. A
  // handle of 0 would make that check meaningless, hence the assertion below.
  earlierPlayer_ = platform::FindStartedWindow(u"GSPlayer");
  ASSERT_NE(earlierPlayer_, 0u);

  std::filesystem::remove(Record());
  ASSERT_TRUE(platform::UserTapMenuBarButton(kToolbarSixth));
  ASSERT_EQ(writes_.size(), 2u);
  EXPECT_FALSE(writes_[1].earlierPlayerAlive) << "GSPlayer ended before the playlist was written";
  EXPECT_EQ(Started().size(), 1u);

  // Nothing is checked now, so the number of writes stays at 2, yet the removal still runs and
  // brings its count to 3.
  checkedPlaylists_ = false;
  std::filesystem::remove(Record());
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandPlaySelection));
  EXPECT_EQ(writes_.size(), 2u);
  EXPECT_EQ(removals_, 3);
  EXPECT_FALSE(std::filesystem::exists(Record()));
}

TEST_F(PlayerLaunchTest, TheSongListTabPlaysTheCheckedRowsFromProgramFiles) {
  Preferences.playlistType = 5;
  Preferences.GSPlayer = u"\\Players\\GSPlayer2.exe";
  PutPlayer(u"\\Players\\GSPlayer2.exe");
  platform::UserChooseTab(TabControl, kTabSongList);

  // The three results are tried in turn. No checked row gives a warning, a failure starts nothing,
  // and only success starts the player; the writer is reached each time, which makes three writes.
  writeResult_ = kWriteNoCheckedRow;
  ASSERT_TRUE(platform::UserTapMenuBarButton(kToolbarSeventh));
  EXPECT_EQ(test::LoggedMessages(), (std::vector<std::string>{"Warning: No Songs Were Selected!"}));
  EXPECT_EQ(platform::MessageLog().back().style, platform::kMbIconInformation);
  writeResult_ = kWriteFailed;
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandPlaySelection));
  EXPECT_FALSE(std::filesystem::exists(Record()));

  writeResult_ = kWriteDone;
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandPlaySelection));
  ASSERT_EQ(writes_.size(), 3u);
  // Type 5 played from the Song List writes into the program files folder, although the player
  // itself is in the Players folder.
  EXPECT_EQ(writes_.back().path, "\\Program Files\\GSPlayer2.m3u");
  EXPECT_EQ(writes_.back().mode, kWriteCheckedRows);
  EXPECT_EQ(Started(), (std::vector<std::string>{Canonical(u"\\")}));
  // The checked rows are the user's own and are written in place, so there are no temporary rows
  // to remove.
  EXPECT_EQ(removals_, 0);
  EXPECT_EQ(platform::CurrentCursor(), platform::Cursor::Arrow);
}

TEST_F(PlayerLaunchTest, WithMP3StartsInTheDocumentsFolderAndOnlyALongTitleIsClosed) {
  Preferences.playlistType = 3;
  PutPlayer(u"\\Program Files\\withMP3\\withMP3.exe");
  test::MakeDeviceFolder(u"\\My Documents");
  SelectFirstArtist();
  // Starts a player by hand under the title "withMP3", which has seven characters. It must survive
  // both plays below.
  ASSERT_TRUE(platform::StartProgram(u"\\Program Files\\withMP3\\withMP3.exe", u"\\", u"withMP3"));
  platform::StartedWindow shortTitle = platform::FindStartedWindow(u"withMP3");
  // Waiting here keeps a late record of this start from being taken for that of the player started
  // next.
  test::WaitForHostFile(Record());
  std::filesystem::remove(Record());

  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandPlaySelection));
  EXPECT_EQ(writes_.back().path, "\\My Documents\\Default.plt");
  EXPECT_EQ(Started(), (std::vector<std::string>{Canonical(u"\\My Documents")}));
  // A minimum length of 8 passes over the seven-character title and finds the player that Play
  // Selection started.
  platform::StartedWindow player = platform::FindStartedWindowContaining(u"withMP3", 8);
  ASSERT_NE(player, 0u);

  std::filesystem::remove(Record());
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandPlaySelection));
  // Called for its wait only, so that the second player has started before the first is checked.
  Started();
  // Closing is a request that the process acts on in its own time, so the test polls instead of
  // checking once.
  EXPECT_TRUE(test::WaitUntil([player] { return !platform::StartedWindowAlive(player); }))
      << "the player started before is asked to close";
  EXPECT_TRUE(platform::StartedWindowAlive(shortTitle)) << "a seven-character title is not closed";
}

}  // namespace
