#include "scan/device_scan.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "library/tables.h"
#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/ui/message_box.h"
#include "preferences/preferences.h"
#include "scan/file_prefetch.h"
#include "scan/song_intake.h"
#include "text/messages.h"

namespace {

constexpr std::u16string_view kNetworkFolder = u"\\NETWORK";

struct Walk {
  ScanKind kind;
  bool countingPass;
  bool skipNetwork;
  std::u16string root;
  std::u16string path;  // of the entry in hand: grown by a name and cut back as the walk goes
  WalkPrefetch* prefetch = nullptr;  // the reading pass's file work done ahead, if any
};

bool NetworkAllowed(ScanKind kind) {
  return kind == ScanKind::Playlists ? Preferences.netPlaylists : Preferences.netSongs;
}

// Names that cannot form a device path of their own are passed over: "." and ".." (not listed
// by the platform, but a host could), and names holding a backslash or a NUL (possible on the
// host, never on the device).
bool UsableName(std::u16string_view name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  // Most units are told apart by one comparison: both characters lie at or below the backslash.
  return std::none_of(name.begin(), name.end(),
                      [](char16_t c) { return c <= u'\\' && (c == u'\\' || c == u'\0'); });
}

// A path that would not fit the song and playlist records' path field is never formed.
bool FitsPathField(std::u16string_view path) { return path.size() < kPathWidth; }

// The library file keeps a song's fields between tabs on a line of its own, so a path holding
// a tab or a line break cannot be stored: a song scan passes such names over.
bool StorableName(std::u16string_view name) {
  return std::none_of(name.begin(), name.end(), [](char16_t c) {
    return c <= u'\r' && (c == u'\t' || c == u'\r' || c == u'\n');
  });
}

// The path with its tabs and line breaks written as \t, \r and \n, for the warning.
std::u16string VisiblePath(std::u16string_view path) {
  std::u16string visible;
  for (char16_t c : path) {
    if (c == u'\t') visible += u"\\t";
    else if (c == u'\r') visible += u"\\r";
    else if (c == u'\n') visible += u"\\n";
    else visible += c;
  }
  return visible;
}

// Warned of once per rebuild, in its counting pass, and only for a file the scan would read.
void WarnOfUnstorableName(const Walk& walk, std::u16string_view path, std::u16string_view name,
                          bool isFolder) {
  if (!walk.countingPass || !Preferences.showWarnings || (!isFolder && !IsSongFileName(name))) {
    return;
  }
  std::u16string text = isFolder ? u"Folder:" : u"File:";
  text += VisiblePath(path);
  text += u" - Name holds a tab or line break and will be skipped!  ";
  ShowMessage(text, u"Warning", platform::kMbOk | platform::kMbIconInformation);
}

// The listings of the folders met by the scans of one rebuild: the playlist scan and the
// song scan's counting pass list each folder they enter, and every later pass that enters the
// same folder takes its listing from here as long as the folder's stamp shows it unchanged.
// The passes walk the same folders in the same order, so a kept listing is found by position:
// each records, per subfolder entry, where that subfolder's listing is kept.
constexpr uint32_t kNotKept = UINT32_MAX;

struct KeptListing {
  std::optional<platform::FolderStamp> stamp;  // none: listed anew every time
  platform::FolderListing listing;
  std::vector<uint32_t> subfolders;  // per entry: its kept listing, or kNotKept
  bool holdsFiles = false;           // a pass that opens files opens this folder
};

// The root folder of a walk and where its listing is kept.
struct KeptRoot {
  std::u16string path;
  uint32_t kept;
};

bool keepingListings = false;
std::deque<KeptListing> keptListings;  // a deque: a listing in use stays where it is
std::vector<KeptRoot> keptRoots;

// The kept listing of the folder `name` in the kept listing `at`, or kNotKept.
uint32_t KeptSubfolder(uint32_t at, std::u16string_view name) {
  const KeptListing& kept = keptListings[at];
  std::u16string entryName;
  for (size_t i = 0; i < kept.listing.Count(); ++i) {
    if (kept.subfolders[i] == kNotKept) continue;
    entryName.clear();
    kept.listing.AppendName(i, entryName);
    if (entryName == name) return kept.subfolders[i];
  }
  return kNotKept;
}

// Where the listing of the folder at `path` (a walk's root) is kept: as the root of an earlier
// walk, or below it when the folder lies inside that walk's root.
uint32_t KeptListingOfRoot(std::u16string_view path) {
  for (const KeptRoot& root : keptRoots) {
    if (root.path == path) return root.kept;
  }
  for (const KeptRoot& root : keptRoots) {
    if (!path.starts_with(root.path)) continue;
    uint32_t at = root.kept;
    std::u16string_view rest = path.substr(root.path.size());
    while (at != kNotKept && !rest.empty()) {
      const size_t cut = rest.find(u'\\');
      at = KeptSubfolder(at, rest.substr(0, cut));
      rest = cut == std::u16string_view::npos ? std::u16string_view() : rest.substr(cut + 1);
    }
    if (at != kNotKept) return at;
  }
  return kNotKept;
}

// The root of an earlier walk that lies inside this one is met as an ordinary subfolder: its
// kept listing is found by its path when the folder has none yet.
uint32_t KeptRootAt(std::u16string_view path) {
  for (const KeptRoot& root : keptRoots) {
    if (root.path == path) return root.kept;
  }
  return kNotKept;
}

// A folder changed less than this before its stamp was taken may change again within the same
// tick of the host's file times, which the stamp would not show: its listing is not reused.
constexpr int64_t kSettleNanoseconds = 50'000'000;

bool Settled(const platform::FolderStamp& stamp) {
  const int64_t settledBefore = platform::HostTimeNanoseconds() - kSettleNanoseconds;
  return stamp.modified <= settledBefore && stamp.changed <= settledBefore;
}

// The new entries' kept subfolder listings, carried over by name from the folder's last
// listing (only a folder that changed is listed again).
std::vector<uint32_t> SubfoldersCarriedOver(const KeptListing& kept,
                                            const platform::FolderListing& listing) {
  std::vector<uint32_t> subfolders(listing.Count(), kNotKept);
  std::unordered_map<std::string_view, uint32_t> byName;
  for (size_t i = 0; i < kept.subfolders.size(); ++i) {
    if (kept.subfolders[i] != kNotKept) byName.emplace(kept.listing.HostName(i), kept.subfolders[i]);
  }
  if (byName.empty()) return subfolders;
  for (size_t i = 0; i < listing.Count(); ++i) {
    auto found = byName.find(listing.HostName(i));
    if (found != byName.end() && listing.IsDirectory(i)) subfolders[i] = found->second;
  }
  return subfolders;
}

// The listing of the open folder at `path` (its device path, ending in a backslash): the kept
// one at `keptAt` when it still holds, else a new one, kept there (or at a new place, set in
// `keptAt`) while the rebuild keeps listings. None when the folder cannot be read.
const platform::FolderListing* ListingOf(const platform::OpenFolder& folder,
                                         std::u16string_view path, bool opensEntries,
                                         uint32_t& keptAt, platform::FolderListing& scratch,
                                         std::optional<platform::FolderStamp>& stamp) {
  if (!keepingListings) {
    if (!folder.Ready() || !folder.List(scratch)) return nullptr;
    return &scratch;
  }
  // A pass that opens the folder's entries opens the folder anyway and stamps it by its
  // descriptor; any other looks at it by name, so a folder whose listing holds is never opened.
  if (keptAt == kNotKept) keptAt = KeptRootAt(path);
  if (opensEntries && (keptAt == kNotKept || keptListings[keptAt].holdsFiles) && !folder.Ready()) {
    return nullptr;
  }
  if (keptAt != kNotKept && keptListings[keptAt].stamp.has_value()) {
    stamp = folder.Stamp();
    if (stamp.has_value() && *keptListings[keptAt].stamp == *stamp) {
      return &keptListings[keptAt].listing;
    }
  }
  if (!folder.Ready()) return nullptr;
  // Taken before the folder is listed: a change while listing shows next time.
  if (!stamp.has_value()) stamp = folder.Stamp();
  if (!folder.List(scratch)) return nullptr;
  if (keptAt == kNotKept) {
    keptAt = static_cast<uint32_t>(keptListings.size());
    keptListings.emplace_back();
  }
  KeptListing& kept = keptListings[keptAt];
  kept.subfolders = SubfoldersCarriedOver(kept, scratch);
  kept.stamp = stamp.has_value() && Settled(*stamp) ? stamp : std::nullopt;
  kept.listing = std::move(scratch);
  kept.holdsFiles = false;
  for (size_t i = 0; i < kept.listing.Count() && !kept.holdsFiles; ++i) {
    kept.holdsFiles = !kept.listing.IsDirectory(i);
  }
  return &kept.listing;
}

void ForgetKeptListing(KeptListing& kept) {
  kept = KeptListing{};
}

// The song files the reading pass will come to, planned from the kept listings in walk order
// with the walk's own rules, for the I/O pool. A folder whose kept listing will not hold (one
// listed anew each time) is not planned; where the walk and the plan part, the walk reads the
// file itself, so a plan only has to be right most of the time.
class PlannedWalk {
 public:
  PlannedWalk(const Walk& walk, const platform::OpenFolder& root, uint32_t rootKept)
      : walk_(walk), root_(root), device_(walk.root) {
    stack_.push_back({rootKept, 0, 0, device_.size(), 0, nullptr});
  }

