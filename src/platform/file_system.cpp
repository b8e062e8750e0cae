#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <random>

#include "platform/code_page.h"
#include "platform/network_share.h"

namespace platform {

namespace {

thread_local uint32_t lastError = kErrorSuccess;

std::filesystem::path deviceRoot;
std::filesystem::path canonicalRoot;

constexpr FileTime kUnixEpoch = 116444736000000000ULL;

// ---------------------------------------------------------------------------------------------
// Fault injection

struct Fault {
  FileOperation operation;
  uint32_t error;
  uint32_t skip;
};
std::vector<Fault> faults;

// True (with LastError set) when an injected fault makes this call of `operation` fail.
bool FaultStrikes(FileOperation operation) {
  for (auto it = faults.begin(); it != faults.end(); ++it) {
    if (it->operation != operation) continue;
    if (it->skip > 0) {
      --it->skip;
      return false;
    }
    SetLastError(it->error);
    faults.erase(it);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Host errors and file information

uint32_t ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT: return kErrorFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return kErrorAccessDenied;
    case EEXIST: return kErrorFileExists;
    case ENOTEMPTY: return kErrorDirNotEmpty;
    case ENOSPC:
    case EDQUOT: return kErrorDiskFull;
    case ENOMEM: return kErrorNotEnoughMemory;
    case EBUSY:
    case EWOULDBLOCK: return kErrorSharingViolation;
    case EBADF: return kErrorInvalidHandle;
    case EINVAL: return kErrorInvalidParameter;
    default: return kErrorAccessDenied;
  }
}

bool FailWithErrno() {
  SetLastError(ErrorFromErrno(errno));
  return false;
}

FileTime ToFileTime(const struct timespec& time) {
  if (time.tv_sec < 0) return 0;
  return kUnixEpoch + static_cast<FileTime>(time.tv_sec) * 10000000ULL +
         static_cast<FileTime>(time.tv_nsec) / 100;
}

uint32_t AttributesOf(const struct stat& status) {
  if (S_ISDIR(status.st_mode)) return kAttributeDirectory;
  if ((status.st_mode & S_IWUSR) == 0) return kAttributeReadOnly;
  return kAttributeNormal;
}

void FillInformation(const struct stat& status, FileInformation& info) {
  info.attributes = AttributesOf(status);
  // Linux keeps no creation time in struct stat; the last write time stands in for it.
  info.creationTime = ToFileTime(status.st_mtim);
  info.lastAccessTime = ToFileTime(status.st_atim);
  info.lastWriteTime = ToFileTime(status.st_mtim);
  info.size = S_ISDIR(status.st_mode) ? 0 : static_cast<uint64_t>(status.st_size);
}

// ---------------------------------------------------------------------------------------------
// Resolution of device paths

bool IsInside(const std::filesystem::path& path, const std::filesystem::path& base) {
  auto p = path.begin();
  for (auto b = base.begin(); b != base.end(); ++b, ++p) {
    if (b->empty()) continue;  // a trailing separator of `base`
    if (p == path.end() || *p != *b) return false;
  }
  return true;
}

std::filesystem::path CanonicalOrEmpty(const std::filesystem::path& path) {
  char buffer[PATH_MAX];
  if (realpath(path.c_str(), buffer) == nullptr) return {};
  return std::filesystem::path(buffer);
}

const std::filesystem::path& CanonicalRoot() {
  if (canonicalRoot.empty() && !deviceRoot.empty()) canonicalRoot = CanonicalOrEmpty(deviceRoot);
  return canonicalRoot;
}

struct HostEntry {
  std::string raw;      // the name's bytes on the host
  std::u16string name;  // as the device shows it
};

// The entries of a host folder whose names a device path can address ("." and "..", and names
// holding a backslash, are left out).
std::vector<HostEntry> ReadHostEntries(const std::filesystem::path& folder) {
  std::vector<HostEntry> entries;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  if (!dir) return entries;
  while (const dirent* entry = readdir(dir.get())) {
    std::string_view raw = entry->d_name;
    if (raw == "." || raw == ".." || raw.find('\\') != std::string_view::npos) continue;
    entries.push_back({std::string(raw), NarrowToWide(raw)});
  }
  return entries;
}

// Sort order of listings: by name without regard to case, then exactly.
struct ListingKey {
  std::u16string upper;
  const std::u16string* name;
  bool operator<(const ListingKey& other) const {
    if (upper != other.upper) return upper < other.upper;
    return *name < *other.name;
  }
};

enum class NameCheck { Ok, NotFound, Invalid };

NameCheck CheckName(std::u16string_view name) {
  if (name == u"." || name == u"..") return NameCheck::NotFound;
  for (char16_t c : name) {
    if (c == u'/' || c == 0) return NameCheck::Invalid;
  }
  return NameCheck::Ok;
}

std::vector<std::u16string_view> SplitDevicePath(std::u16string_view path) {
  std::vector<std::u16string_view> names;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(u'\\', start);
    if (end == std::u16string_view::npos) end = path.size();
    if (end > start) names.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

enum class Found { Yes, Missing, Unsafe };

// Whether `host` exists and may be used: a symlink is followed only when its target exists and
// lies inside `base` (a loop makes realpath fail, so it is never followed).
Found CheckHostEntry(const std::filesystem::path& host, const std::filesystem::path& base,
                     struct stat& status) {
  if (lstat(host.c_str(), &status) != 0) return Found::Missing;
  if (!S_ISLNK(status.st_mode)) return Found::Yes;
  std::filesystem::path target = CanonicalOrEmpty(host);
  if (target.empty() || !IsInside(target, base)) return Found::Unsafe;
  if (stat(host.c_str(), &status) != 0) return Found::Unsafe;
  return Found::Yes;
}

struct Resolution {
  enum Kind { Exists, MissingLast, MissingParent, Invalid, NetworkRoot, Unreachable } kind = Invalid;
  uint32_t error = 0;          // for Unreachable
  std::filesystem::path host;
  std::filesystem::path base;  // the folder no path may leave
  struct stat status {};
  std::u16string lastName;     // for MissingLast: the name as given
};

// Finds `name` in the host folder `folder`: the exact name, else the first entry in listing
// order that matches without regard to case. Names that are not valid UTF-8 on the host are
// found through the listing. `blocked` tells that the exact name is taken on the host by an
// entry that may not be used (a link out of `base`, a dangling link or a loop).
std::optional<std::string> FindHostName(const std::filesystem::path& folder,
                                        std::u16string_view name,
                                        const std::filesystem::path& base, struct stat& status,
                                        bool& blocked) {
  std::string exact = WideToNarrow(name);
  Found found = CheckHostEntry(folder / exact, base, status);
  if (found == Found::Yes) return exact;
  blocked = found == Found::Unsafe;
  std::vector<HostEntry> entries = ReadHostEntries(folder);
  const HostEntry* best = nullptr;
  std::optional<ListingKey> bestKey;
  for (const HostEntry& entry : entries) {
    bool same = entry.name == name;
    if (!same && !EqualNoCase(entry.name, name)) continue;
    if (entry.raw == exact) continue;  // already checked above
    struct stat entryStatus {};
    if (CheckHostEntry(folder / entry.raw, base, entryStatus) != Found::Yes) continue;
    if (same) {
      status = entryStatus;
      return entry.raw;
    }
    ListingKey key{UpperCase(entry.name), &entry.name};
    if (!best || key < *bestKey) {
      best = &entry;
      bestKey = key;
      status = entryStatus;
    }
  }
  if (best) return best->raw;
  return std::nullopt;
}

Resolution Resolve(std::u16string_view devicePath) {
  Resolution result;
  std::vector<std::u16string_view> names = SplitDevicePath(devicePath);
  for (std::u16string_view name : names) {
    NameCheck check = CheckName(name);
    if (check != NameCheck::Ok) {
      result.kind = check == NameCheck::Invalid ? Resolution::Invalid : Resolution::MissingParent;
      return result;
    }
  }
  size_t next = 0;
  result.base = CanonicalRoot();
  result.host = deviceRoot;
  if (result.base.empty()) {
    result.kind = Resolution::MissingParent;
    return result;
  }
  if (!names.empty() && EqualNoCase(names[0], kNetworkRootName) && NetworkRootPresent()) {
    if (names.size() == 1) {
      result.kind = Resolution::NetworkRoot;
      return result;
    }
    std::optional<std::filesystem::path> share = NetworkShareFolder(names[1]);
    std::filesystem::path canonicalShare = share ? CanonicalOrEmpty(*share) : std::filesystem::path();
    if (canonicalShare.empty()) {
      // An unknown share: nothing below it exists, and a file call cannot create one.
      result.kind = Resolution::Unreachable;
      result.error = names.size() == 2 ? kErrorFileNotFound : kErrorPathNotFound;
      return result;
    }
    result.base = canonicalShare;
    result.host = canonicalShare;
    next = 2;
  }
  if (stat(result.host.c_str(), &result.status) != 0 || !S_ISDIR(result.status.st_mode)) {
    result.kind = Resolution::MissingParent;
    return result;
  }
  for (size_t i = next; i < names.size(); ++i) {
    if (!S_ISDIR(result.status.st_mode)) {
      result.kind = Resolution::MissingParent;
      return result;
    }
    bool blocked = false;
    std::optional<std::string> hostName = FindHostName(result.host, names[i], result.base,
                                                       result.status, blocked);
    if (!hostName) {
      if (i + 1 < names.size()) {
        result.kind = Resolution::MissingParent;
      } else if (blocked) {
        // Seen from the device the name does not exist, yet nothing may be made in its place.
        result.kind = Resolution::Unreachable;
        result.error = kErrorFileNotFound;
      } else {
        result.kind = Resolution::MissingLast;
        result.lastName = std::u16string(names[i]);
        result.host /= WideToNarrow(names[i]);
      }
      return result;
    }
    result.host /= *hostName;
  }
  result.kind = Resolution::Exists;
  return result;
}

// Sets LastError for a resolution that did not find an existing entry.
void FailMissing(const Resolution& r) {
  switch (r.kind) {
    case Resolution::MissingLast: SetLastError(kErrorFileNotFound); break;
    case Resolution::Invalid: SetLastError(kErrorInvalidName); break;
    case Resolution::NetworkRoot: SetLastError(kErrorAccessDenied); break;
    case Resolution::Unreachable: SetLastError(r.error); break;
    default: SetLastError(kErrorPathNotFound); break;
  }
}

// The target of a create or move: an existing entry or a missing last name in an existing folder.
bool IsCreatable(const Resolution& r) {
  return r.kind == Resolution::Exists || r.kind == Resolution::MissingLast;
}

// ---------------------------------------------------------------------------------------------
// Wildcards

bool WildcardMatch(std::u16string_view pattern, std::u16string_view name) {
  size_t p = 0, n = 0, starP = std::u16string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      starP = p++;
      starN = n;
    } else if (starP != std::u16string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

// Matching as FindFirstFileW does: without regard to case, and a pattern ending in ".*" also
// matches names without an extension ("*.*" matches everything).
bool NameMatchesPattern(std::u16string_view upperPattern, std::u16string_view upperName) {
  if (WildcardMatch(upperPattern, upperName)) return true;
  if (upperPattern.size() >= 2 && upperPattern.substr(upperPattern.size() - 2) == u".*" &&
      upperName.find(u'.') == std::u16string_view::npos) {
    return WildcardMatch(upperPattern.substr(0, upperPattern.size() - 2), upperName);
  }
  return false;
}

// Listing entries with their upper-cased names, which serve both the pattern and the sort.
struct Listing {
  std::vector<FindData> entries;
  std::vector<std::u16string> upperNames;

  void Add(FindData data, std::u16string upper) {
    entries.push_back(std::move(data));
    upperNames.push_back(std::move(upper));
  }
  void AddFolder(std::u16string name, std::u16string upper) {
    FindData data;
    data.attributes = kAttributeDirectory;
    data.name = std::move(name);
    Add(std::move(data), std::move(upper));
  }
  // The entries by name without regard to case, then exactly.
  std::vector<FindData> Sorted() {
    std::vector<size_t> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      if (upperNames[a] != upperNames[b]) return upperNames[a] < upperNames[b];
      return entries[a].name < entries[b].name;
    });
    std::vector<FindData> sorted;
    sorted.reserve(entries.size());
    for (size_t i : order) sorted.push_back(std::move(entries[i]));
    return sorted;
  }
};

bool MatchesEveryName(std::u16string_view upperPattern) {
  return upperPattern == u"*" || upperPattern == u"*.*";
}

// A host folder open for listing: its descriptor, its host path and the folder no link in it
// may leave.
struct HostFolder {
  int fd = -1;
  bool listed = false;  // read once already: the next listing starts again from the top
  std::filesystem::path host;
  std::filesystem::path base;

