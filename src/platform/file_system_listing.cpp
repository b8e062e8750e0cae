// Folder listings (FindFirstFileW and its kin): the entries of a folder opened by handle,
// filtered by a name pattern and sorted by name, links listed only where they stay beneath
// the base.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/file_system_internal.h"
#include "platform/network_share.h"
#include "platform/storage_card.h"

namespace platform {

namespace {

using internal::FillInformation;
using internal::UniqueFd;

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

// While a card is bound, "\Storage Card" is the card: a host entry of that name in the root
// is not listed.
bool IsCardsPlace(std::string_view raw) {
  return EqualNoCase(NarrowToWide(raw), kStorageCardName);
}

// Listing entries with their upper-cased names, which serve both the pattern and the sort,
// and, for a walk's listing, the names as the host spells them (empty for the device's own
// entries).
struct Listing {
  std::vector<FindData> entries;
  std::vector<std::u16string> upperNames;
  bool keepHostNames = false;
  std::vector<std::string> hostNames;

  void Add(FindData data, std::u16string upper, std::string_view hostName) {
    entries.push_back(std::move(data));
    upperNames.push_back(std::move(upper));
    if (keepHostNames) hostNames.emplace_back(hostName);
  }
  void AddFolder(std::u16string name, std::u16string upper) {
    FindData data;
    data.attributes = kAttributeDirectory;
    data.name = std::move(name);
    Add(std::move(data), std::move(upper), {});
  }
  // The entries' indices by name without regard to case, then exactly.
  std::vector<size_t> Order() const {
    std::vector<size_t> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      if (upperNames[a] != upperNames[b]) return upperNames[a] < upperNames[b];
      return entries[a].name < entries[b].name;
    });
    return order;
  }
  std::vector<FindData> Sorted() {
    std::vector<FindData> sorted;
    sorted.reserve(entries.size());
    for (size_t i : Order()) sorted.push_back(std::move(entries[i]));
    return sorted;
  }
};

bool MatchesEveryName(std::u16string_view upperPattern) {
  return upperPattern == u"*" || upperPattern == u"*.*";
}

// A host folder open for listing, with the walk that reached it (made when first needed
// for a link among the entries).
struct HostFolder {
  UniqueFd fd;
  bool listed = false;  // read once already: the next listing starts again from the top
  std::u16string devicePath;
  std::optional<internal::Walk> walk;

  // Whether the link `raw` among the entries leads to something beneath the base; its
  // status then is the target's.
  bool LinkStaysInside(const std::string& raw, struct stat& status) {
    if (!walk) {
      internal::Place place = internal::Resolve(devicePath);
      walk = internal::IsFolder(place) ? std::move(place.walk) : internal::Walk{};
    }
    if (!walk->IsOpen()) return false;
    internal::Walk copy = walk->Clone();
    internal::LinkTarget target;
    if (!copy.IsOpen() || !internal::FollowLink(copy, raw, target)) return false;
    status = target.status;
    return true;
  }
};

// Calls `visit(name, kind)` for each entry of the open folder, with the kind the folder records
// (DT_REG, DT_DIR, DT_LNK, DT_UNKNOWN, ...). getdents64 into one buffer on the stack: a
// listing costs a call per buffer full and no allocation.
template <typename Visit>
void ForEachHostEntry(HostFolder& folder, Visit visit) {
  if (!folder.fd) return;
  if (folder.listed && lseek(folder.fd.Get(), 0, SEEK_SET) != 0) return;
  folder.listed = true;
  // linux_dirent64: d_ino (8 bytes), d_off (8), d_reclen (2), d_type (1), d_name.
  constexpr size_t kLengthAt = 16, kTypeAt = 18, kNameAt = 19;
  alignas(8) char buffer[16384];
  for (;;) {
    ssize_t got = getdents64(folder.fd.Get(), buffer, sizeof buffer);
    if (got <= 0) return;
    for (size_t at = 0; at < static_cast<size_t>(got);) {
      uint16_t length = 0;
      std::memcpy(&length, buffer + at + kLengthAt, sizeof length);
      if (length == 0) return;
      const char* name = buffer + at + kNameAt;
      const auto kind = static_cast<unsigned char>(buffer[at + kTypeAt]);
      at += length;
      // A temporary file that a killed run left goes as soon as a listing meets it.
      if (name[0] == '.' && internal::RemoveIfAbandoned(folder.fd.Get(), name)) continue;
      visit(std::string_view(name), kind);
    }
  }
}

