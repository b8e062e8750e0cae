#include "library/load_sequence.h"

#include <algorithm>
#include <new>
#include <string>

#include "library/database_file.h"
#include "library/later_hooks.h"
#include "library/tables.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/ui_model.h"
#include "scan/device_scan.h"
#include "shell/preferences.h"
#include "text/messages.h"
#include "text/text_helpers.h"

bool StopFlag = false;
platform::WindowHandle SearchDialog = 0;
platform::WindowHandle ProgressDialog = 0;

namespace {

constexpr int kSearchDialogTemplate = 119;
constexpr int kProgressDialogTemplate = 116;

// Search dialog controls.
constexpr int kSearchStatus = 1030;
constexpr int kSearchFound = 1116;
constexpr int kSearchStopHint = 1117;
constexpr int kSearchProduct = 1031;
constexpr int kSearchBar = 1118;
// Progress dialog controls.
constexpr int kProgressMp3 = 1007;
constexpr int kProgressWma = 1008;
constexpr int kProgressOgg = 1012;
constexpr int kProgressTotal = 1009;
constexpr int kProgressBar = 1010;
constexpr int kProgressHeading = 1011;
constexpr int kProgressSubject = 1055;
constexpr int kProgressStopHint = 1118;
constexpr int kProgressProduct = 1030;
// Both dialogs.
constexpr int kVersionText = 1026;

constexpr std::u16string_view kProductName = u"Marrowtune";
constexpr std::u16string_view kVersionLabel = u"v1.94";
constexpr std::u16string_view kStopHint = u"(Tap screen to stop at the next file)";

// The progress dialog's initialisation modes.
constexpr int64_t kBuildingMode = 0;
constexpr int64_t kReadingMode = 1;

// The number of songs the library file announces, shown while it is read.
int32_t announcedTotal = 0;

// The progress bar of whichever dialog is up, moved between files and lines.
platform::WindowHandle currentProgressBar = 0;

struct StopQuestion {
  std::u16string_view text;
  std::u16string_view caption;
};

StopQuestion StopQuestionOf(ScanKind kind) {
  switch (kind) {
    case ScanKind::Playlists: return {u"Stop Looking for Playlists?", u"Build Playlist Index"};
    case ScanKind::FileTags: return {u"Stop Updating File Tags?", u"Updating Song File Tags"};
    case ScanKind::Library: break;
  }
  return {u"Stop Building Library?", u"Build Library"};
}

void Repaint(platform::WindowHandle dialog) {
  if (dialog != 0) platform::UpdateWindow(dialog);
}

void ForgetBarOf(platform::WindowHandle dialog) {
  if (currentProgressBar != 0 && platform::ParentOf(currentProgressBar) == dialog) {
    currentProgressBar = 0;
  }
}

void DestroyDialog(platform::WindowHandle& dialog) {
  if (dialog == 0) return;
  ForgetBarOf(dialog);
  platform::DestroyWindow(dialog);
  dialog = 0;
}

void ShowAndPaint(platform::WindowHandle dialog) {
  platform::ShowWindow(dialog, true);
  platform::UpdateWindow(dialog);
}

bool SearchDialogProc(platform::WindowHandle dialog, const platform::Message& message) {
  if (message.kind != platform::MessageKind::Init) return false;
  platform::SetItemText(dialog, kSearchStatus, u"Searching for Playlist Files");
  platform::SetFont(platform::DialogItem(dialog, kSearchStatus), platform::FontRole::Title);
  platform::SetItemText(dialog, kSearchStopHint, kStopHint);
  platform::SetItemText(dialog, kSearchProduct, kProductName);
  platform::SetItemText(dialog, kVersionText, kVersionLabel);
  platform::WindowHandle bar = platform::DialogItem(dialog, kSearchBar);
  platform::ShowWindow(bar, false);
  if (bar != 0) currentProgressBar = bar;
  return true;
}

void SetNumber(platform::WindowHandle dialog, int id, int64_t value) {
  platform::SetItemText(dialog, id, DecimalText(value));
}

bool ProgressDialogProc(platform::WindowHandle dialog, const platform::Message& message) {
  if (message.kind != platform::MessageKind::Init) return false;
  bool reading = message.param == kReadingMode;
  SetNumber(dialog, kProgressMp3, Mp3Count);
  SetNumber(dialog, kProgressWma, WmaCount);
  SetNumber(dialog, kProgressOgg, OggCount);
  platform::SetItemText(dialog, kVersionText, kVersionLabel);
  int64_t total = reading ? announcedTotal
                          : static_cast<int64_t>(Mp3Count) + WmaCount + OggCount;
  SetNumber(dialog, kProgressTotal, total);
  platform::SetItemText(dialog, kProgressHeading,
                        reading ? u"Reading Database" : u"Building Library");
  platform::SetItemText(dialog, kProgressStopHint, kStopHint);
  platform::SetItemText(dialog, kProgressProduct, kProductName);
  platform::SetFont(platform::DialogItem(dialog, kProgressProduct), platform::FontRole::Title);
  // The whole count is the range (progress bars take 32-bit ranges); an empty scan still
  // gets a range of 1 so the bar is drawn empty rather than full.
  int32_t high = static_cast<int32_t>(reading ? total : std::max<int64_t>(total, 1));
  platform::WindowHandle bar = platform::DialogItem(dialog, kProgressBar);
  platform::SetProgressRange(bar, 0, high);
  platform::SetProgressPosition(bar, 0);
  if (bar != 0) currentProgressBar = bar;
  StopFlag = false;
  return true;
}

void CreateSearchDialog() {
  DestroyDialog(SearchDialog);
  SearchDialog = platform::CreateDialogWindow(kSearchDialogTemplate, platform::MainWindow(),
                                              SearchDialogProc);
  if (SearchDialog != 0) ShowAndPaint(SearchDialog);
}

// False (after "Error Creating Dialog!" with `failureCode`) when the dialog could not be made;
// the work goes on without it.
bool CreateProgressDialog(int64_t mode, int failureCode) {
  DestroyDialog(ProgressDialog);
  ProgressDialog = platform::CreateDialogWindow(kProgressDialogTemplate, platform::MainWindow(),
                                                ProgressDialogProc, mode);
  if (ProgressDialog == 0) {
    // Without the dialog its initialisation did not run; the stop state is cleared all the same.
    StopFlag = false;
    ReportError(u"Error Creating Dialog!", failureCode);
    return false;
  }
  ShowAndPaint(ProgressDialog);
  return true;
}

void SetProgressSubject(std::u16string_view text) {
  if (ProgressDialog != 0) platform::SetItemText(ProgressDialog, kProgressSubject, text);
}

void ZeroSongCounters() {
  SongTable.count = 0;
  Mp3Count = 0;
  WmaCount = 0;
  OggCount = 0;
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
    ClearPlaylistsList();
    if (!ResetPlaylistIndex()) {
      ReportError(u"Error Allocating Memory!", 1048);
      return false;
    }
    return true;
  }
  ResetSongList();
  if (SearchDialog != 0) {
    platform::SetItemText(SearchDialog, kSearchStatus, u"Looking for Song Files");
    Repaint(SearchDialog);
  }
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
  DestroyDialog(SearchDialog);
  platform::SetArrowCursor();
  CreateProgressDialog(kBuildingMode, 1050);
  int32_t counted = Mp3Count + WmaCount + OggCount;
  if (!AllocateSongTable(counted)) {
    ReportError(u"Error Reallocating Memory!", 1051);
    return false;
  }
  ResetArtistsAndAlbums();
  ZeroSongCounters();
  return true;
}

