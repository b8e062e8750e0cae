#include "scan/device_scan.h"

#include "library/tables.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/ui/message_box.h"
#include "preferences/preferences.h"
#include "scan/song_intake.h"
#include "text/messages.h"

namespace {

constexpr std::u16string_view kNetworkFolder = u"\\NETWORK";
constexpr std::u16string_view kAllEntries = u"*.*";

struct Walk {
  ScanKind kind;
  bool countingPass;
  bool skipNetwork;
  std::u16string root;
};

bool NetworkAllowed(ScanKind kind) {
  return kind == ScanKind::Playlists ? Preferences.netPlaylists : Preferences.netSongs;
}

// Names that cannot form a device path of their own are passed over: "." and ".." (not listed
// by the platform, but a host could), and names holding a backslash or a NUL (possible on the
// host, never on the device).
bool UsableName(std::u16string_view name) {
  return !name.empty() && name != u"." && name != u".." &&
         name.find_first_of(std::u16string_view(u"\\\0", 2)) == std::u16string_view::npos;
}

// A path that would not fit the song and playlist records' path field is never formed.
bool FitsPathField(std::u16string_view path) { return path.size() < kPathWidth; }

// The library file keeps a song's fields between tabs on a line of its own, so a path holding
// a tab or a line break cannot be stored: a song scan passes such names over.
bool StorableName(std::u16string_view name) {
  return name.find_first_of(u"\t\r\n") == std::u16string_view::npos;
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

bool FolderExists(std::u16string_view folder) {
  auto attributes = platform::GetFileAttributes(folder);
  return attributes && (*attributes & platform::kAttributeDirectory) != 0;
}

// Opens the listing of `folder` (which ends in a backslash). An empty folder gives a closed
// listing with `empty` set; a folder that cannot be listed gives a closed listing. The walk
// needs only names and the folder and link attributes, so it takes the basic listing.
platform::FindHandle OpenListing(const std::u16string& folder, platform::FindData& first,
                                 bool& empty) {
  platform::FindHandle listing = platform::FindFirstFileEx(
      folder + std::u16string(kAllEntries), platform::FindInfoLevel::Basic, first);
  empty = false;
  if (!listing) {
    uint32_t error = platform::LastError();
    empty = error == platform::kErrorNoMoreFiles ||
            (error == platform::kErrorFileNotFound && FolderExists(folder));
  }
  return listing;
}

// Visits the entries of one open listing of the folder whose paths start with `prefix` (the
// folder's path and a backslash), `level` folders below the root. False when stopped; the
// listing is closed on return either way, and so, by the callers returning, is every listing
// above it.
bool WalkListing(const Walk& walk, platform::FindHandle listing, platform::FindData entry,
                 const std::u16string& prefix, int level) {
  do {
    if (!ContinueScan(walk.kind)) return false;
    if (!UsableName(entry.name)) continue;
    std::u16string path = prefix + entry.name;
    if (!FitsPathField(path)) continue;
    if (walk.kind == ScanKind::Library && !StorableName(entry.name)) {
      WarnOfUnstorableName(walk, path, entry.name, entry.IsDirectory());
      continue;
    }
    if (entry.IsDirectory()) {
      if (level == 0 && walk.skipNetwork && IsNetworkFolder(walk.root, entry.name)) continue;
      if (level >= kDeepestListedLevel) continue;
      // A linked folder lies inside the device root (the platform follows no other), so its
      // songs are found at their own place; entering it as well would count them twice, and a
      // link back up would walk the same folders again at every level.
      if ((entry.attributes & platform::kAttributeReparsePoint) != 0) continue;
      path += u'\\';
      platform::FindData first;
      bool empty = false;
      platform::FindHandle child = OpenListing(path, first, empty);
      if (!child) continue;  // an empty folder, or one that cannot be listed, is passed over
      if (!WalkListing(walk, std::move(child), std::move(first), path, level + 1)) return false;
    } else {
      TakeFile(walk.kind, walk.countingPass, path, entry.name, 1, 1);
    }
  } while (listing.Next(entry));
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
  Walk walk{kind, countingPass, !NetworkAllowed(kind), ScanRoot(kind)};
  platform::FindData first;
  bool empty = false;
  platform::FindHandle listing = OpenListing(walk.root, first, empty);
  if (!listing) {
    if (empty) return WalkResult::Completed;
    if (kind == ScanKind::Library) ReportError(u"Error Finding First File!", 1049);
    return WalkResult::RootNotListed;
  }
  return WalkListing(walk, std::move(listing), std::move(first), walk.root, 0) ? WalkResult::Completed
                                                                              : WalkResult::Stopped;
}
