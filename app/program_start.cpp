#include "program_start.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/device_config.h"
#include "platform/qt/qt_single_instance.h"
#include "platform/registry.h"
#include "platform/ui/ui_model.h"
#include "shell/device_start.h"
#include "shell/main_window.h"
#include "shell/start_up.h"

namespace {

// The size of the device screen is the window's own: kept beside the preferences of the
// registry file, so each registry file (each user store) has its own.
constexpr std::u16string_view kWindowKey = u"HKEY_LOCAL_MACHINE\\Software\\Vorn\\Marrowtune\\Window";

void RestoreScreenSize() {
  platform::RegistryKey key = platform::OpenRegistryKey(kWindowKey);
  if (!key) return;
  std::optional<uint32_t> width = key.ReadDword(u"screenWidth");
  std::optional<uint32_t> height = key.ReadDword(u"screenHeight");
  if (width && height && *width <= 4096 && *height <= 4096) {
    platform::SetScreenSize(static_cast<int>(*width), static_cast<int>(*height));
  }
}

// Written only when changed: a second start that just brought the running window to the
// front writes nothing over the running one's store.
void RememberScreenSize() {
  auto width = static_cast<uint32_t>(platform::ScreenWidth());
  auto height = static_cast<uint32_t>(platform::ScreenHeight());
  if (platform::RegistryKey stored = platform::OpenRegistryKey(kWindowKey)) {
    if (stored.ReadDword(u"screenWidth") == width && stored.ReadDword(u"screenHeight") == height) {
      return;
    }
  }
  platform::RegistryKey key = platform::CreateRegistryKey(kWindowKey);
  key.WriteDword(u"screenWidth", width);
  key.WriteDword(u"screenHeight", height);
}

}  // namespace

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
  if (options.qt.screenWidth == 0) RestoreScreenSize();
  // A screenshot run ends by itself: it offers nothing that waits for the user.
  int code = RunMarrowtune({.preferencesAtStart = options.preferencesAtStart,
                            .offerMusicFolder = options.qt.screenshot.empty()});
  RememberScreenSize();
  platform::InstallInstanceChannel(nullptr);
  return code;
}
