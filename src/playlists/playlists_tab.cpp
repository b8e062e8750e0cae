/*
 * Shows the records of PlaylistIndexTable as list rows that can be checked, sorted, renamed,
 * deleted and read into the Song List. A row holds its check image and, as its parameter, the
 * index of its record; CellText fetches name and path when the list asks for them.
 * PlaylistsPageProc makes the list on Init and hands its notifications to HandleListNotify, which
 * calls the public functions. Adding, renaming and deleting keep state.shownPaths in step with the
 * rows, and that map answers PlaylistListed. Records must keep their table index while rows name
 * them.
 */
#include "playlists/playlists_tab.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "library/tables.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_list_view.h"
#include "platform/ui/ui_model.h"
#include "playlists/playlist_reader.h"
#include "resources/program_resources.h"
#include "text/device_paths.h"
#include "text/messages.h"
#include "text/text_helpers.h"
#include "views/library_tree.h"

platform::WindowHandle PlaylistsPage = 0;

namespace {

using platform::Message;
using platform::MessageKind;
using platform::WindowHandle;

constexpr int kListHeightAllowance = 21;
constexpr int kRenameDialog = 150;
constexpr int kRenameEdit = 1027;
constexpr size_t kRenameLength = 63;

// Destroying the page clears PlaylistsPage but not this state, so the sort order, the opener and
// the path counts outlive the page. ResetPlaylistsTabState puts them back.
struct TabState {
  int sortColumn = kPlaylistsColumnCheck;
  bool descending = false;
  void (*openContents)() = nullptr;
  // How many rows name a record of each path: the "already listed" check of a save.
  std::unordered_map<std::u16string, int32_t> shownPaths;
};
TabState state;

// The unsigned comparison also turns away a negative index: -1 as uint64_t is far above the count.
// RecordOf does no check of its own, so this test has to come first.
bool InIndex(uint64_t param) { return param < static_cast<uint64_t>(PlaylistIndexTable.count); }

PlaylistIndexRecord& RecordOf(uint64_t param) {
  return PlaylistIndexTable[static_cast<int32_t>(param)];
}

void CountShown(const std::u16string& path, int32_t change) {
  // operator[] starts an unknown path at 0, so a first row makes it 1, and a stray -1 is erased
  // again at once. Entries left in the map are thus above 0, and being present is enough for
  // PlaylistListed. Two rows with the same path count 2; deleting one leaves 1 and the path still
  // listed.
  int32_t& rows = state.shownPaths[path];
  rows += change;
  if (rows <= 0) state.shownPaths.erase(path);
}

bool AddColumns(WindowHandle list) {
  // The order must match the PlaylistsColumn values: the loop index becomes the column number that
  // CellText, the sort and the tap handling compare with.
  const platform::ListColumn columns[] = {
      {u"", 20, platform::Alignment::Left, true},
      {u"Playlist", 150, platform::Alignment::Left, false},
      {u"Path", 300, platform::Alignment::Left, false},
  };
  for (int column = 0; column < 3; ++column) {
    if (platform::ListInsertColumn(list, column, columns[column]) < 0) return false;
  }
  return true;
}

std::u16string CellText(uint64_t param, int column) {
  // A parameter outside the index gives an empty cell. The check column also ends up with empty
  // text, because its content is the row image.
  if (!InIndex(param)) return {};
  const PlaylistIndexRecord& record = RecordOf(param);
  if (column == kPlaylistsColumnName) return record.Name;
  if (column == kPlaylistsColumnPath) return record.Path;
  return {};
}

// The input panel took or gave back room: the page keeps what is left visible, the list the
// page's whole height.
void FitPageToScreen(WindowHandle page) {
  const platform::Rect rect = FitPageToVisibleScreen(page);
  if (WindowHandle list = platform::DialogItem(page, kPlaylistsViewId)) {
    platform::MoveWindow(list, {0, 0, rect.width, std::max(rect.height, 0)});
  }
}

void HandleListNotify(const platform::Notification& note) {
  switch (note.code) {
    case platform::kLvnColumnClick:
      ClickPlaylistsColumn(note.column);
      break;
    case platform::kNmClick:
      if (note.column == kPlaylistsColumnCheck) TogglePlaylistCheck(note.row);
      break;
    case platform::kNmDblClk:
      if (note.column == kPlaylistsColumnName) RenamePlaylist();
      if (note.column == kPlaylistsColumnPath && state.openContents) state.openContents();
      break;
    default:
      break;
  }
}

// The keys of one column for every record, so that a sort compares prepared values.
struct SortKeys {
  std::vector<int> images;
  std::vector<std::u16string> texts;
};

SortKeys KeysOf(WindowHandle list, int column) {
  SortKeys keys;
  size_t records = static_cast<size_t>(std::max(PlaylistIndexTable.count, 0));
  if (column == kPlaylistsColumnCheck) {
    // Images belong to rows, but the comparison receives row parameters, so they are filed by
    // record before the sort moves rows. Rows for records 2 and 0 with images 0 and 1 give
    // images[2] = 0 and images[0] = 1; a record without a row keeps -1.
    keys.images.assign(records, -1);
    for (int row = 0, rows = platform::ListRowCount(list); row < rows; ++row) {
      uint64_t param = platform::ListRowParam(list, row);
      if (InIndex(param)) keys.images[param] = platform::ListRowImage(list, row);
    }
  } else {
    keys.texts.resize(records);
    for (size_t i = 0; i < records; ++i) {
      const PlaylistIndexRecord& record = PlaylistIndexTable[static_cast<int32_t>(i)];
      // Upper-casing once per record spares doing it at each comparison, and makes "mix" and "Mix"
      // equal keys.
      keys.texts[i] =
          platform::UpperCase(column == kPlaylistsColumnName ? record.Name : record.Path);
    }
  }
  return keys;
}

int CompareKeys(const SortKeys& keys, int column, uint64_t a, uint64_t b) {
  // Parameters outside the index have no key and must not reach the vectors. They compare below
  // valid ones (0 - 1 = -1) and equal to one another, which keeps the ordering consistent.
  if (!InIndex(a) || !InIndex(b)) return InIndex(a) - InIndex(b);
  if (column == kPlaylistsColumnCheck) return keys.images[a] - keys.images[b];
  return keys.texts[a].compare(keys.texts[b]);
}

// The "Rename Playlist" dialog; the typed name (at most 63 characters), nullopt on Cancel.
std::optional<std::u16string> AskNewName(const std::u16string& current) {
  std::u16string typed;
  auto proc = [&](WindowHandle dialog, const Message& message) {
    switch (message.kind) {
      case MessageKind::Init:
        platform::SetItemText(dialog, kRenameEdit, current);
        platform::EnableWindow(platform::MainWindow(), false);
        return true;
      case MessageKind::Command:
        if (message.id == platform::kIdOk) {
          // The text is read while the edit control still exists. On Cancel `typed` stays empty,
          // but the caller decides by the dialog's answer, so an empty name confirmed with OK
          // remains distinct from a cancel.
          typed = platform::ItemText(dialog, kRenameEdit).substr(0, kRenameLength);
        } else if (message.id != platform::kIdCancel) {
          return false;
        }
        // Both buttons pass here, so the main window disabled in Init is usable again. It is
        // enabled before the dialog ends because a disabled window cannot take the activation back
        // when the dialog closes.
        platform::EnableWindow(platform::MainWindow(), true);
        platform::EndDialog(dialog, message.id);
        return true;
      default:
        return false;
    }
  };
  int answer = platform::RunModalDialog(kRenameDialog, platform::CurrentPage(), proc);
  if (answer != platform::kIdOk) return std::nullopt;
  return typed;
}

// The lower-case extension of a playlist path's type, empty when it is none of the six.
std::u16string_view PlaylistExtension(std::u16string_view path) {
  static constexpr std::array<std::u16string_view, 8> kExtensions = {
      u".asx", u".pdl", u".m3u", u".plt", u".lst", u".wpl", u".m3u8", u".pls"};
  std::optional<std::u16string_view> typed = PathExtension(path);
  if (!typed) return {};
  for (std::u16string_view extension : kExtensions) {
    // The table entries carry the dot and the typed extension does not, hence substr(1). The match
    // ignores case and returns the table's own lower-case text, so "M3U" gives ".m3u" and the view
    // does not depend on `path` staying alive.
    if (platform::EqualNoCase(*typed, extension.substr(1))) return extension;
  }
  return {};
}

// A name that keeps the file in its folder: no folder separator, drive mark or character a
// file name cannot hold (control characters among them), and not empty.
bool UsableFileName(std::u16string_view name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  if (std::any_of(name.begin(), name.end(), [](char16_t c) { return c < 0x20 || c == 0x7F; })) {
    return false;
  }
  return name.find_first_of(u"\\/:*?\"<>|") == std::u16string_view::npos;
}

// Record `index` gets its new name and path; the shown-path count follows.
void TakeNewName(int32_t index, std::u16string_view name, const std::u16string& path) {
  PlaylistIndexRecord& record = PlaylistIndexTable[index];
  // The old path has to be uncounted before it is overwritten; afterwards its entry in the map
  // could no longer be found and the old path would still count as listed.
  CountShown(record.Path, -1);
  record.Name = FitField(name, kNameWidth);
  record.Path = path;
  CountShown(record.Path, 1);
}

// Row `row` deleted after its file was: the row and its count go.
void DeletedRow(WindowHandle list, int row, const std::u16string& path) {
  platform::ListDeleteRow(list, row);
  CountShown(path, -1);
}

}  // namespace

