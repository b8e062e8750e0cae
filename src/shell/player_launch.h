#pragma once
// Play Selection: the chosen player's playlist written where that player expects it, a running
// copy of the player closed so that it reads the new list, and the player started (or the
// playlist opened); the return to the program ten seconds after a launch from the Song
// Library tab.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "resources/resource_ids.h"

inline constexpr int kAutoReturnTimer = 1001;
inline constexpr int kAutoReturnMilliseconds = 10000;

// The playlist writer's modes used for playing.
inline constexpr int kWriteTemporaryRows = 1;
inline constexpr int kWriteCheckedRows = 2;
// Results of writePlaylist.
inline constexpr int kWriteFailed = 0;
inline constexpr int kWriteDone = 1;
inline constexpr int kWriteNoCheckedRow = 2;

// The pieces of the Song List and the playlists that the launch works with, installed by
// their owners.
struct PlayerLaunchHooks {
  // Writes the Song List's temporary rows (kWriteTemporaryRows) or its checked rows
  // (kWriteCheckedRows) as a playlist of `playlistType` at the device path, Repeat and Shuffle
  // applied as they are set, without asking. kWriteFailed (the error was shown), kWriteDone,
  // or, for the checked rows only, kWriteNoCheckedRow.
  std::function<int(std::u16string_view path, int mode)> writePlaylist;
  // Appends the songs of the checked playlists of the Playlists tab to the Song List with the
  // check image. False when nothing is checked (the message was shown) or a reading failed.
  std::function<bool(int checkImage)> copyCheckedPlaylists;
  // Takes the Song List's temporary rows out again.
  std::function<void()> removeTemporaryRows;
  // The copy of a device playlist that a host player can read (host paths, M3U8), or nullopt
  // when it cannot be made. Without this hook the device playlist itself is opened.
  std::function<std::optional<std::filesystem::path>(std::u16string_view playlist)>
      hostPlaylistCopy;
};
void InstallPlayerLaunchHooks(PlayerLaunchHooks hooks);

// Where one Play Selection writes and what it opens, for the current preferences.
struct PlayerTarget {
  std::u16string playlistPath;
  // The player program for withMP3, WinamPAQ and GSPlayer2; empty when the playlist itself is
  // opened.
  std::u16string program;
  std::u16string workingFolder;
  // The title the started player's window is known by.
  std::u16string windowTitle;
};
// From the Song List tab GSPlayer2's playlist goes into `programFiles`, not beside the player.
PlayerTarget PlayerTargetFor(int32_t playlistType, bool fromSongList);

// The first steps of every Play Selection: wait cursor, the player's windows closed, the
// target built.
PlayerTarget PreparePlayerLaunch(bool fromSongList);

// The three flows: the tree's selection (Song Library tab), the checked playlists (Playlists
// tab), the checked rows (Song List tab).
void PlayTreeSelection();
void PlayCheckedPlaylists();
void PlayCheckedSongListRows();

// The Song List's temporary rows (check image 3) played as from the Song Library tab, without
// the autoReturn timer: the running player closed, the rows written and taken out again, the
// player started or the playlist opened. False when the playlist could not be written;
// `started` tells whether the player or the opener started.
bool PlayTemporaryRows(bool& started);

// Play Selection's commands (40022, 40029 on tabs 0 and 1, 40025 on tab 2). False for any
// other command or tab, which the rest of the command table handles.
bool HandlePlayerLaunchCommand(int command);

// The autoReturn timer firing on the Song Library page: killed, and the program brought to
// the front. False for another timer.
bool HandlePlayerLaunchTimer(int timerId);