  HostFolder() = default;
  HostFolder(const HostFolder&) = delete;
  HostFolder& operator=(const HostFolder&) = delete;
  ~HostFolder() {
    if (fd >= 0) close(fd);
  }
};

// Calls `visit(name, kind)` for each entry of the open folder, with the kind the folder records
// (DT_REG, DT_DIR, DT_LNK, DT_UNKNOWN, ...). getdents64 into one buffer on the stack: a
// listing costs a call per buffer full and no allocation.
template <typename Visit>
void ForEachHostEntry(HostFolder& folder, Visit visit) {
  if (folder.fd < 0) return;
  if (folder.listed && lseek(folder.fd, 0, SEEK_SET) != 0) return;
  folder.listed = true;
  // linux_dirent64: d_ino (8 bytes), d_off (8), d_reclen (2), d_type (1), d_name.
  constexpr size_t kLengthAt = 16, kTypeAt = 18, kNameAt = 19;
  alignas(8) char buffer[16384];
  for (;;) {
    ssize_t got = getdents64(folder.fd, buffer, sizeof buffer);
    if (got <= 0) return;
    for (size_t at = 0; at < static_cast<size_t>(got);) {
      uint16_t length = 0;
      std::memcpy(&length, buffer + at + kLengthAt, sizeof length);
      if (length == 0) return;
      visit(std::string_view(buffer + at + kNameAt),
            static_cast<unsigned char>(buffer[at + kTypeAt]));
      at += length;
    }
  }
}

// The entries of an open folder that match `upperPattern`. At the basic level an entry whose
// kind the folder records (a file or a folder, not a link) is taken as it is; every other
// entry is looked at, so both levels list the same entries.
Listing ListFolder(HostFolder& folder, bool isDeviceRoot, std::u16string_view upperPattern,
                   FindInfoLevel level) {
  Listing listing;
  const bool basic = level == FindInfoLevel::Basic;
  const bool everyName = MatchesEveryName(upperPattern);
  bool network = isDeviceRoot && NetworkRootPresent();
  ForEachHostEntry(folder, [&](std::string_view raw, unsigned char kind) {
    if (raw == "." || raw == ".." || raw.find('\\') != std::string_view::npos) return;
    std::u16string name = NarrowToWide(raw);
    std::u16string upper = UpperCase(name);
    // While the network root is present it takes the place of a host folder of that name.
    if (network && upper == kNetworkRootName) return;
    if (!everyName && !NameMatchesPattern(upperPattern, upper)) return;
    bool link = kind == DT_LNK;
    bool isFolder = kind == DT_DIR;
    struct stat status {};
    if (!basic || (kind != DT_REG && kind != DT_DIR)) {
      // `raw` ends at the name's NUL in the buffer.
      if (fstatat(folder.fd, raw.data(), &status, AT_SYMLINK_NOFOLLOW) != 0) return;
      link = S_ISLNK(status.st_mode);
      if (link &&
          CheckHostEntry(folder.host / std::string(raw), folder.base, status) != Found::Yes) {
        return;
      }
      if (!S_ISDIR(status.st_mode) && !S_ISREG(status.st_mode)) return;  // devices, pipes
      isFolder = S_ISDIR(status.st_mode);
    }
    FindData data;
    if (basic) {
      data.attributes = isFolder ? kAttributeDirectory : kAttributeNormal;
    } else {
      FileInformation info;
      FillInformation(status, info);
      data.attributes = info.attributes;
      data.creationTime = info.creationTime;
      data.lastAccessTime = info.lastAccessTime;
      data.lastWriteTime = info.lastWriteTime;
      data.size = info.size;
    }
    if (link) data.attributes |= kAttributeReparsePoint;
    data.name = std::move(name);
    listing.Add(std::move(data), std::move(upper));
  });
  std::u16string networkUpper = UpperCase(kNetworkListedName);
  if (network && NameMatchesPattern(upperPattern, networkUpper)) {
    listing.AddFolder(std::u16string(kNetworkListedName), std::move(networkUpper));
  }
  return listing;
}

Listing ListNetworkRoot(std::u16string_view upperPattern) {
  Listing listing;
  for (NetworkShare& share : NetworkShares()) {
    std::u16string upper = UpperCase(share.name);
    if (NameMatchesPattern(upperPattern, upper)) {
      listing.AddFolder(std::move(share.name), std::move(upper));
    }
  }
  return listing;
}

// Takes the advisory lock that stands for the share mode: exclusive for Share::None, shared
// otherwise, so that an exclusive open and any other open of the same file exclude each other.
bool LockForShare(int fd, Share share) {
  int operation = (share == Share::None ? LOCK_EX : LOCK_SH) | LOCK_NB;
  while (flock(fd, operation) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) {
      SetLastError(kErrorSharingViolation);
      return false;
    }
    return true;  // a file system without locks: open without one
  }
  return true;
}

// True when another open holds the file at `host` (used before deleting or moving it).
bool HeldByAnotherOpen(const std::filesystem::path& host) {
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) return false;
  bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held;
}

