/*
 * Shows library counts in a modal dialog that takes no input beyond closing it. All figures are
 * gathered once at Init by Open, which fills the number fields, makes room for optional rows and
 * then fills the genre list. The main window is disabled from Open until Close, and the dialog's
 * result is not used.
 */
#include "shell/statistics_dialog.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "platform/ui/message_box.h"
#include "platform/ui/ui_list_view.h"
#include "platform/ui/ui_model.h"
#include "playlists/playlists_tab.h"
#include "shell/main_window.h"
#include "views/library_statistics.h"

namespace {

using platform::Message;
using platform::MessageKind;
using platform::WindowHandle;

constexpr int kTitle = 1072;
constexpr int kGenreTitle = 1082;
constexpr int kGenreList = 1052;
constexpr int kOkButton = 1005;

// Three columns without headers: an empty one, the genre's name and its count.
void FillGenreList(WindowHandle list, const LibraryStatistics& statistics) {
  using platform::Alignment;
  platform::ListInsertColumn(list, 0, {u"", 0, Alignment::Left});
  platform::ListInsertColumn(list, 1, {u"", 115, Alignment::Right});
  platform::ListInsertColumn(list, 2, {u"", 41, Alignment::Right});
  for (const GenreTotalRow& genre : statistics.genres) {
    // Inserting at the current row count appends, so the list keeps the order of
    // statistics.genres.
    int row = platform::ListInsertRow(list, platform::ListRowCount(list), 0, 0);
    // A row that could not be inserted is skipped, as a negative index must not reach the cell
    // calls; later genres are still tried.
    if (row < 0) continue;
    platform::ListSetCellText(list, row, 0, u"");
    platform::ListSetCellText(list, row, 1, genre.name);
    platform::ListSetCellText(list, row, 2, genre.songs);
  }
}

// The rows of the song types shown only when the library holds songs of them (label and
// number), and what lies below them, which moves down by as many rows when they are shown; the
// genre list gives up that height.
struct MoreTypeRow {
  int label;
  int number;
};
constexpr MoreTypeRow kMoreTypeRows[] = {{1018, 1014}, {1019, 1015}};
constexpr int kBelowMoreTypes[] = {1020, 1009, 1021, 1010, 1022, 1011, 1023, 1012, kGenreTitle};
constexpr int kRowHeight = 14;

// Must run once per dialog, because the controls are moved relative to where they stand: a second
// run would shift them again.
void ShowMoreTypeRows(WindowHandle dialog, const std::vector<StatisticsNumber>& numbers) {
  size_t shown = 0;
  for (const MoreTypeRow& row : kMoreTypeRows) {
    // A row is shown when the numbers contain an entry for its number control, for example 1014,
    // which also reveals label 1018. The value itself is not looked at here.
    const bool listed = std::any_of(numbers.begin(), numbers.end(), [&](const StatisticsNumber& n) {
      return n.controlId == row.number;
    });
    if (!listed) continue;
    platform::ShowWindow(platform::DialogItem(dialog, row.label), true);
    platform::ShowWindow(platform::DialogItem(dialog, row.number), true);
    ++shown;
  }
  if (shown == 0) return;
  // The optional rows are not moved themselves, so space is made for the whole table as soon as
  // one is shown: 2 rows of 14 give 28.
  const int room = static_cast<int>(std::size(kMoreTypeRows)) * kRowHeight;
  for (const int id : kBelowMoreTypes) {
    const WindowHandle control = platform::DialogItem(dialog, id);
    platform::Rect rect = platform::WindowRect(control);
    rect.y += room;
    platform::MoveWindow(control, rect);
  }
  const WindowHandle list = platform::DialogItem(dialog, kGenreList);
  platform::Rect rect = platform::WindowRect(list);
  rect.y += room;
  // Taking from the height what was added to the top keeps the bottom edge in place: a list at y
  // 100 with height 90 goes to y 128 with height 62, and both end at 190.
  rect.height -= room;
  platform::MoveWindow(list, rect);
}

void Open(WindowHandle dialog) {
  platform::EnableWindow(platform::MainWindow(), false);
  platform::InitShellDialog(dialog, platform::kDsDoneButton);
  platform::SetWaitCursor();
  LibraryStatistics statistics = CountLibrary(PlaylistsRowCount());
  const auto numbers = StatisticsNumbers(statistics);
  for (const StatisticsNumber& number : numbers) {
    platform::SetItemText(dialog, number.controlId, UnsignedText(number.value));
  }
  ShowMoreTypeRows(dialog, {std::begin(numbers), std::end(numbers)});
  // The flag is set during start-up and cleared by ShutDown; without it the two headings keep the
  // font they already have.
  if (TitleFont.created) {
    platform::SetFont(platform::DialogItem(dialog, kTitle), platform::FontRole::Title);
    platform::SetFont(platform::DialogItem(dialog, kGenreTitle), platform::FontRole::Title);
  }
  FillGenreList(platform::DialogItem(dialog, kGenreList), statistics);
  platform::SetArrowCursor();
}

// Enables the main window before ending the dialog; leaving by a path that skips this would keep
// the program's window disabled.
void Close(WindowHandle dialog) {
  platform::EnableWindow(platform::MainWindow(), true);
  platform::EndDialog(dialog, platform::kIdOk);
}

bool StatisticsProc(WindowHandle dialog, const Message& message) {
  switch (message.kind) {
    case MessageKind::Init:
      Open(dialog);
      return true;
    case MessageKind::Command:
      // Cancel is treated like OK, since there is no edit to discard. Other commands are reported
      // as not handled.
      if (message.id != kOkButton && message.id != platform::kIdOk &&
          message.id != platform::kIdCancel) {
        return false;
      }
      Close(dialog);
      return true;
    case MessageKind::Close:
      Close(dialog);
      return true;
    default:
      return false;
  }
}

}  // namespace

void RunStatisticsDialog() {
  platform::RunModalDialog(kStatisticsDialog, platform::CurrentPage(), StatisticsProc);
}
