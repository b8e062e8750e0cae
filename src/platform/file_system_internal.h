#pragma once
// What the pieces of the device file system share: descriptors, host errors, and the
// resolution of device paths by handle. Every step below the device root is taken from the
// descriptor of the folder before it, so a folder swapped for a link between two calls can
// never lead outside the root.

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace platform::internal {

// Owns one descriptor.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { Reset(); }

  int Get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int Release();
  void Reset(int fd = -1);
  // A second descriptor of the same open folder or file; empty when that fails.
  UniqueFd Duplicate() const;

 private:
  int fd_ = -1;
};

// ---- fault injection ---------------------------------------------------------------------

// True (with LastError set) when an injected fault makes this call of `operation` fail.
bool FaultStrikes(FileOperation operation);

// ---- host errors and file information ----------------------------------------------------

uint32_t ErrorFromErrno(int error);
// Sets LastError from errno and returns false.
bool FailWithErrno();
FileTime ToFileTime(const struct timespec& time);
uint32_t AttributesOf(const struct stat& status);
// The device's read-only attribute: the owner may not write. Such a file is never written,
// replaced or deleted, also where the host would allow it (a run as root).
inline bool IsReadOnly(const struct stat& status) { return (status.st_mode & S_IWUSR) == 0; }
void FillInformation(const struct stat& status, FileInformation& info);

// ---- device paths ------------------------------------------------------------------------

// The names of a device path, empty names skipped.
std::vector<std::u16string_view> SplitDevicePath(std::u16string_view path);

// The folders from a base (the device root or a network share) down to the current one, each
// held open. Links found on the way are followed from here: a relative one from the folder
// that holds it, an absolute one from the base when it names a place inside the base; ".."
// never climbs above the base.
class Walk {
 public:
  Walk() = default;
  // Starts at the base `baseFd` (duplicated), whose host path is `basePath` (canonical) and may
  // also be spelled `otherSpelling` (the device root as configured).
  Walk(int baseFd, std::filesystem::path basePath, std::filesystem::path otherSpelling);
  Walk(Walk&&) noexcept = default;
  Walk& operator=(Walk&&) noexcept = default;

  bool IsOpen() const { return !chain_.empty() && chain_.back(); }
  // The current folder (an O_PATH descriptor).
  int Folder() const { return chain_.back().Get(); }
  bool AtBase() const { return chain_.size() == 1; }
  // Goes into the subfolder `name` of the current folder (never through a link).
  bool Enter(const std::string& name);
  // Goes back to the folder above; false at the base.
  bool Up();
  void ToBase() { chain_.resize(1); }
  Walk Clone() const;
  // The path below the base that an absolute link target names; nullopt when it names a
  // place outside the base.
  std::optional<std::string> BelowBase(std::string_view absolute) const;

 private:
  std::vector<UniqueFd> chain_;
  std::filesystem::path basePath_;
  std::filesystem::path otherSpelling_;
};

// What a link (or a chain of links) leads to: a file `name` in the walk's current folder, or
// (name empty) the walk's current folder itself.
struct LinkTarget {
  std::string name;
  struct stat status {};
};

// Follows the link `linkName` in the walk's current folder. On success the walk stands where
// the target is; false for a link that leaves the base, dangles or loops (the walk is then
// left anywhere beneath the base).
bool FollowLink(Walk& walk, const std::string& linkName, LinkTarget& target, int depth = 0);

// A device path resolved by handle.
struct Place {
  enum Kind { Exists, MissingLast, MissingParent, Invalid, NetworkRoot, Unreachable } kind = Invalid;
  uint32_t error = 0;  // for Unreachable
  // The entry the last name found, as it stands in its folder (a link is the link itself), or
  // for MissingLast the name as given in the folder that would hold it. The place of the base
  // itself has an empty entry name.
  UniqueFd entryFolder;
  std::string entryName;
  // What the entry is (through a link when it is one): the file `objectName` in the walk's
  // current folder, or the walk's current folder itself when objectName is empty.
  Walk walk;
  std::string objectName;
  struct stat status {};
  bool link = false;
  bool atBase = false;            // the place is the base itself
  std::filesystem::path host;     // the host path by names, as found on the way
};