void SyncFolderOf(const std::filesystem::path& host) {
  int fd = open(host.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

// The device root held open for OpenExactBeneathRoot; -1 until first needed.
int rootDescriptor = -1;
bool beneathOpenWorks = true;

int RootDescriptor() {
  if (rootDescriptor < 0 && !deviceRoot.empty()) {
    rootDescriptor = open(deviceRoot.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  }
  return rootDescriptor;
}

// The path below the root that `devicePath` names when every name is taken exactly as given
// ("" for the root itself); nullopt when a name cannot be taken so or the path lies on the
// network root.
std::optional<std::string> ExactRelativePath(std::u16string_view devicePath) {
  std::vector<std::u16string_view> names = SplitDevicePath(devicePath);
  if (!names.empty() && EqualNoCase(names[0], kNetworkRootName)) return std::nullopt;
  std::string relative;
  for (std::u16string_view name : names) {
    if (CheckName(name) != NameCheck::Ok) return std::nullopt;
    if (!relative.empty()) relative += '/';
    relative += WideToNarrow(name);
  }
  return relative;
}

// Opens `relative` below the root in one call: openat2 with RESOLVE_BENEATH refuses any step,
// a symlink's included, that would leave the root. -1 when it fails (a missing name, a name
// in other case, an absolute symlink, ...); the caller then resolves name by name.
int OpenBeneathRoot(const std::string& relative, int flags) {
  if (!beneathOpenWorks) return -1;
  int root = RootDescriptor();
  if (root < 0) return -1;
  struct open_how how {};
  how.flags = static_cast<uint64_t>(flags);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  long fd = syscall(SYS_openat2, root, relative.empty() ? "." : relative.c_str(), &how,
                    sizeof how);
  if (fd < 0) {
    if (errno == ENOSYS || errno == EPERM) beneathOpenWorks = false;  // an older kernel or a filter
    return -1;
  }
  return static_cast<int>(fd);
}

// Opens an existing regular file whose every name exists exactly as given, the quick way
// above; -1 whenever that does not apply (also for a folder).
int OpenExactBeneathRoot(std::u16string_view devicePath, int flags) {
  std::optional<std::string> relative = ExactRelativePath(devicePath);
  if (!relative || relative->empty()) return -1;
  int fd = OpenBeneathRoot(*relative, flags);
  if (fd < 0) return -1;
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

enum class FolderKind { Folder, NetworkRoot, Missing };

// Opens the host folder that `devicePath` names for listing: the quick way when every name
// exists exactly as given, else name by name. A folder that exists but cannot be opened is a
// Folder without a descriptor (it lists as empty).
FolderKind OpenHostFolder(std::u16string_view devicePath, HostFolder& folder) {
  const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  std::optional<std::string> relative = ExactRelativePath(devicePath);
  int fd = relative && !CanonicalRoot().empty() ? OpenBeneathRoot(*relative, flags) : -1;
  if (fd >= 0) {
    folder.host = relative->empty() ? deviceRoot : deviceRoot / *relative;
    folder.base = CanonicalRoot();
  } else {
    Resolution r = Resolve(devicePath);
    if (r.kind == Resolution::NetworkRoot) return FolderKind::NetworkRoot;
    if (r.kind != Resolution::Exists || !S_ISDIR(r.status.st_mode)) return FolderKind::Missing;
    fd = open(r.host.c_str(), flags);
    folder.host = std::move(r.host);
    folder.base = std::move(r.base);
  }
  folder.fd = fd;
  return FolderKind::Folder;
}

}  // namespace

// -----------------------------------------------------------------------------------------------

uint32_t LastError() { return lastError; }
void SetLastError(uint32_t error) { lastError = error; }

void SetDeviceRoot(const std::filesystem::path& hostFolder) {
  deviceRoot = hostFolder.empty() ? hostFolder : std::filesystem::absolute(hostFolder);
  canonicalRoot.clear();
  if (rootDescriptor >= 0) close(rootDescriptor);
  rootDescriptor = -1;
}

const std::filesystem::path& DeviceRoot() { return deviceRoot; }

std::optional<std::filesystem::path> ResolveDevicePath(std::u16string_view devicePath) {
  Resolution r = Resolve(devicePath);
  if (!IsCreatable(r)) return std::nullopt;
  return r.host;
}

void InjectFileFault(FileOperation operation, uint32_t error, uint32_t skip) {
  faults.push_back({operation, error, skip});
}

void ClearFileFaults() { faults.clear(); }

// ---------------------------------------------------------------------------------------------
// File

File::File(File&& other) noexcept
    : fd_(other.fd_), position_(other.position_), devicePath_(std::move(other.devicePath_)) {
  other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.fd_;
    position_ = other.position_;
    devicePath_ = std::move(other.devicePath_);
    other.fd_ = -1;
  }
  return *this;
}

File::~File() {
  if (fd_ >= 0) close(fd_);
}

bool File::Ready(FileOperation operation) const {
  if (fd_ < 0) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  return !FaultStrikes(operation);
}

bool File::Read(void* buffer, uint32_t count, uint32_t& bytesRead) {
  bytesRead = 0;
  if (!Ready(FileOperation::Read)) return false;
  auto* out = static_cast<char*>(buffer);
  while (bytesRead < count) {
    ssize_t n = read(fd_, out + bytesRead, count - bytesRead);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetLastError(errno == EISDIR || errno == EBADF ? kErrorAccessDenied : kErrorReadFault);
      return false;
    }
    if (n == 0) break;
    bytesRead += static_cast<uint32_t>(n);
  }
  position_ += bytesRead;
  return true;
}

bool File::Write(const void* data, uint32_t count, uint32_t& bytesWritten) {
  bytesWritten = 0;
  if (!Ready(FileOperation::Write)) return false;
  const auto* in = static_cast<const char*>(data);
  while (bytesWritten < count) {
    ssize_t n = write(fd_, in + bytesWritten, count - bytesWritten);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetLastError(errno == ENOSPC || errno == EDQUOT ? kErrorDiskFull
                   : errno == EBADF                   ? kErrorAccessDenied
                                                      : kErrorWriteFault);
      position_ += bytesWritten;
      return false;
    }
    bytesWritten += static_cast<uint32_t>(n);
  }
  position_ += bytesWritten;
  return true;
}