// What the entry `raw` (ending at its NUL) of kind `kind` is: a folder or a file, reached
// through a link or not; false for an entry no listing shows (a link leading outside the base,
// a device, a pipe). At the basic level an entry whose kind the folder records (a file or a
// folder, not a link) is taken as it is; every other entry is looked at (`status`).
bool LookAtEntry(HostFolder& folder, std::string_view raw, unsigned char kind, bool basic,
                 struct stat& status, bool& link, bool& isFolder) {
  link = kind == DT_LNK;
  isFolder = kind == DT_DIR;
  if (basic && (kind == DT_REG || kind == DT_DIR)) return true;
  if (fstatat(folder.fd.Get(), raw.data(), &status, AT_SYMLINK_NOFOLLOW) != 0) return false;
  link = S_ISLNK(status.st_mode);
  if (link && !folder.LinkStaysInside(std::string(raw), status)) return false;
  if (!S_ISDIR(status.st_mode) && !S_ISREG(status.st_mode)) return false;  // devices, pipes
  isFolder = S_ISDIR(status.st_mode);
  return true;
}

bool IsAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; });
}

// The entries of a walk's listing before they are sorted: the host names in one block of
// text. Plain ASCII names, most of every library, are compared as bytes (their upper-cased
// bytes alongside); any other name keeps its device name and upper-cased form as text.
struct WalkListing {
  struct Entry {
    uint32_t at;
    uint16_t size;
    uint16_t attributes;
    bool virtualEntry;
    uint32_t wide;  // the entry's place in names/uppers, or kAscii
  };
  static constexpr uint32_t kAscii = UINT32_MAX;
  std::vector<Entry> entries;
  std::string hostNames;   // each name followed by a NUL
  std::string upperAscii;  // at the same places: the ASCII names upper-cased
  std::vector<std::u16string> names;
  std::vector<std::u16string> uppers;

  void Add(std::string_view host, uint32_t attributes, bool virtualEntry,
           std::u16string name = {}) {
    Entry entry{static_cast<uint32_t>(hostNames.size()), static_cast<uint16_t>(host.size()),
                static_cast<uint16_t>(attributes), virtualEntry, kAscii};
    hostNames += host;
    hostNames += '\0';
    if (virtualEntry || !IsAscii(host)) {
      entry.wide = static_cast<uint32_t>(names.size());
      if (!virtualEntry) name = NarrowToWide(host);
      uppers.push_back(UpperCase(name));
      names.push_back(std::move(name));
      upperAscii.append(host.size() + 1, '\0');
    } else {
      for (char c : host) upperAscii += c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c;
      upperAscii += '\0';
    }
    entries.push_back(entry);
  }

  // Compares two names, each given as bytes (ASCII) or as text, unit by unit.
  template <typename A, typename B>
  static int Compare(const A& a, const B& b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
      const char16_t x = Unit(a[i]);
      const char16_t y = Unit(b[i]);
      if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
  }
  static char16_t Unit(char c) { return static_cast<unsigned char>(c); }
  static char16_t Unit(char16_t c) { return c; }
  // Compares the entries' names in `block` (ASCII) or `text` (any other).
  static int CompareIn(const Entry& a, const Entry& b, const std::string& block,
                       const std::vector<std::u16string>& text) {
    const std::string_view bytesA = std::string_view(block).substr(a.at, a.size);
    const std::string_view bytesB = std::string_view(block).substr(b.at, b.size);
    if (a.wide == kAscii && b.wide == kAscii) return bytesA.compare(bytesB);
    if (a.wide == kAscii) return Compare(bytesA, text[b.wide]);
    if (b.wide == kAscii) return Compare(text[a.wide], bytesB);
    return Compare(text[a.wide], text[b.wide]);
  }
  // By name without regard to case, then exactly: the order of every listing.
  bool Before(const Entry& a, const Entry& b) const {
    const int upper = CompareIn(a, b, upperAscii, uppers);
    if (upper != 0) return upper < 0;
    return CompareIn(a, b, hostNames, names) < 0;
  }
};

