// Whole-file operations: delete, move, replace, folders made and removed, attributes. Each
// acts with the *at calls on the folder the entry was found in, so the entry it changes is the
// one that was resolved beneath the root.

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/file_system_internal.h"

namespace platform {

using internal::FailMissing;
using internal::FailWithErrno;
using internal::FaultStrikes;
using internal::Place;

namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// renameat2 with RENAME_NOREPLACE where the file system has it, so a target made since it was
// looked at is not overwritten; plain renameat elsewhere.
int RenameNoReplace(int fromFolder, const std::string& from, int toFolder, const std::string& to) {
  if (renameat2(fromFolder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  return renameat(fromFolder, from.c_str(), toFolder, to.c_str());
}

void SyncFolder(int folder) {
  int fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

}  // namespace

namespace internal {

bool HeldByAnotherOpen(int folder, const std::string& name) {
  int fd = openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) return false;
  bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held;
}

}  // namespace internal

bool DeleteFile(std::u16string_view devicePath) {
  Place place = internal::Resolve(devicePath);
  if (place.kind != Place::Exists) {
    FailMissing(place);
    return false;
  }
  if (S_ISDIR(place.status.st_mode)) {
    SetLastError(kErrorAccessDenied);
    return false;
  }
  if (internal::HeldByAnotherOpen(place.entryFolder.Get(), place.entryName)) {
    SetLastError(kErrorSharingViolation);
    return false;
  }
  if (unlinkat(place.entryFolder.Get(), place.entryName.c_str(), 0) != 0) return FailWithErrno();
  return true;
}

bool MoveFile(std::u16string_view from, std::u16string_view to) {
  Place source = internal::Resolve(from);
  if (source.kind != Place::Exists) {
    FailMissing(source);
    return false;
  }
  if (source.atBase) {
    SetLastError(kErrorAccessDenied);
    return false;
  }
  Place target = internal::Resolve(to);
  if (!internal::IsCreatable(target)) {
    FailMissing(target);
    return false;
  }
  const bool folder = S_ISDIR(source.status.st_mode);
  if (!folder && internal::HeldByAnotherOpen(source.entryFolder.Get(), source.entryName)) {
    SetLastError(kErrorSharingViolation);
    return false;
  }
  int result = 0;
  if (target.kind == Place::Exists) {
    if (!SameFile(target.status, source.status)) {
      SetLastError(kErrorAlreadyExists);
      return false;
    }
    // A change of case only: rename to the name exactly as given.
    std::string given = WideToNarrow(internal::SplitDevicePath(to).back());
    struct stat sourceFolder {}, targetFolder {};
    if (fstat(source.entryFolder.Get(), &sourceFolder) == 0 &&
        fstat(target.entryFolder.Get(), &targetFolder) == 0 &&
        SameFile(sourceFolder, targetFolder) && given == source.entryName) {
      return true;
    }
    result = renameat(source.entryFolder.Get(), source.entryName.c_str(),
                      target.entryFolder.Get(), given.c_str());
  } else {
    result = RenameNoReplace(source.entryFolder.Get(), source.entryName,
                             target.entryFolder.Get(), target.entryName);
  }
  if (result != 0) {
    if (errno == EEXIST) {
      SetLastError(kErrorAlreadyExists);
      return false;
    }
    // A folder cannot move into itself.
    if (folder && errno == EINVAL) {
      SetLastError(kErrorAccessDenied);
      return false;
    }
    return FailWithErrno();
  }
  return true;
}

bool ReplaceFileWith(std::u16string_view source, std::u16string_view target) {
  if (FaultStrikes(FileOperation::Replace)) return false;
  Place from = internal::Resolve(source);
  if (from.kind != Place::Exists) {
    FailMissing(from);
    return false;
  }
  Place to = internal::Resolve(target);
  if (!internal::IsCreatable(to)) {
    FailMissing(to);
    return false;
  }
  if (S_ISDIR(from.status.st_mode) || (to.kind == Place::Exists && S_ISDIR(to.status.st_mode))) {
    SetLastError(kErrorAccessDenied);
    return false;
  }
  // A file held by another open is not replaced, as opening it to overwrite would fail.
  if (to.kind == Place::Exists && internal::HeldByAnotherOpen(to.entryFolder.Get(), to.entryName)) {
    SetLastError(kErrorSharingViolation);
    return false;
  }
  // The new content reaches the disk before it takes the original's name.
  int fd = openat(from.entryFolder.Get(), from.entryName.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
  if (renameat(from.entryFolder.Get(), from.entryName.c_str(), to.entryFolder.Get(),
               to.entryName.c_str()) != 0) {
    return FailWithErrno();
  }
  SyncFolder(to.entryFolder.Get());
  return true;
}

bool CreateDirectory(std::u16string_view devicePath) {
  Place place = internal::Resolve(devicePath);
  if (place.kind == Place::Exists || place.kind == Place::NetworkRoot) {
    SetLastError(kErrorAlreadyExists);
    return false;
  }
  if (place.kind != Place::MissingLast) {
    FailMissing(place);
    return false;
  }
  if (mkdirat(place.entryFolder.Get(), place.entryName.c_str(), 0777) != 0) return FailWithErrno();
  return true;
}

bool RemoveDirectory(std::u16string_view devicePath) {
  Place place = internal::Resolve(devicePath);
  if (place.kind != Place::Exists) {
    FailMissing(place);
    return false;
  }
  if (!S_ISDIR(place.status.st_mode)) {
    SetLastError(kErrorDirectory);
    return false;
  }
  if (place.atBase) {
    SetLastError(kErrorAccessDenied);
    return false;
  }
  if (unlinkat(place.entryFolder.Get(), place.entryName.c_str(), AT_REMOVEDIR) != 0) {
    return FailWithErrno();
  }
  return true;
}

std::optional<uint32_t> GetFileAttributes(std::u16string_view devicePath) {
  Place place = internal::Resolve(devicePath);
  if (place.kind == Place::NetworkRoot) return kAttributeDirectory;
  if (place.kind != Place::Exists) {
    FailMissing(place);
    return std::nullopt;
  }
  return internal::AttributesOf(place.status);
}

std::u16string TemporaryPathBeside(std::u16string_view devicePath) {
  static std::mt19937 generator{std::random_device{}()};
  std::u16string_view folder = devicePath.substr(0, devicePath.rfind(u'\\') + 1);
  std::u16string_view name = devicePath.substr(folder.size());
  for (;;) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".~%06x.tmp", static_cast<unsigned>(generator() & 0xFFFFFF));
    std::u16string candidate = std::u16string(folder) + std::u16string(name);
    for (const char* c = suffix; *c; ++c) candidate += static_cast<char16_t>(*c);
    if (internal::Resolve(candidate).kind != Place::Exists) return candidate;
  }
}

}  // namespace platform
