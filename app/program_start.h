#pragma once
// The window program's own run: the device and registry of the options, the single-instance
// channel, then start-up, the message loop and the exit sequence.

#include "window_options.h"

// Inside the Qt application. Returns the exit code.
int RunProgramWindow(int argc, char** argv, const WindowOptions& options);
