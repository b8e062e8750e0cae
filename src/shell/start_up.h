#pragma once
// The program's start-up, the message loop and the run as a whole.

#include <functional>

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
