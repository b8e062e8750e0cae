// Fuzzes the registry file reader with whole files: whatever a file holds, reading it never
// fails, and what a save writes reads back to the same store (a second save of it writes the
// very same bytes), so no value is cut or changed on its way through the file.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_support.h"
#include "platform/ui/message_box.h"
#include "platform/registry.h"

namespace {

constexpr std::u16string_view kKey = u"HKEY_LOCAL_MACHINE\\Software\\Vorn\\Marrowtune";

std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reads the file into the store and saves it again with one value written.
std::string LoadAndSave(const std::filesystem::path& file) {
  platform::LoadRegistry(file);
  platform::CreateRegistryKey(kKey).WriteDword(u"fuzz", 1);  // closing the key saves
  return ReadBytes(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path file = fuzz::DeviceFolder() / "registry.reg";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const std::string first = LoadAndSave(file);
  if (first.empty()) __builtin_trap();
  if (LoadAndSave(file) != first) __builtin_trap();
  std::error_code ignored;
  std::filesystem::remove(file.string() + ".damaged", ignored);
  platform::LoadRegistry({});
  platform::ClearMessageLog();
  return 0;
}
