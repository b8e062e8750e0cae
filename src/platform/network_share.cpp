/*
 * Keeps the mapping from share names to host folders as string values in one registry key, the
 * value's name being the share's. Folders go through a text encoding on the way in and its reverse
 * on the way out, so a path that is not valid UTF-8 survives. Nothing is cached: each call opens
 * the key anew. Whether the network root is shown is a separate registry value, which the mapping
 * functions here do not consult.
 */
#include "platform/network_share.h"

#include <algorithm>

#include "platform/code_page.h"
#include "platform/registry.h"

namespace platform {

namespace {

// A share name becomes one name in a device path, so separators and the two dot names would change
// which place the path means.
bool IsValidShareName(std::u16string_view name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  return std::none_of(name.begin(), name.end(), [](char16_t c) {
    return c == u'\\' || c == u'/' || c < 0x20 || c == 0x7F;
  });
}

}  // namespace

// Host folders are stored as their UTF-8 text; a path whose bytes are not valid UTF-8 would
// not come back whole from that, so it is stored as "bytes:" and its bytes in hex. (A stored
// absolute path always starts with "/", so the two forms cannot be mistaken for each other.)
constexpr std::u16string_view kBytesPrefix = u"bytes:";

std::u16string StoredHostFolderText(const std::filesystem::path& folder) {
  const std::string& bytes = folder.native();
  std::u16string text = NarrowToWide(bytes);
  // Converting there and back is the test for a lossless text; only a path that changes on the way
  // takes the hex form.
  if (WideToNarrow(text) == bytes) return text;
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  text = kBytesPrefix;
  for (char byte : bytes) {
    // Without the cast a byte above 0x7F could be negative and index before kDigits. The bytes 2F
    // E9 are stored as "bytes:2fe9".
    auto value = static_cast<unsigned char>(byte);
    text += kDigits[value >> 4];
    text += kDigits[value & 0xF];
  }
  return text;
}

std::optional<std::filesystem::path> HostFolderFromStoredText(std::u16string_view text) {
  if (!text.starts_with(kBytesPrefix)) return std::filesystem::path(WideToNarrow(text));
  text.remove_prefix(kBytesPrefix.size());
  // Two digits make a byte, so an odd length means damaged text. Upper-case digits are refused
  // too, as the writer makes only lower-case ones.
  if (text.size() % 2 != 0) return std::nullopt;
  auto digit = [](char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
  };
  std::string bytes;
  for (size_t i = 0; i < text.size(); i += 2) {
    int high = digit(text[i]);
    int low = digit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>(high * 16 + low);
  }
  return std::filesystem::path(bytes);
}

bool NetworkRootPresent() {
  RegistryKey key = OpenRegistryKey(kRedirectorKey);
  // A missing key or value counts as 0, so the network root is absent until the value is set to
  // something else.
  std::optional<uint32_t> value = key ? key.ReadDword(kRegisterFSRoot) : std::nullopt;
  return value.value_or(0) != 0;
}

bool MapNetworkShare(std::u16string_view name, const std::filesystem::path& hostFolder) {
  std::error_code error;
  // The checks come before the key is created, so a refused mapping leaves the registry as it was.
  if (!IsValidShareName(name) || !std::filesystem::is_directory(hostFolder, error)) return false;
  // A relative folder would change meaning with the current folder of a later run, so the absolute
  // form is stored.
  std::filesystem::path absolute = std::filesystem::absolute(hostFolder, error);
  if (error) return false;
  RegistryKey key = CreateRegistryKey(kNetworkMappingsKey);
  if (!key) return false;
  key.WriteString(name, StoredHostFolderText(absolute));
  key.Close();
  return true;
}

bool UnmapNetworkShare(std::u16string_view name) {
  RegistryKey key = OpenRegistryKey(kNetworkMappingsKey);
  // The name is not checked for validity, so a value that NetworkShares passes over can still be
  // removed. An unmapped name gives false.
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
    // Values with unusable names or unreadable folder text are left out, and the remaining shares
    // are still listed. The folders themselves are not checked for existence.
    if (!IsValidShareName(name)) continue;
    std::optional<std::u16string> text = key.ReadString(name);
    if (std::optional<std::filesystem::path> folder = text ? HostFolderFromStoredText(*text) : std::nullopt) {
      shares.push_back({name, *folder});
    }
  }
  std::sort(shares.begin(), shares.end(), [](const NetworkShare& a, const NetworkShare& b) {
    std::u16string x = UpperCase(a.name), y = UpperCase(b.name);
    // Sorting by upper case puts "alpha" before "Beta", which plain code order would reverse.
    // Names differing only in case fall back to code order, so the result does not depend on the
    // order of the key's values.
    return x != y ? x < y : a.name < b.name;
  });
  return shares;
}

std::optional<std::filesystem::path> NetworkShareFolder(std::u16string_view name) {
  if (!IsValidShareName(name)) return std::nullopt;
  RegistryKey key = OpenRegistryKey(kNetworkMappingsKey);
  std::optional<std::u16string> folder = key ? key.ReadString(name) : std::nullopt;
  // An invalid name, an unmapped one and damaged hex text all give nullopt, so a caller cannot
  // tell them apart.
  return folder ? HostFolderFromStoredText(*folder) : std::nullopt;
}

}  // namespace platform
