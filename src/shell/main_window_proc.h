#pragma once
// The procedures of the main window and its three pages, and the work under way, which holds
// a close request until it ends.

#include "platform/ui/ui_types.h"

// Work under way: start-up, a command, or a page handling the user. Long work (reading the
// library file, a scan, a tag rewrite) lets the backend deliver input meanwhile, and a close
// request then must not free the tables under it: it is held until the outermost work ends.
class WorkScope {
 public:
  WorkScope();
  ~WorkScope();
  WorkScope(const WorkScope&) = delete;
  WorkScope& operator=(const WorkScope&) = delete;
};

// A close request (the window's close box, Quit): the exit at once; or, while work is under
// way (start-up, a command, a page handling the user), held until that work ends, and meanwhile
// taken as a tap on the screen, so that a stoppable scan or read asks whether to stop.
void RequestClose();
// A close request is waiting for the work under way to end.
bool CloseHeld();

// The main window's procedure: commands, tab changes, keys, activation, close.
bool MainWindowProc(platform::WindowHandle window, const platform::Message& message);

// The three pages, in the main window when there is one (the command line has none and works
// on the pages alone).
void CreateMainWindowPages();

// A run's start: no close held.
void ForgetHeldClose();
// Back to a run's start: no work under way, no close held.
void ResetWorkUnderWay();
