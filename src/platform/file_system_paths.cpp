// Resolution of device paths: one name at a time from the descriptor of the folder before it,
// the exact name first, else the first entry matching without regard to case; links followed
// only while they stay beneath the base.

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <memory>

#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/file_system_internal.h"
#include "platform/network_share.h"
#include "platform/storage_card.h"

namespace platform {

namespace {

// Kept per thread, so a failure in one thread does not overwrite the code another is about to
// read.
thread_local uint32_t lastError = kErrorSuccess;

// canonicalRoot is deviceRoot with its links resolved, worked out on first use. An empty value
// means it is not known yet, so a failed attempt is tried again on the next call.
std::filesystem::path deviceRoot;
std::filesystem::path canonicalRoot;
// The device root held open; -1 until first needed.
int rootDescriptor = -1;
// Atomic: the I/O pool's threads open beneath a folder too.
std::atomic<bool> beneathOpenWorks{true};
// The caller's switch, kept apart from beneathOpenWorks: turning it back off does not revive an
// openat2 that the kernel has already refused.
std::atomic<bool> beneathOpenDisabled{false};

// What ToFileTime gives for second 0 of Unix time, counted in units of 100 nanoseconds.
constexpr FileTime kUnixEpoch = 116444736000000000ULL;
// As the kernel: a chain of more links than this is taken for a loop.
constexpr int kMostLinksFollowed = 40;
// O_PATH is enough for the *at calls and fstat, and needs no read permission on the folder. With
// O_NOFOLLOW, a folder swapped for a link after it was examined fails to open instead of being
// followed.
constexpr int kPathFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// realpath also needs the path to exist; the callers take the empty result as "this base is not
// available".
std::filesystem::path CanonicalOrEmpty(const std::filesystem::path& path) {
  char buffer[PATH_MAX];
  if (realpath(path.c_str(), buffer) == nullptr) return {};
  return std::filesystem::path(buffer);
}

const std::filesystem::path& CanonicalRoot() {
  if (canonicalRoot.empty() && !deviceRoot.empty()) canonicalRoot = CanonicalOrEmpty(deviceRoot);
  return canonicalRoot;
}

// The root itself may be a link, hence no O_NOFOLLOW here. The descriptor belongs to this file:
// walks work on duplicates and callers must not close it.
int RootDescriptor() {
  if (rootDescriptor < 0 && !deviceRoot.empty()) {
    rootDescriptor = open(deviceRoot.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  }
  return rootDescriptor;
}

enum class NameCheck { Ok, NotFound, Invalid };

// These names go to the host's *at calls, where a slash would split one name into two, a NUL would
// cut it short and ".." would climb. Resolve turns Invalid into an invalid name error and NotFound
// into a missing path.
NameCheck CheckName(std::u16string_view name) {
  if (name == u"." || name == u"..") return NameCheck::NotFound;
  for (char16_t c : name) {
    if (c == u'/' || c == 0) return NameCheck::Invalid;
  }
  return NameCheck::Ok;
}

// Empty pieces are dropped: "a//b/" gives "a" and "b", and "/" gives nothing. The parts are views,
// so the target text must outlive them.
std::vector<std::string_view> SplitLinkTarget(std::string_view target) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= target.size()) {
    size_t end = target.find('/', start);
    if (end == std::string_view::npos) end = target.size();
    if (end > start) parts.push_back(target.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Walks the names of a link's target from where the walk stands.
bool WalkLinkTarget(internal::Walk& walk, const std::vector<std::string_view>& parts,
                    internal::LinkTarget& target, int depth) {
  // The target starts as the folder the walk stands in. An empty name therefore means "the folder
  // itself", which is the result for a link to "." or to the base.
  target.name.clear();
  if (fstat(walk.Folder(), &target.status) != 0) return false;
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    std::string part(parts[i]);
    if (part == ".") continue;
    if (part == "..") {
      // Up refuses to leave the base, so a ".." too many ends the walk here. The status is read
      // again because it must describe the folder now stood in.
      if (!walk.Up() || fstat(walk.Folder(), &target.status) != 0) return false;
      continue;
    }
    struct stat status {};
    if (fstatat(walk.Folder(), part.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISLNK(status.st_mode)) {
      // The nested link moves this same walk, so the remaining names go on from where that link
      // led. It also overwrites the target's name and status, and the greater depth lets a loop
      // run into the limit.
      if (!internal::FollowLink(walk, part, target, depth + 1)) return false;
      if (!last && !target.name.empty()) return false;  // a file where a folder must be
      continue;
    }
    if (S_ISDIR(status.st_mode)) {
      if (!walk.Enter(part)) return false;
      target.status = status;
      continue;
    }
    if (!last) return false;
    // A file is not entered: the walk stays in its folder and the name is kept, so the pair can be
    // used with openat later.
    target.name = std::move(part);
    target.status = status;
  }
  return true;
}

// An entry that passed CheckEntry. `raw` holds the host's own bytes, which may differ in case or
// encoding from the name asked for.
struct Candidate {
  std::string raw;
  struct stat status {};
  bool link = false;
  internal::Walk linkWalk;  // where the link leads, for a link
  internal::LinkTarget linkTarget;
};

// Whether the entry `raw` of the walk's folder exists and may be used: a link only when it
// leads to something that exists beneath the base.
enum class Found { Yes, Missing, Unsafe };

// Missing means that the entry could not be examined, whatever the error; Unsafe means that it is
// there but is a link that could not be followed to an end beneath the base. FindEntry reports the
// second as `blocked`.
Found CheckEntry(const internal::Walk& walk, const std::string& raw, Candidate& candidate) {
  if (fstatat(walk.Folder(), raw.c_str(), &candidate.status, AT_SYMLINK_NOFOLLOW) != 0) {
    return Found::Missing;
  }
  candidate.raw = raw;
  candidate.link = S_ISLNK(candidate.status.st_mode);
  if (!candidate.link) return Found::Yes;
  // Following a link moves the walk, even when it fails halfway. A copy takes the risk, so the
  // caller's walk still stands in the folder being searched.
  candidate.linkWalk = walk.Clone();
  if (!candidate.linkWalk.IsOpen() ||
      !internal::FollowLink(candidate.linkWalk, raw, candidate.linkTarget)) {
    return Found::Unsafe;
  }
  // From here on the status is that of the target, so a link to a folder passes for a folder in
  // later type checks.
  candidate.status = candidate.linkTarget.status;
  return Found::Yes;
}

// Sort order of listings: by name without regard to case, then exactly.
struct ListingKey {
  std::u16string upper;
  std::u16string name;
  // The exact name breaks ties, so "SONG" and "Song" still have a fixed order.
  bool operator<(const ListingKey& other) const {
    if (upper != other.upper) return upper < other.upper;
    return name < other.name;
  }
};

// Finds `name` in the walk's folder: the exact name, else the first entry in listing order
// that matches without regard to case. Names that are not valid UTF-8 on the host are found
// through the listing. `blocked` tells that the exact name is taken on the host by an entry
// that may not be used (a link out of the base, a dangling link or a loop).
std::optional<Candidate> FindEntry(const internal::Walk& walk, std::u16string_view name,
                                   bool& blocked) {
  std::string exact = WideToNarrow(name);
  Candidate found;
  Found check = CheckEntry(walk, exact, found);
  // The usual case ends here without reading the folder.
  if (check == Found::Yes) return found;
  // Set for the exact name alone. An unusable entry that merely differs in case is passed over in
  // the listing below.
  blocked = check == Found::Unsafe;
  // The walk's descriptors are O_PATH and cannot be read, so the folder is opened anew for
  // listing.
  int listFd = openat(walk.Folder(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return std::nullopt;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(fdopendir(listFd), closedir);
  if (!dir) {
    // On failure fdopendir has not taken the descriptor over, so it is closed by hand; otherwise
    // closedir does it.
    close(listFd);
    return std::nullopt;
  }
  std::optional<Candidate> best;
  std::optional<ListingKey> bestKey;
  while (const dirent* entry = readdir(dir.get())) {
    std::string_view raw = entry->d_name;
    // The exact name was already tried above, and a backslash separates names in a device path, so
    // no name asked for can contain one.
    if (raw == "." || raw == ".." || raw == exact || raw.find('\\') != std::string_view::npos) {
      continue;
    }
    std::u16string entryName = NarrowToWide(raw);
    // Equal after conversion though the bytes differ from `exact`: a host name that is not valid
    // UTF-8. It counts as an exact match and beats those found by ignoring case.
    bool same = entryName == name;
    if (!same && !EqualNoCase(entryName, name)) continue;
    ListingKey key{UpperCase(entryName), entryName};
    // readdir gives no useful order, so the smallest key is kept. Asked for "song", a folder with
    // "Song" and "SONG" yields "SONG", because 'O' sorts before 'o'. Testing the key first spares
    // the system calls of CheckEntry for entries that cannot win.
    if (!same && best && !(key < *bestKey)) continue;
    Candidate candidate;
    if (CheckEntry(walk, std::string(raw), candidate) != Found::Yes) continue;
    if (same) return candidate;
    // Replaced only after CheckEntry has accepted the entry, so an unusable link never displaces a
    // usable match.
    best = std::move(candidate);
    bestKey = std::move(key);
  }
  return best;
}

// Opens the base a device path starts from: the device root, or a mapped network share for
// "\NETWORK\<name>\...". `next` is set to the first name below the base.
bool OpenBase(const std::vector<std::u16string_view>& names, internal::Place& place,
              size_t& next) {
  // On false, place.kind already holds the final answer and Resolve returns it as it is; on true,
  // the walk, host and status of the base are filled in.
  next = 0;
  if (CanonicalRoot().empty() || RootDescriptor() < 0) {
    place.kind = internal::Place::MissingParent;
    return false;
  }
  if (!names.empty() && EqualNoCase(names[0], kNetworkRootName) && NetworkRootPresent()) {
    // The list of shares has no host folder behind it, so it gets a kind of its own.
    if (names.size() == 1) {
      place.kind = internal::Place::NetworkRoot;
      return false;
    }
    std::optional<std::filesystem::path> share = NetworkShareFolder(names[1]);
    std::filesystem::path canonicalShare = share ? CanonicalOrEmpty(*share) : std::filesystem::path();
    internal::UniqueFd shareFd(canonicalShare.empty()
                                   ? -1
                                   : open(canonicalShare.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!shareFd) {
      // An unknown share: nothing below it exists, and a file call cannot create one.
      place.kind = internal::Place::Unreachable;
      // "\NETWORK\x" lacks the last name, so the file is not found; "\NETWORK\x\a" lacks a folder
      // on the way, so the path is not found.
      place.error = names.size() == 2 ? kErrorFileNotFound : kErrorPathNotFound;
      return false;
    }
    // Walk duplicates the descriptor, so shareFd may close its own when this block ends.
    place.walk = internal::Walk(shareFd.Get(), canonicalShare, canonicalShare);
    place.host = canonicalShare;
    next = 2;
  } else if (std::optional<std::filesystem::path> card =
                 !names.empty() && EqualNoCase(names[0], kStorageCardName) ? StorageCardFolder()
                                                                           : std::nullopt) {
    // The storage card is a base of its own: nothing below it reaches back into the root.
    std::filesystem::path canonicalCard = CanonicalOrEmpty(*card);
    internal::UniqueFd cardFd(canonicalCard.empty()
                                  ? -1
                                  : open(canonicalCard.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    // Two spellings of the base are passed on because an absolute link on the card may be written
    // with either. A card that could not be opened gives a walk on -1, which the check after the
    // branches turns into MissingParent.
    place.walk = internal::Walk(cardFd.Get(), canonicalCard, card->lexically_normal());
    place.host = *card;
    next = 1;
  } else {
    // host keeps the root as it was set, while the walk compares links against the canonical form
    // as well.
    place.walk = internal::Walk(RootDescriptor(), CanonicalRoot(), deviceRoot.lexically_normal());
    place.host = deviceRoot;
  }
  if (!place.walk.IsOpen() || fstat(place.walk.Folder(), &place.status) != 0) {
    place.kind = internal::Place::MissingParent;
    return false;
  }
  return true;
}

}  // namespace

namespace internal {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  // Release empties the other object before Reset closes the old descriptor, so each descriptor
  // keeps exactly one owner.
  if (this != &other) Reset(other.Release());
  return *this;
}

int UniqueFd::Release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

void UniqueFd::Reset(int fd) {
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
}

UniqueFd UniqueFd::Duplicate() const {
  // A failed duplication also gives -1, the same as an empty source, so callers that need the
  // descriptor must test the result.
  return UniqueFd(fd_ < 0 ? -1 : fcntl(fd_, F_DUPFD_CLOEXEC, 0));
}

// Many host errors share one device code. EXDEV is what openat2 reports when a path would leave
// its folder, and ELOOP a refused link; both read as a path that does not exist.
uint32_t ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT: return kErrorFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EXDEV:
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
  // errno must still be that of the failed call, so nothing that could change it may run in
  // between. The false result lets a caller return this directly.
  SetLastError(ErrorFromErrno(errno));
  return false;
}

FileTime ToFileTime(const struct timespec& time) {
  // Times before 1970 become 0 rather than reaching the unsigned arithmetic as a huge number. One
  // second and 500 nanoseconds gives kUnixEpoch + 10000000 + 5.
  if (time.tv_sec < 0) return 0;
  return kUnixEpoch + static_cast<FileTime>(time.tv_sec) * 10000000ULL +
         static_cast<FileTime>(time.tv_nsec) / 100;
}

uint32_t AttributesOf(const struct stat& status) {
  // Tested before the write bit, so a write-protected folder is still reported as a plain
  // directory. Below, the owner's bit alone decides, not whether this process may write.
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
  // For a folder st_size is the host's own bookkeeping, not the size of any content.
  info.size = S_ISDIR(status.st_mode) ? 0 : static_cast<uint64_t>(status.st_size);
}

// Leading, doubled and trailing separators vanish: "\Music\\a.mp3" gives "Music" and "a.mp3", and
// "\" gives no names, which means the base. The names are views into the path given.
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

// ---- walks -------------------------------------------------------------------------------

Walk::Walk(int baseFd, std::filesystem::path basePath, std::filesystem::path otherSpelling)
    : basePath_(std::move(basePath)), otherSpelling_(std::move(otherSpelling)) {
  // A duplicate, so the caller keeps its own descriptor and the root's survives the end of a walk.
  // The first link of the chain is the base and Up never removes it.
  chain_.push_back(UniqueFd(baseFd < 0 ? -1 : fcntl(baseFd, F_DUPFD_CLOEXEC, 0)));
}

// On failure the chain is unchanged. A link is refused here because of kPathFlags; links go
// through FollowLink.
bool Walk::Enter(const std::string& name) {
  UniqueFd next(openat(Folder(), name.c_str(), kPathFlags));
  if (!next) return false;
  chain_.push_back(std::move(next));
  return true;
}

bool Walk::Up() {
  if (chain_.size() <= 1) return false;
  // Steps back to the folder actually entered from, kept open in the chain. Asking the host for
  // ".." could lead elsewhere if the folder had been moved meanwhile.
  chain_.pop_back();
  return true;
}

Walk Walk::Clone() const {
  Walk copy;
  copy.basePath_ = basePath_;
  copy.otherSpelling_ = otherSpelling_;
  for (const UniqueFd& fd : chain_) {
    copy.chain_.push_back(fd.Duplicate());
    // One failed duplicate gives an empty walk instead of a shortened one, whose Up and ToBase
    // would lead to the wrong folders.
    if (!copy.chain_.back()) return Walk{};
  }
  return copy;
}

std::optional<std::string> Walk::BelowBase(std::string_view absolute) const {
  std::filesystem::path target{std::string(absolute)};
  // Compared name by name, not as text: with the base "/data/root", "/data/root2/a" is outside,
  // "/data/root/Music/a" gives "Music/a" and the base itself gives an empty string. A ".." in the
  // rest is left in place for the walk to judge.
  for (const std::filesystem::path* base : {&basePath_, &otherSpelling_}) {
    if (base->empty()) continue;
    auto t = target.begin();
    bool inside = true;
    for (auto b = base->begin(); b != base->end(); ++b) {
      if (b->empty()) continue;  // a trailing separator of the base
      if (t == target.end() || *t != *b) {
        inside = false;
        break;
      }
      ++t;
    }
    if (!inside) continue;
    std::string rest;
    for (; t != target.end(); ++t) {
      if (!rest.empty()) rest += '/';
      rest += t->string();
    }
    return rest;
  }
  return std::nullopt;
}

// Replaces the walk's position with the link's destination. After a failure the walk may stand
// anywhere beneath the base, so pass a copy if the old position matters.
bool FollowLink(Walk& walk, const std::string& linkName, LinkTarget& target, int depth) {
  if (depth >= kMostLinksFollowed) return false;
  char buffer[PATH_MAX];
  ssize_t length = readlinkat(walk.Folder(), linkName.c_str(), buffer, sizeof buffer);
  // readlinkat cuts a long text without saying so, so a full buffer is treated as a failure.
  if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) return false;
  std::string text(buffer, static_cast<size_t>(length));
  if (text.front() == '/') {
    std::optional<std::string> below = walk.BelowBase(text);
    if (!below) return false;
    // An absolute link starts again from the base, with the base's own part of the text removed.
    // One that points elsewhere has already been refused.
    walk.ToBase();
    text = std::move(*below);
  }
  return WalkLinkTarget(walk, SplitLinkTarget(text), target, depth);
}

// ---- places ------------------------------------------------------------------------------

Place Resolve(std::u16string_view devicePath) {
  Place place;
  std::vector<std::u16string_view> names = SplitDevicePath(devicePath);
  // Every name is checked before the host is touched, so a bad name late in the path wins over a
  // missing folder early in it.
  for (std::u16string_view name : names) {
    NameCheck check = CheckName(name);
    if (check != NameCheck::Ok) {
      place.kind = check == NameCheck::Invalid ? Place::Invalid : Place::MissingParent;
      return place;
    }
  }
  size_t next = 0;
  if (!OpenBase(names, place, next)) return place;
  if (next == names.size()) {
    place.kind = Place::Exists;
    // The base has no entry in a parent that the device can see, so entryName stays empty and
    // entryFolder is the base itself.
    place.atBase = true;
    place.entryFolder = UniqueFd(fcntl(place.walk.Folder(), F_DUPFD_CLOEXEC, 0));
    return place;
  }
  for (size_t i = next; i < names.size(); ++i) {
    const bool last = i + 1 == names.size();
    bool blocked = false;
    std::optional<Candidate> found = FindEntry(place.walk, names[i], blocked);
    if (!found) {
      if (!last) {
        // Reported alike whether the name is missing or blocked, since a folder on the way is what
        // is lacking.
        place.kind = Place::MissingParent;
      } else if (blocked) {
        // Seen from the device the name does not exist, yet nothing may be made in its place.
        place.kind = Place::Unreachable;
        place.error = kErrorFileNotFound;
      } else {
        place.kind = Place::MissingLast;
        place.entryFolder = UniqueFd(fcntl(place.walk.Folder(), F_DUPFD_CLOEXEC, 0));
        // The name in the caller's spelling, under which a new entry would be made in entryFolder.
        place.entryName = WideToNarrow(names[i]);
        place.host /= place.entryName;
      }
      return place;
    }
    // Built from the names found, so host carries the spelling on disk. A link appears under its
    // own name, not as its target.
    place.host /= found->raw;
    if (last) {
      // Must be taken before the walk moves on below. For a link, entryFolder and entryName mean
      // the link itself, while walk and objectName mean what it leads to.
      place.entryFolder = UniqueFd(fcntl(place.walk.Folder(), F_DUPFD_CLOEXEC, 0));
      place.entryName = found->raw;
      place.status = found->status;
      place.link = found->link;
    }
    if (found->link) {
      place.walk = std::move(found->linkWalk);
      if (!last && !found->linkTarget.name.empty()) {
        place.kind = Place::MissingParent;  // a link to a file where a folder must be
        return place;
      }
      // Empty if the link leads to a folder; the walk then stands in that folder.
      if (last) place.objectName = found->linkTarget.name;
    } else if (S_ISDIR(found->status.st_mode)) {
      // A final folder is entered too, so for an existing folder the walk stands inside it and
      // objectName stays empty.
      if (!place.walk.Enter(found->raw)) {
        place.kind = last ? Place::Unreachable : Place::MissingParent;
        place.error = kErrorFileNotFound;
        return place;
      }
    } else if (!last) {
      place.kind = Place::MissingParent;
      return place;
    } else {
      place.objectName = found->raw;
    }
  }
  // The duplicate taken for the last name may have failed; without it a caller could not act on
  // the entry.
  if (!place.entryFolder) {
    place.kind = Place::MissingParent;
    return place;
  }
  place.kind = Place::Exists;
  return place;
}

void FailMissing(const Place& place) {
  switch (place.kind) {
    case Place::MissingLast: SetLastError(kErrorFileNotFound); break;
    case Place::Invalid: SetLastError(kErrorInvalidName); break;
    case Place::NetworkRoot: SetLastError(kErrorAccessDenied); break;
    case Place::Unreachable: SetLastError(place.error); break;
    // MissingParent ends up here: a folder on the way is absent, so the path and not the file is
    // reported missing.
    default: SetLastError(kErrorPathNotFound); break;
  }
}

bool IsFolder(const Place& place) {
  // For a link the status is that of its target, so a link to a folder counts as a folder.
  return place.kind == Place::Exists && S_ISDIR(place.status.st_mode);
}

int OpenObject(const Place& place, int flags) {
  if (place.kind != Place::Exists) {
    // Set so that a caller can use FailWithErrno whichever way the open failed.
    errno = ENOENT;
    return -1;
  }
  // The walk's O_PATH descriptor cannot be read, so "." opens the folder again with the flags
  // asked for. Below, links were already followed by Resolve, so O_NOFOLLOW fails on one that has
  // appeared since. The caller owns the descriptor.
  if (place.objectName.empty()) return openat(place.walk.Folder(), ".", flags | O_CLOEXEC);
  return openat(place.walk.Folder(), place.objectName.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
}

// Converts the text without looking at the host, so case must match exactly for the result to
// open. Names that may stand for another base are refused, because the result is relative to the
// device root. "\" gives an empty string.
std::optional<std::string> ExactRelativePath(std::u16string_view devicePath) {
  std::vector<std::u16string_view> names = SplitDevicePath(devicePath);
  if (!names.empty() && (EqualNoCase(names[0], kNetworkRootName) ||
                         IsStorageCardName(names[0]))) {
    return std::nullopt;
  }
  std::string relative;
  for (std::u16string_view name : names) {
    if (CheckName(name) != NameCheck::Ok) return std::nullopt;
    if (!relative.empty()) relative += '/';
    relative += WideToNarrow(name);
  }
  return relative;
}

// A quick attempt in one system call. -1 does not prove that the file is missing: the name may
// differ in case, and RESOLVE_BENEATH refuses absolute links, even those back into the root that
// FollowLink accepts.
int OpenBeneathRoot(const std::string& relative, int flags) {
  if (!beneathOpenWorks || beneathOpenDisabled || CanonicalRoot().empty()) return -1;
  int root = RootDescriptor();
  if (root < 0) return -1;
  struct open_how how {};
  how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  long fd = syscall(SYS_openat2, root, relative.empty() ? "." : relative.c_str(), &how,
                    sizeof how);
  if (fd < 0) {
    // Remembered for all threads, so later calls skip the system call. Other errors concern this
    // path alone and leave the flag set.
    if (errno == ENOSYS || errno == EPERM) beneathOpenWorks = false;  // an older kernel or a filter
    return -1;
  }
  return static_cast<int>(fd);
}

// Unlike OpenBeneathRoot it starts at the caller's folder and refuses links altogether. ENOSYS
// tells the caller that this way of opening is unavailable; another errno describes the path.
int OpenBeneathWithoutLinks(int folder, const char* relative, int flags) {
  if (!beneathOpenWorks || beneathOpenDisabled) {
    errno = ENOSYS;
    return -1;
  }
  struct open_how how {};
  how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
  long fd = syscall(SYS_openat2, folder, relative, &how, sizeof how);
  if (fd < 0) {
    if (errno == ENOSYS || errno == EPERM) {
      beneathOpenWorks = false;  // an older kernel or a filter
      errno = ENOSYS;
    }
    return -1;
  }
  return static_cast<int>(fd);
}

}  // namespace internal

uint32_t LastError() { return lastError; }
void SetLastError(uint32_t error) { lastError = error; }

void SetDeviceRoot(const std::filesystem::path& hostFolder) {
  // Made absolute so that a later change of working directory does not move the root. An empty
  // path stays empty and means that there is no root.
  deviceRoot = hostFolder.empty() ? hostFolder : std::filesystem::absolute(hostFolder);
  canonicalRoot.clear();
  // The cached descriptor and canonical form belong to the old root and must go with it. These
  // variables have no lock, so the root must not change while another thread resolves paths.
  if (rootDescriptor >= 0) close(rootDescriptor);
  rootDescriptor = -1;
}

const std::filesystem::path& DeviceRoot() { return deviceRoot; }

std::optional<std::filesystem::path> ResolveDevicePath(std::u16string_view devicePath) {
  internal::Place place = internal::Resolve(devicePath);
  if (!internal::IsCreatable(place)) return std::nullopt;
  // The spelling found on disk: "\music\A.MP3" gives a path ending in "Music/a.mp3" if that is how
  // the host has it.
  return place.host;
}

namespace {

// A name that is its own UTF-8 host name: no control character, slash or lone surrogate, and
// neither "." nor "..".
bool PlainDeviceName(std::u16string_view name) {
  return !name.empty() && name != u"." && name != u".." &&
         std::all_of(name.begin(), name.end(), [](char16_t c) {
           // Paired surrogates are refused as well, so a name with a character beyond 16 bits
           // takes the resolution name by name.
           return c >= 0x20 && c != 0x7F && c != u'/' && (c < 0xD800 || c > 0xDFFF);
         });
}

}  // namespace

std::optional<std::filesystem::path> DevicePathResolver::Resolve(std::u16string_view devicePath) {
  // "\Music\a.mp3" is cut into "\Music\" and "a.mp3". The folder keeps its trailing separator,
  // which FolderOf relies on.
  const size_t cut = devicePath.rfind(u'\\');
  if (cut == std::u16string_view::npos || beneathOpenDisabled ||
      !PlainDeviceName(devicePath.substr(cut + 1))) {
    return ResolveDevicePath(devicePath);
  }
  const Folder* folder = FolderOf(devicePath.substr(0, cut + 1));
  const std::string name = WideToNarrow(devicePath.substr(cut + 1));
  // Listed exactly so and no link: the resolution name by name finds the same entry.
  if (folder == nullptr || folder->names.count(name) == 0) return ResolveDevicePath(devicePath);
  return folder->host / name;
}

// Like Resolve, but a folder gives no result. The cached listing answers both questions without a
// system call if it holds the exact name.
std::optional<std::filesystem::path> DevicePathResolver::ResolveFile(
    std::u16string_view devicePath) {
  const size_t cut = devicePath.rfind(u'\\');
  if (cut != std::u16string_view::npos && !beneathOpenDisabled &&
      PlainDeviceName(devicePath.substr(cut + 1))) {
    const Folder* folder = FolderOf(devicePath.substr(0, cut + 1));
    const std::string name = WideToNarrow(devicePath.substr(cut + 1));
    if (folder != nullptr && folder->names.count(name) != 0) {
      if (folder->folders.count(name) != 0) return std::nullopt;
      return folder->host / name;
    }
  }
  // Not in the listing: perhaps another case, a link or a new file, so the host is asked.
  const std::optional<uint32_t> attributes = GetFileAttributes(devicePath);
  if (!attributes || (*attributes & kAttributeDirectory) != 0) return std::nullopt;
  return ResolveDevicePath(devicePath);
}

// The path must end in a separator. The pointer returned points into folders_, which a later call
// may clear, so use it before calling again. Null means that the folder could not be listed.
const DevicePathResolver::Folder* DevicePathResolver::FolderOf(std::u16string_view path) {
  // A playlist's songs come mostly folder by folder.
  if (last_ != folders_.end() && last_->first == path) {
    // Folders that could not be listed are remembered too, and not tried again while they stay in
    // the map.
    return last_->second.listed ? &last_->second : nullptr;
  }
  auto known = folders_.find(path);
  if (known != folders_.end()) last_ = known;
  if (known != folders_.end()) return known->second.listed ? &known->second : nullptr;
  // Kept for a playlist's worth of folders; past that they are found again.
  if (folders_.size() >= 4096) {
    // Clearing invalidates last_, hence the reset. It happens before the parent is looked up, so
    // the parent pointer used below stays valid.
    folders_.clear();
    last_ = folders_.end();
  }
  Folder folder;
  // The search starts before the trailing separator. For "\Music\Rock\" it finds 6, giving the
  // name "Rock" and the parent "\Music\"; for "\" there is no parent.
  const size_t cut = path.size() > 1 ? path.rfind(u'\\', path.size() - 2) : std::u16string_view::npos;
  const std::u16string_view name =
      cut == std::u16string_view::npos ? std::u16string_view()
                                       : path.substr(cut + 1, path.size() - cut - 2);
  const Folder* parent = cut != std::u16string_view::npos && PlainDeviceName(name)
                             ? FolderOf(path.substr(0, cut + 1))
                             : nullptr;
  std::string hostName = parent != nullptr ? WideToNarrow(name) : std::string();
  // A folder of "\" may be a bound one (the storage card, the network root) that hides the
  // root's own entry of that name: those are resolved as every path is.
  if (parent != nullptr && cut != 0 && parent->folders.count(hostName) != 0) {
    folder.host = parent->host / hostName;
  } else if (std::optional<std::filesystem::path> host = ResolveDevicePath(path)) {
    folder.host = *host;
  }
  const int fd =
      folder.host.empty() ? -1 : open(folder.host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (DIR* listing = fd >= 0 ? fdopendir(fd) : nullptr) {
    folder.listed = true;
    while (const dirent* entry = readdir(listing)) {
      // A link must be checked against the base and an unknown type could be a link, so both are
      // left out and fall back to the full resolution. On a host that reports no types, this costs
      // speed and not results.
      if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) continue;
      // "." and ".." get in as well, but PlainDeviceName keeps them from being looked up.
      folder.names.emplace(entry->d_name);
      if (entry->d_type == DT_DIR) folder.folders.emplace(entry->d_name);
    }
    closedir(listing);
  } else if (fd >= 0) {
    close(fd);
  }
  // The key is a copy because path is a view into the caller's text.
  auto added = folders_.emplace(std::u16string(path), std::move(folder)).first;
  last_ = added;
  return added->second.listed ? &added->second : nullptr;
}

// Switches off the openat2 shortcuts and the cached listings of DevicePathResolver together,
// leaving the name-by-name resolution as the one way.
void ResolveNameByName(bool always) { beneathOpenDisabled = always; }

}  // namespace platform
