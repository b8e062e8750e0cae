#include "shell/player_launch.h"

#include <array>

#include "platform/ui/message_box.h"
#include "platform/shell_execution.h"
#include "platform/ui/ui_model.h"
#include "shell/main_window.h"
#include "playlists/tree_selection.h"
#include "shell/menus.h"
#include "shell/playlist_file_commands.h"
#include "preferences/preferences.h"
#include "text/messages.h"
#include "views/library_tree.h"

namespace {

PlayerLaunchHooks hooks;

// `playlistType` values of the players that are started as programs.
constexpr int32_t kPlayerPocketMVP = 1;
constexpr int32_t kPlayerWithMP3 = 3;
constexpr int32_t kPlayerWinamPAQ = 4;
constexpr int32_t kPlayerGSPlayer = 5;

// A withMP3 window is found by a text in its title, which must be this long.
constexpr size_t kWithMP3TitleLength = 8;

constexpr std::array<std::u16string_view, kPlaylistTypeCount> kPlaylistNames = {
    u"Marrowtune.asx", u"Marrowtune.pdl", u"Marrowtune.m3u", u"Default.plt",
    u"default.lst",    u"GSPlayer2.m3u",  u"Marrowtune.wpl"};

// The titles the players' windows are found by; withMP3's holds its name in a longer title.
constexpr std::array<std::u16string_view, kPlaylistTypeCount> kWindowTitles = {
    u"", u"PocketMVP", u"", u"withMP3 Player", u"WinamPAQ", u"GSPlayer", u""};

// The path up to and including its last backslash ("" without one).
std::u16string FolderOf(std::u16string_view path) {
  size_t slash = path.rfind(u'\\');
  return slash == std::u16string_view::npos ? std::u16string()
                                            : std::u16string(path.substr(0, slash + 1));
}

void CloseWindowTitled(std::u16string_view title, platform::CloseRequest request) {
  if (platform::StartedWindow window = platform::FindStartedWindow(title)) {
    platform::CloseStartedWindow(window, request);
  }
}

void CloseRunningPlayer(int32_t playlistType) {
  switch (playlistType) {
    case kPlayerPocketMVP:
      CloseWindowTitled(u"PocketDivx", platform::CloseRequest::Post);
      CloseWindowTitled(u"PocketMVP", platform::CloseRequest::Post);
      break;
    case kPlayerWithMP3:
      if (platform::StartedWindow window =
              platform::FindStartedWindowContaining(u"withMP3", kWithMP3TitleLength)) {
        platform::CloseStartedWindow(window, platform::CloseRequest::Post);
      }
      break;
    case kPlayerWinamPAQ:
      CloseWindowTitled(u"WinamPAQ", platform::CloseRequest::Send);
      break;
    case kPlayerGSPlayer:
      CloseWindowTitled(u"GSPlayer", platform::CloseRequest::Send);
      break;
    default:
      break;
  }
}

// The playlist opened through the host's opener, as the translated copy a host player can
// read when there is a way to make one.
void OpenPlaylist(const PlayerTarget& target) {
  if (!hooks.hostPlaylistCopy) {
    platform::OpenDocument(target.playlistPath, target.workingFolder, target.windowTitle);
    return;
  }
  if (std::optional<std::filesystem::path> copy = hooks.hostPlaylistCopy(target.playlistPath)) {
    platform::OpenHostDocument(*copy, target.workingFolder, target.windowTitle);
  }
}

// The shell's result is not looked at: a missing player or opener shows nothing.
void Launch(const PlayerTarget& target) {
  if (target.program.empty()) {
    OpenPlaylist(target);
  } else {
    platform::StartProgram(target.program, target.workingFolder, target.windowTitle);
  }
}

int WritePlaylist(const PlayerTarget& target, int mode) {
  return hooks.writePlaylist ? hooks.writePlaylist(target.playlistPath, mode) : kWriteFailed;
}

void RemoveTemporaryRows() {
  if (hooks.removeTemporaryRows) hooks.removeTemporaryRows();
}

// Writes the temporary rows, takes them out again whatever the write did, and launches when
// it succeeded. False when the write failed.
bool WriteTemporaryRowsAndLaunch(const PlayerTarget& target, bool startAutoReturn) {
  int written = WritePlaylist(target, kWriteTemporaryRows);
  RemoveTemporaryRows();
  if (written != kWriteFailed) {
    if (startAutoReturn && Preferences.autoReturn && LibraryPage != 0) {
      platform::SetTimer(LibraryPage, kAutoReturnTimer, kAutoReturnMilliseconds);
    }
    Launch(target);
  }
  platform::SetArrowCursor();
  return written != kWriteFailed;
}

}  // namespace

void InstallPlayerLaunchHooks(PlayerLaunchHooks installed) { hooks = std::move(installed); }

PlayerTarget PlayerTargetFor(int32_t playlistType, bool fromSongList) {
  if (playlistType < 0 || playlistType >= kPlaylistTypeCount) playlistType = 0;
  const PreferencesRecord& p = Preferences;
  PlayerTarget target;
  std::u16string folder = FolderOf(p.defaultPath);
  target.workingFolder = p.defaultPlaylistPath;
  switch (playlistType) {
    case kPlayerWithMP3:
      folder = p.myDocuments;
      target.program = p.withMP3;
      target.workingFolder = p.myDocuments;
      break;
    case kPlayerWinamPAQ:
      folder = FolderOf(p.WinamPAQ);
      target.program = p.WinamPAQ;
      target.workingFolder = p.programFiles;
      break;
    case kPlayerGSPlayer:
      folder = fromSongList ? p.programFiles : FolderOf(p.GSPlayer);
      target.program = p.GSPlayer;
      break;
    default:
      break;
  }
  target.playlistPath = folder + std::u16string(kPlaylistNames[playlistType]);
  target.windowTitle = kWindowTitles[playlistType];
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

bool PlayTemporaryRows() {
  return WriteTemporaryRowsAndLaunch(PreparePlayerLaunch(false), false);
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
