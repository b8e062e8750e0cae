#include "shell/program_state.h"

#include <utility>

#include "library/library_hooks.h"
#include "library/scan_progress.h"
#include "library/tables.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/single_instance.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_model.h"
#include "playlists/playlists_tab.h"
#include "playlists/song_list.h"
#include "preferences/preferences.h"
#include "scan/scan_sequence.h"
#include "shell/main_window.h"
#include "views/library_tree.h"

namespace {

void ResetPlatformState() {
  platform::ResetUiModel();  // with its dialog scripts and event log
  platform::InstallResources(platform::ResourceSet{});
  platform::InstallMessageBackend(nullptr);
  platform::SetMessageSurroundings({});
  platform::EchoMessagesToStandardError(false);
  platform::ClearMessageLog();
  platform::ClearScriptedAnswers();
  platform::InstallInstanceChannel(nullptr);
  platform::SimulateRunningInstance(false);
  platform::ClearFileFaults();
  platform::SetFakeTickCount(0);
  platform::SetFakeFileTime(0);
}

}  // namespace

void InstallProgramHooks() {
  LibraryHooks hooks;
  hooks.buildTree = [] {
    BuildTreeFromTables();
    RefreshTreeMarks();
  };
  hooks.setSongListItemCount = SetSongListItemCount;
  hooks.setSongListRedraw = SetSongListRedraw;
  hooks.clearPlaylistsList = ClearPlaylistsList;
  hooks.addPlaylistRow = AddPlaylistRow;
  hooks.setMainWindowEnabled = SetMainWindowEnabled;
  hooks.rebuildLibrary = [] { return RunScan(ScanKind::Library); };
  InstallLibraryHooks(std::move(hooks));
  SetSongListResetHook(ResetSongListRows);
  SetTreeMarksRefresh(RefreshTreeMarks);
}

void ResetProgramState() {
  ResetPlatformState();
  Preferences = PreferencesRecord{};
  IsPocketPC = false;
  ResetLibraryTables();
  ResetScanProgress();
  ResetLibraryTreeState();
  ResetPlaylistsTabState();
  ResetSongListState();
  ResetMainWindowState();
  InstallProgramHooks();
}
