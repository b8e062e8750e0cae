#pragma once
// The storage card "\Storage Card": a host folder (the user's music) bound into the device as
// a handheld's memory card. Bound for one run (--card DIR, MARROWTUNE_CARD), else by the
// binding kept in the registry store under kStorageCardKey. The program writes below it only
// what the user asks for (a tag edit, a deletion, a playlist saved there).

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

// The device name of the card's folder in "\".
inline constexpr std::u16string_view kStorageCardName = u"Storage Card";
inline constexpr std::u16string_view kStorageCardKey = u"HKEY_LOCAL_MACHINE\\System\\StorageCard";
inline constexpr std::u16string_view kStorageCardValue = u"HostFolder";

// The host folder bound as "\Storage Card": the run's binding, else the stored one; nullopt
// when none is bound or the bound folder is not there (a card taken out).
std::optional<std::filesystem::path> StorageCardFolder();
// Whether `name` (one name of a device path) is the card's while a card is bound.
bool IsStorageCardName(std::u16string_view name);

// The binding for this run alone, ahead of the stored one (nullopt: none for this run).
void SetStorageCardForRun(std::optional<std::filesystem::path> hostFolder);
const std::optional<std::filesystem::path>& StorageCardForRun();

// Stores `hostFolder` (made absolute) as the card. False when it is not a folder or the
// registry file cannot be written.
bool StoreStorageCard(const std::filesystem::path& hostFolder);
// Takes the stored binding away; false when none was stored or the registry file cannot be
// written.
bool RemoveStoredStorageCard();
// The stored binding, whether or not its folder is there.
std::optional<std::filesystem::path> StoredStorageCard();

}  // namespace platform
