#include "scan/scan_sequence.h"

#include <new>
#include <utility>

#include "library/database_file.h"
#include "library/library_hooks.h"
#include "library/tables.h"
#include "platform/ui/ui_model.h"
#include "preferences/preferences.h"
#include "scan/device_scan.h"
#include "scan/tag_cache.h"
#include "text/messages.h"

namespace {

void ZeroSongCounters() {
  SongTable.count = 0;
  SongTypeCounts.fill(0);
  RemovedCount = 0;
}

// PlaylistIndexTable replaced by an empty table of 10 records.
bool ResetPlaylistIndex() {
  try {
    Table<PlaylistIndexRecord> fresh;
    fresh.records.resize(10);
    fresh.capacity = 10;
    fresh.growthStep = 10;
    PlaylistIndexTable = std::move(fresh);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// The first step of a scan; false when the scan cannot start.
bool PrepareScan(ScanKind kind) {
  if (kind == ScanKind::Playlists) {
    RunLibraryHook(&LibraryHooks::clearPlaylistsList);
    if (!ResetPlaylistIndex()) {
      ReportError(u"Error Allocating Memory!", 1048);
      return false;
    }
    return true;
  }
  ResetSongList();
  SetSearchStatus(u"Looking for Song Files");
  ZeroSongCounters();
  if (!AllocateSongTable(0)) {
    ReportError(u"Error Allocating Memory!", 1047);
    return false;
  }
  ResetArtistsAndAlbums();
  return true;
}

// Between the counting and the reading pass: the progress dialog with the counts, and the
// song table sized for exactly the songs counted. False when the table cannot be had.
bool PrepareReadingPass() {
  DestroySearchDialog();
  platform::SetArrowCursor();
  CreateProgressDialog(ProgressMode::Building, 1050);
  const auto counted = static_cast<int32_t>(CountedSongs());
  if (!AllocateSongTable(counted)) {
    ReportError(u"Error Reallocating Memory!", 1051);
    return false;
  }
  ResetArtistsAndAlbums();
  ZeroSongCounters();
  BeginTagCacheRebuild();
  return true;
}

void SaveRebuiltLibrary() {
  ShowProgressStep(u"\r\n       Saving Library ....");
  SaveLibrary();
}

void FinishScan() {
  DestroyProgressDialog();
  platform::SetArrowCursor();
  RunLibraryHook(&LibraryHooks::setSongListRedraw, true);
  RunLibraryHook(&LibraryHooks::setMainWindowEnabled, true);
}

}  // namespace

void BuildPlaylistIndex() {
  CreateSearchDialog();
  // The song scan that follows (at start-up and in a rebuild) walks the same folders.
  KeepScanListings(true);
  RunScan(ScanKind::Playlists);
}

bool RunScan(ScanKind kind) {
  if (!PrepareScan(kind)) {
    if (kind == ScanKind::Library) {
      KeepScanListings(false);
      DestroySearchDialog();
    }
    platform::SetArrowCursor();
    return false;
  }
  platform::SetWaitCursor();
  RunLibraryHook(&LibraryHooks::setMainWindowEnabled, false);
  StopFlag = false;
  bool countingPass = kind == ScanKind::Library;
  // The counting pass lists the folders, the reading pass takes the same listings.
  if (countingPass) KeepScanListings(true);
  bool made = true;
  for (;;) {
    WalkResult walked = WalkFolders(kind, countingPass);
    if (walked == WalkResult::RootNotListed && kind == ScanKind::Library) {
      // Nothing is built or saved from a device whose scan root cannot be listed.
      KeepScanListings(false);
      DestroyScanDialogs();
      ZeroSongCounters();
      FinishScan();
      return false;
    }
    if (StopFlag) {
      DestroySearchDialog();
      // A song scan stopped while counting has read no song: the library is empty.
      if (countingPass) ZeroSongCounters();
      break;
    }
    if (!countingPass) break;
    countingPass = false;
    if (!PrepareReadingPass()) {
      ZeroSongCounters();
      made = false;
      break;
    }
  }
  if (kind == ScanKind::Library) {
    KeepScanListings(false);
    // The cache of a reading pass that ran to its end replaces the old one; a stopped pass
    // leaves the old one as it was.
    EndTagCacheRebuild(made && !StopFlag && !countingPass);
    RunLibraryHook(&LibraryHooks::buildTree);
    LibraryChanged = true;
    if (!Preferences.rebuild) SaveRebuiltLibrary();
  }
  FinishScan();
  return made;
}
