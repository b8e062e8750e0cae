#pragma once
// The folder walk of a scan: every file below the scan's root folder, depth first in listing
// order, down to a fixed depth, handed to the song file intake.

#include <string>
#include <string_view>

#include "library/scan_progress.h"

// Folders listed below the root: the root and the folders one to seven levels below it, so files
// up to eight names below the root are found.
inline constexpr int kDeepestListedLevel = 7;

enum class WalkResult {
  Completed,      // every entry was visited
  Stopped,        // the stop check said stop
  RootNotListed,  // the root folder could not be listed
};

// The root folder of a scan kind (`defaultSourcePath` or `defaultPlaylistPath`), always ending
// in a backslash.
std::u16string ScanRoot(ScanKind kind);

// True for a folder directly below `root` that is the network folder "\NETWORK" (or any name
// that makes root + name begin with those eight characters, case aside).
bool IsNetworkFolder(std::u16string_view root, std::u16string_view name);

// Walks the folders below the kind's root and hands each file to TakeFile. For a song scan whose
// root cannot be listed it reports "Error Finding First File!" (1049); the caller ends the scan.
WalkResult WalkFolders(ScanKind kind, bool countingPass);

// While on, the walks keep the listings of the folders they list, and a later walk takes a
// folder's listing from them as long as the folder is unchanged (its stamp), so the passes of
// one rebuild list each folder once. Turning it off lets them go.
void KeepScanListings(bool keep);
