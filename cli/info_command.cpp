// info: where the device, the registry and the library database file are, and how many songs
// the library file announces.

#include <cstdio>
#include <string>

#include "cli.h"
#include "library/database_file.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "preferences/preferences.h"

namespace {

// Prints one labelled line per location, then leaves the card and the shares to PrintStorageCard
// and PrintNetworkShares. The label column is 18 wide, one more than "Library database:", and
// PrintStorageCard pads to the same width so the values line up.
void PrintLine(const char* label, const std::string& value) {
  std::printf("%-18s%s\n", label, value.c_str());
}

std::string LibraryFileState(const std::u16string& path) {
  platform::File file = platform::CreateFile(path, platform::Access::Read, platform::Share::Read,
                                             platform::Disposition::OpenExisting);
  if (!file) {
    // Fetched right after the failed open, before another call can replace it.
    uint32_t error = platform::LastError();
    if (error == platform::kErrorFileNotFound || error == platform::kErrorPathNotFound) {
      return "not found";
    }
    return "cannot be opened (error " + std::to_string(error) + ")";
  }
  LibraryHeader header = ReadLibraryHeader(file);
  // Tested before the total, which is not to be trusted in a corrupt file.
  if (header.corrupt) return "exists, corrupt (its totals line is missing or does not add up)";
  return "exists, " + std::to_string(header.total) + (header.total == 1 ? " song" : " songs");
}

}  // namespace

// A missing or corrupt library file is reported as a state, not a failure, so the status stays 0.
int RunInfo(CliContext& context) {
  if (!context.arguments.empty()) {
    return UsageError(CliCommands()[0], "unexpected argument " + context.arguments.front());
  }
  const std::u16string& path = Preferences.defaultPath;
  PrintLine("Device root:", context.device.root.string());
  PrintLine("Registry file:", context.device.registry.string());
  PrintLine("Library database:", platform::WideToNarrow(path));
  std::optional<std::filesystem::path> host = platform::ResolveDevicePath(path);
  PrintLine("Host file:", host ? host->string() : "(cannot be resolved)");
  PrintLine("Library file:", LibraryFileState(path));
  PrintStorageCard();
  PrintNetworkShares();
  return 0;
}