void SaveRebuiltLibrary() {
  if (ProgressDialog != 0) {
    platform::SetItemText(ProgressDialog, kProgressSubject, u"\r\n       Saving Library ....");
    platform::SetItemText(ProgressDialog, kProgressStopHint, u"");
    Repaint(ProgressDialog);
  }
  SaveLibrary();
}

void FinishScan() {
  DestroyDialog(ProgressDialog);
  platform::SetArrowCursor();
  SetSongListRedraw(true);
  SetMainWindowEnabled(true);
}

// The counters of the totals line describe the whole file; when fewer songs were read (the
// user stopped the load, the file held fewer lines than it announced, or the table could not
// be had) they are counted again from the songs that are there, so that the library stays
// consistent and is saved as it is.
void RecountSongTypes() {
  if (Mp3Count + WmaCount + OggCount == SongTable.count - RemovedCount) return;
  Mp3Count = WmaCount = OggCount = 0;
  for (int32_t i = 0; i < SongTable.count; ++i) {
    const SongRecord& song = SongTable[i];
    if (song.Removed) continue;
    if (platform::EqualNoCase(song.FileType, u"MP3")) {
      ++Mp3Count;
    } else if (platform::EqualNoCase(song.FileType, u"WMA")) {
      ++WmaCount;
    } else {
      ++OggCount;
    }
  }
}

// Reads the library from the open library database file; true when the file is corrupt.
bool ReadOpenLibraryFile(platform::File& file) {
  LibraryHeader header = ReadLibraryHeader(file);
  if (header.corrupt) return true;
  announcedTotal = header.total;
  if (CreateProgressDialog(kReadingMode, 1044)) platform::EnableWindow(ProgressDialog, false);
  std::u16string subject = u"\r\nLibrary:";
  subject += Preferences.defaultPath;
  SetProgressSubject(subject);
  LibraryReadHooks hooks;
  hooks.continueReading = [] { return ContinueScan(ScanKind::Library); };
  hooks.songAdded = [](int32_t count) { MoveScanProgress(count); };
  if (ReadLibrarySongs(file, header.total, hooks)) return true;
  RecountSongTypes();
  return false;
}