bool File::Seek(int64_t offset, SeekOrigin origin, uint64_t* newPosition) {
  if (!Ready(FileOperation::Seek)) return false;
  int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR
                                                                                     : SEEK_END;
  off_t result = lseek(fd_, static_cast<off_t>(offset), whence);
  if (result < 0) {
    SetLastError(kErrorInvalidParameter);  // a move before the start of the file
    return false;
  }
  position_ = static_cast<uint64_t>(result);
  if (newPosition) *newPosition = position_;
  return true;
}

bool File::Size(uint64_t& size) const {
  if (!Ready(FileOperation::Size)) return false;
  struct stat status {};
  if (fstat(fd_, &status) != 0) return FailWithErrno();
  size = static_cast<uint64_t>(status.st_size);
  return true;
}

bool File::Information(FileInformation& info) const {
  if (!Ready(FileOperation::Information)) return false;
  struct stat status {};
  if (fstat(fd_, &status) != 0) return FailWithErrno();
  FillInformation(status, info);
  return true;
}

bool File::SetEnd() {
  if (!Ready(FileOperation::SetEnd)) return false;
  if (ftruncate(fd_, static_cast<off_t>(position_)) != 0) return FailWithErrno();
  return true;
}

bool File::Close() {
  if (fd_ < 0) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  bool injected = FaultStrikes(FileOperation::Close);
  int result = close(fd_);
  fd_ = -1;
  if (injected) return false;
  if (result != 0 && errno != EINTR) {
    SetLastError(errno == ENOSPC || errno == EDQUOT ? kErrorDiskFull : kErrorWriteFault);
    return false;
  }
  return true;
}