// Whether the folder lies in the storage card. There the names that begin with "." are what
// the desktop keeps hidden and no listing shows them: the trash of the card's volume
// (.Trash-1000, where deleted songs wait), caches and settings, and, where the card is a home
// folder, the device root itself (.local/share/marrowtune/device) and the home trash. A
// rebuild thus neither takes deleted songs back nor reads the device twice.
bool InStorageCard(const HostFolder& folder) {
  const std::vector<std::u16string_view> names = internal::SplitDevicePath(folder.devicePath);
  return !names.empty() && IsStorageCardName(names.front());
}

bool HiddenInCard(bool inCard, std::string_view raw) { return inCard && raw.starts_with('.'); }

// The walk's listing of an open folder: every entry a basic listing of "*" shows, in its order.
WalkListing ListFolderForWalk(HostFolder& folder, bool isDeviceRoot) {
  WalkListing listing;
  const bool network = isDeviceRoot && NetworkRootPresent();
  const bool card = isDeviceRoot && StorageCardFolder().has_value();
  const bool inCard = !isDeviceRoot && InStorageCard(folder);
  ForEachHostEntry(folder, [&](std::string_view raw, unsigned char kind) {
    if (raw == "." || raw == ".." || raw.find('\\') != std::string_view::npos) return;
    if (HiddenInCard(inCard, raw)) return;
    // While the network root is present it takes the place of a host folder of that name.
    if (network && UpperCase(NarrowToWide(raw)) == kNetworkRootName) return;
    if (card && IsCardsPlace(raw)) return;
    bool link = false;
    bool isFolder = false;
    struct stat status {};
    if (!LookAtEntry(folder, raw, kind, true, status, link, isFolder)) return;
    uint32_t attributes = isFolder ? kAttributeDirectory : kAttributeNormal;
    if (link) attributes |= kAttributeReparsePoint;
    listing.Add(raw, attributes, false);
  });
  if (network) {
    listing.Add(WideToNarrow(kNetworkListedName), kAttributeDirectory, true,
                std::u16string(kNetworkListedName));
  }
  if (card) {
    listing.Add(WideToNarrow(kStorageCardName), kAttributeDirectory, true,
                std::u16string(kStorageCardName));
  }
  return listing;
}

