/*
 * Turns command-line options, environment variables and XDG base folders into the device's root,
 * registry, card and tag-cache paths, then puts them into effect. The Take functions strip their
 * options from the argument list, and the Resolve functions fall back to the environment when an
 * option is empty. ResolveDeviceConfig does not fill in the card, so a caller stores
 * ResolveCardOption's result in the config before ApplyDeviceConfig. That last step checks the
 * folders first and installs the settings after, including the tag-cache path kept here.
 */
#include "platform/device_config.h"

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/device_folders.h"
#include "platform/file_system.h"
#include "platform/registry.h"
#include "platform/storage_card.h"

namespace platform {

namespace {

// An unset variable and an empty one give the same empty string, so callers test only for empty.
std::string Environment(const char* name) {
  const char* value = getenv(name);
  return value ? std::string(value) : std::string();
}

// An XDG base folder: the variable when it holds an absolute path, else the fallback below
// the home folder.
std::filesystem::path XdgFolder(const char* variable, const char* fallback) {
  std::filesystem::path value = Environment(variable);
  if (!value.empty() && value.is_absolute()) return value;
  return HomeFolder() / fallback;
}

// A relative path is taken from the working directory at the time of the call. Dots are folded by
// text alone, so /a/b/../c becomes /a/c even where b is a symbolic link.
std::filesystem::path Absolute(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.lexically_normal();
}

// "--name value" or "--name=value" at arguments[i]; removes it and stores the value.
enum class Taken { No, Yes, MissingValue };

Taken TakeOption(std::vector<std::string>& arguments, size_t i, const std::string& name,
                 std::string& value) {
  const std::string& argument = arguments[i];
  if (argument == name) {
    // A name with nothing after it stays in the list, and `value` keeps what it held.
    if (i + 1 >= arguments.size()) return Taken::MissingValue;
    value = arguments[i + 1];
    arguments.erase(arguments.begin() + i, arguments.begin() + i + 2);
    return value.empty() ? Taken::MissingValue : Taken::Yes;
  }
  // The "=" is part of the prefix, so --rooted=x is not taken for --root.
  if (argument.rfind(name + "=", 0) == 0) {
    // Copied out before the erase, since `argument` refers to the element being removed.
    value = argument.substr(name.size() + 1);
    arguments.erase(arguments.begin() + i);
    return value.empty() ? Taken::MissingValue : Taken::Yes;
  }
  return Taken::No;
}

}  // namespace

// An empty HOME counts as unset; the user's password entry comes next, then the temporary folder.
std::filesystem::path HomeFolder() {
  std::string home = Environment("HOME");
  if (!home.empty()) return home;
  if (const passwd* entry = getpwuid(getuid())) return entry->pw_dir;
  return std::filesystem::temp_directory_path();
}

bool TakeDeviceOptions(std::vector<std::string>& arguments, std::string& rootOption,
                       std::string& registryOption, std::string& error) {
  size_t i = 0;
  while (i < arguments.size()) {
    if (arguments[i] == "--") break;
    Taken root = TakeOption(arguments, i, "--root", rootOption);
    if (root == Taken::MissingValue) {
      error = "--root needs a folder";
      return false;
    }
    // The index stays put because the erase moved the next argument into place: from {--root, /d,
    // a} at 0, "a" is now at 0. A repeated option therefore overwrites the earlier value.
    if (root == Taken::Yes) continue;
    Taken registry = TakeOption(arguments, i, "--registry", registryOption);
    if (registry == Taken::MissingValue) {
      error = "--registry needs a file";
      return false;
    }
    if (registry == Taken::Yes) continue;
    ++i;
  }
  return true;
}

bool TakeCardOption(std::vector<std::string>& arguments, std::string& cardOption,
                    std::string& error) {
  for (size_t i = 0; i < arguments.size() && arguments[i] != "--"; ++i) {
    Taken card = TakeOption(arguments, i, "--card", cardOption);
    if (card == Taken::MissingValue) {
      error = "--card needs a folder";
      return false;
    }
    // The first card ends the search; a later --card stays in the list.
    if (card == Taken::Yes) break;
  }
  return true;
}

// An empty result means no card.
std::filesystem::path ResolveCardOption(const std::string& cardOption) {
  std::string card = !cardOption.empty() ? cardOption : Environment("MARROWTUNE_CARD");
  return card.empty() ? std::filesystem::path() : Absolute(card);
}

DeviceConfig ResolveDeviceConfig(const std::string& rootOption, const std::string& registryOption) {
  DeviceConfig config;
  std::string root = !rootOption.empty() ? rootOption : Environment("MARROWTUNE_ROOT");
  // A root from the environment counts as given too, so ApplyDeviceConfig will not create it.
  config.rootGiven = !root.empty();
  config.root = !root.empty() ? std::filesystem::path(root)
                              : XdgFolder("XDG_DATA_HOME", ".local/share") / "marrowtune" / "device";
  std::string registry =
      !registryOption.empty() ? registryOption : Environment("MARROWTUNE_REGISTRY");
  config.registry = !registry.empty()
                        ? std::filesystem::path(registry)
                        : XdgFolder("XDG_CONFIG_HOME", ".config") / "marrowtune" / "registry.reg";
  config.root = Absolute(config.root);
  config.registry = Absolute(config.registry);
  // A registry of its own (a test, a second device) gets a tag cache of its own.
  config.tagCache = !registry.empty()
                        ? std::filesystem::path(config.registry.string() + ".tag-cache")
                        : XdgFolder("XDG_CACHE_HOME", ".cache") / "marrowtune" / "tag-cache";
  return config;
}

bool NamedRootMissing(const DeviceConfig& config) {
  std::error_code code;
  // A root whose status cannot be read also counts as missing, as exists() returns false on an
  // error.
  return config.rootGiven && !std::filesystem::exists(config.root, code);
}

bool ApplyDeviceConfig(const DeviceConfig& config, std::string& error, DeviceStart* start) {
  DeviceStart ignored;
  DeviceStart& report = start ? *start : ignored;
  report = {};
  std::error_code code;
  if (NamedRootMissing(config)) {
    // A mistyped root is never made: only the program's own default device is.
    report.rootMissing = true;
    error = "the device root " + config.root.string() + " does not exist";
    return false;
  }
  // A failure here is caught by the folder check that follows.
  if (!config.rootGiven) std::filesystem::create_directories(config.root, code);
  if (!std::filesystem::is_directory(config.root, code)) {
    error = "the device root " + config.root.string() + " is not a folder and cannot be made";
    return false;
  }
  if (!config.card.empty() && !std::filesystem::is_directory(config.card, code)) {
    error = "the storage card " + config.card.string() + " is not a folder";
    return false;
  }
  // Nothing is installed before this point, so a false return leaves the earlier root, registry
  // and card settings in force.
  SetDeviceRoot(config.root);
  LoadRegistry(config.registry);
  SetStorageCardForRun(config.card.empty() ? std::nullopt
                                           : std::optional<std::filesystem::path>(config.card));
  // The outcome goes only into the report; the call still returns true.
  report.madeFolders = MakeDeviceFolders(report.failedFolder);
  SetTagCacheFile(config.tagCache);
  return true;
}

std::filesystem::path DataHomeFolder() { return XdgFolder("XDG_DATA_HOME", ".local/share"); }

// Returns an empty path when the folder cannot be had.
std::filesystem::path HostCopyFolder() {
  std::filesystem::path runtime = Environment("XDG_RUNTIME_DIR");
  std::filesystem::path base = !runtime.empty() && runtime.is_absolute()
                                   ? runtime
                                   : XdgFolder("XDG_CACHE_HOME", ".cache");
  std::filesystem::path folder = base / "marrowtune";
  std::error_code code;
  // True only when the folder was newly made, so an existing one keeps its permissions; a new one
  // is cut down to owner access.
  if (std::filesystem::create_directories(folder, code)) {
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, code);
  }
  return std::filesystem::is_directory(folder, code) ? folder : std::filesystem::path();
}

namespace {
std::filesystem::path tagCacheFile;
}  // namespace

// The reference follows later SetTagCacheFile calls; the path is empty until the first.
const std::filesystem::path& TagCacheFile() { return tagCacheFile; }
void SetTagCacheFile(const std::filesystem::path& file) { tagCacheFile = file; }

void MakeTagCacheFolder() {
  std::error_code ignored;
  // An empty path or a bare file name has no parent to make.
  if (tagCacheFile.has_parent_path()) {
    std::filesystem::create_directories(tagCacheFile.parent_path(), ignored);
  }
}

}  // namespace platform