platform::File OpenLibraryFile() {
  return platform::CreateFile(Preferences.defaultPath, platform::Access::Read,
                              platform::Share::None, platform::Disposition::OpenExisting);
}

void RebuildAfterMessage(std::u16string_view text, std::u16string_view caption) {
  ShowMessage(text, caption, platform::kMbOk | platform::kMbIconInformation);
  RunScan(ScanKind::Library);
}

}  // namespace

bool ContinueScan(ScanKind kind) {
  if (StopFlag) return false;
  platform::ProcessPendingEvents();
  if (platform::ScreenTappedSinceLastPoll()) {
    SetScanDialogsEnabled(false);
    StopQuestion question = StopQuestionOf(kind);
    int answer = ShowMessage(question.text, question.caption,
                             platform::kMbYesNo | platform::kMbIconQuestion);
    if (answer == platform::kIdYes) StopFlag = true;
    RepaintCurrentPage();
    SetScanDialogsEnabled(true);
  }
  return !StopFlag;
}

void MoveScanProgress(int32_t position) {
  if (currentProgressBar == 0) return;
  platform::SetProgressPosition(currentProgressBar, position);
  Repaint(platform::ParentOf(currentProgressBar));
}

void ShowFoundCount(int32_t count) {
  if (SearchDialog == 0) return;
  std::u16string text = u"Found: ";
  text += DecimalText(count);
  platform::SetItemText(SearchDialog, kSearchFound, text);
  Repaint(SearchDialog);
}

void ShowSongBeingRead(std::u16string_view path, int32_t position) {
  if (currentProgressBar != 0) platform::SetProgressPosition(currentProgressBar, position);
  SetProgressSubject(path);
  Repaint(ProgressDialog);
}

void SetScanDialogsEnabled(bool enabled) {
  for (platform::WindowHandle dialog : {SearchDialog, ProgressDialog}) {
    if (dialog == 0) continue;
    platform::EnableWindow(dialog, enabled);
    if (enabled) Repaint(dialog);
  }
}

void DestroyScanDialogs() {
  DestroyDialog(ProgressDialog);
  DestroyDialog(SearchDialog);
}

void BuildPlaylistIndex() {
  CreateSearchDialog();
  RunScan(ScanKind::Playlists);
}

LibrarySource LoadSongLibrary(bool forceRebuild) {
  ResetSongList();
  platform::SetWaitCursor();
  if (Preferences.rebuild || forceRebuild) {
    RunScan(ScanKind::Library);
    return LibrarySource::Scan;
  }
  platform::File file = OpenLibraryFile();
  bool corrupt = false;
  if (!file) {
    std::u16string chosen = Preferences.defaultPath;
    if (!ChooseMissingLibraryFile(chosen)) {
      platform::SetWaitCursor();
      RebuildAfterMessage(u"Library Database will be created.", kProductName);
      return LibrarySource::Scan;
    }
    Preferences.defaultPath = FitField(chosen, kPreferencePathWidth);
    SavePreferences();
    file = OpenLibraryFile();
    corrupt = !file;
  }
  if (file) {
    corrupt = ReadOpenLibraryFile(file);
    if (!corrupt) {
      SetSongListItemCount(SongListTable.count);
      BuildTreeFromTables();
    }
    bool closed = file.Close();
    DestroyScanDialogs();
    if (!closed) {
      ReportError(u"Error Closing file!", 1046);
      SetSongListRedraw(true);
      platform::SetArrowCursor();
      return LibrarySource::File;
    }
  } else {
    DestroyScanDialogs();
  }
  if (corrupt) {
    RebuildAfterMessage(u"Library Database is corrupt or does not exist and will be rebuilt.",
                        u"Warning");
  }
  SetSongListRedraw(true);
  platform::SetArrowCursor();
  return corrupt ? LibrarySource::Scan : LibrarySource::File;
}

bool RunScan(ScanKind kind) {
  if (!PrepareScan(kind)) {
    if (kind == ScanKind::Library) DestroyDialog(SearchDialog);
    platform::SetArrowCursor();
    return false;
  }
  platform::SetWaitCursor();
  SetMainWindowEnabled(false);
  StopFlag = false;
  bool countingPass = kind == ScanKind::Library;
  bool made = true;
  for (;;) {
    WalkResult walked = WalkFolders(kind, countingPass);
    if (walked == WalkResult::RootNotListed && kind == ScanKind::Library) {
      // Nothing is built or saved from a device whose scan root cannot be listed.
      DestroyScanDialogs();
      ZeroSongCounters();
      FinishScan();
      return false;
    }
    if (StopFlag) {
      DestroyDialog(SearchDialog);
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
    BuildTreeFromTables();
    LibraryChanged = true;
    if (!Preferences.rebuild) SaveRebuiltLibrary();
  }
  FinishScan();
  return made;
}