File CreateFile(std::u16string_view devicePath, Access access, Share share,
                Disposition disposition) {
  File file;
  if (FaultStrikes(FileOperation::Open)) return file;
  int flags = O_CLOEXEC | O_NONBLOCK;
  flags |= access == Access::Read ? O_RDONLY : access == Access::Write ? O_WRONLY : O_RDWR;
  int fd = OpenExactBeneathRoot(devicePath, flags);
  bool exists = fd >= 0;
  if (exists && disposition == Disposition::CreateNew) {
    close(fd);
    SetLastError(kErrorFileExists);
    return file;
  }
  if (!exists) {
    Resolution r = Resolve(devicePath);
    if (!IsCreatable(r)) {
      FailMissing(r);
      return file;
    }
    exists = r.kind == Resolution::Exists;
    if (exists && S_ISDIR(r.status.st_mode)) {
      SetLastError(kErrorAccessDenied);
      return file;
    }
    if (exists && disposition == Disposition::CreateNew) {
      SetLastError(kErrorFileExists);
      return file;
    }
    if (!exists && (disposition == Disposition::OpenExisting ||
                    disposition == Disposition::TruncateExisting)) {
      SetLastError(kErrorFileNotFound);
      return file;
    }
    fd = open(r.host.c_str(), exists ? flags : flags | O_CREAT | O_EXCL, 0666);
    if (fd < 0) {
      FailWithErrno();
      return file;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
      close(fd);
      SetLastError(kErrorAccessDenied);
      return file;
    }
  }
  // The lock comes before any truncation, so an open refused with 32 changes nothing.
  if (!LockForShare(fd, share)) {
    close(fd);
    return file;
  }
  bool truncate = exists && (disposition == Disposition::CreateAlways ||
                             disposition == Disposition::TruncateExisting);
  if (truncate && ftruncate(fd, 0) != 0) {
    FailWithErrno();
    close(fd);
    return file;
  }
  file.fd_ = fd;
  file.devicePath_ = std::u16string(devicePath);
  // CreateAlways and OpenAlways report an existing file with 183 while succeeding.
  bool reportsExisting = exists && (disposition == Disposition::CreateAlways ||
                                    disposition == Disposition::OpenAlways);
  SetLastError(reportsExisting ? kErrorAlreadyExists : kErrorSuccess);
  return file;
}

