// marrowtune-cli: the program's work without a screen.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli.h"
#include "platform/device_config.h"
#include "platform/io_pool.h"
#include "platform/ui/message_box.h"
#include "preferences/preferences.h"
#include "shell/program_state.h"

namespace {

constexpr size_t kUsageColumn = 22;

void PrintHelp() {
  std::printf(
      "usage: marrowtune-cli [--root DIR] [--registry FILE] COMMAND [ARGUMENTS]\n"
      "\n"
      "Options:\n"
      "  --root DIR       the host folder that stands for the device's \"\\\"\n"
      "                   (default $MARROWTUNE_ROOT, else $XDG_DATA_HOME/marrowtune/device)\n"
      "  --registry FILE  the registry file holding the preferences\n"
      "                   (default $MARROWTUNE_REGISTRY, else\n"
      "                   $XDG_CONFIG_HOME/marrowtune/registry.reg)\n"
      "  --no-tag-cache   read every song file in a rebuild and keep no tag cache\n"
      "                   (the cache: FILE.tag-cache beside a --registry FILE, else\n"
      "                   $XDG_CACHE_HOME/marrowtune/tag-cache)\n"
      "  --io-threads N   threads that open and read song files ahead of a rebuild\n"
      "                   (1 to 8; 1 reads on the program's own thread; default: the\n"
      "                   cores, at most 8)\n"
      "  --help           this text\n"
      "\n"
      "Commands:\n");
  for (const CliCommand& command : CliCommands()) {
    std::string line = std::string(command.name);
    if (!command.usage.empty()) line += " " + std::string(command.usage);
    // A long usage gets a line of its own, the summary below it.
    if (line.size() > kUsageColumn) {
      std::printf("  %s\n", line.c_str());
      line.clear();
    }
    std::printf("  %-*s %.*s\n", int(kUsageColumn), line.c_str(), int(command.summary.size()),
                command.summary.data());
  }
  std::printf("\nMessages are printed to standard error and answered with their default button.\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  std::string rootOption, registryOption, error;
  if (!platform::TakeDeviceOptions(arguments, rootOption, registryOption, error)) {
    std::fprintf(stderr, "marrowtune-cli: %s\n", error.c_str());
    return 2;
  }
  const bool noTagCache = TakeFlag(arguments, "--no-tag-cache");
  std::string ioThreads;
  if (TakeOptionValue(arguments, "--io-threads", ioThreads)) {
    int threads = 0;
    if (!platform::ParseIoThreads(ioThreads, threads)) {
      std::fprintf(stderr, "marrowtune-cli: --io-threads takes a whole number from 1 to 8\n");
      return 2;
    }
    platform::SetIoThreads(threads);
  }
  if (TakeFlag(arguments, "--help") || TakeFlag(arguments, "-h")) {
    PrintHelp();
    return 0;
  }
  if (arguments.empty()) {
    std::fprintf(stderr, "marrowtune-cli: no command given (see --help)\n");
    return 2;
  }
  const CliCommand* command = FindCliCommand(arguments.front());
  if (!command) {
    std::fprintf(stderr, "marrowtune-cli: unknown command \"%s\" (see --help)\n",
                 arguments.front().c_str());
    return 2;
  }
  CliContext context;
  context.device = platform::ResolveDeviceConfig(rootOption, registryOption);
  context.arguments.assign(arguments.begin() + 1, arguments.end());
  if (!platform::ApplyDeviceConfig(context.device, error)) {
    std::fprintf(stderr, "marrowtune-cli: %s\n", error.c_str());
    return 1;
  }
  if (noTagCache) platform::SetTagCacheFile({});
  platform::EchoMessagesToStandardError(true);
  InstallProgramHooks();
  DetectPlatform();
  LoadPreferences();
  const int status = command->run(context);
  // The command has written everything it keeps; the tables and the rest of the program's
  // memory go with the process instead of being freed record by record (about 3% of a rebuild
  // at 100,000 songs). Only what is printed still waits in the streams' buffers.
  std::fflush(nullptr);
  std::_Exit(status);
}
