#pragma once
// The network root "\NETWORK": present while the redirector value "RegisterFSRoot" under
// "HKEY_LOCAL_MACHINE\Comm\Redir" is non-zero; each mapped share is a host folder that appears
// as "\NETWORK\<name>". Mappings are kept in the registry store under kNetworkMappingsKey.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The device name of the network root, and the name it is listed under in "\".
inline constexpr std::u16string_view kNetworkRootName = u"NETWORK";
inline constexpr std::u16string_view kNetworkListedName = u"Network";
// The redirector's key and the value that publishes mapped shares under "\NETWORK".
inline constexpr std::u16string_view kRedirectorKey = u"HKEY_LOCAL_MACHINE\\Comm\\Redir";
inline constexpr std::u16string_view kRegisterFSRoot = u"RegisterFSRoot";
inline constexpr std::u16string_view kNetworkMappingsKey =
    u"HKEY_LOCAL_MACHINE\\Comm\\Redir\\Mappings";

struct NetworkShare {
  std::u16string name;
  std::filesystem::path hostFolder;
};

// True while "RegisterFSRoot" is non-zero.
bool NetworkRootPresent();
// Maps `hostFolder` as "\NETWORK\<name>" (replacing a mapping of the same name). False when
// the name is empty or holds "\", "/", NUL or a control character, is "." or "..", or when the
// host folder does not exist.
bool MapNetworkShare(std::u16string_view name, const std::filesystem::path& hostFolder);
bool UnmapNetworkShare(std::u16string_view name);
// The mapped shares, sorted by name.
std::vector<NetworkShare> NetworkShares();
// The host folder of the share named `name` (without regard to case).
std::optional<std::filesystem::path> NetworkShareFolder(std::u16string_view name);

// A host folder as the registry store keeps it (the storage card's too): its UTF-8 text, or
// "bytes:" and its bytes in hex when they are not valid UTF-8; nullopt for a damaged text.
std::u16string StoredHostFolderText(const std::filesystem::path& folder);
std::optional<std::filesystem::path> HostFolderFromStoredText(std::u16string_view text);

}  // namespace platform
