#include "shell/start_up.h"

#include <optional>
#include <string>

#include "filedialog/library_file_requests.h"
#include "library/library_hooks.h"
#include "library/load_sequence.h"
#include "library/scan_progress.h"
#include "library/tables.h"
#include "platform/single_instance.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_menu.h"
#include "platform/ui/ui_model.h"
#include "playlists/playlists_tab.h"
#include "preferences/preferences.h"
#include "resources/product.h"
#include "resources/program_resources.h"
#include "scan/scan_sequence.h"
#include "shell/main_window.h"
#include "shell/main_window_proc.h"
#include "shell/menus.h"
#include "shell/music_folder_offer.h"
#include "shell/preferences_dialog.h"
#include "shell/program_state.h"
#include "shell/shut_down.h"
#include "text/messages.h"
#include "views/library_tree.h"

using platform::WindowHandle;

namespace {

constexpr int kMainWindowY = 26;

// Below the navigation bar to the screen's bottom (294 pixels on the handheld's screen).
int MainWindowHeight() { return platform::ScreenHeight() - kMainWindowY; }
// With a menu bar the main window ends above it; the pages leave the tab strip free.
int HeightAboveMenuBar() { return MainWindowHeight() - platform::kMenuBarHeight; }

// The single-instance rule, the main window and its menu bar.
bool CreateMainWindowWithMenuBar() {
  if (platform::CurrentInstanceChannel().SignalRunningInstance()) return false;
  platform::CurrentInstanceChannel().Claim(BringMainWindowToFront);

  WindowHandle main = platform::CreateMainWindow(
      kProductName, {0, kMainWindowY, platform::ScreenWidth(), MainWindowHeight()},
      MainWindowProc);
  if (main == 0) return false;
  CreateMenuBar(main, ToolbarBitmapOfTab(kTabSongLibrary));
  UpdateMenus(kTabSongLibrary);

  platform::UpdateWindow(main);
  platform::EnableWindow(main, false);
  if (MainWindowHasMenuBar()) {
    platform::Rect rect = platform::WindowRect(main);
    rect.height = HeightAboveMenuBar();
    platform::MoveWindow(main, rect);
  }
  return true;
}

// The tab control over the main window's client area, with the three tabs.
void CreateTabControl() {
  WindowHandle main = platform::MainWindow();
  platform::Rect client = platform::WindowRect(main);
  platform::ControlTemplate tabs;
  tabs.id = kTabControlId;
  tabs.kind = platform::ControlKind::TabControl;
  tabs.text = u"Tree View Control";
  tabs.width = client.width;
  tabs.height = client.height;
  tabs.style = platform::kCsTabsBottom;
  TabControl = platform::CreateControl(main, tabs);
  for (int tab = 0; tab < kTabCount; ++tab) {
    std::u16string_view caption = platform::LoadStringResource(kStringFirstTabCaption + tab);
    platform::InsertTab(TabControl, tab, caption.substr(0, 99), tab + 1);
  }
  platform::SetCurrentTab(TabControl, kTabSongLibrary);
}

// Accelerator table 3 and the two fonts.
void LoadAcceleratorsAndFonts() {
  platform::SetAccelerators(platform::FindAcceleratorTemplate(kAcceleratorsMain));
  TitleFont.created = true;
  NormalFont.created = true;
}

// The Down key held at start offers the Preferences dialog.
void OfferPreferencesAtStart(const StartOptions& options) {
  if (!options.preferencesAtStart && !platform::IsKeyDown(platform::kKeyDown)) return;
  int answer = ShowMessage(u"Open Preferences?", u"Startup Diagnostics",
                           platform::kMbIconWarning | platform::kMbYesNo);
  if (answer == platform::kIdYes) RunPreferencesDialog();
}

// The sort key and view order of this run, and their menu checks.
void TakeOverViewSettings() {
  AppliedSortKey = -1;
  SongSortKey = Preferences.sortByDate;
  ViewOrder = Preferences.viewOrder;
  CheckViewOrderMenuItem(ViewOrder);
  CheckPlayerMenuItem(Preferences.playlistType);
}

// With `lastLib` the user picks the library file, or asks for a new library. True
// when the library is to be rebuilt.
bool AskForLibraryFile() {
  if (Preferences.rebuild || !Preferences.lastLib) return false;
  if (std::optional<std::u16string> chosen =
          RequestLibraryFile(LibraryFileRequest::AtStartUp, Preferences.defaultPath)) {
    Preferences.defaultPath = *chosen;
    SavePreferences();
    return false;
  }
  platform::SetWaitCursor();
  ShowMessage(u"Library Database will be created.", kProductName,
              platform::kMbIconInformation);
  return true;
}

// The screen ready for the library work, the menu bar hidden meanwhile.
void ShowLibraryPageForLoading() {
  WindowHandle main = platform::MainWindow();
  platform::UpdateWindow(main);
  platform::EnableWindow(main, true);
  platform::ShowMenuBar(false);
  if (LibraryPage != 0) platform::ShowWindow(LibraryPage, true);
  platform::UpdateWindow(main);
  platform::UpdateWindow(LibraryPage);
  platform::UpdateWindow(TabControl);
}

void Tell(const StartOptions& options, StartUpStep step) {
  if (options.stepReached) options.stepReached(step);
}

// The tree's build, inside the library's read or rebuild, told to a watching caller.
void WatchTreeBuild(const StartOptions& options) {
  if (!options.stepReached) return;
  LibraryHooks hooks = InstalledLibraryHooks();
  hooks.buildTree = [build = hooks.buildTree, tell = options.stepReached] {
    tell(StartUpStep::TreeBuildStarting);
    if (build) build();
    tell(StartUpStep::TreeBuilt);
  };
  InstallLibraryHooks(std::move(hooks));
}

// The playlist search, then the library read or rebuilt unless it was stopped.
void LoadLibrary(bool forceRebuild, const StartOptions& options) {
  LibraryChanged = false;
  BuildPlaylistIndex();
  SortPlaylistsByName();
  Tell(options, StartUpStep::PlaylistsFound);
  if (StopFlag) return;  // the scan took its dialog down; no library this run
  LoadSongLibrary(forceRebuild);
}

// The program ready for the user.
void ShowReadyWindow() {
  UpdateMenus(kTabSongLibrary);
  platform::EnableWindow(platform::MainWindow(), true);
  platform::ShowMenuBar(true);
  if (LibraryPage != 0) platform::ShowWindow(LibraryPage, true);
}

}  // namespace

bool StartUp(const StartOptions& options) {
  ResetShutDown();
  RememberLibraryTreeItem(0);
  ForgetHeldClose();
  WorkScope work;
  InstallProgramHooks();
  WatchTreeBuild(options);
  DetectPlatform();
  if (!CreateMainWindowWithMenuBar()) return false;
  CreateMainWindowPages();
  CreateTabControl();
  LoadAcceleratorsAndFonts();
  LoadPreferences();
  OfferPreferencesAtStart(options);
  if (!ResetAllTables()) return false;
  TakeOverViewSettings();
  bool forceRebuild = AskForLibraryFile();
  ShowLibraryPageForLoading();
  LoadLibrary(forceRebuild, options);
  ShowReadyWindow();
  if (options.offerMusicFolder) OfferMusicFolder();
  Tell(options, StartUpStep::WindowReady);
  return true;
}

int RunMainMessageLoop() { return platform::RunMessageLoop(); }

int RunMarrowtune(const StartOptions& options) {
  int code = StartUp(options) ? RunMainMessageLoop() : 0;
  platform::CurrentInstanceChannel().Release();
  return code;
}