// The entries of an open folder that match `upperPattern`. At the basic level an entry whose
// kind the folder records (a file or a folder, not a link) is taken as it is; every other
// entry is looked at, so both levels list the same entries.
Listing ListFolder(HostFolder& folder, bool isDeviceRoot, std::u16string_view upperPattern,
                   FindInfoLevel level, bool keepHostNames = false) {
  Listing listing;
  listing.keepHostNames = keepHostNames;
  const bool basic = level == FindInfoLevel::Basic;
  const bool everyName = MatchesEveryName(upperPattern);
  bool network = isDeviceRoot && NetworkRootPresent();
  const bool card = isDeviceRoot && StorageCardFolder().has_value();
  const bool inCard = !isDeviceRoot && InStorageCard(folder);
  ForEachHostEntry(folder, [&](std::string_view raw, unsigned char kind) {
    if (raw == "." || raw == ".." || raw.find('\\') != std::string_view::npos) return;
    if (HiddenInCard(inCard, raw)) return;
    std::u16string name = NarrowToWide(raw);
    std::u16string upper = UpperCase(name);
    // While the network root is present it takes the place of a host folder of that name.
    if (network && upper == kNetworkRootName) return;
    if (card && IsCardsPlace(raw)) return;
    if (!everyName && !NameMatchesPattern(upperPattern, upper)) return;
    bool link = false;
    bool isFolder = false;
    struct stat status {};
    if (!LookAtEntry(folder, raw, kind, basic, status, link, isFolder)) return;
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
    listing.Add(std::move(data), std::move(upper), raw);
  });
  std::u16string networkUpper = UpperCase(kNetworkListedName);
  if (network && NameMatchesPattern(upperPattern, networkUpper)) {
    listing.AddFolder(std::u16string(kNetworkListedName), std::move(networkUpper));
  }
  std::u16string cardUpper = UpperCase(kStorageCardName);
  if (card && NameMatchesPattern(upperPattern, cardUpper)) {
    listing.AddFolder(std::u16string(kStorageCardName), std::move(cardUpper));
  }
  return listing;
}

Listing ListNetworkRoot(std::u16string_view upperPattern, bool keepHostNames = false) {
  Listing listing;
  listing.keepHostNames = keepHostNames;
  for (NetworkShare& share : NetworkShares()) {
    std::u16string upper = UpperCase(share.name);
    if (NameMatchesPattern(upperPattern, upper)) {
      listing.AddFolder(std::move(share.name), std::move(upper));
    }
  }
  return listing;
}

enum class FolderKind { Folder, NetworkRoot, Missing, Unreadable };

// Opens the host folder that `devicePath` names for listing: in one call when every name
// exists exactly as given, else name by name. A folder that exists but cannot be opened
// (LastError set) is Unreadable.
FolderKind OpenHostFolder(std::u16string_view devicePath, HostFolder& folder) {
  const int flags = O_RDONLY | O_DIRECTORY;
  folder.devicePath = std::u16string(devicePath);
  // An injected fault stands for a folder the host refuses to open (no permission).
  const bool refused = internal::FaultStrikes(FileOperation::List);
  std::optional<std::string> relative = internal::ExactRelativePath(devicePath);
  if (relative && !refused) {
    folder.fd.Reset(internal::OpenBeneathRoot(*relative, flags));
    if (folder.fd) return FolderKind::Folder;
  }
  internal::Place place = internal::Resolve(devicePath);
  if (place.kind == internal::Place::NetworkRoot) return FolderKind::NetworkRoot;
  if (!internal::IsFolder(place)) return FolderKind::Missing;
  if (refused) return FolderKind::Unreadable;
  folder.fd.Reset(internal::OpenObject(place, flags));
  if (!folder.fd) {
    internal::FailWithErrno();
    return FolderKind::Unreadable;
  }
  folder.walk = std::move(place.walk);
  return FolderKind::Folder;
}

}  // namespace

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
  if (kind == FolderKind::Unreadable) return handle;
  std::u16string upperPattern = UpperCase(namePattern);
  bool isDeviceRoot = internal::SplitDevicePath(folderPath).empty();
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
// Folders held open for a walk

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

int64_t Nanoseconds(const struct timespec& time) {
  return static_cast<int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

FolderStamp StampOf(const struct stat& status) {
  return FolderStamp{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino),
                     Nanoseconds(status.st_mtim), Nanoseconds(status.st_ctim)};
}

std::u16string_view WithoutClosingBackslash(std::u16string_view path) {
  while (!path.empty() && path.back() == u'\\') path.remove_suffix(1);
  return path;
}

}  // namespace

void FolderListing::AppendName(size_t i, std::u16string& out) const {
  const std::string_view host = HostName(i);
  // Plain ASCII, the common case, needs no conversion.
  if (entries_[i].ascii) {
    const size_t at = out.size();
    out.resize(at + host.size());
    for (size_t k = 0; k < host.size(); ++k) out[at + k] = static_cast<char16_t>(host[k]);
  } else {
    // Converted in a buffer kept for the next name, so a walk allocates nothing per name.
    static thread_local std::u16string converted;
    NarrowToWide(host, converted);
    out += converted;
  }
}

