#pragma once
// The window program's command-line options.

#include <string>

#include "platform/qt/qt_window.h"

struct WindowOptions {
  platform::qt::QtRunOptions qt;
  std::string galleryFolder;  // --gallery DIR: render every dialog and the main screen as PNGs
  bool help = false;
  bool preferencesAtStart = false;  // --preferences-at-start: as if Down were held at start
  bool noTagCache = false;          // --no-tag-cache: every rebuild reads every song file
};

// Reads --scale N, --screen WxH, --screenshot FILE, --gallery DIR, --preferences-at-start,
// --no-tag-cache, --io-threads N (set at once) and --help; other
// arguments are left for the rest of the program (--root, --registry). False, with a message on standard error, when
// an option of these is malformed.
bool ParseWindowOptions(int argc, char** argv, WindowOptions& options);
void PrintWindowUsage();
