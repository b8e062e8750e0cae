// card, help and the storage card's line of info: the music folder bound as "\Storage Card",
// and the help page opened as the Help command opens it.

#include <cstdio>
#include <filesystem>
#include <string>

#include "cli.h"
#include "platform/code_page.h"
#include "platform/shell_execution.h"
#include "platform/storage_card.h"
#include "preferences/preferences.h"

// Binds, removes or prints the host folder that stands for the storage card, and opens the help
// page. RunCard without arguments hands over to PrintStorageCard, which info calls too; with one
// argument it changes the binding kept in the registry file. Wrong usage ends with status 2, an
// operation that fails with 1.
int RunCard(CliContext& context) {
  const CliCommand& command = CommandNamed("card");
  if (context.arguments.empty()) {
    PrintStorageCard();
    return 0;
  }
  if (context.arguments.size() != 1) return UsageError(command, "expects one folder or --remove");
  const std::string& argument = context.arguments[0];
  if (argument == "--remove") {
    // Asked first, so that a failed removal below can be put down to the registry file and not to
    // a missing binding.
    if (!platform::StoredStorageCard()) {
      std::fprintf(stderr, "marrowtune-cli: no storage card is stored\n");
      return 1;
    }
    if (!platform::RemoveStoredStorageCard()) {
      std::fprintf(stderr, "marrowtune-cli: the registry file %s cannot be written\n",
                   context.device.registry.c_str());
      return 1;
    }
    std::printf("Removed the storage card\n");
    return 0;
  }
  std::error_code error;
  // With an error_code the check does not throw: a path that cannot be examined gives false and
  // ends in the same message.
  if (!std::filesystem::is_directory(argument, error)) {
    std::fprintf(stderr, "marrowtune-cli: cannot bind \"%s\" as the storage card: no such folder\n",
                 argument.c_str());
    return 1;
  }
  if (!platform::StoreStorageCard(argument)) {
    std::fprintf(stderr, "marrowtune-cli: the registry file %s cannot be written\n",
                 context.device.registry.c_str());
    return 1;
  }
  // Read back from the store, so the line printed shows the binding as kept, not the argument as
  // typed.
  std::optional<std::filesystem::path> stored = platform::StoredStorageCard();
  std::printf("Bound \\%s to %s\n", platform::WideToNarrow(platform::kStorageCardName).c_str(),
              stored ? stored->c_str() : "");
  return 0;
}

// A card given for this run wins over the stored one, which is looked up only without it.
void PrintStorageCard() {
  const std::optional<std::filesystem::path>& forRun = platform::StorageCardForRun();
  std::optional<std::filesystem::path> folder = forRun ? forRun : platform::StoredStorageCard();
  std::string line = "none (marrowtune-cli card DIR binds the folder of your music)";
  if (folder) {
    line = "\\" + platform::WideToNarrow(platform::kStorageCardName) + " = " + folder->string() +
           (forRun ? " (for this run)" : "");
    // The binding is still printed when its folder is gone, so the user sees which path to restore
    // or rebind.
    if (!platform::StorageCardFolder()) line += " (the folder is not there)";
  }
  std::printf("%-18s%s\n", "Storage card:", line.c_str());
}

int RunHelp(CliContext& context) {
  if (!context.arguments.empty()) return UsageError(CommandNamed("help"), "takes no arguments");
  const std::string page = platform::WideToNarrow(Preferences.defaultHelpPath);
  if (!platform::OpenDocument(Preferences.defaultHelpPath)) {
    std::fprintf(stderr, "marrowtune-cli: cannot open the help page %s\n", page.c_str());
    return 1;
  }
  std::printf("Opened %s\n", page.c_str());
  return 0;
}
