// marrowtune-cli: the program's work without a screen.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli.h"
#include "platform/device_config.h"
#include "platform/io_pool.h"
#include "platform/store_lock.h"
#include "platform/ui/message_box.h"
#include "preferences/preferences.h"
#include "shell/device_start.h"
#include "shell/program_state.h"

namespace {

constexpr size_t kUsageColumn = 22;

void PrintHelp() {
  std::printf(
      "usage: marrowtune-cli [--root DIR] [--card DIR] [--registry FILE] COMMAND [ARGUMENTS]\n"
      "\n"
      "Options:\n"
      "  --root DIR       the host folder that stands for the device's \"\\\"\n"
      "                   (default $MARROWTUNE_ROOT, else $XDG_DATA_HOME/marrowtune/device)\n"
      "  --card DIR       the host folder of your music, as \"\\Storage Card\" for this run\n"
      "                   (default $MARROWTUNE_CARD, else the one stored by `card DIR`)\n"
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

// A run whose printing failed (a full disk, a closed pipe) is a failure too; a failed run or a
// usage error keeps its own status.
int WithOutputChecked(int status) {
  const bool printed = std::fflush(stdout) == 0 && !std::ferror(stdout);
  if (!printed) std::fprintf(stderr, "marrowtune-cli: the output could not be written\n");
  const bool written = printed && std::fflush(stderr) == 0 && !std::ferror(stderr);
  return status == 0 && !written ? 1 : status;
}

// Holds the store's lock for a run that may change it. False (with the message) when the
// window runs on the same registry.
bool LockStoreFor(const CliCommand& command, const CliContext& context, platform::StoreLock& lock) {
  if (command.leavesStoreAlone && command.leavesStoreAlone(context.arguments)) return true;
  const auto result = lock.Acquire(context.device.registry, [] {
    std::fprintf(stderr, "marrowtune-cli: waiting for another run on this registry to end\n");
  });
  if (result != platform::StoreLockResult::WindowOpen) return true;
  std::fprintf(stderr,
               "marrowtune-cli: Marrowtune is open on %s; while it runs it alone changes the "
               "library and the preferences: close it first\n",
               context.device.registry.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  std::string rootOption, registryOption, cardOption, error;
  if (!platform::TakeDeviceOptions(arguments, rootOption, registryOption, error) ||
      !platform::TakeCardOption(arguments, cardOption, error)) {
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
    return WithOutputChecked(0);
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
  context.device.card = platform::ResolveCardOption(cardOption);
  context.arguments.assign(arguments.begin() + 1, arguments.end());
  platform::StoreLock lock;
  // A mistyped root is refused below, with no lock file made beside the registry either.
  if (!platform::NamedRootMissing(context.device) && !LockStoreFor(*command, context, lock)) {
    return 1;
  }
  platform::EchoMessagesToStandardError(true);
  if (int status = StartDevice(context.device, "marrowtune-cli")) return status;
  if (noTagCache) platform::SetTagCacheFile({});
  InstallProgramHooks();
  DetectPlatform();
  LoadPreferences();
  const int status = WithOutputChecked(command->run(context));
  // The command has written everything it keeps; the tables and the rest of the program's
  // memory go with the process instead of being freed record by record (about 3% of a rebuild
  // at 100,000 songs). The lock goes with it too.
  std::_Exit(status);
}