// ---------------------------------------------------------------------------------------------
// Listings

FindHandle::FindHandle(FindHandle&& other) noexcept
    : open_(other.open_), entries_(std::move(other.entries_)), next_(other.next_) {
  other.Close();
}

FindHandle& FindHandle::operator=(FindHandle&& other) noexcept {
  if (this != &other) {
    open_ = other.open_;
    entries_ = std::move(other.entries_);
    next_ = other.next_;
    other.Close();
  }
  return *this;
}

bool FindHandle::Next(FindData& data) {
  if (!open_ || next_ >= entries_.size()) {
    SetLastError(open_ ? kErrorNoMoreFiles : kErrorInvalidHandle);
    return false;
  }
  data = std::move(entries_[next_++]);
  return true;
}

void FindHandle::Close() {
  open_ = false;
  entries_.clear();
  entries_.shrink_to_fit();
  next_ = 0;
}

FindHandle FindFirstFile(std::u16string_view pattern, FindData& first) {
  return FindFirstFileEx(pattern, FindInfoLevel::Standard, first);
}

FindHandle FindFirstFileEx(std::u16string_view pattern, FindInfoLevel level, FindData& first) {
  FindHandle handle;
  size_t cut = pattern.rfind(u'\\');
  std::u16string_view folderPath = cut == std::u16string_view::npos ? u"" : pattern.substr(0, cut);
  std::u16string_view namePattern = cut == std::u16string_view::npos ? pattern
                                                                     : pattern.substr(cut + 1);
  if (namePattern.empty()) {
    SetLastError(kErrorFileNotFound);
    return handle;
  }
  HostFolder folder;
  FolderKind kind = OpenHostFolder(folderPath, folder);
  std::u16string upperPattern = UpperCase(namePattern);
  bool isDeviceRoot = SplitDevicePath(folderPath).empty();
  Listing listing;
  if (kind == FolderKind::NetworkRoot) {
    listing = ListNetworkRoot(upperPattern);
  } else if (kind == FolderKind::Folder) {
    listing = ListFolder(folder, isDeviceRoot, upperPattern, level);
  } else {
    SetLastError(kErrorPathNotFound);
    return handle;
  }
  if (listing.entries.empty()) {
    // Nothing at all in the folder reads as "no more files"; entries that did not match as
    // "file not found".
    bool folderEmpty =
        kind == FolderKind::NetworkRoot
            ? NetworkShares().empty()
            : MatchesEveryName(upperPattern) ||
                  ListFolder(folder, isDeviceRoot, u"*", FindInfoLevel::Basic).entries.empty();
    SetLastError(folderEmpty ? kErrorNoMoreFiles : kErrorFileNotFound);
    return handle;
  }
  handle.entries_ = listing.Sorted();
  handle.open_ = true;
  handle.Next(first);
  SetLastError(kErrorSuccess);
  return handle;
}

