#include "shell/playlists_tab_commands.h"

#include "playlists/playlists_tab.h"
#include "shell/main_window.h"
#include "shell/menus.h"
#include "shell/playlist_contents_dialog.h"

bool HandlePlaylistsTabCommand(int command) {
  if (SelectedTab() != kTabPlaylists) return false;
  switch (command) {
    case kCommandRenamePlaylist:
    case kToolbarFourth:
      RenamePlaylist();
      return true;
    case kCommandViewFileData:
    case kToolbarFifth:
      ShowPlaylistContents();
      return true;
    default:
      return false;
  }
}
