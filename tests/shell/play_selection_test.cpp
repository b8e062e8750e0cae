// Play Selection end to end with the program's own hooks: the real playlist writer, the
// Playlists tab and the host copy, opened by a recording opener (MARROWTUNE_OPEN).

#include <fstream>
#include <string>
#include <vector>

#include "file_commands_support.h"
#include "platform/file_system.h"
#include "shell/commands.h"
#include "shell/player_launch.h"

namespace {

using namespace shell_test;

// A selection is prepared on each tab, Play Selection is triggered as the user would do it, and
// the result is followed through three outputs: the playlist on the device, the host copy and the
// opener's record. The record gives the working folder first and then the arguments. Since the
// opener and the players are separate processes, a record from an earlier start must be removed
// before the next one is read.
class PlaySelectionTest : public FileCommandsTest {
 protected:
  std::vector<std::string> Recorded() {
    return test::RecordedLines(Record());
  }
  // The resolved path is used without a check, so the device path given must be one that can be
  // resolved.
  static std::string HostOf(std::string_view devicePath) {
    return platform::ResolveDevicePath(test::Wide(devicePath))->string();
  }
};

TEST_F(PlaySelectionTest, EachTabWritesThePlayersPlaylistAndOpensItsHostCopy) {
  struct Case {
    int tab;
    int command;
    int32_t type;
    std::u16string_view playlist;
    std::string copyName;
  };
  // The type decides the extension on the device, but the host copy is Marrowtune.m3u8 in all
  // three cases. The command differs because Play Selection is the sixth toolbar button on the
  // Playlists tab and the seventh on the Song List tab.
  const Case cases[] = {
      {kTabSongLibrary, kCommandPlaySelection, 0, u"\\My Documents\\Marrowtune.asx", "Marrowtune.m3u8"},
      {kTabPlaylists, kToolbarSixth, 2, u"\\My Documents\\Marrowtune.m3u", "Marrowtune.m3u8"},
      {kTabSongList, kToolbarSeventh, 6, u"\\My Documents\\Marrowtune.wpl", "Marrowtune.m3u8"},
  };
  // The playlists take their folder and base name from this path; only the extension changes.
  Preferences.defaultPath = u"\\My Documents\\Marrowtune.tsv";
  test::MakeDeviceFolder(u"\\Lists");
  // The tree's selection: one song; the checked playlist: two; the Song List: that one song.
  const std::string song = "\\Music\\ffmpeg_tags.wma";
  SelectTreeItem(SongTable[SongAt(test::Wide(song))].TreeItem);
  CheckPlaylistRow(u"\\Lists\\two.m3u");
  // Puts the selected tree song into the Song List, which gives the third case its one row and the
  // count checked at the end of each pass.
  ASSERT_TRUE(HandleCommand(40035));
  const std::vector<std::vector<std::string>> played = {
      {song}, {"\\Music\\lame_id3v23.mp3", "\\Music\\oggenc_tags.ogg"}, {song}};

  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    // Without this, the lines of the previous pass could be read as the result of the current one.
    std::filesystem::remove(Record());
    Preferences.playlistType = c.type;
    platform::UserChooseTab(TabControl, c.tab);
    ASSERT_TRUE(c.command == kCommandPlaySelection ? platform::UserChooseMenuItem(c.command)
                                                   : platform::UserTapMenuBarButton(c.command));
    std::string written = test::ReadDeviceFile(c.playlist);
    for (const std::string& path : played[i]) {
      EXPECT_NE(written.find(path), std::string::npos) << c.type << ": " << written;
    }
    // Whatever format the device playlist has, the copy is expected to be the M3U header followed
    // by one host path on each line.
    std::string copy = "#EXTM3U\n";
    for (const std::string& path : played[i]) copy += HostOf(path) + "\n";
    std::vector<std::string> recorded = Recorded();
    std::filesystem::path opened = CopyFolder() / c.copyName;
    EXPECT_EQ(recorded, (std::vector<std::string>{
                            std::filesystem::canonical(test::HostPath(u"\\Lists")).string(),
                            opened.string()}))
        << c.type << ": the working folder, then the file";
    std::ifstream in(opened);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), copy) << c.type;
    // The library and playlist cases need one and two rows of their own for playing; these must be
    // gone again, leaving the single row added before the loop.
    EXPECT_EQ(SongListTable.count, 1) << "the Song List as it was";
  }
}

TEST_F(PlaySelectionTest, AProgramPlayerIsStartedAfterItsPlaylistIsWritten) {
  Preferences.playlistType = 5;
  Preferences.GSPlayer = u"\\Program Files\\GSPlayer\\GSPlayer2.exe";
  // The player itself is the recording script here, so the record shows how the program was
  // started and not what an opener was given.
  test::WriteDeviceScript(Preferences.GSPlayer, test::RecordingScript(Record()));
  SelectFirstRoot();
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandPlaySelection));
  // A single line means the working folder and no arguments: the program has to find its playlist
  // by itself, in the file beside it.
  EXPECT_EQ(Recorded(),
            (std::vector<std::string>{std::filesystem::canonical(test::HostPath(u"\\Lists")).string()}))
      << "started without arguments in defaultPlaylistPath";
  EXPECT_TRUE(test::DeviceFileExists(u"\\Program Files\\GSPlayer\\GSPlayer2.m3u"));
  EXPECT_FALSE(std::filesystem::exists(CopyFolder() / "GSPlayer2.m3u8")) << "no copy for a program";
}

}  // namespace
