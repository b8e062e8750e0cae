#include "shell/player_launch.h"

#include <array>

#include "formats/playlist_types.h"
#include "platform/ui/message_box.h"
#include "platform/shell_execution.h"
#include "platform/ui/ui_model.h"
#include "shell/main_window.h"
#include "playlists/tree_selection.h"
#include "shell/menus.h"
#include "shell/playlist_file_commands.h"
#include "preferences/preferences.h"
#include "text/device_paths.h"
#include "text/messages.h"
#include "views/library_tree.h"

namespace {

PlayerLaunchHooks hooks;

// A withMP3 window is found by a text in its title, which must be this long.
constexpr size_t kWithMP3TitleLength = 8;

void CloseWindowTitled(std::u16string_view title, platform::CloseRequest request) {
  if (platform::StartedWindow window = platform::FindStartedWindow(title)) {
    platform::CloseStartedWindow(window, request);
  }
}

void CloseNothing() {}

void ClosePocketMvp() {
  CloseWindowTitled(u"PocketDivx", platform::CloseRequest::Post);
  CloseWindowTitled(u"PocketMVP", platform::CloseRequest::Post);
}

void CloseWithMp3() {
  if (platform::StartedWindow window =
          platform::FindStartedWindowContaining(u"withMP3", kWithMP3TitleLength)) {
    platform::CloseStartedWindow(window, platform::CloseRequest::Post);
  }
}

void CloseWinamPaq() { CloseWindowTitled(u"WinamPAQ", platform::CloseRequest::Send); }
void CloseGsPlayer() { CloseWindowTitled(u"GSPlayer", platform::CloseRequest::Send); }

// The folder Play Selection writes a type's playlist into.
enum class PlaylistPlace {
  LibraryFolder,    // beside the library file
  DocumentsFolder,  // `myDocuments`
  PlayerFolder,     // beside the player program
  // Beside the player program, but `programFiles` from the Song List tab.
  PlayerOrProgramsFolder,
};

using PreferencePath = std::u16string PreferencesRecord::*;

// How each player type is played, by `playlistType`.
struct PlayerLaunchRow {
  PlaylistPlace place;
  PreferencePath program;  // null: the playlist itself is opened
  PreferencePath workingFolder;
  void (*closeRunning)();  // the player's windows closed before a new playlist is written
};

constexpr PreferencePath kPlaylistsFolder = &PreferencesRecord::defaultPlaylistPath;

constexpr std::array<PlayerLaunchRow, kPlaylistTypeCount> kPlayerLaunchRows{{
    {PlaylistPlace::LibraryFolder, nullptr, kPlaylistsFolder, CloseNothing},
    {PlaylistPlace::LibraryFolder, nullptr, kPlaylistsFolder, ClosePocketMvp},
    {PlaylistPlace::LibraryFolder, nullptr, kPlaylistsFolder, CloseNothing},
    {PlaylistPlace::DocumentsFolder, &PreferencesRecord::withMP3, &PreferencesRecord::myDocuments,
     CloseWithMp3},
    {PlaylistPlace::PlayerFolder, &PreferencesRecord::WinamPAQ, &PreferencesRecord::programFiles,
     CloseWinamPaq},
    {PlaylistPlace::PlayerOrProgramsFolder, &PreferencesRecord::GSPlayer, kPlaylistsFolder,
     CloseGsPlayer},
    {PlaylistPlace::LibraryFolder, nullptr, kPlaylistsFolder, CloseNothing},
}};

const PlayerLaunchRow& LaunchRowOf(int32_t playlistType) {
  if (playlistType < 0 || playlistType >= kPlaylistTypeCount) playlistType = 0;
  return kPlayerLaunchRows[static_cast<size_t>(playlistType)];
}

std::u16string PlaylistFolder(const PlayerLaunchRow& row, bool fromSongList) {
  const PreferencesRecord& p = Preferences;
  switch (row.place) {
    case PlaylistPlace::LibraryFolder: return std::u16string(PathFolder(p.defaultPath));
    case PlaylistPlace::DocumentsFolder: return p.myDocuments;
    case PlaylistPlace::PlayerOrProgramsFolder:
      if (fromSongList) return p.programFiles;
      [[fallthrough]];
    case PlaylistPlace::PlayerFolder: return std::u16string(PathFolder(p.*row.program));
  }
  return std::u16string(PathFolder(p.defaultPath));
}

void CloseRunningPlayer(int32_t playlistType) { LaunchRowOf(playlistType).closeRunning(); }

// The playlist opened through the host's opener, as the translated copy a host player can
// read when there is a way to make one.
platform::StartedWindow OpenPlaylist(const PlayerTarget& target) {
  if (!hooks.hostPlaylistCopy) {
    return platform::OpenDocument(target.playlistPath, target.workingFolder, target.windowTitle);
  }
  if (std::optional<std::filesystem::path> copy = hooks.hostPlaylistCopy(target.playlistPath)) {
    return platform::OpenHostDocument(*copy, target.workingFolder, target.windowTitle);
  }
  return 0;
}

// A missing player or opener shows nothing; the window started (0: none) is only for the
// command line to tell.
platform::StartedWindow Launch(const PlayerTarget& target) {
  if (target.program.empty()) return OpenPlaylist(target);
  return platform::StartProgram(target.program, target.workingFolder, target.windowTitle);
}

int WritePlaylist(const PlayerTarget& target, int mode) {
  return hooks.writePlaylist ? hooks.writePlaylist(target.playlistPath, mode) : kWriteFailed;
}

void RemoveTemporaryRows() {
  if (hooks.removeTemporaryRows) hooks.removeTemporaryRows();
}

// Writes the temporary rows, takes them out again whatever the write did, and launches when
// it succeeded. False when the write failed; `started` tells whether a player or the opener
// started.
bool WriteTemporaryRowsAndLaunch(const PlayerTarget& target, bool startAutoReturn,
                                 bool* started = nullptr) {
  int written = WritePlaylist(target, kWriteTemporaryRows);
  RemoveTemporaryRows();
  if (written != kWriteFailed) {
    if (startAutoReturn && Preferences.autoReturn && LibraryPage != 0) {
      platform::SetTimer(LibraryPage, kAutoReturnTimer, kAutoReturnMilliseconds);
    }
    const platform::StartedWindow window = Launch(target);
    if (started) *started = window != 0;
  }
  platform::SetArrowCursor();
  return written != kWriteFailed;
}

}  // namespace

