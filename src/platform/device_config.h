#pragma once
// Where the device root and the registry file live on the host: the command-line option when
// given (--root DIR, --registry FILE), else the environment (MARROWTUNE_ROOT,
// MARROWTUNE_REGISTRY), else $XDG_DATA_HOME/marrowtune/device and
// $XDG_CONFIG_HOME/marrowtune/registry.reg.

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

struct DeviceConfig {
  std::filesystem::path root;
  std::filesystem::path registry;
  // The tag cache: beside a registry file given by option or environment
  // ("<registry>.tag-cache"), else $XDG_CACHE_HOME/marrowtune/tag-cache.
  std::filesystem::path tagCache;
  // The root was named (option or environment): it must exist. The default one is made.
  bool rootGiven = false;
  // The storage card for this run (--card DIR, else MARROWTUNE_CARD); empty: the stored one.
  std::filesystem::path card;
};

// What ApplyDeviceConfig found and did besides.
struct DeviceStart {
  bool rootMissing = false;                 // a named root that does not exist: nothing made
  std::vector<std::u16string> madeFolders;  // the device folders it made (device paths)
  std::u16string failedFolder;              // one it could not make (a read-only root)
};

// The tag cache file in use; empty when there is none (switched off, or in tests that set
// none).
const std::filesystem::path& TagCacheFile();
void SetTagCacheFile(const std::filesystem::path& file);
// Makes the folders that are to hold the tag cache file when missing; a failure shows when the
// file is written.
void MakeTagCacheFolder();

// Removes "--root DIR", "--root=DIR", "--registry FILE" and "--registry=FILE" from `arguments`
// (the program name excluded) and stores their values. False, with `error` set, when an option
// lacks its value.
bool TakeDeviceOptions(std::vector<std::string>& arguments, std::string& rootOption,
                       std::string& registryOption, std::string& error);
// Removes "--card DIR" or "--card=DIR" from `arguments` and stores its value. False, with
// `error` set, when it lacks its value.
bool TakeCardOption(std::vector<std::string>& arguments, std::string& cardOption,
                    std::string& error);
// The device root and registry file for the options (empty when not given).
DeviceConfig ResolveDeviceConfig(const std::string& rootOption, const std::string& registryOption);
// The card for the option (MARROWTUNE_CARD when empty), made absolute; empty for none.
std::filesystem::path ResolveCardOption(const std::string& cardOption);
// Sets the device root (the default one made when missing), loads the registry store, binds
// the card given for the run, makes the device folders missing in the root and sets the tag
// cache file. False, with `error` set, when the root is not a folder and cannot be made, when
// a named root does not exist (`start->rootMissing`, and nothing is made), or when the card
// given is not a folder. A device folder that cannot be made is only reported.
bool ApplyDeviceConfig(const DeviceConfig& config, std::string& error,
                       DeviceStart* start = nullptr);
// A root named by option or environment that does not exist (ApplyDeviceConfig refuses it).
bool NamedRootMissing(const DeviceConfig& config);

// The user's home folder: $HOME, else the password database's.
std::filesystem::path HomeFolder();

// The user's folder for the copies made for host programs (the host-path playlists a player
// opens): $XDG_RUNTIME_DIR/marrowtune, else $XDG_CACHE_HOME/marrowtune, made readable by the
// user alone when missing. Empty when it cannot be made.
std::filesystem::path HostCopyFolder();
// $XDG_DATA_HOME, or ~/.local/share when it is unset or not absolute.
std::filesystem::path DataHomeFolder();

}  // namespace platform