WindowHandle PlaylistsControl() {
  return PlaylistsPage == 0 ? 0 : platform::DialogItem(PlaylistsPage, kPlaylistsViewId);
}

void CreatePlaylistsPageContent(WindowHandle page) {
  platform::Rect area = platform::WindowRect(page);
  platform::ControlTemplate control;
  control.id = kPlaylistsViewId;
  control.kind = platform::ControlKind::ListView;
  control.width = area.width;
  // A page lower than the allowance gives height 0 instead of a negative one: 15 - 21 = -6 becomes
  // 0.
  control.height = std::max(area.height - kListHeightAllowance, 0);
  control.style = platform::kCsBorder | platform::kCsShowSelAlways;
  WindowHandle list = platform::CreateControl(page, control);
  if (list == 0) return;
  // The position in this vector is the image number: 0 must be the ticked box and 1 the empty one,
  // as kPlaylistChecked and kPlaylistUnchecked say.
  std::vector<platform::ImageRef> images = {{kListIcons[0], 0}, {kListIcons[1], 0}};
  if (!platform::SetImageList(list, std::move(images)) || !AddColumns(list)) {
    // A half-built list is taken away again, so that PlaylistsControl finds none and
    // AddPlaylistRow goes on counting paths without it.
    platform::DestroyWindow(list);
    return;
  }
  platform::SetListTextCallback(
      list, [](int, uint64_t param, int column) { return CellText(param, column); });
}

