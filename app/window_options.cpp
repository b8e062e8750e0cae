/*
 * Turns the command line into WindowOptions and prints the usage text. ParseWindowOptions walks
 * the arguments once from left to right, and an option with a value takes the argument after it.
 * The numeric helpers write their results only when the whole text is valid. Unknown arguments are
 * passed over silently, and a repeated option replaces its earlier value.
 */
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
  // The end check refuses trailing text and from_chars refuses an empty, overflowing or space-led
  // one: "2" gives 2, while "2x", " 2" and "9" leave scale unchanged.
  if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > 8) {
    return false;
  }
  scale = value;
  return true;
}

// "WxH" in device pixels, at least 240 by 320 and at most 4096 either way.
bool ReadScreen(std::string_view text, int& width, int& height) {
  size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  int w = 0;
  int h = 0;
  // For "480x640" x is 3, so the width is read from characters 0 to 2 and the height from 4 on.
  // "320x240" fails because the height minimum is 320.
  auto [wEnd, wError] = std::from_chars(text.data(), text.data() + x, w);
  auto [hEnd, hError] = std::from_chars(text.data() + x + 1, text.data() + text.size(), h);
  if (wError != std::errc() || hError != std::errc() || wEnd != text.data() + x ||
      hEnd != text.data() + text.size() || w < 240 || h < 320 || w > 4096 || h > 4096) {
    return false;
  }
  width = w;
  height = h;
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
      // Testing hasValue first keeps ++i from stepping past the last argument.
      if (!hasValue || !platform::ParseIoThreads(argv[++i], threads)) {
        std::fprintf(stderr, "marrowtune: --io-threads takes a whole number from 1 to 8\n");
        return false;
      }
      // Stays set even when a later option is malformed and the parse returns false.
      platform::SetIoThreads(threads);
    } else if (argument == "--scale") {
      if (!hasValue || !ReadScale(argv[++i], options.qt.scale)) {
        std::fprintf(stderr, "marrowtune: --scale takes a whole number from 1 to 8\n");
        return false;
      }
    } else if (argument == "--screen") {
      if (!hasValue || !ReadScreen(argv[++i], options.qt.screenWidth, options.qt.screenHeight)) {
        std::fprintf(stderr, "marrowtune: --screen takes WIDTHxHEIGHT, at least 240x320\n");
        return false;
      }
    } else if (argument == "--screenshot" || argument == "--gallery") {
      if (!hasValue) {
        // i has not moved yet, so argv[i] is still the option's own name.
        std::fprintf(stderr, "marrowtune: %s takes a file or folder name\n", argv[i]);
        return false;
      }
      (argument == "--gallery" ? options.galleryFolder : options.qt.screenshot) = argv[++i];
    }
  }
  // Done after the loop, so the position of --gallery on the command line does not matter.
  if (!options.galleryFolder.empty()) options.qt.show = false;
  return true;
}

// Repeats the limits checked above, so the two must change together; --root, --card and --registry
// are listed though this parser passes over them.
void PrintWindowUsage() {
  std::printf(
      "Usage: marrowtune [--root DIR] [--card DIR] [--registry FILE] [--scale N]\n"
      "                  [--screen WxH] [--screenshot FILE] [--gallery DIR]\n"
      "                  [--preferences-at-start] [--no-tag-cache] [--io-threads N]\n"
      "  --root DIR         an existing folder as the device's \"\\\" (default: the program's own)\n"
      "  --card DIR         the folder of your music as \"\\Storage Card\" for this run\n"
      "  --scale N          draw the device screen N times as large (1 to 8)\n"
      "  --screen WxH       a device screen of W by H pixels (240x320; VGA is 480x640)\n"
      "  --screenshot FILE  save a PNG of the screen once it is up and idle, then quit\n"
      "  --gallery DIR      save every dialog and the main screen as PNGs into DIR\n"
      "  --preferences-at-start  offer the Preferences at start, as holding Down does\n"
      "  --no-tag-cache     read every song file in a rebuild; keep no tag cache\n"
      "  --io-threads N     threads that open and read song files ahead of a rebuild (1 to 8;\n"
      "                     1: on the program's own thread; default: the cores, at most 8)\n");
}