void FolderListing::Clear() {
  names_.clear();
  entries_.clear();
}

OpenFolder::OpenFolder(OpenFolder&& other) noexcept
    : fd_(other.fd_),
      parent_(other.parent_),
      name_(other.name_),
      networkRoot_(other.networkRoot_),
      deviceRoot_(other.deviceRoot_),
      devicePath_(std::move(other.devicePath_)) {
  other.fd_ = -1;
  other.parent_ = nullptr;
}

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.fd_;
    parent_ = other.parent_;
    name_ = other.name_;
    other.parent_ = nullptr;
    networkRoot_ = other.networkRoot_;
    deviceRoot_ = other.deviceRoot_;
    devicePath_ = std::move(other.devicePath_);
    other.fd_ = -1;
  }
  return *this;
}

OpenFolder::~OpenFolder() {
  if (fd_ >= 0) close(fd_);
}

bool OpenFolder::Open(std::u16string_view devicePath) {
  *this = OpenFolder{};
  devicePath = WithoutClosingBackslash(devicePath);
  HostFolder folder;
  const FolderKind kind = OpenHostFolder(devicePath, folder);
  if (kind == FolderKind::Missing) {
    SetLastError(kErrorPathNotFound);
    return false;
  }
  if (kind == FolderKind::Unreadable) return false;
  networkRoot_ = kind == FolderKind::NetworkRoot;
  deviceRoot_ = internal::SplitDevicePath(devicePath).empty();
  fd_ = folder.fd.Release();
  devicePath_ = std::u16string(devicePath);
  return true;
}

bool OpenFolder::OpenSubfolder(const FolderListing& listing, size_t i,
                               std::u16string_view devicePath, OpenFolder& subfolder) const {
  // A folder without a descriptor of its own (the network root) and the device's own entries
  // are reached by path.
  const bool byPath = (fd_ < 0 && parent_ == nullptr) || listing.entries_[i].virtualEntry ||
                      (listing.Attributes(i) & kAttributeReparsePoint) != 0;
  if (byPath) return subfolder.Open(devicePath);
  subfolder = OpenFolder{};
  if (internal::FaultStrikes(FileOperation::List)) return false;
  subfolder.parent_ = this;
  subfolder.name_ = listing.HostName(i).data();
  subfolder.devicePath_ = std::u16string(WithoutClosingBackslash(devicePath));
  return true;
}

bool OpenFolder::Ready() const {
  if (fd_ >= 0 || parent_ == nullptr) return true;
  int fd = -1;
  char path[kHostPathBytes];
  int anchor = -1;
  if (parent_->fd_ < 0 && PathByNames(path, anchor)) {
    // The folders above that the walk had no need to open stay closed: this one is opened
    // from the nearest open one, through no link.
    fd = internal::OpenBeneathWithoutLinks(anchor, path, kFolderFlags | O_NOFOLLOW);
  } else {
    errno = ENOSYS;
  }
  if (fd < 0 && errno == ENOSYS) {
    if (!parent_->Ready()) return false;
    fd = openat(parent_->fd_, name_, kFolderFlags | O_NOFOLLOW);
  }
  if (fd < 0) {
    // A folder replaced by a link since it was listed is no folder here.
    SetLastError(errno == ELOOP || errno == ENOTDIR || errno == ENOENT || errno == EXDEV
                     ? kErrorPathNotFound
                     : kErrorAccessDenied);
    return false;
  }
  fd_ = fd;
  return true;
}

