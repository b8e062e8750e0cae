#include "shell/selection_commands.h"

#include <string>

#include "library/tables.h"
#include "platform/file_system.h"
#include "platform/trash.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_model.h"
#include "platform/ui/ui_tree_view.h"
#include "playlists/playlists_tab.h"
#include "playlists/song_list.h"
#include "playlists/tree_selection.h"
#include "shell/main_window.h"
#include "shell/menus.h"
#include "shell/select_dialog.h"
#include "text/messages.h"
#include "text/text_helpers.h"
#include "views/library_tree.h"

namespace {

using platform::WindowHandle;

void ShowLibraryPageAgain() {
  // A handle of 0 means there is no such window, and it is passed over.
  if (LibraryPage != 0) {
    platform::UpdateWindow(LibraryPage);
    platform::ShowWindow(LibraryPage, true);
  }
  if (TabControl != 0) platform::UpdateWindow(TabControl);
}

// The host file the last song file deleted went to in the desktop trash; empty when it was
// deleted for good.
std::filesystem::path trashedSongFile;

// The song's file moved to the trash, or deleted where there is none; false (error 1016
// shown) when it stays.
bool DeleteSongFile(int32_t song) {
  if (platform::MoveFileToTrash(SongTable[song].Path, trashedSongFile)) return true;
  ReportError(u"Couldn't Delete File!", kErrorDeletingSongFile);
  return false;
}

void SelectOrClearAllRows() {
  SelectChoice choice = RunSelectDialog(platform::CurrentPage());
  if (choice == SelectChoice::Cancel) return;
  // Cancel has already returned, so whatever isn't SelectAll here is ClearAll.
  int image = choice == SelectChoice::SelectAll ? kSongRowChecked : kSongRowUnchecked;
  if (SelectedTab() == kTabPlaylists) {
    SetAllPlaylistChecks(image);
  } else {
    SetAllSongListChecks(image);
  }
}

}  // namespace

void CopySelection() {
  switch (SelectedTab()) {
    case kTabSongLibrary:
      platform::SetWaitCursor();
      CollectTreeSelection(kCheckImageNormal, true);
      break;
    case kTabPlaylists:
      platform::SetWaitCursor();
      CopyCheckedPlaylists(kCheckImageNormal);
      break;
    default:
      // Returns instead of breaking because nothing was copied: the marks need no refresh and no
      // wait cursor was set.
      return;
  }
  RefreshTreeMarks();
  platform::SetArrowCursor();
}

void RemoveSongFromLibrary(int32_t song) {
  SongRecord& record = SongTable[song];
  if (record.Removed) return;
  --SongTypeCounter(CountedSongType(record.FileType));
  record.Removed = 1;
  ++RemovedCount;
  LibraryChanged = true;
}

const std::filesystem::path& TrashedSongFile() { return trashedSongFile; }

SongDeletion DeleteSelectedSongFile() {
  trashedSongFile.clear();
  WindowHandle tree = LibraryTreeView();
  if (platform::TreeSelection(tree) == 0) {
    // Its "No items were selected!" says it all.
    CollectTreeSelection(kCheckImageNormal, false);
    return SongDeletion::NotASong;
  }
  if (CollectTreeSelection(kCheckImageNormal, false) != kSelectedSong) {
    ShowMessage(u"No Songs Were Selected!", u"Warning", platform::kMbIconInformation);
    return SongDeletion::NotASong;
  }
  int32_t song = SongTable.currentIndex;
  TreeItemHandle item = platform::TreeSelection(tree);
  if (ShowMessage(u"Delete File " + SongTable[song].Path + u"?", u"Delete File",
                  platform::kMbYesNo | platform::kMbIconQuestion) != platform::kIdYes) {
    return SongDeletion::Declined;
  }
  platform::SetWaitCursor();
  platform::SetRedraw(tree, false);
  bool deleted = DeleteSongFile(song);
  // A file still on the device stays a song of the library: it would come back with the
  // next rebuild anyway, and its tags and place in playlists are not lost meanwhile.
  if (deleted) {
    RemoveSongFromLibrary(song);
    platform::TreeDeleteItem(tree, item);
    SongTable[song].TreeItem = 0;
  }
  ShowLibraryPageAgain();
  platform::SetArrowCursor();
  platform::SetRedraw(tree, true);
  return deleted ? SongDeletion::Deleted : SongDeletion::Failed;
}

void DeleteSelection() {
  switch (SelectedTab()) {
    case kTabSongLibrary:
      DeleteSelectedSongFile();
      break;
    case kTabPlaylists:
      DeleteCheckedPlaylists();
      break;
    case kTabSongList:
      DeleteCheckedSongListRows();
      platform::SetArrowCursor();
      break;
    default:
      break;
  }
}

void SelectOrCopyAll() {
  if (SelectedTab() == kTabSongLibrary) {
    CopyAllSongsToSongList();
  } else {
    SelectOrClearAllRows();
  }
}

bool HandleSelectionCommand(int command) {
  int tab = SelectedTab();
  switch (command) {
    case kToolbarSeventh:
      if (tab == kTabSongList) return false;  // the Song List's Play Selection
      [[fallthrough]];
    case kCommandCopySelection:
      CopySelection();
      return true;
    case kCommandDeleteSelection:
    case kToolbarEighth:
      DeleteSelection();
      return true;
    case kCommandSelectAll:
    case kToolbarNinth:
      SelectOrCopyAll();
      return true;
    default:
      return false;
  }
}