// ---------------------------------------------------------------------------------------------
// Whole-file operations

bool DeleteFile(std::u16string_view devicePath) {
  Resolution r = Resolve(devicePath);
  if (r.kind != Resolution::Exists) {
    FailMissing(r);
    return false;
  }
  if (S_ISDIR(r.status.st_mode)) {
    SetLastError(kErrorAccessDenied);
    return false;
  }
  if (HeldByAnotherOpen(r.host)) {
    SetLastError(kErrorSharingViolation);
    return false;
  }
  if (unlink(r.host.c_str()) != 0) return FailWithErrno();
  return true;
}

bool MoveFile(std::u16string_view from, std::u16string_view to) {
  Resolution source = Resolve(from);
  if (source.kind != Resolution::Exists) {
    FailMissing(source);
    return false;
  }
  Resolution target = Resolve(to);
  if (!IsCreatable(target)) {
    FailMissing(target);
    return false;
  }
  if (!S_ISDIR(source.status.st_mode) && HeldByAnotherOpen(source.host)) {
    SetLastError(kErrorSharingViolation);
    return false;
  }
  std::filesystem::path destination = target.host;
  if (target.kind == Resolution::Exists) {
    bool sameFile = target.status.st_dev == source.status.st_dev &&
                    target.status.st_ino == source.status.st_ino;
    if (!sameFile) {
      SetLastError(kErrorAlreadyExists);
      return false;
    }
    // A change of case only: rename to the name exactly as given.
    std::vector<std::u16string_view> names = SplitDevicePath(to);
    destination = target.host.parent_path() / WideToNarrow(names.back());
    if (destination == source.host) return true;
  }
  if (source.kind == Resolution::Exists && S_ISDIR(source.status.st_mode) &&
      IsInside(destination, source.host)) {
    SetLastError(kErrorAccessDenied);  // a folder cannot move into itself
    return false;
  }
  if (rename(source.host.c_str(), destination.c_str()) != 0) return FailWithErrno();
  return true;
}

