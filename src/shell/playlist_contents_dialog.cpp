#include "shell/playlist_contents_dialog.h"

#include <string>

#include "library/tables.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_model.h"
#include "playlists/playlist_reader.h"
#include "playlists/playlists_tab.h"
#include "text/device_paths.h"
#include "text/text_helpers.h"

namespace {

using platform::Message;
using platform::MessageKind;
using platform::WindowHandle;

// The dialog ends 26 pixels above the main window's bottom edge.
constexpr int kBottomAllowance = 26;

void PlaceOverMainWindow(WindowHandle dialog) {
  WindowHandle main = platform::MainWindow();
  // Without a main window the dialog keeps the place and size it was created with.
  if (main == 0) return;
  platform::Rect rect = platform::WindowRect(main);
  // A main window 320 high gives a dialog of 294, and the edit control takes the same reduced size
  // from the dialog's corner.
  rect.height -= kBottomAllowance;
  platform::MoveWindow(dialog, rect);
  platform::MoveWindow(platform::DialogItem(dialog, kPlaylistContentsEdit),
                       {0, 0, rect.width, rect.height});
}

void FillView(WindowHandle dialog) {
  WindowHandle edit = platform::DialogItem(dialog, kPlaylistContentsEdit);
  int32_t record = SelectedPlaylistRecord();
  if (record < 0) {
    platform::SetWindowText(dialog, u"View File Data");
    platform::SetWindowText(edit, u"No Playlist file was selected!");
    return;
  }
  // A copy: the reading may grow the tables.
  std::u16string path = PlaylistIndexTable[record].Path;
  platform::SetWindowText(dialog, PathFileName(path));
  ReadPlaylist(path, 0, edit);
}

bool ContentsProc(WindowHandle dialog, const Message& message) {
  switch (message.kind) {
    case MessageKind::Init:
      PlaceOverMainWindow(dialog);
      platform::InitShellDialog(dialog, platform::kDsDoneButton);
      platform::EnableWindow(platform::MainWindow(), false);
      FillView(dialog);
      return true;
    case MessageKind::Command:
      if (message.id != platform::kIdOk && message.id != platform::kIdCancel) return false;
      [[fallthrough]];
    case MessageKind::Close:
      // Undoes the disabling at Init; without it the main window would stay dead to input.
      platform::EnableWindow(platform::MainWindow(), true);
      platform::EndDialog(dialog, platform::kIdOk);
      return true;
    default:
      return false;
  }
}

}  // namespace

void ShowPlaylistContents() {
  platform::RunModalDialog(kPlaylistContentsDialog, platform::MainWindow(), ContentsProc);
}
