/*
 * Shows one snapshot of the library's counts in a modal dialog. The platform calls StatisticsProc
 * with each message: Init goes to Open, which counts the library once and fills the controls,
 * while the accepted commands and the Close message go to Close. The figures live in a local of
 * Open, so they don't change while the dialog is up.
 */
#include "shell/statistics_dialog.h"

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
  // A Win32 list view keeps its first column left-aligned, so this zero-width one lets the names
  // be right-aligned.
  platform::ListInsertColumn(list, 0, {u"", 0, Alignment::Left});
  platform::ListInsertColumn(list, 1, {u"", 115, Alignment::Right});
  platform::ListInsertColumn(list, 2, {u"", 41, Alignment::Right});
  for (const GenreTotalRow& genre : statistics.genres) {
    int row = platform::ListInsertRow(list, platform::ListRowCount(list), 0, 0);
    // A failed insert drops only this genre; the loop goes on with the next.
    if (row < 0) continue;
    platform::ListSetCellText(list, row, 0, u"");
    platform::ListSetCellText(list, row, 1, genre.name);
    platform::ListSetCellText(list, row, 2, genre.songs);
  }
}

void Open(WindowHandle dialog) {
  platform::EnableWindow(platform::MainWindow(), false);
  platform::InitShellDialog(dialog, platform::kDsDoneButton);
  platform::SetWaitCursor();
  LibraryStatistics statistics = CountLibrary(PlaylistsRowCount());
  for (const StatisticsNumber& number : StatisticsNumbers(statistics)) {
    platform::SetItemText(dialog, number.controlId, UnsignedText(number.value));
  }
  if (TitleFont.created) {
    platform::SetFont(platform::DialogItem(dialog, kTitle), platform::FontRole::Title);
    platform::SetFont(platform::DialogItem(dialog, kGenreTitle), platform::FontRole::Title);
  }
  FillGenreList(platform::DialogItem(dialog, kGenreList), statistics);
  platform::SetArrowCursor();
}

void Close(WindowHandle dialog) {
  // Enabled before the dialog ends, since Windows can't activate a disabled window and could bring
  // another program forward.
  platform::EnableWindow(platform::MainWindow(), true);
  platform::EndDialog(dialog, platform::kIdOk);
}

bool StatisticsProc(WindowHandle dialog, const Message& message) {
  switch (message.kind) {
    case MessageKind::Init:
      Open(dialog);
      return true;
    case MessageKind::Command:
      // In a Win32 dialog, Enter and Esc can arrive as kIdOk and kIdCancel, without a click on
      // kOkButton.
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