bool PlaylistsPageProc(WindowHandle page, const Message& message) {
  switch (message.kind) {
    case MessageKind::Init:
      PlaylistsPage = page;
      CreatePlaylistsPageContent(page);
      return true;
    case MessageKind::Notify:
      if (message.id != kPlaylistsViewId) return false;
      HandleListNotify(message.notify);
      return true;
    case MessageKind::SettingChange:
      if (message.code != platform::kSettingInputPanel) return false;
      FitPageToScreen(page);
      return true;
    case MessageKind::Destroy:
      // The comparison keeps the destruction of an earlier page from clearing the handle of one
      // made since.
      if (PlaylistsPage == page) PlaylistsPage = 0;
      return false;
    default:
      return false;
  }
}

void SetPlaylistContentsOpener(void (*open)()) { state.openContents = open; }

void ClearPlaylistsList() {
  state.shownPaths.clear();
  if (WindowHandle list = PlaylistsControl()) platform::ListDeleteAll(list);
  if (PlaylistsPage != 0) platform::UpdateWindow(PlaylistsPage);
}

void AddPlaylistRow(int32_t index) {
  if (!PlaylistIndexTable.Holds(index)) return;
  WindowHandle list = PlaylistsControl();
  // A refused row is not counted, so the path does not become listed without a row. With no list
  // view the insert is skipped and the record is counted all the same.
  if (list != 0 &&
      platform::ListInsertRow(list, platform::ListRowCount(list), kPlaylistUnchecked,
                              static_cast<uint64_t>(index)) < 0) {
    return;
  }
  CountShown(PlaylistIndexTable[index].Path, 1);
}

