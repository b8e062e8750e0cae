#include "platform/trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <optional>
#include <string>

#include "platform/device_config.h"
#include "platform/file_system.h"
#include "platform/file_system_internal.h"

namespace platform {
namespace {

using internal::UniqueFd;

constexpr mode_t kTrashMode = 0700;

std::optional<dev_t> DeviceOf(const std::filesystem::path& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) return std::nullopt;
  return status.st_dev;
}

// The nearest folder at or above `path` that exists: where a missing home trash would be made.
std::optional<dev_t> DeviceOfNearest(std::filesystem::path path) {
  for (;;) {
    if (std::optional<dev_t> device = DeviceOf(path)) return device;
    if (!path.has_relative_path()) return std::nullopt;
    path = path.parent_path();
  }
}

// The top of the volume that holds `folder`: the last folder upwards on the same device.
std::filesystem::path VolumeTop(std::filesystem::path folder, dev_t device) {
  while (folder.has_relative_path()) {
    std::filesystem::path parent = folder.parent_path();
    if (DeviceOf(parent) != device) break;
    folder = parent;
  }
  return folder;
}

// The trash folder with its files/ and info/, made (for the user alone) where missing.
bool MakeTrash(const std::filesystem::path& trash) {
  std::error_code error;
  for (const char* part : {"files", "info"}) {
    std::filesystem::path folder = trash / part;
    if (std::filesystem::is_directory(folder, error)) continue;
    std::filesystem::create_directories(folder, error);
    if (error) return false;
    chmod(trash.c_str(), kTrashMode);
    chmod(folder.c_str(), kTrashMode);
  }
  return true;
}

// A .trashinfo's Path: the bytes of the path with everything but the unreserved characters
// and "/" percent-encoded, as a URL path is.
std::string EncodedPath(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (unsigned char c : path) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '_' || c == '.' || c == '~' || c == '/';
    if (plain) {
      encoded += static_cast<char>(c);
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 0xF];
    }
  }
  return encoded;
}

std::string LocalTimeNow() {
  std::time_t now = std::time(nullptr);
  std::tm local {};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

// "song.mp3", then "song.2.mp3", "song.3.mp3" ...: the name of the n-th try.
std::string TrashName(const std::string& name, int attempt) {
  if (attempt == 1) return name;
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return name + "." + std::to_string(attempt);
  return name.substr(0, dot) + "." + std::to_string(attempt) + name.substr(dot);
}

// Claims a name in the trash by making its info file (O_EXCL: two deletions never share one)
// and writes the original path into it. The name, or nullopt.
std::optional<std::string> WriteInfo(const std::filesystem::path& trash, const std::string& name,
                                     const std::string& originalPath) {
  const std::string info = "[Trash Info]\nPath=" + EncodedPath(originalPath) +
                           "\nDeletionDate=" + LocalTimeNow() + "\n";
  for (int attempt = 1; attempt < 10000; ++attempt) {
    std::string candidate = TrashName(name, attempt);
    std::error_code error;
    if (std::filesystem::exists(trash / "files" / candidate, error)) continue;
    std::filesystem::path infoFile = trash / "info" / (candidate + ".trashinfo");
    UniqueFd fd(open(infoFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!fd) {
      if (errno == EEXIST) continue;
      return std::nullopt;
    }
    bool written = write(fd.Get(), info.data(), info.size()) == static_cast<ssize_t>(info.size());
    if (written) return candidate;
    unlink(infoFile.c_str());
    return std::nullopt;
  }
  return std::nullopt;
}

struct TrashPlace {
  std::filesystem::path trash;
  std::string originalPath;  // as the info file names it: absolute, or below the volume's top
};

// The home trash when the file shares its file system, else the volume's own .Trash-UID.
std::optional<TrashPlace> TrashFor(const std::filesystem::path& file, dev_t device) {
  std::filesystem::path home = DataHomeFolder() / "Trash";
  if (DeviceOfNearest(home) == device) {
    if (!MakeTrash(home)) return std::nullopt;
    return TrashPlace{home, file.string()};
  }
  std::filesystem::path top = VolumeTop(file.parent_path(), device);
  std::filesystem::path trash = top / (".Trash-" + std::to_string(getuid()));
  if (!MakeTrash(trash)) return std::nullopt;
  return TrashPlace{trash, file.lexically_relative(top).string()};
}

bool MoveIntoTrash(const internal::Place& place, std::filesystem::path& trashedAs) {
  std::error_code error;
  std::filesystem::path file = std::filesystem::absolute(place.host, error);
  if (error) return false;
  std::optional<TrashPlace> target = TrashFor(file, place.status.st_dev);
  if (!target) return false;
  std::optional<std::string> name = WriteInfo(target->trash, place.entryName, target->originalPath);
  if (!name) return false;
  std::filesystem::path into = target->trash / "files" / *name;
  if (renameat(place.entryFolder.Get(), place.entryName.c_str(), AT_FDCWD, into.c_str()) != 0) {
    std::filesystem::remove(target->trash / "info" / (*name + ".trashinfo"), error);
    return false;
  }
  trashedAs = into;
  return true;
}

}  // namespace

bool MoveFileToTrash(std::u16string_view devicePath, std::filesystem::path& trashedAs) {
  trashedAs.clear();
  internal::Place place = internal::Resolve(devicePath);
  if (!internal::MayDelete(place)) return false;
  if (MoveIntoTrash(place, trashedAs)) return true;
  if (unlinkat(place.entryFolder.Get(), place.entryName.c_str(), 0) != 0) {
    return internal::FailWithErrno();
  }
  return true;
}

}  // namespace platform