  bool Next(PlannedFile& file) {
    while (!stack_.empty()) {
      Frame& frame = stack_.back();
      const KeptListing& kept = keptListings[frame.kept];
      const platform::FolderListing& listing = kept.listing;
      if (frame.next >= listing.Count()) {
        stack_.pop_back();
        continue;
      }
      const size_t i = frame.next++;
      device_.resize(frame.deviceLength);
      listing.AppendName(i, device_);
      const std::u16string_view name = std::u16string_view(device_).substr(frame.deviceLength);
      const bool plain = listing.PlainName(i);
      if ((!plain && !(UsableName(name) && StorableName(name))) || !FitsPathField(device_) ||
          (listing.Attributes(i) & platform::kAttributeReparsePoint) != 0) {
        continue;
      }
      if (listing.IsDirectory(i)) {
        if (frame.level == 0 && walk_.skipNetwork && IsNetworkFolder(walk_.root, name)) continue;
        if (frame.level >= kDeepestListedLevel || i >= kept.subfolders.size()) continue;
        const uint32_t child = kept.subfolders[i];
        if (child == kNotKept || !keptListings[child].stamp.has_value()) continue;
        host_.resize(frame.hostLength);
        if (!host_.empty()) host_ += '/';
        host_ += listing.HostName(i);
        device_ += u'\\';
        const int level = frame.level + 1;
        stack_.push_back({child, 0, host_.size(), device_.size(), level, nullptr});
        continue;
      }
      if (!listing.HostEntry(i) || !IsSongFileName(name)) continue;
      if (frame.folder == nullptr) {
        frame.folder = std::make_shared<platform::ReadAheadFolder>(
            root_, host_.substr(0, frame.hostLength));
      }
      file = {frame.folder, &listing, i};
      return true;
    }
    return false;
  }

