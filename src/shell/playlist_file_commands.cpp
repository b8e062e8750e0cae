#include "shell/playlist_file_commands.h"

#include <optional>
#include <string>

#include "filedialog/file_browser.h"
#include "formats/playlist_types.h"
#include "library/tables.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_menu.h"
#include "platform/ui/ui_model.h"
#include "playlists/playlist_reader.h"
#include "playlists/playlist_writer.h"
#include "playlists/song_list.h"
#include "preferences/preferences.h"
#include "shell/main_window.h"
#include "shell/menus.h"
#include "shell/selection_commands.h"
#include "text/device_paths.h"
#include "text/messages.h"
#include "text/text_helpers.h"

namespace {

// The text up to and including the last backslash ("" without one).
std::u16string FolderPart(std::u16string_view path) {
  return std::u16string(PathFolder(path));
}

std::u16string FilePart(std::u16string_view path) {
  return std::u16string(PathFileName(path));
}

void UpdateTabControl() {
  if (TabControl != 0) platform::UpdateWindow(TabControl);
}

void ClearSongListAndMarks() {
  ClearSongList();
  RefreshTreeMarks();
}

// "Save Playlist File:" for a name of the player type: starts in the folder of a current name
// that is not untitled, else in `defaultPlaylistPath`. The chosen path, or nullopt.
std::optional<std::u16string> BrowseForPlaylistName(std::u16string_view currentName) {
  const std::u16string& defaultFolder = Preferences.defaultPlaylistPath;
  std::u16string folder = defaultFolder;
  std::u16string initialName = FilePart(defaultFolder);
  if (!currentName.empty()) {
    initialName = FilePart(currentName);
    if (!IsUntitledName(currentName)) folder = FolderPart(currentName);
  }
  std::optional<std::u16string> chosen =
      BrowseFor(BrowseRequest::SavePlaylistFile, folder, initialName,
                PlaylistTypeOf(Preferences.playlistType).extension);
  UpdateTabControl();
  return chosen;
}

// The Song List's rows would go: asked before they are erased. True to go on.
bool MayEraseSongList() {
  int32_t rows = SongListTable.count;
  if (rows == 0) return true;
  std::u16string question = u"The Song List contains " + DecimalText(rows) +
                            u" items which will be erased if you proceed. Continue?";
  return ShowMessage(question, u"Clear Song List?",
                     platform::kMbYesNo | platform::kMbIconWarning) == platform::kIdYes;
}

void SaveSongListAs(std::u16string_view currentName) {
  std::u16string name;
  if (!currentName.empty()) name = WithPlaylistTypeExtension(currentName, Preferences.playlistType);
  std::optional<std::u16string> chosen = BrowseForPlaylistName(name);
  if (!chosen) return;
  platform::SetWaitCursor();
  SetSongListName(*chosen);
  if (WritePlaylist(*chosen, WriteMode::Save) == 1) MarkSongListSaved();
  platform::SetArrowCursor();
}

// The tree's selection alone in the Song List, saved, and the Song List empty again whatever
// the user chose.
void SaveTreeSelection() {
  if (!MayEraseSongList()) return;
  ClearSongList();
  CopySelection();
  SaveSongListAs({});
  ClearSongListAndMarks();
}

}  // namespace

bool IsUntitledName(std::u16string_view name) { return name.starts_with(u"Untitled"); }

bool MayDiscardSongList() { return !SongListHasUnsavedRows() || MayEraseSongList(); }

void NewPlaylist() {
  if (SelectedTab() == kTabSongList) {
    int answer = ShowMessage(u"Clear ALL items from list?", u"Confirm New Playlist",
                             platform::kMbOkCancel | platform::kMbIconQuestion);
    if (answer != platform::kIdOk) return;
  } else {
    if (!MayDiscardSongList()) return;
    SwitchToTab(kTabSongList);
  }
  platform::SetWaitCursor();
  ClearSongListAndMarks();
  platform::SetArrowCursor();
  platform::CheckMenuItem(ToolsMenu, kCommandShuffle, false);
  platform::CheckMenuItem(ToolsMenu, kCommandRepeat, false);
}

void OpenPlaylist() {
  if (SelectedTab() != kTabSongList) SwitchToTab(kTabSongList);
  std::optional<std::u16string> chosen =
      BrowseFor(BrowseRequest::SelectPlaylistFile, Preferences.defaultPlaylistPath);
  UpdateTabControl();
  if (!chosen) return;
  platform::SetWaitCursor();
  ClearSongList();
  if (ReadPlaylist(*chosen, kSongRowChecked) == 1) {
    MarkSongListSaved();
    SetSongListName(*chosen);
    Preferences.defaultPlaylistPath = FolderPart(*chosen);
    SavePreferences();
  } else {
    // A reading that stopped part way leaves no half list behind, and no name.
    ClearSongList();
  }
  RefreshTreeMarks();
  platform::SetArrowCursor();
}

void SaveAs() {
  switch (SelectedTab()) {
    case kTabSongLibrary:
      SaveTreeSelection();
      break;
    case kTabSongList:
      SaveSongListAs(SongListName());
      break;
    default:
      break;
  }
}

void SavePlaylist() {
  if (SelectedTab() != kTabSongList) return;
  std::u16string name = WithPlaylistTypeExtension(SongListName(), Preferences.playlistType);
  SetSongListName(name);
  if (!IsUntitledName(name)) {
    if (WritePlaylist(name, WriteMode::Save) == 1) MarkSongListSaved();
    ShowSongListName(name);
    return;
  }
  // The browser starts in `defaultPlaylistPath` with "Untitled" and the extension.
  std::optional<std::u16string> chosen = BrowseForPlaylistName(name);
  if (!chosen) return;
  platform::SetWaitCursor();
  if (WritePlaylist(*chosen, WriteMode::Save) == 1) MarkSongListSaved();
  SetSongListName(*chosen);
  platform::SetArrowCursor();
}

bool HandlePlaylistFileCommand(int command) {
  switch (command) {
    case kCommandNewPlaylist:
      NewPlaylist();
      return true;
    case kCommandOpenPlaylist:
      OpenPlaylist();
      return true;
    case kCommandSaveAs:
      SaveAs();
      return true;
    case kCommandSavePlaylist:
      SavePlaylist();
      return true;
    default:
      return false;
  }
}
