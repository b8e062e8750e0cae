#include "shell/program_state.h"

#include <utility>

#include "library/library_hooks.h"
#include "playlists/playlists_tab.h"
#include "playlists/song_list.h"
#include "scan/scan_sequence.h"
#include "shell/main_window.h"
#include "views/library_tree.h"

void InstallProgramHooks() {
  LibraryHooks hooks;
  hooks.buildTree = BuildTreeFromTables;
  hooks.setSongListItemCount = SetSongListItemCount;
  hooks.setSongListRedraw = SetSongListRedraw;
  hooks.clearPlaylistsList = ClearPlaylistsList;
  hooks.addPlaylistRow = AddPlaylistRow;
  hooks.setMainWindowEnabled = SetMainWindowEnabled;
  hooks.rebuildLibrary = [] { return RunScan(ScanKind::Library); };
  InstallLibraryHooks(std::move(hooks));
}
