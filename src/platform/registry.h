#pragma once
// The registry store: keys and values kept in one text file in the Windows registry export
// format, written whole to a temporary file and renamed into place.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Where the store tells of trouble with its file (too large to be read, a save that failed):
// the layer that shows messages installs it. Notices given before it is installed wait for it.
using RegistryNoticeHandler = void (*)(std::u16string_view text);
void SetRegistryNoticeHandler(RegistryNoticeHandler handler);

// Loads the store from `file` (a missing file is an empty registry; lines that cannot be parsed
// are skipped). Later saves go to the same file.
void LoadRegistry(const std::filesystem::path& file);
const std::filesystem::path& RegistryFile();
// Writes the whole store when it holds unsaved changes. False when the file could not be written.
bool SaveRegistry();
// True while the store holds changes its file does not (the last save failed).
bool RegistryHasUnsavedChanges();

// An open key (RegCreateKeyExW / RegOpenKeyExW). Paths are full, for example
// u"HKEY_LOCAL_MACHINE\\Software\\Vorn\\Marrowtune". Closing a key that was written saves the store.
class RegistryKey {
 public:
  RegistryKey() = default;
  RegistryKey(RegistryKey&& other) noexcept;
  RegistryKey& operator=(RegistryKey&& other) noexcept;
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  ~RegistryKey();

  bool IsOpen() const { return !path_.empty(); }
  explicit operator bool() const { return IsOpen(); }

  // nullopt when the value is missing or of the other type.
  std::optional<std::u16string> ReadString(std::u16string_view name) const;
  std::optional<uint32_t> ReadDword(std::u16string_view name) const;
  void WriteString(std::u16string_view name, std::u16string_view value);
  void WriteDword(std::u16string_view name, uint32_t value);
  void DeleteValue(std::u16string_view name);
  // The names of the key's values, in the order they were first written.
  std::vector<std::u16string> ValueNames() const;
  void Close();

 private:
  friend RegistryKey CreateRegistryKey(std::u16string_view);
  friend RegistryKey OpenRegistryKey(std::u16string_view);
  std::u16string path_;
  bool written_ = false;
};

// RegCreateKeyExW: opens the key, creating it when missing.
RegistryKey CreateRegistryKey(std::u16string_view path);
// RegOpenKeyExW: a closed key when it does not exist.
RegistryKey OpenRegistryKey(std::u16string_view path);

}  // namespace platform