bool PlaylistListed(std::u16string_view path) {
  return state.shownPaths.find(std::u16string(path)) != state.shownPaths.end();
}

int32_t PlaylistsRowCount() {
  if (WindowHandle list = PlaylistsControl()) return platform::ListRowCount(list);
  int32_t rows = 0;
  // The counts are summed instead of taking the map's size, because records sharing one path have
  // a single entry: counts 2 and 1 make 3 rows.
  for (const auto& [path, count] : state.shownPaths) rows += count;
  return rows;
}

void SortPlaylistsByName() {
  // With the remembered column set to 0, the next tap on the name header counts as a new column
  // and keeps the ascending order instead of reversing it.
  state.sortColumn = kPlaylistsColumnCheck;
  state.descending = false;
  SortPlaylistsByColumn(kPlaylistsColumnName);
}

void SortPlaylistsByColumn(int column) {
  WindowHandle list = PlaylistsControl();
  if (list == 0 || column < kPlaylistsColumnCheck || column > kPlaylistsColumnPath) return;
  SortKeys keys = KeysOf(list, column);
  bool descending = state.descending;
  // Descending order comes from swapping the two arguments, so equal keys still compare as 0, and
  // parameters outside the index move from the first places to the last.
  platform::ListSortRows(list, [&](uint64_t a, uint64_t b) {
    return descending ? CompareKeys(keys, column, b, a) : CompareKeys(keys, column, a, b);
  });
}

void ClickPlaylistsColumn(int column) {
  // Only a repeated column flips the direction; a new column takes over the current one. After a
  // descending sort by name, a first tap on the path header sorts paths descending too.
  if (column == state.sortColumn) state.descending = !state.descending;
  state.sortColumn = column;
  SortPlaylistsByColumn(column);
}

int PlaylistsSortColumn() { return state.sortColumn; }
bool PlaylistsDescending() { return state.descending; }

void TogglePlaylistCheck(int row) {
  WindowHandle list = PlaylistsControl();
  int image = platform::ListRowImage(list, row);
  // An unreadable row has a negative image and leaves here, as does a row with an image other than
  // the two boxes.
  if (image != kPlaylistChecked && image != kPlaylistUnchecked) return;
  platform::ListSetRowImage(list, row,
                            image == kPlaylistChecked ? kPlaylistUnchecked : kPlaylistChecked);
  platform::ListRedrawRows(list, row, row);
}

bool SetAllPlaylistChecks(int image) {
  WindowHandle list = PlaylistsControl();
  for (int row = 0, rows = platform::ListRowCount(list); row < rows; ++row) {
    // The first refusal ends the loop, so the rows above it already show the new image.
    if (!platform::ListSetRowImage(list, row, image)) {
      ReportError(u"Error Setting Item!", 1012);
      return false;
    }
  }
  return true;
}

bool CopyCheckedPlaylists(int checkImage) {
  WindowHandle list = PlaylistsControl();
  platform::SetWaitCursor();
  bool result = true;
  int checked = 0;
  for (int row = 0, rows = platform::ListRowCount(list); row < rows; ++row) {
    int image = platform::ListRowImage(list, row);
    uint64_t param = platform::ListRowParam(list, row);
    // A row that cannot be read makes the result false but does not stop the others, unlike a
    // reading that returns 0 below.
    if (image < 0 || !InIndex(param)) {
      ReportError(u"Error Getting Item!", 1006);
      result = false;
      continue;
    }
    if (image != kPlaylistChecked) continue;
    ++checked;
    // The path is copied: a reading may grow the tables.
    std::u16string path = RecordOf(param).Path;
    if (ReadPlaylist(path, checkImage) == 0) {
      result = false;
      break;
    }
  }
  platform::SetArrowCursor();
  if (checked == 0) {
    ShowMessage(u"No Items Were Checked!", u"Warning", platform::kMbIconWarning);
    return false;
  }
  return result;
}

