// map, unmap and the network lines of info: the shares that appear as "\NETWORK\<name>".

#include <cstdio>
#include <filesystem>
#include <string>

#include "cli.h"
#include "platform/code_page.h"
#include "platform/network_share.h"
#include "platform/registry.h"

namespace {

// RunMap calls this once a mapping has succeeded, as it does not test for the root beforehand: a
// share can be mapped while the folder is still hidden. It prints nothing when the root is
// present.
void PrintRedirectorNote() {
  if (platform::NetworkRootPresent()) return;
  std::printf("\"\\NETWORK\" appears once RegisterFSRoot is set: switch on a \"Net\" box in the "
              "Preferences.\n");
}

}  // namespace

int RunMap(CliContext& context) {
  // A wrong count ends with 2 from UsageError, a refused mapping below with 1, so a script can
  // tell the two apart.
  if (context.arguments.size() != 2) {
    return UsageError(CommandNamed("map"), "expects a share name and a folder");
  }
  const std::string& name = context.arguments[0];
  std::filesystem::path folder = context.arguments[1];
  if (!platform::MapNetworkShare(platform::NarrowToWide(name), folder)) {
    std::fprintf(stderr,
                 "marrowtune-cli: cannot map \"%s\": a share name may not hold \"\\\" or \"/\", "
                 "and the folder must exist\n",
                 name.c_str());
    return 1;
  }
  // The folder is looked up again by name, so the message shows what the lookup returns and not
  // the argument as typed. The result may be empty; the "" then keeps a valid string behind %s.
  std::optional<std::filesystem::path> mapped =
      platform::NetworkShareFolder(platform::NarrowToWide(name));
  std::printf("Mapped \\NETWORK\\%s to %s\n", name.c_str(), mapped ? mapped->c_str() : "");
  PrintRedirectorNote();
  return RegistrySavedStatus();
}

int RunUnmap(CliContext& context) {
  if (context.arguments.size() != 1) return UsageError(CommandNamed("unmap"), "expects a share name");
  const std::string& name = context.arguments[0];
  if (!platform::UnmapNetworkShare(platform::NarrowToWide(name))) {
    std::fprintf(stderr, "marrowtune-cli: no share is mapped as \"%s\"\n", name.c_str());
    return 1;
  }
  std::printf("Unmapped \\NETWORK\\%s\n", name.c_str());
  return RegistrySavedStatus();
}

void PrintNetworkShares() {
  std::printf("%-18s%s\n", "Network folder:",
              platform::NetworkRootPresent() ? "shown (RegisterFSRoot is set)"
                                             : "hidden (RegisterFSRoot is not set)");
  std::vector<platform::NetworkShare> shares = platform::NetworkShares();
  if (shares.empty()) std::printf("%-18s%s\n", "Network shares:", "none");
  for (const platform::NetworkShare& share : shares) {
    // Labels are padded to 18 columns: "Network share:" has 14 characters, so four spaces follow.
    // A share named Music prints as \NETWORK\Music.
    std::string device = "\\NETWORK\\" + platform::WideToNarrow(share.name);
    std::printf("%-18s%s = %s\n", "Network share:", device.c_str(), share.hostFolder.c_str());
  }
}
