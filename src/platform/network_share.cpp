#include "platform/network_share.h"

#include <algorithm>

#include "platform/code_page.h"
#include "platform/registry.h"

namespace platform {

namespace {

bool IsValidShareName(std::u16string_view name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  return std::none_of(name.begin(), name.end(), [](char16_t c) {
    return c == u'\\' || c == u'/' || c < 0x20 || c == 0x7F;
  });
}

}  // namespace

bool NetworkRootPresent() {
  RegistryKey key = OpenRegistryKey(kRedirectorKey);
  std::optional<uint32_t> value = key ? key.ReadDword(kRegisterFSRoot) : std::nullopt;
  return value.value_or(0) != 0;
}

bool MapNetworkShare(std::u16string_view name, const std::filesystem::path& hostFolder) {
  std::error_code error;
  if (!IsValidShareName(name) || !std::filesystem::is_directory(hostFolder, error)) return false;
  std::filesystem::path absolute = std::filesystem::absolute(hostFolder, error);
  if (error) return false;
  RegistryKey key = CreateRegistryKey(kNetworkMappingsKey);
  if (!key) return false;
  key.WriteString(name, NarrowToWide(absolute.string()));
  key.Close();
  return true;
}

bool UnmapNetworkShare(std::u16string_view name) {
  RegistryKey key = OpenRegistryKey(kNetworkMappingsKey);
  if (!key || !key.ReadString(name)) return false;
  key.DeleteValue(name);
  key.Close();
  return true;
}

std::vector<NetworkShare> NetworkShares() {
  std::vector<NetworkShare> shares;
  RegistryKey key = OpenRegistryKey(kNetworkMappingsKey);
  if (!key) return shares;
  for (const std::u16string& name : key.ValueNames()) {
    if (!IsValidShareName(name)) continue;
    if (std::optional<std::u16string> folder = key.ReadString(name)) {
      shares.push_back({name, std::filesystem::path(WideToNarrow(*folder))});
    }
  }
  std::sort(shares.begin(), shares.end(), [](const NetworkShare& a, const NetworkShare& b) {
    std::u16string x = UpperCase(a.name), y = UpperCase(b.name);
    return x != y ? x < y : a.name < b.name;
  });
  return shares;
}

std::optional<std::filesystem::path> NetworkShareFolder(std::u16string_view name) {
  if (!IsValidShareName(name)) return std::nullopt;
  RegistryKey key = OpenRegistryKey(kNetworkMappingsKey);
  std::optional<std::u16string> folder = key ? key.ReadString(name) : std::nullopt;
  if (!folder) return std::nullopt;
  return std::filesystem::path(WideToNarrow(*folder));
}

}  // namespace platform