void InstallPlayerLaunchHooks(PlayerLaunchHooks installed) { hooks = std::move(installed); }

PlayerTarget PlayerTargetFor(int32_t playlistType, bool fromSongList) {
  const PlayerLaunchRow& row = LaunchRowOf(playlistType);
  const PlaylistTypeInfo& type = PlaylistTypeOf(playlistType);
  PlayerTarget target;
  target.playlistPath = PlaylistFolder(row, fromSongList) + std::u16string(type.playSelectionName);
  if (row.program) target.program = Preferences.*row.program;
  target.workingFolder = Preferences.*row.workingFolder;
  target.windowTitle = type.windowTitle;
  return target;
}

PlayerTarget PreparePlayerLaunch(bool fromSongList) {
  platform::SetWaitCursor();
  CloseRunningPlayer(Preferences.playlistType);
  return PlayerTargetFor(Preferences.playlistType, fromSongList);
}

void PlayTreeSelection() {
  PlayerTarget target = PreparePlayerLaunch(false);
  if (CollectTreeSelection(kCheckImageTemporary, true) != 0) {
    platform::SetArrowCursor();
    return;
  }
  WriteTemporaryRowsAndLaunch(target, true);
}

void PlayCheckedPlaylists() {
  PlayerTarget target = PreparePlayerLaunch(false);
  if (!hooks.copyCheckedPlaylists || !hooks.copyCheckedPlaylists(kCheckImageTemporary)) {
    // A reading that failed after other playlists were copied leaves their rows behind;
    // they are no part of the Song List.
    RemoveTemporaryRows();
    platform::SetArrowCursor();
    return;
  }
  WriteTemporaryRowsAndLaunch(target, false);
}

bool PlayTemporaryRows(bool& started) {
  started = false;
  return WriteTemporaryRowsAndLaunch(PreparePlayerLaunch(false), false, &started);
}

void PlayCheckedSongListRows() {
  PlayerTarget target = PreparePlayerLaunch(true);
  int written = WritePlaylist(target, kWriteCheckedRows);
  if (written == kWriteNoCheckedRow) {
    ShowMessage(u"No Songs Were Selected!", u"Warning", platform::kMbIconInformation);
  } else if (written == kWriteDone) {
    Launch(target);
  }
  platform::SetArrowCursor();
}

bool HandlePlayerLaunchCommand(int command) {
  int tab = SelectedTab();
  bool listTab = tab == kTabSongList;
  switch (command) {
    case kCommandPlaySelection:
      if (tab == kTabSongLibrary) PlayTreeSelection();
      if (tab == kTabPlaylists) PlayCheckedPlaylists();
      if (listTab) {
        PreparePlayerLaunch(true);
        PlayCheckedSongListRows();
      }
      return true;
    case kToolbarSixth:
      if (!listTab) return HandlePlayerLaunchCommand(kCommandPlaySelection);
      PreparePlayerLaunch(true);
      platform::SetArrowCursor();
      SavePlaylist();
      return true;
    case kToolbarSeventh:
      if (!listTab) return false;
      PlayCheckedSongListRows();
      return true;
    default:
      return false;
  }
}

bool HandlePlayerLaunchTimer(int timerId) {
  if (timerId != kAutoReturnTimer) return false;
  platform::KillTimer(LibraryPage, kAutoReturnTimer);
  platform::SetForegroundWindow(LibraryPage);
  return true;
}
