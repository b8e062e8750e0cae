/*
 * Runs a modal search over the library tree and acts on its hits. Open sets up the controls and
 * disables the main window; Go fills the results list through Search, which stores a tree node
 * with each line. Select and Copy read those nodes back, so the list itself is the only record of
 * a search. Each way out passes through Close, which enables the main window again. The dialog's
 * height follows the input panel, whether the dialog or a setting change moved it.
 */
#include "shell/find_dialog.h"

#include <string>
#include <vector>

#include "platform/ui/message_box.h"
#include "platform/ui/ui_model.h"
#include "platform/ui/ui_tree_view.h"
#include "playlists/tree_selection.h"
#include "shell/main_window.h"
#include "views/library_find.h"
#include "views/library_tree.h"

namespace {

using platform::Message;
using platform::MessageKind;
using platform::WindowHandle;

constexpr int kTitle = 1072;
// CheckRadioButton gets these three as a range from album to artist, so the ids must stay
// consecutive, with album lowest and artist highest.
constexpr int kAlbumButton = 1062;
constexpr int kSongButton = 1063;
constexpr int kArtistButton = 1064;
constexpr int kSearchText = 1065;
constexpr int kGoButton = 1067;
constexpr int kResultsLabel = 1083;
constexpr int kResults = 1069;
constexpr int kSelectButton = 1005;
constexpr int kCopyButton = 1120;
constexpr int kCancelButton = 1006;
// What the input panel covers of the screen while it is up.

WindowHandle Item(WindowHandle dialog, int id) { return platform::DialogItem(dialog, id); }

// Negative values move the control up or make it shorter; x and width stay as they are.
void MoveBy(WindowHandle control, int dy, int dheight) {
  platform::Rect rect = platform::WindowRect(control);
  rect.y += dy;
  rect.height += dheight;
  platform::MoveWindow(control, rect);
}

// The dialog ends above the input panel while it is up; the results list gives up the height
// and the three buttons below it follow the dialog's bottom edge.
void FitToInputPanel(WindowHandle dialog) {
  platform::Rect rect = platform::WindowRect(dialog);
  int height = platform::VisibleScreenHeight();
  // Negative when the panel comes up, positive when it goes down. If the visible height drops from
  // 320 to 240, this is -80: the list loses 80 and the buttons rise by 80. Zero means the dialog
  // already fits, so a second call for the same panel change moves nothing.
  int moved = height - rect.height;
  if (moved == 0) return;
  rect.height = height;
  platform::MoveWindow(dialog, rect);
  MoveBy(Item(dialog, kResults), 0, moved);
  for (int id : {kSelectButton, kCopyButton, kCancelButton}) MoveBy(Item(dialog, id), moved, 0);
}

void SetInputPanel(WindowHandle dialog, bool up) {
  platform::SetInputPanelUp(up);
  FitToInputPanel(dialog);
}

// The search text takes the focus, and with it the input panel comes up.
void FocusSearchText(WindowHandle dialog) {
  platform::SetFocus(Item(dialog, kSearchText));
  SetInputPanel(dialog, true);
}

void Open(WindowHandle dialog) {
  // Song is the starting choice because it stays enabled in every view order; the buttons disabled
  // below are then never the checked one.
  platform::CheckRadioButton(dialog, kAlbumButton, kArtistButton, kSongButton);
  if (TitleFont.created) {
    platform::SetFont(Item(dialog, kTitle), platform::FontRole::Title);
    platform::SetFont(Item(dialog, kResultsLabel), platform::FontRole::Title);
  }
  // Views without artist or album nodes offer no search for them.
  if (ViewOrder == kViewDirectoryFilename) {
    platform::EnableWindow(Item(dialog, kAlbumButton), false);
    platform::EnableWindow(Item(dialog, kArtistButton), false);
    platform::SetItemText(dialog, kSongButton, u"File Name");
  } else if (ViewOrder == kViewAlbumTitleOnly) {
    platform::EnableWindow(Item(dialog, kArtistButton), false);
  }
  platform::InitShellDialog(dialog, platform::kDsDoneButton);
  platform::EnableWindow(platform::MainWindow(), false);
  FocusSearchText(dialog);
}

// The main window is enabled before the dialog ends, since a disabled window could not take the
// activation the dialog gives up.
void Close(WindowHandle dialog) {
  platform::EnableWindow(platform::MainWindow(), true);
  platform::EndDialog(dialog, platform::kIdOk);
}

// Song is the answer when neither of the other two is checked.
FindKind CheckedKind(WindowHandle dialog) {
  if (platform::IsButtonChecked(Item(dialog, kArtistButton))) return FindKind::Artist;
  if (platform::IsButtonChecked(Item(dialog, kAlbumButton))) return FindKind::Album;
  return FindKind::Song;
}

// The hits listed in the order found, each line with its tree node as item data; the list
// scrolls sideways as far as the longest line needs.
void Search(WindowHandle dialog) {
  platform::SetWaitCursor();
  WindowHandle list = Item(dialog, kResults);
  platform::ResetList(list);
  std::vector<FindHit> hits = FindInLibraryTree(LibraryTreeView(), ViewOrder,
                                                CheckedKind(dialog),
                                                platform::ItemText(dialog, kSearchText));
  int extent = platform::WindowRect(list).width - 2;
  platform::SetHorizontalExtent(list, extent);
  for (const FindHit& hit : hits) {
    int row = platform::AddListString(list, hit.line);
    // A line the list did not take has no row to carry its node, so the hit is passed over.
    if (row < 0) continue;
    platform::SetListItemData(list, row, static_cast<int64_t>(hit.node));
    int width = platform::TextWidth(hit.line, platform::FontRole::Dialog);
    if (extent < width) {
      extent = width + 5;
      platform::SetHorizontalExtent(list, extent);
    }
  }
  platform::SetArrowCursor();
}

TreeItemHandle NodeOfRow(WindowHandle list, int row) {
  return static_cast<TreeItemHandle>(platform::ListItemData(list, row));
}

// The chosen hit becomes the tree's selection, kept for when the main window is active again.
void SelectInLibrary(WindowHandle dialog) {
  WindowHandle list = Item(dialog, kResults);
  int row = platform::ListSelection(list);
  // With no row chosen the dialog stays open.
  if (row < 0) return;
  // Read before Close, because the list goes away with the dialog.
  TreeItemHandle node = NodeOfRow(list, row);
  Close(dialog);
  WindowHandle tree = LibraryTreeView();
  platform::SetFocus(tree);
  platform::TreeSelectItem(tree, node);
  // OnActivate selects the remembered item again on the Song Library tab; without this call an
  // older item could replace the hit just chosen.
  RememberLibraryTreeItem(node);
}

// CollectTreeSelection is given no node and works from the tree's selection, so each hit is
// selected in turn before it is called. The marks are refreshed once, after the last row. An empty
// list copies nothing, and the dialog still closes.
void CopyAllToSongList(WindowHandle dialog) {
  platform::SetWaitCursor();
  WindowHandle list = Item(dialog, kResults);
  WindowHandle tree = LibraryTreeView();
  for (int row = 0; row < platform::ListCount(list); ++row) {
    platform::TreeSelectItem(tree, NodeOfRow(list, row));
    CollectTreeSelection(kCheckImageNormal, true);
  }
  RefreshLibraryTreeMarks();
  platform::SetArrowCursor();
  Close(dialog);
}

bool OnCommand(WindowHandle dialog, const Message& message) {
  switch (message.id) {
    case kArtistButton:
    case kAlbumButton:
    case kSongButton:
      platform::CheckRadioButton(dialog, kAlbumButton, kArtistButton, message.id);
      FocusSearchText(dialog);
      return true;
    case kGoButton:
      // The panel goes down first, which gives the results list its full height back before it is
      // filled.
      SetInputPanel(dialog, false);
      Search(dialog);
      return true;
    case kResults:
      // Other notifications from the list count as handled but do nothing.
      if (message.code == platform::kLbnDblClk) SelectInLibrary(dialog);
      return true;
    case kSelectButton:
      SelectInLibrary(dialog);
      return true;
    case kCopyButton:
      CopyAllToSongList(dialog);
      return true;
    case kCancelButton:
    // The OK id closes the dialog without searching or selecting.
    case platform::kIdOk:
    case platform::kIdCancel:
      Close(dialog);
      return true;
    default:
      return false;
  }
}

}  // namespace

bool FindDialogProc(WindowHandle dialog, const Message& message) {
  switch (message.kind) {
    case MessageKind::Init:
      Open(dialog);
      return true;
    case MessageKind::Command:
      return OnCommand(dialog, message);
    case MessageKind::SettingChange:
      if (message.code != platform::kSettingInputPanel) return false;
      FitToInputPanel(dialog);
      return true;
    case MessageKind::Close:
      Close(dialog);
      return true;
    default:
      return false;
  }
}

void RunFindDialog() {
  platform::RunModalDialog(kFindDialog, platform::CurrentPage(), FindDialogProc);
}