 private:
  struct Frame {
    uint32_t kept;
    size_t next;
    size_t hostLength;    // of the folder's host path below the root in host_
    size_t deviceLength;  // of its device path in device_, with the closing backslash
    int level;
    std::shared_ptr<platform::ReadAheadFolder> folder;  // made at its first song file
  };
  const Walk& walk_;
  const platform::OpenFolder& root_;
  std::vector<Frame> stack_;
  std::string host_;
  std::u16string device_;
};

// Visits the entries of the open folder whose path is `walk.path` (ending in a backslash),
// `level` folders below the root; its listing is kept at `keptAt` (kNotKept: not yet). False
// when stopped; the folder is closed on return either way, and so, by the callers returning,
// is every folder above it. `walk.path` is as it was.
bool WalkFolder(Walk& walk, const platform::OpenFolder& folder, int level, uint32_t& keptAt) {
  platform::FolderListing scratch;
  const bool opensEntries = walk.kind == ScanKind::Library && !walk.countingPass;
  std::optional<platform::FolderStamp> stamp;  // taken while listings are kept
  const platform::FolderListing* listing =
      ListingOf(folder, walk.path, opensEntries, keptAt, scratch, stamp);
  if (listing == nullptr) return true;  // a folder that cannot be listed is passed over
  // Where the subfolders' listings are kept; none while listings are not kept.
  std::vector<uint32_t>* subfolders =
      keepingListings && keptAt != kNotKept ? &keptListings[keptAt].subfolders : nullptr;
  std::u16string& path = walk.path;
  const size_t prefix = path.size();
  for (size_t i = 0; i < listing->Count(); ++i) {
    path.resize(prefix);
    if (!ContinueScan(walk.kind)) {
      path.resize(prefix);
      return false;
    }
    listing->AppendName(i, path);
    const std::u16string_view name = std::u16string_view(path).substr(prefix);
    // A plain name (most of them) needs no look at its characters.
    const bool plain = listing->PlainName(i);
    if ((!plain && !UsableName(name)) || !FitsPathField(path)) continue;
    const bool isFolder = listing->IsDirectory(i);
    if (walk.kind == ScanKind::Library && !plain && !StorableName(name)) {
      WarnOfUnstorableName(walk, path, name, isFolder);
      continue;
    }
    if (isFolder) {
      if (level == 0 && walk.skipNetwork && IsNetworkFolder(walk.root, name)) continue;
      if (level >= kDeepestListedLevel) continue;
      // A linked folder lies inside the device root (the platform follows no other), so its
      // songs are found at their own place; entering it as well would count them twice, and a
      // link back up would walk the same folders again at every level.
      if ((listing->Attributes(i) & platform::kAttributeReparsePoint) != 0) continue;
      path += u'\\';
      platform::OpenFolder subfolder;
      // A folder that cannot be opened is passed over.
      if (!folder.OpenSubfolder(*listing, i, path, subfolder)) continue;
      uint32_t subfolderKeptAt = subfolders != nullptr ? (*subfolders)[i] : kNotKept;
      const bool goOn = WalkFolder(walk, subfolder, level + 1, subfolderKeptAt);
      if (subfolders != nullptr) (*subfolders)[i] = subfolderKeptAt;
      if (!goOn) {
        path.resize(prefix);
        return false;
      }
    } else {
      PrefetchedFile* ahead = walk.prefetch != nullptr && stamp.has_value()
                                  ? walk.prefetch->Take(*listing, i, stamp->device, stamp->inode)
                                  : nullptr;
      const FoundFile found{folder, *listing, i, ahead};
      TakeFile(walk.kind, walk.countingPass, path, name, 1, 1, &found);
    }
  }
  path.resize(prefix);
  // The reading pass is the last to walk a folder: its listing is given back as soon as it has
  // been walked, so that the listings and the growing tables are never held at their fullest
  // together.
  if (opensEntries && subfolders != nullptr) ForgetKeptListing(keptListings[keptAt]);
  return true;
}

}  // namespace

