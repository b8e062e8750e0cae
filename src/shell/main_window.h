#pragma once
// The program's start-up, its main window with the three pages and the tab control, the fonts,
// the Song List's name label, the message loop and the exit sequence.

#include <functional>
#include <string>
#include <string_view>

#include "platform/ui/ui_types.h"
#include "resources/program_resources.h"

// The tab control (the pages are the library tree's LibraryPage, the Playlists tab's
// PlaylistsPage and the Song List's SongListPage); 0 while it does not exist.
extern platform::WindowHandle TabControl;

// The page of tab 0, 1 or 2 (0 for another number or a page that does not exist).
platform::WindowHandle PageOfTab(int tab);
// The tab selected in the tab control (0 before it exists).
int SelectedTab();

// The two fonts of headings and small labels.
struct ShellFont {
  std::u16string_view face;
  int height = 0;
  int weight = 0;
  int charSet = 0;
  int pitchAndFamily = 0;
  bool created = false;
};
extern ShellFont TitleFont;
extern ShellFont NormalFont;

// The steps of the start-up that a caller timing it may watch for.
enum class StartUpStep { PlaylistsFound, TreeBuildStarting, TreeBuilt, WindowReady };

struct StartOptions {
  // Behave as if the Down key were held at start (the window program's option).
  bool preferencesAtStart = false;
  // Told as each step is reached (the start-up benchmark's clock); may be empty.
  std::function<void(StartUpStep)> stepReached = nullptr;
  // On an empty library without a storage card, offer once to choose the music folder.
  bool offerMusicFolder = false;
};

// The start-up sequence up to the message loop. False when the run ends at once: another run
// came to the front, the main window could not be made, or the tables could not be had.
bool StartUp(const StartOptions& options = {});
// The message loop until Quit; returns the quit code.
int RunMainMessageLoop();
// StartUp, then the message loop. Returns the exit code (0 when start-up ended early).
int RunMarrowtune(const StartOptions& options = {});

// The three pages, in the main window when there is one (the command line has none and works
// on the pages alone).
void CreateMainWindowPages();

// The main window, its tab control, its three pages and the current page, disabled while a scan
// runs.
void SetMainWindowEnabled(bool enabled);
// The main window and the current page enabled or disabled together (while a dialog of the
// shell is up).
void EnableMainWindowAndPage(bool enabled);

// A close request (the window's close box, Quit): the exit at once; or, while work is under
// way (start-up, a command, a page handling the user), held until that work ends, and meanwhile
// taken as a tap on the screen, so that a stoppable scan or read asks whether to stop.
void RequestClose();
// A close request is waiting for the work under way to end.
bool CloseHeld();

// The main window's procedure: commands, tab changes, keys, activation, close.
bool MainWindowProc(platform::WindowHandle window, const platform::Message& message);

// The tree item selected again when the main window is next activated on the Song Library tab
// (a dialog that chose it while the main window was inactive).
void RememberLibraryTreeItem(TreeItemHandle item);

// Back to a run's start: no tab control, menus or remembered tree item, fonts not made, the
// exit sequence not run.
void ResetMainWindowState();

// The exit sequence: the save question for a changed library, `viewOrder` stored, the
// preferences saved, the tables freed. Runs once per run.
void ShutDown();
