#include "shell/main_window.h"

#include <algorithm>

#include "filedialog/library_file_requests.h"
#include "library/database_file.h"
#include "library/library_hooks.h"
#include "library/load_sequence.h"
#include "library/tables.h"
#include "platform/single_instance.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_menu.h"
#include "platform/ui/ui_model.h"
#include "platform/ui/ui_tree_view.h"
#include "playlists/playlists_tab.h"
#include "playlists/song_list.h"
#include "playlists/song_list_page.h"
#include "preferences/preferences.h"
#include "resources/product.h"
#include "resources/program_resources.h"
#include "scan/scan_sequence.h"
#include "shell/commands.h"
#include "shell/menus.h"
#include "shell/music_folder_offer.h"
#include "shell/player_launch.h"
#include "shell/preferences_dialog.h"
#include "shell/program_state.h"
#include "text/messages.h"
#include "views/library_tree.h"

using platform::Message;
using platform::MessageKind;
using platform::WindowHandle;

WindowHandle TabControl = 0;

// Tahoma, OEM_CHARSET (255), FF_ROMAN (0x10).
ShellFont TitleFont{u"Tahoma", 14, 800, 255, 0x10, false};
ShellFont NormalFont{u"Tahoma", 12, 0, 255, 0x10, false};

namespace {

constexpr int kMainWindowY = 26;
constexpr int kMainWindowHeight = 294;
// With a menu bar the main window ends above it; the pages leave the tab strip free.
constexpr int kHeightAboveMenuBar =
    platform::kScreenHeight - platform::kMenuBarHeight - kMainWindowY;
constexpr int kTabStripAllowance = 47;

TreeItemHandle rememberedTreeItem = 0;
bool shutDownDone = false;

// Work under way: start-up, a command, or a page handling the user. Long work (reading the
// library file, a scan, a tag rewrite) lets the backend deliver input meanwhile, and a close
// request then must not free the tables under it: it is held until the outermost work ends.
int workDepth = 0;
bool closeHeld = false;

class WorkScope {
 public:
  WorkScope() { ++workDepth; }
  ~WorkScope() {
    if (--workDepth == 0 && closeHeld) {
      closeHeld = false;
      if (!shutDownDone) QuitProgram();
    }
  }
  WorkScope(const WorkScope&) = delete;
  WorkScope& operator=(const WorkScope&) = delete;
};

bool HasMenuBar() { return platform::CurrentMenuBar() != nullptr; }

void BringMainWindowToFront() {
  if (platform::MainWindow() != 0) platform::SetForegroundWindow(platform::MainWindow());
}

// The single-instance rule, the main window and its menu bar.
bool CreateMainWindowWithMenuBar() {
  if (platform::CurrentInstanceChannel().SignalRunningInstance()) return false;
  platform::CurrentInstanceChannel().Claim(BringMainWindowToFront);

  WindowHandle main = platform::CreateMainWindow(
      kProductName, {0, kMainWindowY, platform::kScreenWidth, kMainWindowHeight},
      MainWindowProc);
  if (main == 0) return false;
  CreateMenuBar(main, ToolbarBitmapOfTab(kTabSongLibrary));
  UpdateMenus(kTabSongLibrary);

  platform::UpdateWindow(main);
  platform::EnableWindow(main, false);
  if (HasMenuBar()) {
    platform::Rect rect = platform::WindowRect(main);
    rect.height = kHeightAboveMenuBar;
    platform::MoveWindow(main, rect);
  }
  return true;
}

// A page's procedure: the content's own; Close is handed to the main window, and an activated
// page makes the main window the active one.
template <bool (*Content)(WindowHandle, const Message&)>
bool PageProc(WindowHandle page, const Message& message) {
  if (message.kind == MessageKind::Close) {
    Message close;
    close.kind = MessageKind::Close;
    platform::SendWindowMessage(platform::MainWindow(), close);
    return true;
  }
  if (message.kind == MessageKind::Activate && message.code != 0) BringMainWindowToFront();
  return Content(page, message);
}


WindowHandle CreatePage(platform::WindowProc proc) {
  // What a page does for the user counts as work under way; its close goes to the main window.
  auto working = [proc](WindowHandle page, const Message& message) {
    if (message.kind == MessageKind::Close) return proc(page, message);
    WorkScope work;
    return proc(page, message);
  };
  WindowHandle page =
      platform::CreateDialogWindow(kPageTemplate, platform::MainWindow(), std::move(working));
  if (page != 0 && HasMenuBar()) {
    platform::Rect rect = platform::WindowRect(platform::MainWindow());
    rect.height -= kTabStripAllowance;
    platform::MoveWindow(page, rect);
  }
  return page;
}

// The Playlists page, the Song List page with its name label, the Song Library page.
void CreatePages() {
  PlaylistsPage = CreatePage(PageProc<PlaylistsPageProc>);
  SongListPage = CreatePage(PageProc<SongListPageProc>);
  SetSongListName(u"Untitled");
  if (WindowHandle label = platform::DialogItem(SongListPage, kSongListNameLabel)) {
    platform::ShowWindow(label, true);
    platform::Rect rect = platform::WindowRect(label);
    rect.x = 0;
    rect.width = platform::WindowRect(platform::MainWindow()).width;
    platform::MoveWindow(label, rect);
  }
  CreatePage(LibraryPageProc);
  FitLibraryTreeToPage();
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

void FreeLibraryTables() {
  SongTable = {};
  ArtistTable = {};
  AlbumTitleTable = {};
  AlbumTable = {};
  GenreTable = {};
  SongListTable = {};
  PlaylistIndexTable = {};
}

void OnActivate(bool activated) {
  int tab = SelectedTab();
  if (!activated) {
    if (tab == kTabSongLibrary) rememberedTreeItem = platform::TreeSelection(LibraryTreeView());
    return;
  }
  UpdateMenus(tab);
  if (tab == kTabSongLibrary) {
    WindowHandle tree = LibraryTreeView();
    if (rememberedTreeItem != 0 && platform::TreeItemExists(tree, rememberedTreeItem)) {
      platform::TreeSelectItem(tree, rememberedTreeItem);
    }
  }
  platform::UpdateWindow(PageOfTab(tab));
  platform::UpdateWindow(TabControl);
  BringMainWindowToFront();
}

}  // namespace

WindowHandle PageOfTab(int tab) {
  switch (tab) {
    case kTabSongLibrary:
      return LibraryPage;
    case kTabPlaylists:
      return PlaylistsPage;
    case kTabSongList:
      return SongListPage;
    default:
      return 0;
  }
}

void CreateMainWindowPages() { CreatePages(); }

void SetMainWindowEnabled(bool enabled) {
  // The current page too, also before the three pages exist (a page of a test or of the
  // command line's window).
  for (WindowHandle window :
       {platform::MainWindow(), TabControl, PageOfTab(kTabSongLibrary), PageOfTab(kTabPlaylists),
        PageOfTab(kTabSongList), platform::CurrentPage()}) {
    if (window != 0) platform::EnableWindow(window, enabled);
  }
}

void EnableMainWindowAndPage(bool enabled) {
  platform::EnableWindow(platform::MainWindow(), enabled);
  if (platform::CurrentPage() != 0) platform::EnableWindow(platform::CurrentPage(), enabled);
}

int SelectedTab() {
  int tab = TabControl == 0 ? kTabSongLibrary : platform::CurrentTab(TabControl);
  return tab < 0 ? kTabSongLibrary : tab;
}

bool StartUp(const StartOptions& options) {
  shutDownDone = false;
  rememberedTreeItem = 0;
  closeHeld = false;
  WorkScope work;
  InstallProgramHooks();
  WatchTreeBuild(options);
  DetectPlatform();
  if (!CreateMainWindowWithMenuBar()) return false;
  CreatePages();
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

bool MainWindowProc(WindowHandle, const Message& message) {
  switch (message.kind) {
    case MessageKind::Command: {
      if (message.id == kCommandQuit) {
        RequestClose();
        return true;
      }
      WorkScope work;
      return HandleCommand(message.id);
    }
    case MessageKind::Notify: {
      if (message.id != kTabControlId || message.notify.code != platform::kTcnSelChange) {
        return false;
      }
      WorkScope work;
      ShowTab(SelectedTab());
      return true;
    }
    case MessageKind::KeyDown: {
      if (!Preferences.useAction || SelectedTab() != kTabSongLibrary) return false;
      WorkScope work;
      return HandleActionKey(message.id) != 0;
    }
    case MessageKind::Close:
    case MessageKind::Destroy:
      RequestClose();
      return true;
    case MessageKind::Activate:
      OnActivate(message.code != 0);
      return true;
    case MessageKind::Timer: {
      WorkScope work;
      return HandlePlayerLaunchTimer(message.id);
    }
    case MessageKind::ButtonDown:
      if (SelectedTab() != kTabSongList) return false;
      BeginSongListDragAt(message.x, message.y);
      return true;
    default:
      return false;
  }
}

void RequestClose() {
  if (shutDownDone) return;
  if (workDepth == 0) {
    QuitProgram();
    return;
  }
  closeHeld = true;
  // A stoppable piece of work asks whether to stop, as for a tap on the screen.
  platform::UserTapScreen();
}

bool CloseHeld() { return closeHeld; }

void ShutDown() {
  if (shutDownDone) return;
  shutDownDone = true;
  if (LibraryChanged && !Preferences.rebuild) {
    int answer = ShowMessage(
        u"Library Database has been changed and not yet saved.  Save it now?",
        u"Save Song Library", platform::kMbIconWarning | platform::kMbYesNo);
    if (answer == platform::kIdYes) {
      SaveLibrary();
      LibraryChanged = false;
    }
  }
  Preferences.viewOrder = ViewOrder;
  SavePreferences();
  FreeLibraryTables();
  TitleFont.created = false;
}

void RememberLibraryTreeItem(TreeItemHandle item) { rememberedTreeItem = item; }

void ResetMainWindowState() {
  TabControl = 0;
  FileMenu = ToolsMenu = ViewOrderMenu = 0;
  rememberedTreeItem = 0;
  shutDownDone = false;
  workDepth = 0;
  closeHeld = false;
  TitleFont.created = false;
  NormalFont.created = false;
}