std::u16string ScanRoot(ScanKind kind) {
  std::u16string root =
      kind == ScanKind::Playlists ? Preferences.defaultPlaylistPath : Preferences.defaultSourcePath;
  // Every path of the walk is the root followed by names; a root typed without its closing
  // backslash would glue the first name to the folder's own.
  if (root.empty() || root.back() != u'\\') root += u'\\';
  return root;
}

bool IsNetworkFolder(std::u16string_view root, std::u16string_view name) {
  std::u16string path(root);
  path += name;
  return path.size() >= kNetworkFolder.size() &&
         platform::EqualNoCase(std::u16string_view(path).substr(0, kNetworkFolder.size()),
                               kNetworkFolder);
}

WalkResult WalkFolders(ScanKind kind, bool countingPass) {
  Walk walk{kind, countingPass, !NetworkAllowed(kind), ScanRoot(kind), {}};
  platform::OpenFolder root;
  if (!root.Open(walk.root)) {
    if (kind == ScanKind::Library) ReportError(u"Error Finding First File!", 1049);
    return WalkResult::RootNotListed;
  }
  walk.path.reserve(kPathWidth);
  walk.path = walk.root;
  uint32_t keptAt = keepingListings ? KeptListingOfRoot(walk.root) : kNotKept;
  std::optional<WalkPrefetch> prefetch;
  if (kind == ScanKind::Library && !countingPass && keptAt != kNotKept && PrefetchOn() &&
      root.Ready()) {
    auto plan = std::make_shared<PlannedWalk>(walk, root, keptAt);
    prefetch.emplace([plan](PlannedFile& file) { return plan->Next(file); });
    walk.prefetch = &*prefetch;
  }
  const bool completed = WalkFolder(walk, root, 0, keptAt);
  prefetch.reset();
  if (keepingListings && keptAt != kNotKept && KeptRootAt(walk.root) == kNotKept) {
    keptRoots.push_back({walk.root, keptAt});
  }
  return completed ? WalkResult::Completed : WalkResult::Stopped;
}

void KeepScanListings(bool keep) {
  keepingListings = keep;
  if (!keep) {
    keptListings.clear();
    keptListings.shrink_to_fit();
    keptRoots.clear();
  }
}