bool OpenFolder::List(FolderListing& listing) const {
  listing.Clear();
  if (!Ready()) return false;
  if (networkRoot_) {
    Listing found = ListNetworkRoot(u"*", true);
    listing.entries_.reserve(found.entries.size());
    for (size_t i : found.Order()) {
      // The device's own entries are named as the device shows them.
      const std::string name = WideToNarrow(found.entries[i].name);
      listing.entries_.push_back({static_cast<uint32_t>(listing.names_.size()),
                                  static_cast<uint16_t>(name.size()),
                                  static_cast<uint16_t>(found.entries[i].attributes), true,
                                  IsAscii(name), false});
      listing.names_ += name;
      listing.names_ += '\0';
    }
    return true;
  }
  if (fd_ < 0) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  HostFolder folder;
  folder.fd.Reset(fd_);
  folder.devicePath = devicePath_;
  WalkListing found = ListFolderForWalk(folder, deviceRoot_);
  folder.fd.Release();  // the descriptor stays this folder's
  std::vector<uint32_t> order(found.entries.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return found.Before(found.entries[a], found.entries[b]);
  });
  listing.entries_.reserve(order.size());
  listing.names_.reserve(found.hostNames.size());
  for (uint32_t i : order) {
    const WalkListing::Entry& entry = found.entries[i];
    const std::string_view host = std::string_view(found.hostNames).substr(entry.at, entry.size);
    // Bytes below 0x20 are control characters whatever the encoding; a host name holds no
    // backslash (a listing leaves such names out) and is never "." or "..".
    const bool plain = !entry.virtualEntry &&
                       std::none_of(host.begin(), host.end(), [](char c) {
                         return static_cast<unsigned char>(c) < 0x20;
                       });
    listing.entries_.push_back({static_cast<uint32_t>(listing.names_.size()), entry.size,
                                entry.attributes, entry.virtualEntry,
                                entry.wide == WalkListing::kAscii, plain});
    listing.names_.append(found.hostNames, entry.at, entry.size + 1u);  // with its NUL
  }
  return true;
}

std::optional<FolderStamp> OpenFolder::Stamp() const {
  if (fd_ < 0 && parent_ != nullptr) return StampByNames();
  struct stat status {};
  if (fd_ < 0 || fstat(fd_, &status) != 0) return std::nullopt;
  return StampOf(status);
}

bool OpenFolder::PathByNames(char (&path)[kHostPathBytes], int& anchor) const {
  // The names from the nearest open folder above down to this one, nearest last.
  constexpr size_t kMostNames = 32;
  const char* names[kMostNames];
  size_t count = 0;
  const OpenFolder* at = this;
  for (; at != nullptr && at->fd_ < 0; at = at->parent_) {
    if (at->parent_ == nullptr || count == kMostNames) return false;
    names[count++] = at->name_;
  }
  if (at == nullptr) return false;
  size_t length = 0;
  while (count > 0) {
    const char* name = names[--count];
    const size_t size = std::strlen(name);
    if (length + size + 2 > kHostPathBytes) return false;
    std::memcpy(path + length, name, size);
    length += size;
    path[length++] = count > 0 ? '/' : '\0';
  }
  anchor = at->fd_;
  return true;
}

