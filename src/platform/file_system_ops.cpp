// Whole-file operations: delete, move, replace, folders made and removed, attributes. Each
// acts with the *at calls on the folder the entry was found in, so the entry it changes is the
// one that was resolved beneath the root.

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <utility>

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
  // This reads errno, so it must run straight after the failed call, before anything else can
  // change it. A full disk and a used-up quota give the same error; other causes count as a write
  // fault.
  return errno == ENOSPC || errno == EDQUOT ? kErrorDiskFull : kErrorWriteFault;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  // Inode numbers are unique only within one device, so both fields must match.
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// renameat2 with RENAME_NOREPLACE where the file system has it, so a target made since it was
// looked at is not overwritten; plain renameat elsewhere.
int RenameNoReplace(int fromFolder, const std::string& from, int toFolder, const std::string& to) {
  if (renameat2(fromFolder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // EINVAL and ENOSYS can mean that the flag or the call is not supported, so the plain rename is
  // tried. Other errors, such as EEXIST for a target that exists, are final. EINVAL also comes
  // from moving a folder into itself; the second call then fails the same way and MoveFile sees
  // that errno.
  if (errno != EINVAL && errno != ENOSYS) return -1;
  return renameat(fromFolder, from.c_str(), toFolder, to.c_str());
}

constexpr std::string_view kTemporaryPrefix = ".marrowtune-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr size_t kPidDigits = 8, kStartDigits = 16, kRandomDigits = 8;
static_assert(kTemporaryNameLength == kTemporaryPrefix.size() + kPidDigits + 1 + kStartDigits +
                                          1 + kRandomDigits + kTemporarySuffix.size());

// When process `pid` started, in clock ticks since boot (the 22nd field of /proc/PID/stat);
// 0 when that cannot be read.
uint64_t ProcessStartTime(pid_t pid) {
  char path[32];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  UniqueFd fd(open(path, O_RDONLY | O_CLOEXEC));
  if (!fd) return 0;
  char text[1024];
  ssize_t got = read(fd.Get(), text, sizeof text - 1);
  if (got <= 0) return 0;
  text[got] = '\0';
  // The command name (field 2) may hold anything; the fields after it are numbers.
  const char* at = std::strrchr(text, ')');
  for (int field = 2; at != nullptr && field < 22; ++field) at = std::strchr(at + 1, ' ');
  return at != nullptr ? std::strtoull(at + 1, nullptr, 10) : 0;
}

// Asked again in a child made by fork, which is a process of its own.
uint64_t OwnStartTime() {
  static pid_t pid = 0;
  static uint64_t start = 0;
  if (pid != getpid()) {
    pid = getpid();
    start = ProcessStartTime(pid);
  }
  return start;
}

bool IsHexDigits(std::string_view text) {
  // Upper-case digits are refused because TemporaryNameFor writes lower case. Empty text would
  // pass, but the caller hands over exactly 8 characters.
  return text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

uint64_t HexValue(std::string_view digits) {
  return std::strtoull(std::string(digits).c_str(), nullptr, 16);
}

// The hex fields between prefix and suffix of our temporary files' names, joined by '-': the
// writer's process id, its start time and a random number; before the writer was named, 16
// digits for the file rewritten and a random number.
constexpr std::array<size_t, 3> kNamedFields = {kPidDigits, kStartDigits, kRandomDigits};
constexpr std::array<size_t, 2> kEarlierFields = {16, 8};
// A temporary file of the earlier kind left alone this long is no longer written: a rewrite
// writes its file from start to end, then renames it.
constexpr time_t kEarlierStaleAfterSeconds = 10 * 60;

template <size_t N>
bool HasHexFields(std::string_view name, const std::array<size_t, N>& widths) {
  if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) return false;
  name = name.substr(kTemporaryPrefix.size(),
                     name.size() - kTemporaryPrefix.size() - kTemporarySuffix.size());
  for (size_t i = 0; i < N; ++i) {
    if (name.size() < widths[i] || !IsHexDigits(name.substr(0, widths[i]))) return false;
    name.remove_prefix(widths[i]);
    if (i + 1 == N) break;
    if (!name.starts_with('-')) return false;
    name.remove_prefix(1);
  }
  return name.empty();
}

// Whether the writer of the temporary file `name` (of that status) has ended. A process of
// another user, or one whose start cannot be read, is taken to be still there; a file of the
// earlier kind, which names no writer, is taken to be abandoned once long unchanged.
bool WriterGone(std::string_view name, const struct stat& status) {
  if (!HasHexFields(name, kNamedFields)) {
    return time(nullptr) - status.st_mtim.tv_sec >= kEarlierStaleAfterSeconds;
  }
  name.remove_prefix(kTemporaryPrefix.size());
  const auto pid = static_cast<pid_t>(HexValue(name.substr(0, kPidDigits)));
  const uint64_t start = HexValue(name.substr(kPidDigits + 1, kStartDigits));
  if (pid <= 0) return true;
  if (kill(pid, 0) != 0 && errno == ESRCH) return true;
  const uint64_t now = ProcessStartTime(pid);
  return now != 0 && now != start;  // the number now belongs to a later process
}

void SyncFolder(int folder) {
  // The folder is opened again because the descriptor passed in may be an O_PATH one, on which
  // fsync fails. Errors are ignored: the rename this follows has already taken place.
  int fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

// Where a rewrite of `place` puts its new content: the folder and name of the file itself,
// where a link leads when the place is one, or of the missing name in its folder. False (error
// 5) for a folder, a device or a read-only file.
bool ReplacedEntry(Place& place, UniqueFd& folder, std::string& name) {
  if (place.kind == Place::MissingLast) {
    // An entry the device does not show (a link leading outside the root, or nowhere) is
    // never replaced.
    struct stat hidden {};
    if (fstatat(place.entryFolder.Get(), place.entryName.c_str(), &hidden,
                AT_SYMLINK_NOFOLLOW) == 0) {
      SetLastError(kErrorFileNotFound);
      return false;
    }
    folder = std::move(place.entryFolder);
    name = place.entryName;
    return true;
  }
  if (place.kind != Place::Exists) {
    FailMissing(place);
    return false;
  }
  if (place.objectName.empty() || !S_ISREG(place.status.st_mode) ||
      internal::IsReadOnly(place.status)) {
    SetLastError(kErrorAccessDenied);
    return false;
  }
  folder = UniqueFd(fcntl(place.walk.Folder(), F_DUPFD_CLOEXEC, 0));
  name = place.objectName;
  return folder || FailWithErrno();
}

}  // namespace

namespace internal {

std::string TemporaryName() {
  static std::mt19937 generator{std::random_device{}()};
  char name[kTemporaryNameLength + 1];
  std::snprintf(name, sizeof name, "%s%08x-%016llx-%08x%s", kTemporaryPrefix.data(),
                static_cast<unsigned>(getpid()), static_cast<unsigned long long>(OwnStartTime()),
                static_cast<unsigned>(generator()), kTemporarySuffix.data());
  return name;
}

bool LooksLikeTemporary(std::string_view name) {
  return HasHexFields(name, kNamedFields) || HasHexFields(name, kEarlierFields);
}

bool RemoveIfAbandoned(int folder, const char* name) {
  if (!LooksLikeTemporary(name)) return false;
  struct stat status {};
  if (fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode) ||
      !WriterGone(name, status)) {
    return false;
  }
  // A writer on another machine (a shared folder) is not seen by its process, but by its lock.
  UniqueFd held(openat(folder, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
  return held && flock(held.Get(), LOCK_EX | LOCK_NB) == 0 && unlinkat(folder, name, 0) == 0;
}

void RemoveAbandonedTemporaries(int folder) {
  int listFd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(fdopendir(listFd), closedir);
  if (!dir) {
    close(listFd);
    return;
  }
  while (const dirent* entry = readdir(dir.get())) RemoveIfAbandoned(listFd, entry->d_name);
}

bool ReplaceEntry(int fromFolder, const std::string& from, int toFolder, const std::string& to) {
  if (FaultStrikes(FileOperation::Replace)) return false;
  struct stat target {};
  const bool exists = fstatat(toFolder, to.c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists && (!S_ISREG(target.st_mode) || IsReadOnly(target))) {
    SetLastError(kErrorAccessDenied);
    return false;
  }
  // A file held by another open is not replaced, as opening it to overwrite would fail.
  if (exists && HeldByAnotherOpen(toFolder, to)) {
    SetLastError(kErrorSharingViolation);
    return false;
  }
  // The new content reaches the disk before it takes the original's name; when it cannot,
  // the original stays.
  UniqueFd content(openat(fromFolder, from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!content) return FailWithErrno();
  // The new content takes the replaced file's owner (where the host permits it) and then its
  // permissions, so a rewrite never opens up a private file nor hands it to another user.
  if (exists) {
    if (fchown(content.Get(), target.st_uid, target.st_gid) != 0) {
      // Not ours to give away: the new file keeps its own owner.
    }
    fchmod(content.Get(), target.st_mode & 07777);
  }
  if (FaultStrikes(FileOperation::Flush)) return false;
  if (fsync(content.Get()) != 0) {
    SetLastError(WriteErrorFromErrno());
    return false;
  }
  content.Reset();
  if (renameat(fromFolder, from.c_str(), toFolder, to.c_str()) != 0) return FailWithErrno();
  SyncFolder(toFolder);
  return true;
}

bool WriteHostFileAtomically(const std::filesystem::path& file, std::string_view content,
                             mode_t modeOfNewFile, SpecialTarget special) {
  HostFileRewrite rewrite;
  if (!rewrite.Begin(file, modeOfNewFile, special)) return false;
  if (!rewrite.Write(content)) return false;
  return rewrite.Commit();
}

bool HeldByAnotherOpen(int folder, const std::string& name) {
  // A name that cannot be opened, including a link because of O_NOFOLLOW, counts as not held.
  int fd = openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) return false;
  // flock locks belong to the open file description, so an open within this same process conflicts
  // as well. A lock won here is dropped by the close below, so the answer holds just for this
  // moment.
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
  if (S_ISDIR(place.status.st_mode) || internal::IsReadOnly(place.status)) {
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
  // The base of the device or of a share has no entry name beneath a parent folder, so there is
  // nothing to rename.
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
  // The lock test applies to files; a folder is moved without it.
  if (!folder && internal::HeldByAnotherOpen(source.entryFolder.Get(), source.entryName)) {
    SetLastError(kErrorSharingViolation);
    return false;
  }
  int result = 0;
  if (target.kind == Place::Exists) {
    // The target name finds the source's own entry only for a change of case; any other
    // entry (a link to the source, a second hard link of it) is a file that exists.
    struct stat sourceFolder {}, targetFolder {};
    // Resolve returns the spelling found on the host. Moving "a.txt" to "A.TXT" finds "a.txt" for
    // both paths, in folders with the same device and inode, so the entry is the same. Two
    // descriptors of one folder have different numbers, hence the comparison by fstat.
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
    // The name is already spelled as asked, so the move succeeds without touching the host.
    if (given == source.entryName) return true;
    result = renameat(source.entryFolder.Get(), source.entryName.c_str(),
                      target.entryFolder.Get(), given.c_str());
  } else {
    result = RenameNoReplace(source.entryFolder.Get(), source.entryName,
                             target.entryFolder.Get(), target.entryName);
  }
  if (result != 0) {
    // The target was made after Resolve looked for it. FailWithErrno would report
    // kErrorFileExists; this gives the same error as a target found earlier.
    if (errno == EEXIST) {
      SetLastError(kErrorAlreadyExists);
      return false;
    }
    // A folder cannot move into itself.
    if (folder && errno == EINVAL) {
      // FailWithErrno would turn EINVAL into an invalid parameter error.
      SetLastError(kErrorAccessDenied);
      return false;
    }
    return FailWithErrno();
  }
  return true;
}

bool ReplaceFileWith(std::u16string_view source, std::u16string_view target) {
  Place from = internal::Resolve(source);
  if (from.kind != Place::Exists) {
    FailMissing(from);
    return false;
  }
  if (!S_ISREG(from.status.st_mode) || from.link) {
    SetLastError(kErrorAccessDenied);
    return false;
  }
  Place to = internal::Resolve(target);
  UniqueFd folder;
  std::string name;
  return ReplacedEntry(to, folder, name) &&
         internal::ReplaceEntry(from.entryFolder.Get(), from.entryName, folder.Get(), name);
}

bool CreateDirectory(std::u16string_view devicePath) {
  Place place = internal::Resolve(devicePath);
  // A file of that name counts as well as a folder, and so does the network root, which has no
  // host folder of its own.
  if (place.kind == Place::Exists || place.kind == Place::NetworkRoot) {
    SetLastError(kErrorAlreadyExists);
    return false;
  }
  if (place.kind != Place::MissingLast) {
    FailMissing(place);
    return false;
  }
  // The umask of the process reduces mode 0777.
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
  // A folder that still has entries fails with ENOTEMPTY, which becomes kErrorDirNotEmpty.
  if (unlinkat(place.entryFolder.Get(), place.entryName.c_str(), AT_REMOVEDIR) != 0) {
    return FailWithErrno();
  }
  return true;
}

std::optional<uint32_t> GetFileAttributes(std::u16string_view devicePath) {
  Place place = internal::Resolve(devicePath);
  // The network root has no host status to read, so it is answered before the check for an
  // existing place.
  if (place.kind == Place::NetworkRoot) return kAttributeDirectory;
  if (place.kind != Place::Exists) {
    FailMissing(place);
    return std::nullopt;
  }
  return internal::AttributesOf(place.status);
}

std::u16string TemporaryPathBeside(std::u16string_view devicePath) {
  std::u16string_view folder = devicePath.substr(0, devicePath.rfind(u'\\') + 1);
  for (;;) {
    std::u16string candidate = std::u16string(folder) + NarrowToWide(internal::TemporaryName());
    if (internal::Resolve(candidate).kind != Place::Exists) return candidate;
  }
}

void RemoveAbandonedTemporaries(const std::filesystem::path& folder) {
  UniqueFd fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd) internal::RemoveAbandonedTemporaries(fd.Get());
}

FileRewrite& FileRewrite::operator=(FileRewrite&& other) noexcept {
  if (this != &other) {
    Abandon();
    folder_ = std::exchange(other.folder_, -1);
    target_ = std::move(other.target_);
    temporary_ = std::move(other.temporary_);
    output_ = std::move(other.output_);
    other.temporary_.clear();
  }
  return *this;
}

bool FileRewrite::Begin(std::u16string_view target) {
  Abandon();
  if (FaultStrikes(FileOperation::Open)) return false;
  Place place = internal::Resolve(target);
  UniqueFd folder;
  if (!ReplacedEntry(place, folder, target_)) return false;
  internal::RemoveAbandonedTemporaries(folder.Get());
  std::u16string_view deviceFolder = target.substr(0, target.rfind(u'\\') + 1);
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string name = internal::TemporaryName();
    int fd = openat(folder.Get(), name.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return FailWithErrno();
    if (!output_.Adopt(fd, std::u16string(deviceFolder) + NarrowToWide(name), Share::None)) {
      unlinkat(folder.Get(), name.c_str(), 0);
      return false;
    }
    folder_ = folder.Release();
    temporary_ = std::move(name);
    return true;
  }
  SetLastError(kErrorFileExists);
  return false;
}

bool FileRewrite::Commit() {
  if (temporary_.empty()) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  bool done = (!output_.IsOpen() || output_.Close()) &&
              internal::ReplaceEntry(folder_, temporary_, folder_, target_);
  if (!done) {
    uint32_t error = LastError();
    Abandon();
    SetLastError(error);
    return false;
  }
  temporary_.clear();
  Abandon();
  return true;
}

void FileRewrite::Abandon() {
  if (output_.IsOpen()) output_.Close();
  // Through the folder it was made in: a link put in the folder's place since leads nowhere.
  if (folder_ >= 0 && !temporary_.empty()) unlinkat(folder_, temporary_.c_str(), 0);
  if (folder_ >= 0) close(folder_);
  folder_ = -1;
  temporary_.clear();
}

bool WriteHostFile(const std::filesystem::path& hostPath, std::string_view bytes) {
  return internal::WriteHostFileAtomically(hostPath, bytes, 0644, SpecialTarget::WriteInPlace);
}

// ---------------------------------------------------------------------------------------------
// Host file rewrites and reads

HostFileRewrite& HostFileRewrite::operator=(HostFileRewrite&& other) noexcept {
  if (this != &other) {
    Abandon();
    folder_ = std::exchange(other.folder_, -1);
    out_ = std::exchange(other.out_, -1);
    inPlace_ = other.inPlace_;
    error_ = other.error_;
    mode_ = other.mode_;
    name_ = std::move(other.name_);
    temporary_ = std::move(other.temporary_);
  }
  return *this;
}

namespace {

constexpr int kMostLinks = 40;  // as the kernel follows them

// The file a host path stands for: where its links lead, one after the other (a missing last
// one included, as a write through a dangling link makes it).
std::filesystem::path ThroughLinks(std::filesystem::path file) {
  for (int depth = 0; depth < kMostLinks; ++depth) {
    std::error_code error;
    std::filesystem::path target = std::filesystem::read_symlink(file, error);
    if (error) return file;
    file = target.is_absolute() ? target : file.parent_path() / target;
  }
  return file;
}

}  // namespace

bool HostFileRewrite::Begin(const std::filesystem::path& file, uint32_t modeOfNewFile,
                            SpecialTarget special) {
  Abandon();
  const std::filesystem::path target = ThroughLinks(file);
  std::filesystem::path parent = target.has_parent_path() ? target.parent_path() : ".";
  folder_ = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0) return FailWithErrno();
  name_ = target.filename().string();
  struct stat existing {};
  const bool exists = fstatat(folder_, name_.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists && (S_ISCHR(existing.st_mode) || S_ISFIFO(existing.st_mode)) &&
      special == SpecialTarget::WriteInPlace) {
    // Never waits for a pipe's reader: without one the open fails at once.
    out_ = openat(folder_, name_.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (out_ < 0) {
      FailWithErrno();
      Abandon();
      return false;
    }
    fcntl(out_, F_SETFL, fcntl(out_, F_GETFL) & ~O_NONBLOCK);
    inPlace_ = true;
    error_ = kErrorSuccess;
    return true;
  }
  if (exists && (!S_ISREG(existing.st_mode) || internal::IsReadOnly(existing))) {
    Abandon();
    SetLastError(kErrorAccessDenied);
    return false;
  }
  internal::RemoveAbandonedTemporaries(folder_);
  mode_ = exists ? existing.st_mode & 07777 : modeOfNewFile;
  for (int attempt = 0; attempt < 16 && out_ < 0; ++attempt) {
    temporary_ = internal::TemporaryName();
    out_ = openat(folder_, temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  0600);
    if (out_ < 0 && errno != EEXIST) break;
  }
  if (out_ < 0) {
    FailWithErrno();
    temporary_.clear();
    Abandon();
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
  if (error_ == kErrorSuccess && FaultStrikes(FileOperation::Write)) error_ = LastError();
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
  if (!inPlace_) {
    if (error == kErrorSuccess && fchmod(out_, mode_) != 0) error = ErrorFromErrno(errno);
    if (error == kErrorSuccess && FaultStrikes(FileOperation::Flush)) error = LastError();
    if (error == kErrorSuccess && fsync(out_) != 0) error = WriteErrorFromErrno();
  }
  if (close(out_) != 0 && error == kErrorSuccess) error = WriteErrorFromErrno();
  out_ = -1;
  if (error == kErrorSuccess && !inPlace_ && FaultStrikes(FileOperation::Replace)) {
    error = LastError();
  }
  if (error == kErrorSuccess && !inPlace_ &&
      renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0) {
    error = ErrorFromErrno(errno);
  }
  if (error != kErrorSuccess) {
    Abandon();
    SetLastError(error);
    return false;
  }
  if (!inPlace_) fsync(folder_);
  temporary_.clear();
  Abandon();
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
  inPlace_ = false;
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
  fd_ = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) return FailWithErrno();
  struct stat status {};
  if (fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd_);
    fd_ = -1;
    SetLastError(kErrorAccessDenied);
    return false;
  }
  return true;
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
    // One call may return fewer bytes than asked for. Success with `got` at 0 means the end of the
    // file, unless `count` was 0.
    got = static_cast<size_t>(n);
    return true;
  }
}

}  // namespace platform
