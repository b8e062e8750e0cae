/*
 * Sets up the device, registry, tag cache and instance channel, in that order, before handing
 * control to RunMarrowtune.
 */
#include "program_start.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/device_config.h"
#include "platform/qt/qt_single_instance.h"
#include "shell/main_window.h"

int RunProgramWindow(int argc, char** argv, const WindowOptions& options) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  std::string root;
  std::string registry;
  std::string error;
  // Applying is skipped when reading the options fails, so `error` holds the message of the step
  // that failed.
  if (!platform::TakeDeviceOptions(arguments, root, registry, error) ||
      !platform::ApplyDeviceConfig(platform::ResolveDeviceConfig(root, registry), error)) {
    std::fprintf(stderr, "marrowtune: %s\n", error.c_str());
    return 2;
  }
  if (options.noTagCache) platform::SetTagCacheFile({});
  platform::InstallInstanceChannel(platform::qt::MakeLocalSocketInstanceChannel());
  int code = RunMarrowtune({.preferencesAtStart = options.preferencesAtStart});
  // Takes the channel away again once the program's run is over.
  platform::InstallInstanceChannel(nullptr);
  return code;
}