Place Resolve(std::u16string_view devicePath);
// A file the device lets one delete: it exists, is no folder, is not read-only and no other
// open holds it. False with LastError set otherwise.
bool MayDelete(const Place& place);
// Sets LastError for a place that did not find an existing entry.
void FailMissing(const Place& place);
// The target of a create or move: an existing entry or a missing last name in an existing folder.
inline bool IsCreatable(const Place& place) {
  return place.kind == Place::Exists || place.kind == Place::MissingLast;
}
bool IsFolder(const Place& place);
// Opens what the place stands for with `flags` (never through a link swapped in since).
int OpenObject(const Place& place, int flags);

// The path below the root that `devicePath` names when every name is taken exactly as given
// ("" for the root itself); nullopt when a name cannot be taken so or the path lies on the
// network root.
std::optional<std::string> ExactRelativePath(std::u16string_view devicePath);
// Opens `relative` beneath the root in one call (openat2 with RESOLVE_BENEATH, which refuses
// every step, a link's included, that would leave the root). -1 when that does not apply or
// fails; the caller then resolves name by name.
int OpenBeneathRoot(const std::string& relative, int flags);
// Opens `relative` beneath the open folder `folder` in one call, through no link at all
// (openat2 with RESOLVE_BENEATH and RESOLVE_NO_SYMLINKS). -1 with errno on failure; errno is
// ENOSYS when the call cannot be had, and the caller then opens name by name.
int OpenBeneathWithoutLinks(int folder, const char* relative, int flags);

// ---- rewrites ----------------------------------------------------------------------------

// A fresh name for a temporary file of this process (see TemporaryPathBeside).
std::string TemporaryName();
// Whether `name` is one of our temporary files, so named that it may be what a listing meets.
bool LooksLikeTemporary(std::string_view name);
// Removes the entry `name` (NUL-ended) of `folder` when it is our temporary file, its writer
// has ended and no open holds it; true when it was removed.
bool RemoveIfAbandoned(int folder, const char* name);
// Removes every such temporary file of `folder`.
void RemoveAbandonedTemporaries(int folder);
// Puts the file `from` of `fromFolder` in the place of `to` in `toFolder`: flushed to disk
// first, with the permissions of the file it replaces. Refused (error 5) when `to` is a
// read-only file or anything but a plain file, and (32) when another open holds it. False with
// LastError; nothing is replaced then.
bool ReplaceEntry(int fromFolder, const std::string& from, int toFolder, const std::string& to);
// Writes `content` to the host file `file` through a temporary file beside it, flushed to disk
// before it replaces the file (which keeps its mode; a new file gets `modeOfNewFile`). False
// (with LastError) when any step failed: `file` is then as it was.
bool WriteHostFileAtomically(const std::filesystem::path& file, std::string_view content,
                             mode_t modeOfNewFile,
                             SpecialTarget special = SpecialTarget::Refuse);

// Takes the advisory lock that stands for the share mode: exclusive for Share::None, shared
// otherwise, so that an exclusive open and any other open of the same file exclude each other.
// False with LastError 32 when another open's lock refuses it.
bool LockForShare(int fd, Share share);

// The files this process holds with Share::None, by device and inode, so that a walk's
// read-only open, which takes no lock, is still refused for them. Checking costs nothing
// while the process holds none.
void RecordExclusiveHold(uint64_t device, uint64_t inode);
void ForgetExclusiveHold(uint64_t device, uint64_t inode);
bool HeldExclusivelyHere(const struct stat& status);

// True when another open holds the file `name` in `folder` (checked before deleting, moving
// or replacing it).
bool HeldByAnotherOpen(int folder, const std::string& name);

}  // namespace platform::internal
