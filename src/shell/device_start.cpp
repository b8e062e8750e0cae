/*
 * Applies the device configuration and reports the outcome on standard error, with a missing root
 * also going through ReportError. Only a failure of ApplyDeviceConfig gives the exit status 1; a
 * folder that could not be made is printed and the result is still 0.
 */
#include "shell/device_start.h"

#include <cstdio>
#include <string>

#include "platform/code_page.h"
#include "text/messages.h"

namespace {

// "\My Documents, \Program Files\Marrowtune\Help\marrowtune.htm and \Windows": each path
// made, without the folders that only lead to the next one.
std::string MadeList(const std::vector<std::u16string>& made) {
  std::vector<std::string> shown;
  for (size_t i = 0; i < made.size(); ++i) {
    // Only the next entry is compared, so a parent must directly precede its child to be dropped.
    // The added backslash keeps "\My" from counting as the parent of "\My Documents".
    const bool leadsOn = i + 1 < made.size() && made[i + 1].starts_with(made[i] + u"\\");
    if (!leadsOn) shown.push_back(platform::WideToNarrow(made[i]));
  }
  std::string text;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (i > 0) text += i + 1 == shown.size() ? " and " : ", ";
    text += shown[i];
  }
  return text;
}

}  // namespace

int StartDevice(const platform::DeviceConfig& config, std::string_view program) {
  std::string error;
  platform::DeviceStart start;
  // The precision for "%.*s" must be an int, and it is needed because a string_view need not end
  // in a zero.
  const int name = static_cast<int>(program.size());
  if (!platform::ApplyDeviceConfig(config, error, &start)) {
    if (start.rootMissing) {
      ReportError(u"Error Finding First File!", 1049);
      std::fprintf(stderr, "%.*s: no device root at %s (--root names an existing folder)\n", name,
                   program.data(), config.root.c_str());
    } else {
      std::fprintf(stderr, "%.*s: %s\n", name, program.data(), error.c_str());
    }
    return 1;
  }
  if (!start.madeFolders.empty()) {
    std::fprintf(stderr, "%.*s: made %s in the device root %s\n", name, program.data(),
                 MadeList(start.madeFolders).c_str(), config.root.c_str());
  }
  if (!start.failedFolder.empty()) {
    std::fprintf(stderr, "%.*s: cannot make %s in the device root %s\n", name, program.data(),
                 platform::WideToNarrow(start.failedFolder).c_str(), config.root.c_str());
  }
  return 0;
}
