/*
 * Connects the library code to the views, playlists, scans and main window through sets of
 * callbacks, and returns the state of a whole run to its starting values. The wiring copies
 * functions into hook records and hands each record to the piece that calls it. The reset works
 * from the platform layer through the tables and views to the shell, then installs the wiring
 * again, because some of its own steps empty hooks.
 */
#include "shell/program_state.h"

#include <utility>

#include "filedialog/file_browser.h"
#include "library/library_hooks.h"
#include "library/scan_progress.h"
#include "library/tables.h"
#include "platform/clock.h"
#include "platform/device_config.h"
#include "platform/file_system.h"
#include "platform/io_pool.h"
#include "platform/registry.h"
#include "platform/shell_execution.h"
#include "platform/single_instance.h"
#include "platform/storage_card.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_model.h"
#include "playlists/playlist_export.h"
#include "playlists/playlist_hooks.h"
#include "playlists/playlist_output.h"
#include "playlists/playlist_writer.h"
#include "playlists/playlists_tab.h"
#include "playlists/song_list.h"
#include "preferences/preferences.h"
#include "scan/device_scan.h"
#include "scan/scan_sequence.h"
#include "scan/tag_cache.h"
#include "shell/main_window.h"
#include "shell/main_window_proc.h"
#include "shell/menus.h"
#include "shell/player_launch.h"
#include "shell/playlist_contents_dialog.h"
#include "shell/shut_down.h"
#include "tags/tag_update.h"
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
  platform::ResolveNameByName(false);
  platform::SetIoThreads(0);
  platform::SetFakeTickCount(0);
  platform::SetFakeFileTime(0);
  platform::EndStartedProcesses();
  platform::SetStorageCardForRun(std::nullopt);
}

// Play Selection writes through the playlist writer, reads checked playlists through the
// Playlists tab and hands the host opener the host-path copy of what it wrote.
PlayerLaunchHooks ProgramPlayerLaunchHooks() {
  PlayerLaunchHooks hooks;
  hooks.writePlaylist = [](std::u16string_view path, int mode) {
    // Only kWriteCheckedRows selects the checked rows; any other mode value writes the temporary
    // rows.
    return WritePlaylist(path, mode == kWriteCheckedRows ? WriteMode::PlayCheckedRows
                                                         : WriteMode::PlayTemporaryRows);
  };
  hooks.copyCheckedPlaylists = CopyCheckedPlaylists;
  hooks.removeTemporaryRows = RemoveTemporarySongListRows;
  hooks.hostPlaylistCopy = ExportHostPlaylistCopy;
  return hooks;
}

}  // namespace

// Builds a fresh set of hooks on each call. StartUp therefore calls it before WatchTreeBuild,
// which wraps the buildTree installed here; in the other order the wrapper would be replaced.
void InstallProgramHooks() {
  SetPlaylistContentsOpener(ShowPlaylistContents);
  LibraryHooks hooks;
  hooks.buildTree = [] {
    // The tree is built first, so that the marks are refreshed on the new items and not on those
    // of an earlier tree.
    BuildTreeFromTables();
    RefreshTreeMarks();
  };
  hooks.setSongListItemCount = SetSongListItemCount;
  hooks.setSongListRedraw = SetSongListRedraw;
  hooks.clearPlaylistsList = ClearPlaylistsList;
  hooks.addPlaylistRow = AddPlaylistRow;
  hooks.setMainWindowEnabled = SetMainWindowEnabled;
  // The lambda fixes the scan kind, so the library code can start a rebuild without knowing
  // ScanKind.
  hooks.rebuildLibrary = [] { return RunScan(ScanKind::Library); };
  hooks.forgetScanListings = [] { KeepScanListings(false); };
  hooks.resetSongListRows = ResetSongListRows;
  InstallLibraryHooks(std::move(hooks));
  InstallPlayerLaunchHooks(ProgramPlayerLaunchHooks());
  SetTreeMarksRefresh(RefreshTreeMarks);
  platform::SetRegistryNoticeHandler([](std::u16string_view text) {
    platform::MessageBox(text, u"Registry", platform::kMbOk | platform::kMbIconWarning);
  });
}

void ResetProgramState() {
  ResetPlatformState();
  Preferences = PreferencesRecord{};
  IsPocketPC = false;
  ResetFileBrowserRequest();
  ResetLibraryTables();
  ResetScanProgress();
  KeepScanListings(false);
  ResetTagCache();
  platform::SetTagCacheFile({});
  ResetLibraryTreeState();
  ResetPlaylistsTabState();
  ResetSongListState();
  ResetPlaylistHooks();
  SetPlaylistOutputChunk(0);
  ResetMainWindowState();
  // Only the stored handles are zeroed; nothing is destroyed through them here.
  FileMenu = ToolsMenu = ViewOrderMenu = 0;
  ResetShutDown();
  ResetWorkUnderWay();
  ResetTagUpdateState();
  InstallPlayerLaunchHooks({});
  // Has to stay after ResetPlaylistHooks and the empty player launch hooks above: run earlier, its
  // launch hooks would be wiped again.
  InstallProgramHooks();
}
