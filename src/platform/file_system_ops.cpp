// Whole-file operations: delete, move, replace, folders made and removed, attributes. Each
// acts with the *at calls on the folder the entry was found in, so the entry it changes is the
// one that was resolved beneath the root.

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <cerrno>
#include <ctime>
#include <memory>
#include <random>

#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/file_system_internal.h"

namespace platform {

using internal::FailMissing;
using internal::ErrorFromErrno;
using internal::FailWithErrno;
using internal::FaultStrikes;
using internal::Place;
using internal::UniqueFd;

namespace {

// The error of a failed write or flush.
uint32_t WriteErrorFromErrno() {
  return errno == ENOSPC || errno == EDQUOT ? kErrorDiskFull : kErrorWriteFault;
}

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

constexpr std::string_view kTemporaryPrefix = ".marrowtune-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr size_t kTemporaryLength = kTemporaryPrefix.size() + 16 + 1 + 8 + kTemporarySuffix.size();
// A temporary file left alone this long is no longer written by any run: a rewrite writes
// its file from start to end, then renames it.
constexpr time_t kStaleAfterSeconds = 10 * 60;

// The 16 hex digits that tie a temporary file to the file it rewrites: FNV-1a of the name
// upper-cased, as the device finds names without regard to case.
std::string NameDigits(std::u16string_view name) {
  uint64_t hash = 14695981039346656037ULL;
  for (unsigned char c : WideToNarrow(UpperCase(name))) {
    hash ^= c;
    hash *= 1099511628211ULL;
  }
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
  return digits;
}

bool IsHexDigits(std::string_view text) {
  return text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// Whether `name` is one of our temporary files for the file whose digits are `digits`.
bool IsTemporaryOf(std::string_view name, std::string_view digits) {
  if (name.size() != kTemporaryLength || !name.starts_with(kTemporaryPrefix) ||
      !name.ends_with(kTemporarySuffix)) {
    return false;
  }
  std::string_view middle = name.substr(kTemporaryPrefix.size(), 16 + 1 + 8);
  return middle.substr(0, 16) == digits && middle[16] == '-' && IsHexDigits(middle.substr(17));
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

std::string TemporaryNameFor(std::u16string_view targetName) {
  static std::mt19937 generator{std::random_device{}()};
  char random[9];
  std::snprintf(random, sizeof random, "%08x", static_cast<unsigned>(generator()));
  return std::string(kTemporaryPrefix) + NameDigits(targetName) + "-" + random +
         std::string(kTemporarySuffix);
}

void RemoveStaleTemporaries(int folder, std::u16string_view targetName) {
  int listFd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(fdopendir(listFd), closedir);
  if (!dir) {
    close(listFd);
    return;
  }
  const std::string digits = NameDigits(targetName);
  const time_t now = time(nullptr);
  while (const dirent* entry = readdir(dir.get())) {
    if (!IsTemporaryOf(entry->d_name, digits)) continue;
    struct stat status {};
    if (fstatat(listFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(status.st_mode) || now - status.st_mtim.tv_sec < kStaleAfterSeconds) {
      continue;
    }
    // A run that still writes it holds it locked.
    UniqueFd held(openat(listFd, entry->d_name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    if (held && flock(held.Get(), LOCK_EX | LOCK_NB) == 0) unlinkat(listFd, entry->d_name, 0);
  }
}

bool WriteHostFileAtomically(const std::filesystem::path& file, std::string_view content,
                             mode_t modeOfNewFile) {
  HostFileRewrite rewrite;
  if (!rewrite.Begin(file, modeOfNewFile)) return false;
  if (!rewrite.Write(content)) return false;
  return rewrite.Commit();
}

bool HeldByAnotherOpen(int folder, const std::string& name) {
  int fd = openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) return false;
  bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held;
}

}  // namespace internal

bool internal::MayDelete(const Place& place) {
  if (place.kind != Place::Exists) {
    FailMissing(place);
    return false;
  }
  // A read-only file is refused, as the device refuses it, even where the host would unlink it.
  if (S_ISDIR(place.status.st_mode) || (place.status.st_mode & S_IWUSR) == 0) {
    SetLastError(kErrorAccessDenied);
    return false;
  }
  if (internal::HeldByAnotherOpen(place.entryFolder.Get(), place.entryName)) {
    SetLastError(kErrorSharingViolation);
    return false;
  }
  return true;
}

bool DeleteFile(std::u16string_view devicePath) {
  Place place = internal::Resolve(devicePath);
  if (!internal::MayDelete(place)) return false;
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
    // The target name finds the source's own entry only for a change of case; any other
    // entry (a link to the source, a second hard link of it) is a file that exists.
    struct stat sourceFolder {}, targetFolder {};
    const bool sameEntry = fstat(source.entryFolder.Get(), &sourceFolder) == 0 &&
                           fstat(target.entryFolder.Get(), &targetFolder) == 0 &&
                           SameFile(sourceFolder, targetFolder) &&
                           target.entryName == source.entryName;
    if (!sameEntry) {
      SetLastError(kErrorAlreadyExists);
      return false;
    }
    // A change of case only: rename to the name exactly as given.
    std::string given = WideToNarrow(internal::SplitDevicePath(to).back());
    if (given == source.entryName) return true;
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
  // The new content reaches the disk before it takes the original's name; when it cannot,
  // the original stays.
  UniqueFd content(openat(from.entryFolder.Get(), from.entryName.c_str(),
                          O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!content) return FailWithErrno();
  // The new content takes the replaced file's permissions, so a rewrite never opens up a
  // private file. Best effort: a file owned by someone else keeps the new file's own.
  if (to.kind == Place::Exists) fchmod(content.Get(), to.status.st_mode & 07777);
  if (FaultStrikes(FileOperation::Flush)) return false;
  if (fsync(content.Get()) != 0) {
    SetLastError(WriteErrorFromErrno());
    return false;
  }
  content.Reset();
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
  std::u16string_view folder = devicePath.substr(0, devicePath.rfind(u'\\') + 1);
  std::u16string_view name = devicePath.substr(folder.size());
  for (;;) {
    std::u16string candidate = std::u16string(folder) + NarrowToWide(internal::TemporaryNameFor(name));
    if (internal::Resolve(candidate).kind != Place::Exists) return candidate;
  }
}

FileRewrite& FileRewrite::operator=(FileRewrite&& other) noexcept {
  if (this != &other) {
    Abandon();
    target_ = std::move(other.target_);
    temporary_ = std::move(other.temporary_);
    output_ = std::move(other.output_);
    other.temporary_.clear();
  }
  return *this;
}

bool FileRewrite::Begin(std::u16string_view target) {
  Abandon();
  std::u16string_view folder = target.substr(0, target.rfind(u'\\') + 1);
  Place place = internal::Resolve(folder);
  if (internal::IsFolder(place)) {
    UniqueFd listed(internal::OpenObject(place, O_PATH | O_DIRECTORY));
    if (listed) internal::RemoveStaleTemporaries(listed.Get(), target.substr(folder.size()));
  }
  std::u16string temporary = TemporaryPathBeside(target);
  output_ = CreateFile(temporary, Access::Write, Share::None, Disposition::CreateNew);
  if (!output_) return false;
  target_ = std::u16string(target);
  temporary_ = std::move(temporary);
  return true;
}

bool FileRewrite::Commit() {
  if (temporary_.empty()) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  bool done = (!output_.IsOpen() || output_.Close()) && ReplaceFileWith(temporary_, target_);
  if (!done) {
    uint32_t error = LastError();
    Abandon();
    SetLastError(error);
    return false;
  }
  temporary_.clear();
  return true;
}

void FileRewrite::Abandon() {
  if (temporary_.empty()) return;
  if (output_.IsOpen()) output_.Close();
  DeleteFile(temporary_);
  temporary_.clear();
}

bool WriteHostFile(const std::filesystem::path& hostPath, std::string_view bytes) {
  return internal::WriteHostFileAtomically(hostPath, bytes, 0644);
}

// ---------------------------------------------------------------------------------------------
// Host file rewrites and reads

HostFileRewrite& HostFileRewrite::operator=(HostFileRewrite&& other) noexcept {
  if (this != &other) {
    Abandon();
    folder_ = other.folder_;
    out_ = other.out_;
    error_ = other.error_;
    mode_ = other.mode_;
    name_ = std::move(other.name_);
    temporary_ = std::move(other.temporary_);
    other.folder_ = other.out_ = -1;
  }
  return *this;
}

bool HostFileRewrite::Begin(const std::filesystem::path& file, uint32_t modeOfNewFile) {
  Abandon();
  std::filesystem::path parent = file.has_parent_path() ? file.parent_path() : ".";
  folder_ = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0) return FailWithErrno();
  name_ = file.filename().string();
  const std::u16string wideName = NarrowToWide(name_);
  internal::RemoveStaleTemporaries(folder_, wideName);
  struct stat existing {};
  mode_ = fstatat(folder_, name_.c_str(), &existing, 0) == 0 ? existing.st_mode & 07777
                                                              : modeOfNewFile;
  for (int attempt = 0; attempt < 16 && out_ < 0; ++attempt) {
    temporary_ = internal::TemporaryNameFor(wideName);
    out_ = openat(folder_, temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  0600);
    if (out_ < 0 && errno != EEXIST) break;
  }
  if (out_ < 0) {
    FailWithErrno();
    close(folder_);
    folder_ = -1;
    temporary_.clear();
    return false;
  }
  flock(out_, LOCK_EX | LOCK_NB);
  error_ = kErrorSuccess;
  return true;
}

bool HostFileRewrite::Write(std::string_view bytes) {
  if (out_ < 0) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  for (size_t done = 0; error_ == kErrorSuccess && done < bytes.size();) {
    ssize_t n = write(out_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) error_ = WriteErrorFromErrno();
    else done += static_cast<size_t>(n);
  }
  if (error_ != kErrorSuccess) SetLastError(error_);
  return error_ == kErrorSuccess;
}

bool HostFileRewrite::Commit() {
  if (out_ < 0) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  uint32_t error = error_;
  if (error == kErrorSuccess && fchmod(out_, mode_) != 0) error = ErrorFromErrno(errno);
  if (error == kErrorSuccess && FaultStrikes(FileOperation::Flush)) error = LastError();
  if (error == kErrorSuccess && fsync(out_) != 0) error = WriteErrorFromErrno();
  if (close(out_) != 0 && error == kErrorSuccess) error = WriteErrorFromErrno();
  out_ = -1;
  if (error == kErrorSuccess &&
      renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0) {
    error = ErrorFromErrno(errno);
  }
  if (error != kErrorSuccess) {
    Abandon();
    SetLastError(error);
    return false;
  }
  fsync(folder_);
  close(folder_);
  folder_ = -1;
  temporary_.clear();
  return true;
}

void HostFileRewrite::Abandon() {
  if (out_ >= 0) close(out_);
  out_ = -1;
  if (folder_ >= 0) {
    if (!temporary_.empty()) unlinkat(folder_, temporary_.c_str(), 0);
    close(folder_);
  }
  folder_ = -1;
  temporary_.clear();
}

HostFileReader& HostFileReader::operator=(HostFileReader&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

HostFileReader::~HostFileReader() {
  if (fd_ >= 0) close(fd_);
}

bool HostFileReader::Open(const std::filesystem::path& file) {
  if (fd_ >= 0) close(fd_);
  fd_ = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  return fd_ >= 0 || FailWithErrno();
}

bool HostFileReader::Read(void* buffer, size_t count, size_t& got) {
  got = 0;
  if (fd_ < 0) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  for (;;) {
    ssize_t n = read(fd_, buffer, count);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FailWithErrno();
    got = static_cast<size_t>(n);
    return true;
  }
}

}  // namespace platform