int32_t SelectedPlaylistRecord() {
  WindowHandle list = PlaylistsControl();
  for (int row = 0, rows = platform::ListRowCount(list); row < rows; ++row) {
    if (!platform::ListRowSelected(list, row)) continue;
    uint64_t param = platform::ListRowParam(list, row);
    // The first selected row decides: if its parameter is outside the index the answer is -1, even
    // when further rows are selected.
    return InIndex(param) ? static_cast<int32_t>(param) : -1;
  }
  return -1;
}

void RenamePlaylist() {
  int32_t index = SelectedPlaylistRecord();
  if (index < 0) {
    ShowMessage(u"No Playlist file was selected!", u"Warning", platform::kMbIconInformation);
    return;
  }
  std::u16string oldName = PlaylistIndexTable[index].Name;
  std::u16string oldPath = PlaylistIndexTable[index].Path;
  std::optional<std::u16string> typed = AskNewName(oldName);
  if (!typed) return;
  std::u16string_view extension = PlaylistExtension(oldPath);
  if (extension.empty()) {
    ReportError(u"Unrecognized File Extension!", 1010);
    return;
  }
  // An extension in the typed name is dropped and the file's own type put back: "Rock.pls" typed
  // for "Mix.m3u" becomes "Rock.m3u". The name is checked after this step, because removing the
  // extension may leave nothing.
  std::u16string newName(PathWithoutExtension(*typed));
  std::u16string newPath = std::u16string(PathFolder(oldPath)) + newName +
                           std::u16string(extension);
  if (!UsableFileName(newName) || newPath.size() >= kPathWidth) {
    ShowMessage(u"A playlist name cannot be empty or hold any of \\ / : * ? \" < > |",
                u"Rename Playlist", platform::kMbIconWarning);
    return;
  }
  std::u16string question = u"Rename '" + oldName + u"'\r\nto '" + newName + u"' ?";
  if (ShowMessage(question, u"Rename Playlist",
                  platform::kMbYesNo | platform::kMbIconQuestion) != platform::kIdYes) {
    return;
  }
  // The file is moved before the record changes, so after a failed move the name and path in the
  // table still match the file on disk.
  if (!platform::MoveFile(oldPath, newPath)) {
    ReportError(u"Couldn't Rename File", 1010);
    return;
  }
  TakeNewName(index, newName, newPath);
  SortPlaylistsByName();
  if (PlaylistsPage != 0) platform::UpdateWindow(PlaylistsPage);
}

void DeleteCheckedPlaylists() {
  if (ShowMessage(u"Delete ALL checked playlists?", u"Confirm Delete Playlist",
                  platform::kMbOkCancel | platform::kMbIconQuestion) != platform::kIdOk) {
    return;
  }
  platform::SetWaitCursor();
  WindowHandle list = PlaylistsControl();
  // The row count is read again on each pass because deleting shrinks the list, and `row` advances
  // only past rows that stay. With rows A and B checked and C not, A and B are both deleted at row
  // 0, then C is passed and the loop ends.
  for (int row = 0; row < platform::ListRowCount(list);) {
    int image = platform::ListRowImage(list, row);
    uint64_t param = platform::ListRowParam(list, row);
    if (image < 0 || !InIndex(param)) {
      ReportError(u"Error Getting Item!", 1014);
      ++row;
      continue;
    }
    if (image != kPlaylistChecked) {
      ++row;
      continue;
    }
    PlaylistIndexRecord& record = RecordOf(param);
    if (!platform::DeleteFile(record.Path)) {
      // The playlist is still there: its record stays as it was.
      ReportError(u"Couldn't Delete File!", 1015);
      ++row;
      continue;
    }
    // The record is flagged and left in its slot. Taking it out would shift the later records, and
    // the parameters of the remaining rows would then name the wrong playlists.
    record.Removed = 1;
    DeletedRow(list, row, record.Path);  // the next row moves into this place
  }
  platform::SetArrowCursor();
}

void ResetPlaylistsTabState() {
  PlaylistsPage = 0;
  // This also forgets the opener: SetPlaylistContentsOpener has to be called again before a double
  // tap on a path opens something.
  state = TabState{};
}
