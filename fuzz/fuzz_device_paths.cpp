// Fuzzes device path resolution: the input lays out folders, files and links (relative and
// absolute, inside the device root and out of it) and then names a device path and an
// operation on it. Whatever the layout and the path, the operation stays beneath the root or
// is refused: the folder beside the root is never read, listed or changed.

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/code_page.h"
#include "platform/file_system.h"

namespace {

constexpr char kSecret[] = "outside the device";
// A file that only the folder beside the root holds: no name of the layout or of a device path
// can make it, so a listing that shows it has listed the outside folder. ("secret" itself can
// be made inside the root by the fuzzed operations, so seeing it proves nothing.)
constexpr char16_t kMarker[] = u"beside-the-root";

// Names the layout and the paths are made of: few, so that they meet, in both cases.
const std::vector<std::string> kNames = {"a", "A", "b", "Music", "MUSIC", "é", "É", "x y", "f.mp3",
                                         "F.MP3", "link", "Link", "up"};

// The host folder the device root lies in, holding the root and the folder beside it.
const std::filesystem::path& Base() {
  static const std::filesystem::path base = fuzz::DeviceFolder();
  return base;
}
std::filesystem::path Root() { return Base() / "root"; }
std::filesystem::path Outside() { return Base() / "outside"; }

std::vector<std::string> LinkTargets() {
  return {"..",
          "../..",
          "../outside",
          "../../outside/secret",
          Outside().string(),
          (Outside() / "secret").string(),
          Root().string(),
          (Root() / "a").string(),
          "a",
          "Music/f.mp3",
          "a/../..",
          "link",
          ".",
          "missing"};
}

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool More() const { return next_ < size_; }
  uint8_t Byte() { return next_ < size_ ? data_[next_++] : 0; }
  template <typename T>
  const T& Pick(const std::vector<T>& from) { return from[Byte() % from.size()]; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t next_ = 0;
};

// A host path below the root of up to three names.
std::filesystem::path HostPlace(Input& input) {
  std::filesystem::path place = Root();
  int depth = 1 + input.Byte() % 3;
  for (int i = 0; i < depth; ++i) place /= input.Pick(kNames);
  return place;
}

void MakeLayout(Input& input) {
  std::error_code ignored;
  std::filesystem::remove_all(Root(), ignored);
  std::filesystem::remove_all(Outside(), ignored);
  std::filesystem::create_directories(Root());
  std::filesystem::create_directories(Outside());
  std::ofstream(Outside() / "secret") << kSecret;
  std::ofstream(Outside() / platform::WideToNarrow(kMarker)) << kSecret;
  const std::vector<std::string> targets = LinkTargets();
  int entries = input.Byte() % 12;
  for (int i = 0; i < entries; ++i) {
    std::filesystem::path place = HostPlace(input);
    std::filesystem::create_directories(place.parent_path(), ignored);
    switch (input.Byte() % 3) {
      case 0: std::filesystem::create_directory(place, ignored); break;
      case 1: std::ofstream(place) << "inside"; break;
      default: std::filesystem::create_symlink(input.Pick(targets), place, ignored); break;
    }
  }
}

std::u16string DevicePath(Input& input) {
  static const std::vector<std::string> parts = {"\\", "\\", "..", ".", "/", "NETWORK", "outside",
                                                 "secret", "*", "*.*"};
  std::string path;
  int count = 1 + input.Byte() % 6;
  for (int i = 0; i < count; ++i) {
    uint8_t choice = input.Byte();
    path += choice & 1 ? input.Pick(kNames) : input.Pick(parts);
  }
  return platform::NarrowToWide(path);
}

std::string ReadOpen(platform::File& file) {
  std::string bytes;
  char buffer[256];
  uint32_t got = 0;
  while (file.Read(buffer, sizeof buffer, got) && got > 0) bytes.append(buffer, got);
  return bytes;
}

void RunOperation(Input& input, const std::u16string& path) {
  using namespace platform;
  switch (input.Byte() % 8) {
    case 0: {
      File file = CreateFile(path, Access::Read, Share::Read, Disposition::OpenExisting);
      if (file && ReadOpen(file).find(kSecret) != std::string::npos) __builtin_trap();
      break;
    }
    case 1: {
      File file = CreateFile(path, Access::Write, Share::None, Disposition::CreateAlways);
      uint32_t written = 0;
      if (file) file.Write("x", 1, written);
      break;
    }
    case 2: CreateDirectory(path); break;
    case 3: DeleteFile(path); break;
    case 4: RemoveDirectory(path); break;
    case 5: MoveFile(path, DevicePath(input)); break;
    case 6: {
      FindData data;
      FindHandle handle = FindFirstFile(path, data);
      while (handle) {
        if (data.name == kMarker) __builtin_trap();
        if (!handle.Next(data)) break;
      }
      break;
    }
    default: {
      FileRewrite rewrite;
      if (rewrite.Begin(path)) rewrite.Commit();
      break;
    }
  }
  if (std::optional<std::filesystem::path> host = ResolveDevicePath(path)) {
    std::string text = host->lexically_normal().string();
    std::string root = Root().string();
    if (text.compare(0, root.size(), root) != 0) __builtin_trap();
  }
}

// What the folder beside the root holds: each entry with its kind and contents. (Making the
// layout may already write there through a link; from then on nothing may change it.)
std::string OutsideSnapshot() {
  std::string snapshot;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(Outside(), error);
       it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    snapshot += it->path().string() + "|";
    if (it->is_symlink()) {
      snapshot += "link:" + std::filesystem::read_symlink(it->path(), error).string();
    } else if (it->is_regular_file()) {
      std::ifstream in(it->path());
      snapshot += std::string(std::istreambuf_iterator<char>(in), {});
    }
    snapshot += "\n";
  }
  return snapshot;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input input(data, size);
  platform::ResolveNameByName((input.Byte() & 1) != 0);
  MakeLayout(input);
  platform::SetDeviceRoot(Root());
  const std::string outside = OutsideSnapshot();
  for (int operations = 0; operations < 4 && input.More(); ++operations) {
    RunOperation(input, DevicePath(input));
  }
  if (OutsideSnapshot() != outside) __builtin_trap();
  platform::SetDeviceRoot(Base());
  return 0;
}
