#include "library/scan_progress.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "library/tables.h"
#include "platform/clock.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_model.h"
#include "resources/product.h"
#include "resources/resource_ids.h"
#include "text/messages.h"
#include "text/text_helpers.h"

// Once true it stays so until a progress dialog is created or ResetScanProgress runs; until then
// ContinueScan returns false without asking again.
bool StopFlag = false;
platform::WindowHandle SearchDialog = 0;
platform::WindowHandle ProgressDialog = 0;

namespace {

constexpr std::u16string_view kStopHint = u"(Tap screen to stop at the next file)";

// The number of songs the library file announces, shown while it is read.
int32_t announcedSongs = 0;

// The progress bar of whichever dialog is up, moved between files and lines.
platform::WindowHandle currentProgressBar = 0;

// Long work reports every file and line, far more often than anyone can read: what it reports
// is kept here and shown at most every kShowIntervalMs, and at once before a question or a
// step goes up over the dialogs, so that what they show then is exact.
constexpr uint32_t kShowIntervalMs = 50;

// Holds the latest value of each kind, not a queue: a newer report overwrites one not yet shown.
// The flags tell which values still wait.
struct PendingProgress {
  bool found = false;  // a search count to show
  int32_t foundCount = 0;
  bool bar = false;  // a bar position to show
  int32_t barPosition = 0;
  bool song = false;  // a song file's path to show in the progress dialog
  std::u16string songPath;
  uint32_t shownAt = 0;  // tick count of the last showing
};
PendingProgress pending;

struct StopQuestion {
  std::u16string_view text;
  std::u16string_view caption;
};

// Library leaves the switch for the final return, which also gives any value outside the cases a
// text. The views refer to string literals, so they stay valid after the return.
StopQuestion StopQuestionOf(ScanKind kind) {
  switch (kind) {
    case ScanKind::Playlists: return {u"Stop Looking for Playlists?", u"Build Playlist Index"};
    case ScanKind::FileTags: return {u"Stop Updating File Tags?", u"Updating Song File Tags"};
    case ScanKind::Library: break;
  }
  return {u"Stop Building Library?", u"Build Library"};
}

std::u16string VersionLabel() { return u"v" + std::u16string(kProductVersion); }

void Repaint(platform::WindowHandle dialog) {
  if (dialog != 0) platform::UpdateWindow(dialog);
}

// Shows what long work has reported since the last showing, and repaints the dialogs it
// changed.
void ShowPendingProgress() {
  pending.shownAt = platform::TickCount();
  platform::WindowHandle barDialog = 0;
  if (pending.bar && currentProgressBar != 0) {
    platform::SetProgressPosition(currentProgressBar, pending.barPosition);
    barDialog = platform::ParentOf(currentProgressBar);
  }
  const bool found = pending.found && SearchDialog != 0;
  if (found) {
    std::u16string text = u"Found: ";
    text += DecimalText(pending.foundCount);
    platform::SetItemText(SearchDialog, kSearchSubject, text);
  }
  const bool song = pending.song && ProgressDialog != 0;
  if (song) platform::SetItemText(ProgressDialog, kProgressSubject, pending.songPath);
  pending.found = pending.bar = pending.song = false;
  if (found || (barDialog != 0 && barDialog == SearchDialog)) Repaint(SearchDialog);
  if (song || (barDialog != 0 && barDialog == ProgressDialog)) Repaint(ProgressDialog);
}

void ShowProgressWhenDue() {
  // With shownAt at 1000, a report at 1049 waits and one at 1050 shows. No timer runs here: a held
  // value waits for a later report or for ShowProgressNow.
  if (platform::TickCount() - pending.shownAt >= kShowIntervalMs) ShowPendingProgress();
}

void ShowProgressNow() {
  if (pending.found || pending.bar || pending.song) ShowPendingProgress();
}

void ForgetBarOf(platform::WindowHandle dialog) {
  if (currentProgressBar != 0 && platform::ParentOf(currentProgressBar) == dialog) {
    currentProgressBar = 0;
  }
}

// Takes the global handle by reference, so the comparisons below identify the dialog and the final
// assignment clears the global itself. The bar's parent must be looked up while the window still
// exists, hence before DestroyWindow.
void DestroyDialog(platform::WindowHandle& dialog) {
  if (dialog == 0) return;
  ForgetBarOf(dialog);
  // A bar in the other dialog keeps its waiting position; it is dropped only when no bar remains.
  if (currentProgressBar == 0) pending.bar = false;
  if (dialog == SearchDialog) pending.found = false;
  if (dialog == ProgressDialog) pending.song = false;
  platform::DestroyWindow(dialog);
  dialog = 0;
}

void ShowAndPaint(platform::WindowHandle dialog) {
  platform::ShowWindow(dialog, true);
  platform::UpdateWindow(dialog);
  // What is reported first into a new dialog shows at once.
  pending.shownAt = platform::TickCount() - kShowIntervalMs;
}

bool SearchDialogProc(platform::WindowHandle dialog, const platform::Message& message) {
  if (message.kind != platform::MessageKind::Init) return false;
  platform::SetItemText(dialog, kSearchHeading, u"Searching for Playlist Files");
  platform::SetFont(platform::DialogItem(dialog, kSearchHeading), platform::FontRole::Title);
  platform::SetItemText(dialog, kSearchStatus, kStopHint);
  platform::SetItemText(dialog, kSearchProduct, kProductName);
  platform::SetItemText(dialog, kVersionText, VersionLabel());
  platform::WindowHandle bar = platform::DialogItem(dialog, kSearchBar);
  platform::ShowWindow(bar, false);
  if (bar != 0) currentProgressBar = bar;
  return true;
}

void SetNumber(platform::WindowHandle dialog, int id, int64_t value) {
  platform::SetItemText(dialog, id, DecimalText(value));
}

// Each song type's label and counter in the progress dialog, by its row in kSongTypes. The
// always-counted types' labels are fixed in the template (0 here); the others' rows are hidden
// until the library holds a song of one of them.
struct ProgressTypeRow {
  int label;
  int number;
};
constexpr ProgressTypeRow kProgressTypeRows[] = {{0, kProgressMp3},
                                                 {0, kProgressWma},
                                                 {0, kProgressOgg},
                                                 {kProgressFlacLabel, kProgressFlac},
                                                 {kProgressOpusLabel, kProgressOpus}};
static_assert(std::size(kProgressTypeRows) == kSongTypeCount);

// What lies below the hidden rows and moves down by their height when they are shown; the
// subject gives up that height, so the stop hint stays where it is.
constexpr int kBelowMoreTypes[] = {kProgressTotalLabel, kProgressTotal, kProgressBar};
constexpr int kProgressRowHeight = 15;

void MoveDown(platform::WindowHandle dialog, int id, int by, int shrinkBy) {
  platform::WindowHandle control = platform::DialogItem(dialog, id);
  platform::Rect rect = platform::WindowRect(control);
  rect.y += by;
  rect.height -= shrinkBy;
  platform::MoveWindow(control, rect);
}

void SetSongTypeCounters(platform::WindowHandle dialog) {
  int moreShown = 0;
  for (const SongTypeRow& row : kSongTypes) {
    const ProgressTypeRow& controls = kProgressTypeRows[SongTypeIndex(row.type)];
    SetNumber(dialog, controls.number, SongTypeCounter(row.type));
    if (row.alwaysCounted || !SongTypeShown(row.type, SongTypeCounts)) continue;
    platform::SetItemText(dialog, controls.label, row.filesLabel);
    platform::ShowWindow(platform::DialogItem(dialog, controls.label), true);
    platform::ShowWindow(platform::DialogItem(dialog, controls.number), true);
    ++moreShown;
  }
  if (moreShown == 0) return;
  const int room = static_cast<int>(kSongTypeCount - AlwaysCountedSongTypes()) * kProgressRowHeight;
  for (const int id : kBelowMoreTypes) MoveDown(dialog, id, room, 0);
  MoveDown(dialog, kProgressSubject, room, room);
}

bool ProgressDialogProc(platform::WindowHandle dialog, const platform::Message& message) {
  if (message.kind != platform::MessageKind::Init) return false;
  bool reading = message.param == static_cast<int64_t>(ProgressMode::Reading);
  SetSongTypeCounters(dialog);
  platform::SetItemText(dialog, kVersionText, VersionLabel());
  int64_t total = reading ? announcedSongs : CountedSongs();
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

}  // namespace

// Call between items of work. After a stop it returns at once, without processing events;
// otherwise a tap brings up the question, and any answer but Yes lets the work go on.
bool ContinueScan(ScanKind kind) {
  if (StopFlag) return false;
  platform::ProcessPendingEvents();
  if (platform::ScreenTappedSinceLastPoll()) {
    SetScanDialogsEnabled(false);
    StopQuestion question = StopQuestionOf(kind);
    int answer = ShowMessage(question.text, question.caption,
                             platform::kMbYesNo | platform::kMbIconQuestion);
    if (answer == platform::kIdYes) StopFlag = true;
    // The page is repainted before the dialogs, which SetScanDialogsEnabled then repaints over it.
    RepaintCurrentPage();
    SetScanDialogsEnabled(true);
  }
  return !StopFlag;
}

void RepaintCurrentPage() { Repaint(platform::CurrentPage()); }

void MoveScanProgress(int32_t position) {
  if (currentProgressBar == 0) return;
  pending.bar = true;
  pending.barPosition = position;
  ShowProgressWhenDue();
}

void ShowFoundCount(int32_t count) {
  if (SearchDialog == 0) return;
  pending.found = true;
  pending.foundCount = count;
  ShowProgressWhenDue();
}

// Both values are stored before the interval check, so path and bar position appear together in
// one showing.
void ShowSongBeingRead(std::u16string_view path, int32_t position) {
  if (currentProgressBar != 0) {
    pending.bar = true;
    pending.barPosition = position;
  }
  if (ProgressDialog != 0) {
    pending.song = true;
    pending.songPath.assign(path);
  }
  ShowProgressWhenDue();
}

void SetScanDialogsEnabled(bool enabled) {
  // Waiting values go up before the state changes, so the dialogs are current behind a question.
  ShowProgressNow();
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

void CreateSearchDialog() {
  DestroyDialog(SearchDialog);
  SearchDialog = platform::CreateDialogWindow(kSearchDialog, platform::MainWindow(),
                                              SearchDialogProc);
  if (SearchDialog != 0) ShowAndPaint(SearchDialog);
}

void DestroySearchDialog() { DestroyDialog(SearchDialog); }

void SetSearchStatus(std::u16string_view text) {
  if (SearchDialog == 0) return;
  platform::SetItemText(SearchDialog, kSearchHeading, text);
  Repaint(SearchDialog);
}

bool CreateProgressDialog(ProgressMode mode, int failureCode, int32_t announcedTotal) {
  DestroyDialog(ProgressDialog);
  announcedSongs = announcedTotal;
  ProgressDialog = platform::CreateDialogWindow(kProgressDialog, platform::MainWindow(),
                                                ProgressDialogProc, static_cast<int64_t>(mode));
  if (ProgressDialog == 0) {
    // Without the dialog its initialisation did not run; the stop state is cleared all the same.
    StopFlag = false;
    ReportError(u"Error Creating Dialog!", failureCode);
    return false;
  }
  ShowAndPaint(ProgressDialog);
  return true;
}

void DestroyProgressDialog() { DestroyDialog(ProgressDialog); }

// Forgets the handles without destroying any window; DestroyScanDialogs is what closes the
// dialogs.
void ResetScanProgress() {
  pending = PendingProgress{};
  StopFlag = false;
  SearchDialog = 0;
  ProgressDialog = 0;
  currentProgressBar = 0;
  announcedSongs = 0;
}

void SetProgressSubject(std::u16string_view text) {
  if (ProgressDialog == 0) return;
  // Drops a waiting song path, which would otherwise replace this text at the next showing.
  pending.song = false;
  platform::SetItemText(ProgressDialog, kProgressSubject, text);
}

void ShowProgressStep(std::u16string_view text) {
  // Flushing first empties the pending record, so no older path can overwrite the step text later.
  // The stop hint blanked below returns with the next progress dialog.
  ShowProgressNow();
  if (ProgressDialog == 0) return;
  platform::SetItemText(ProgressDialog, kProgressSubject, text);
  platform::SetItemText(ProgressDialog, kProgressStopHint, u"");
  Repaint(ProgressDialog);
}
