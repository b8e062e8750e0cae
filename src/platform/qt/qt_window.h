#pragma once
// The window program's entry into the Qt backend, without Qt types: the program and its tests
// call these and never include Qt themselves.

#include <functional>
#include <string>

#include "platform/ui/ui_types.h"

namespace platform::qt {

struct QtRunOptions {
  int scale = 0;             // whole factor of the device screen; 0: as suits the display
  int screenWidth = 0;       // the device screen in device pixels (0: 240 by 320)
  int screenHeight = 0;
  bool show = true;          // false: the screen is drawn but never shown (gallery, offscreen)
  std::string screenshot;    // when set: saved once the start-up is done and the window idle,
                             // then the program quits
};

// Makes the application (with the scale), installs the Qt backend and message boxes, runs
// `body` and returns its result.
int RunWithQt(int argc, char** argv, const QtRunOptions& options, const std::function<int()>& body);

// Brings every widget up to date with the model now.
void FlushChanges();
// PNG of the whole screen, or of one window or dialog; false when it cannot be written.
bool SaveScreenshot(const std::string& file);
bool SaveWindowScreenshot(WindowHandle window, const std::string& file);

}  // namespace platform::qt
