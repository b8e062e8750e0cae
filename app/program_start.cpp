#include "program_start.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/device_config.h"
#include "platform/qt/qt_single_instance.h"
#include "shell/device_start.h"
#include "shell/main_window.h"

int RunProgramWindow(int argc, char** argv, const WindowOptions& options) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  std::string root;
  std::string registry;
  std::string card;
  std::string error;
  if (!platform::TakeDeviceOptions(arguments, root, registry, error) ||
      !platform::TakeCardOption(arguments, card, error)) {
    std::fprintf(stderr, "marrowtune: %s\n", error.c_str());
    return 2;
  }
  platform::DeviceConfig device = platform::ResolveDeviceConfig(root, registry);
  device.card = platform::ResolveCardOption(card);
  if (int status = StartDevice(device, "marrowtune")) return status;
  if (options.noTagCache) platform::SetTagCacheFile({});
  platform::InstallInstanceChannel(platform::qt::MakeLocalSocketInstanceChannel());
  // A screenshot run ends by itself: it offers nothing that waits for the user.
  int code = RunMarrowtune({.preferencesAtStart = options.preferencesAtStart,
                            .offerMusicFolder = options.qt.screenshot.empty()});
  platform::InstallInstanceChannel(nullptr);
  return code;
}
