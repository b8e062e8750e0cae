/*
 * Resolves the card's host folder afresh on each query, from a binding held in memory for this run
 * or else from the registry store, so a folder that disappears unbinds the card without any stored
 * value changing.
 */
#include "platform/storage_card.h"

#include "platform/code_page.h"
#include "platform/network_share.h"
#include "platform/registry.h"

namespace platform {

namespace {

// While this is empty, StorageCardFolder falls back to the stored binding.
std::optional<std::filesystem::path> runCard;

bool IsFolder(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

}  // namespace

void SetStorageCardForRun(std::optional<std::filesystem::path> hostFolder) {
  runCard = std::move(hostFolder);
}

const std::optional<std::filesystem::path>& StorageCardForRun() { return runCard; }

std::optional<std::filesystem::path> StoredStorageCard() {
  RegistryKey key = OpenRegistryKey(kStorageCardKey);
  std::optional<std::u16string> text = key ? key.ReadString(kStorageCardValue) : std::nullopt;
  return text && !text->empty() ? HostFolderFromStoredText(*text) : std::nullopt;
}

std::optional<std::filesystem::path> StorageCardFolder() {
  // A run binding whose folder is missing gives nullopt; the stored one is not tried instead.
  std::optional<std::filesystem::path> folder = runCard ? runCard : StoredStorageCard();
  if (!folder || !IsFolder(*folder)) return std::nullopt;
  return folder;
}

bool IsStorageCardName(std::u16string_view name) {
  return EqualNoCase(name, kStorageCardName) && StorageCardFolder().has_value();
}

bool StoreStorageCard(const std::filesystem::path& hostFolder) {
  std::error_code error;
  if (!IsFolder(hostFolder)) return false;
  std::filesystem::path absolute = std::filesystem::absolute(hostFolder, error).lexically_normal();
  if (error) return false;
  // A trailing slash leaves an empty last name: "/music/" becomes "/music", while "/" stays "/".
  if (!absolute.has_filename() && absolute.has_parent_path()) absolute = absolute.parent_path();
  RegistryKey key = CreateRegistryKey(kStorageCardKey);
  if (!key) return false;
  key.WriteString(kStorageCardValue, StoredHostFolderText(absolute));
  // Close returns nothing, so SaveRegistry is what tells the caller whether the file was written.
  key.Close();
  return SaveRegistry();
}

bool RemoveStoredStorageCard() {
  RegistryKey key = OpenRegistryKey(kStorageCardKey);
  // An empty stored text still counts as a binding here, though StoredStorageCard reads it as
  // none.
  if (!key || !key.ReadString(kStorageCardValue)) return false;
  key.DeleteValue(kStorageCardValue);
  key.Close();
  return SaveRegistry();
}

}  // namespace platform
