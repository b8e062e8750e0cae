#include "window_options.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/io_pool.h"

namespace {

bool ReadScale(std::string_view text, int& scale) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > 8) {
    return false;
  }
  scale = value;
  return true;
}

}  // namespace

bool ParseWindowOptions(int argc, char** argv, WindowOptions& options) {
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    bool hasValue = i + 1 < argc;
    if (argument == "--help" || argument == "-h") {
      options.help = true;
    } else if (argument == "--preferences-at-start") {
      options.preferencesAtStart = true;
    } else if (argument == "--no-tag-cache") {
      options.noTagCache = true;
    } else if (argument == "--io-threads") {
      int threads = 0;
      if (!hasValue || !platform::ParseIoThreads(argv[++i], threads)) {
        std::fprintf(stderr, "marrowtune: --io-threads takes a whole number from 1 to 8\n");
        return false;
      }
      platform::SetIoThreads(threads);
    } else if (argument == "--scale") {
      if (!hasValue || !ReadScale(argv[++i], options.qt.scale)) {
        std::fprintf(stderr, "marrowtune: --scale takes a whole number from 1 to 8\n");
        return false;
      }
    } else if (argument == "--screenshot" || argument == "--gallery") {
      if (!hasValue) {
        std::fprintf(stderr, "marrowtune: %s takes a file or folder name\n", argv[i]);
        return false;
      }
      (argument == "--gallery" ? options.galleryFolder : options.qt.screenshot) = argv[++i];
    }
  }
  if (!options.galleryFolder.empty()) options.qt.show = false;
  return true;
}

void PrintWindowUsage() {
  std::printf(
      "Usage: marrowtune [--root DIR] [--registry FILE] [--scale N] [--screenshot FILE]\n"
      "                  [--gallery DIR] [--preferences-at-start] [--no-tag-cache]\n"
      "                  [--io-threads N]\n"
      "  --scale N          draw the 240 by 320 screen N times as large (1 to 8)\n"
      "  --screenshot FILE  save a PNG of the screen once it is up and idle, then quit\n"
      "  --gallery DIR      save every dialog and the main screen as PNGs into DIR\n"
      "  --preferences-at-start  offer the Preferences at start, as holding Down does\n"
      "  --no-tag-cache     read every song file in a rebuild; keep no tag cache\n"
      "  --io-threads N     threads that open and read song files ahead of a rebuild (1 to 8;\n"
      "                     1: on the program's own thread; default: the cores, at most 8)\n");
}