bool ReplaceFileWith(std::u16string_view source, std::u16string_view target) {
  if (FaultStrikes(FileOperation::Replace)) return false;
  Resolution from = Resolve(source);
  if (from.kind != Resolution::Exists) {
    FailMissing(from);
    return false;
  }
  Resolution to = Resolve(target);
  if (!IsCreatable(to)) {
    FailMissing(to);
    return false;
  }
  if (to.kind == Resolution::Exists && S_ISDIR(to.status.st_mode)) {
    SetLastError(kErrorAccessDenied);
    return false;
  }
  // A file held by another open is not replaced, as opening it to overwrite would fail.
  if (to.kind == Resolution::Exists && HeldByAnotherOpen(to.host)) {
    SetLastError(kErrorSharingViolation);
    return false;
  }
  // The new content reaches the disk before it takes the original's name.
  int fd = open(from.host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
  if (rename(from.host.c_str(), to.host.c_str()) != 0) return FailWithErrno();
  SyncFolderOf(to.host);
  return true;
}

bool CreateDirectory(std::u16string_view devicePath) {
  Resolution r = Resolve(devicePath);
  if (r.kind == Resolution::Exists || r.kind == Resolution::NetworkRoot) {
    SetLastError(kErrorAlreadyExists);
    return false;
  }
  if (r.kind != Resolution::MissingLast) {
    FailMissing(r);
    return false;
  }
  if (mkdir(r.host.c_str(), 0777) != 0) return FailWithErrno();
  return true;
}

bool RemoveDirectory(std::u16string_view devicePath) {
  Resolution r = Resolve(devicePath);
  if (r.kind != Resolution::Exists) {
    FailMissing(r);
    return false;
  }
  if (!S_ISDIR(r.status.st_mode)) {
    SetLastError(kErrorDirectory);
    return false;
  }
  if (r.host == deviceRoot || r.host == r.base) {
    SetLastError(kErrorAccessDenied);
    return false;
  }
  if (rmdir(r.host.c_str()) != 0) return FailWithErrno();
  return true;
}

std::optional<uint32_t> GetFileAttributes(std::u16string_view devicePath) {
  Resolution r = Resolve(devicePath);
  if (r.kind == Resolution::NetworkRoot) return kAttributeDirectory;
  if (r.kind != Resolution::Exists) {
    FailMissing(r);
    return std::nullopt;
  }
  return AttributesOf(r.status);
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
    Resolution r = Resolve(candidate);
    if (r.kind != Resolution::Exists) return candidate;
  }
}

bool WriteHostFile(const std::filesystem::path& hostPath, std::string_view bytes) {
  std::string temporary = hostPath.string() + ".XXXXXX";
  int fd = mkstemp(temporary.data());
  if (fd < 0) return FailWithErrno();
  fchmod(fd, 0644);
  bool written = true;
  while (written && !bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) bytes.remove_prefix(static_cast<size_t>(n));
  }
  written = written && fsync(fd) == 0;
  written = close(fd) == 0 && written;
  if (written && rename(temporary.c_str(), hostPath.c_str()) == 0) return true;
  FailWithErrno();
  unlink(temporary.c_str());
  return false;
}

}  // namespace platform
