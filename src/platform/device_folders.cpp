/*
 * Walks a table of device folders, making each one that is missing and the help page right after
 * its folder; the first failure ends the walk and is reported through `failed`.
 */
#include "platform/device_folders.h"

#include "platform/file_system.h"

namespace platform {

namespace {

// A parent stands before its children, because CreateDirectory makes just the last name of a path.
constexpr std::u16string_view kDeviceFolders[] = {
    u"\\My Documents", u"\\Program Files", u"\\Program Files\\Marrowtune",
    u"\\Program Files\\Marrowtune\\Help", u"\\Windows"};

}  // namespace

std::vector<std::u16string> MakeDeviceFolders(std::u16string& failed) {
  std::vector<std::u16string> made;
  failed.clear();
  auto make = [&](std::u16string_view path, bool folder) {
    if (GetFileAttributes(path)) return true;
    std::optional<std::filesystem::path> host = folder ? std::nullopt : ResolveDevicePath(path);
    if (folder ? CreateDirectory(path) : host && WriteHostFile(*host, BuiltInHelpPage())) {
      made.emplace_back(path);
      return true;
    }
    failed = path;
    return false;
  };
  for (std::u16string_view folder : kDeviceFolders) {
    if (!make(folder, true)) return made;
    if (folder.ends_with(u"\\Help") && !make(kHelpPagePath, false)) return made;
  }
  return made;
}

}  // namespace platform