std::optional<FolderStamp> OpenFolder::StampByNames() const {
  char path[kHostPathBytes];
  int anchor = -1;
  struct stat status {};
  if (!PathByNames(path, anchor) || fstatat(anchor, path, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISDIR(status.st_mode)) {
    return std::nullopt;
  }
  return StampOf(status);
}

File OpenFolder::OpenFile(const FolderListing& listing, size_t i, std::u16string_view devicePath,
                          Share share) const {
  if (!Ready()) return File{};
  const bool byPath = fd_ < 0 || listing.entries_[i].virtualEntry ||
                      (listing.Attributes(i) & kAttributeReparsePoint) != 0;
  // A Share::None open takes its lock as any other.
  if (byPath || share == Share::None) {
    return CreateFile(devicePath, Access::Read, share, Disposition::OpenExisting);
  }
  if (internal::FaultStrikes(FileOperation::Open)) return File{};
  return File::OpenForWalk(fd_, listing.HostName(i).data());
}

File File::OpenForWalk(int folder, const char* name) {
  File file;
  // O_NOFOLLOW: a link put in the entry's place since it was listed is not followed.
  const int fd = openat(folder, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) {
    SetLastError(errno == ELOOP ? kErrorFileNotFound : internal::ErrorFromErrno(errno));
    return file;
  }
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    SetLastError(kErrorAccessDenied);
    return file;
  }
  // A read-only walk open takes no lock (another reader or a tagger may have the file open);
  // it is refused only for a file this process holds with Share::None.
  if (internal::HeldExclusivelyHere(status)) {
    close(fd);
    SetLastError(kErrorSharingViolation);
    return file;
  }
  file.fd_ = fd;
  FillInformation(status, file.statusAtOpen_);
  file.statusAtOpenKept_ = true;
  SetLastError(kErrorSuccess);
  return file;
}

namespace {

bool StatusInFolder(int folder, const char* name, HostFileStatus& status) {
  struct stat host {};
  if (fstatat(folder, name, &host, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(host.st_mode)) {
    return false;
  }
  status = HostFileStatus{static_cast<uint64_t>(host.st_size), Nanoseconds(host.st_mtim),
                          Nanoseconds(host.st_ctim),      static_cast<uint64_t>(host.st_ino),
                          static_cast<uint64_t>(host.st_dev), internal::ToFileTime(host.st_mtim)};
  return true;
}

}  // namespace

bool OpenFolder::FileStatus(const FolderListing& listing, size_t i, HostFileStatus& status) const {
  if (!Ready() || fd_ < 0 || listing.entries_[i].virtualEntry ||
      (listing.Attributes(i) & kAttributeReparsePoint) != 0) {
    return false;
  }
  return StatusInFolder(fd_, listing.HostName(i).data(), status);
}

ReadAheadFolder::ReadAheadFolder(const OpenFolder& base, std::string relative)
    : base_(base), relative_(std::move(relative)) {}

ReadAheadFolder::~ReadAheadFolder() {
  const int fd = fd_.load(std::memory_order_acquire);
  if (fd >= 0) close(fd);
}

int ReadAheadFolder::Descriptor() {
  int fd = fd_.load(std::memory_order_acquire);
  if (fd != -2) return fd;
  int opened = base_.fd_ < 0 ? -1
               : relative_.empty()
                   ? fcntl(base_.fd_, F_DUPFD_CLOEXEC, 0)
                   : internal::OpenBeneathWithoutLinks(base_.fd_, relative_.c_str(),
                                                       kFolderFlags | O_NOFOLLOW);
  struct stat status {};
  if (opened >= 0 && fstat(opened, &status) == 0) {
    device_.store(static_cast<uint64_t>(status.st_dev), std::memory_order_relaxed);
    inode_.store(static_cast<uint64_t>(status.st_ino), std::memory_order_relaxed);
  } else if (opened >= 0) {
    close(opened);
    opened = -1;
  }
  // Two threads may open it at once: the first to set it keeps its descriptor.
  if (!fd_.compare_exchange_strong(fd, opened, std::memory_order_acq_rel)) {
    if (opened >= 0) close(opened);
    return fd;
  }
  return opened;
}

File ReadAheadFolder::OpenFile(const char* name) {
  const int folder = Descriptor();
  if (folder < 0) return File{};
  return File::OpenForWalk(folder, name);
}

bool ReadAheadFolder::FileStatus(const char* name, HostFileStatus& status) {
  const int folder = Descriptor();
  return folder >= 0 && StatusInFolder(folder, name, status);
}

bool ReadAheadFolder::Identity(uint64_t& device, uint64_t& inode) {
  if (Descriptor() < 0) return false;
  device = device_.load(std::memory_order_relaxed);
  inode = inode_.load(std::memory_order_relaxed);
  return true;
}

}  // namespace platform
