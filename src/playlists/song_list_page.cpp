/*
 * Fills a page with a list view and turns the page's messages into actions on that list. A drag
 * selection lives in one shared state: starting it sets the anchor row and captures the stylus,
 * moves select the rows between the anchor and the row hit, and lifting the stylus clears it. It
 * can start from the list's own notification or from a press on the main window, whose coordinates
 * are converted first. While no drag is under way, moves and lifts are left unhandled.
 */
#include "playlists/song_list_page.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/ui/ui_list_view.h"
#include "platform/ui/ui_model.h"
#include "playlists/song_list.h"
#include "resources/program_resources.h"
#include "views/library_tree.h"

namespace {

using platform::Alignment;
using platform::Message;
using platform::MessageKind;
using platform::WindowHandle;

// The list sits below the name label and leaves room at the bottom.
constexpr int kListTop = 21;
// Counts the space above the list as well as below: on a page 200 high the list is 158 high, from
// 21 to 179, which leaves 21 below it.
constexpr int kListHeightAllowance = 42;

struct ColumnLayout {
  std::u16string_view title;
  int width;
  Alignment alignment;
};

// An entry's place in the array is its column number, so the order must agree with the column
// constants such as kColumnCheck and kColumnSort. The last column has width 0 and takes no room.
constexpr std::array<ColumnLayout, kSongListColumnCount> kColumns = {{
    {u"", 20, Alignment::Left},
    {u"Song", 125, Alignment::Left},
    {u"Album", 125, Alignment::Left},
    {u"Artist", 100, Alignment::Left},
    {u"Genre", 100, Alignment::Left},
    {u"Trk", 35, Alignment::Right},
    {u"Size", 75, Alignment::Right},
    {u"Date", 150, Alignment::Right},
    {u"Type", 50, Alignment::Right},
    {u"Sort", 50, Alignment::Right},
    {u"Path", 300, Alignment::Left},
    {u"listSort", 0, Alignment::Left},
}};

// The drag selection: rows from the anchor to the last row hit are selected.
struct DragState {
  bool dragging = false;
  int anchor = -1;
  // -1 while no row has been hit.
  int lastHit = -1;
  // The range selected by the last move; until the first move every row is set.
  bool rangeShown = false;
  // Read only once rangeShown is true; until then 0 and -1 stand for an empty range.
  int shownFirst = 0;
  int shownLast = -1;
};
DragState drag;

bool AddColumns(WindowHandle list) {
  for (size_t column = 0; column < kColumns.size(); ++column) {
    const ColumnLayout& layout = kColumns[column];
    platform::ListColumn made{std::u16string(layout.title), layout.width, layout.alignment,
                              column == kColumnCheck};
    // Stops at the first failure; the caller then destroys the list, so one with only some of its
    // columns is never kept.
    if (platform::ListInsertColumn(list, static_cast<int>(column), std::move(made)) < 0) {
      return false;
    }
  }
  return true;
}

// Replacing the whole state forgets the range of an earlier drag, so the first selection goes over
// every row. The page takes the capture so that its procedure gets the moves. `row` may be -1, and
// ExtendDrag then takes the first row it meets as the anchor.
void BeginDrag(int row) {
  drag = DragState{};
  drag.dragging = true;
  drag.anchor = drag.lastHit = row;
  platform::SetCapture(SongListPage);
}

// Every row between the anchor and `hit` selected, every other row not.
void SelectBetween(WindowHandle list, int hit) {
  int first = std::min(drag.anchor, hit);
  int last = std::max(drag.anchor, hit);
  int from = 0;
  int to = platform::ListRowCount(list) - 1;
  if (drag.rangeShown) {
    // Only the rows of the old and the new range can change.
    from = std::min(first, drag.shownFirst);
    // With anchor 5 and rows 5 to 9 shown, a hit on row 3 visits rows 3 to 9: 3 to 5 are selected
    // and 6 to 9 cleared. The upper end never passes the list's last row.
    to = std::min(to, std::max(last, drag.shownLast));
  }
  for (int row = std::max(from, 0); row <= to; ++row) {
    platform::ListSetRowSelected(list, row, row >= first && row <= last);
  }
  drag.rangeShown = true;
  drag.shownFirst = first;
  drag.shownLast = last;
}

// A stylus move at (x, y) of the page's client area.
void ExtendDrag(int x, int y) {
  WindowHandle list = SongListControl();
  platform::Rect place = platform::WindowRect(list);
  int hit = platform::ListHitTest(list, x - place.x, y - place.y);
  // Staying on one row does no work. Coming back to the starting row after a move does count,
  // because lastHit has changed by then.
  if (hit < 0 || hit == drag.lastHit) return;
  drag.lastHit = hit;
  if (drag.anchor < 0) drag.anchor = hit;
  SelectBetween(list, hit);
}

void EndDrag() {
  platform::ReleaseCapture();
  drag = DragState{};
}

void HandleListNotify(const platform::Notification& note) {
  switch (note.code) {
    case platform::kLvnColumnClick:
      ClickSongListColumn(note.column);
      break;
    case platform::kNmClick:
      if (note.column == kColumnCheck) ToggleSongListCheck(note.row);
      if (note.column == kColumnSort) EditSongListSortOrder(note.row);
      break;
    case platform::kLvnBeginDrag:
      // A drag that begins off the rows is ignored here, while BeginSongListDragAt starts one even
      // without a row.
      if (note.row >= 0) BeginDrag(note.row);
      break;
    default:
      break;
  }
}

// The input panel took or gave back room: the page follows the height left visible (as the
// Song Library page does), the list the page.
void FitPageToScreen(WindowHandle page) {
  const platform::Rect rect = FitPageToVisibleScreen(page);
  if (WindowHandle list = platform::DialogItem(page, kSongListViewId)) {
    platform::MoveWindow(list,
                         {0, kListTop, rect.width, std::max(rect.height - kListHeightAllowance, 0)});
  }
}

}  // namespace

void CreateSongListPageContent(WindowHandle page) {
  platform::Rect area = platform::WindowRect(page);
  platform::ControlTemplate control;
  control.id = kSongListViewId;
  control.kind = platform::ControlKind::ListView;
  control.x = 0;
  control.y = kListTop;
  control.width = area.width;
  control.height = std::max(area.height - kListHeightAllowance, 0);
  control.style = platform::kCsShowSelAlways | platform::kCsTabStop;
  WindowHandle list = platform::CreateControl(page, control);
  if (list == 0) return;
  std::vector<platform::ImageRef> images;
  for (int icon : kListIcons) images.push_back({icon, 0});
  // The columns are tried only when the images were taken; if either step fails, the list goes
  // away as a whole.
  if (!platform::SetImageList(list, std::move(images)) || !AddColumns(list)) {
    platform::DestroyWindow(list);
    return;
  }
  // Cells are looked up by the row's entry and not by its row number, so a row's text follows it
  // when the rows are reordered.
  platform::SetListTextCallback(list, [](int, uint64_t entry, int column) {
    return SongListCellText(entry, column);
  });
}

bool SongListPageProc(WindowHandle page, const Message& message) {
  switch (message.kind) {
    case MessageKind::Init:
      SongListPage = page;
      CreateSongListPageContent(page);
      return true;
    case MessageKind::Notify:
      if (message.id != kSongListViewId) return false;
      HandleListNotify(message.notify);
      return true;
    case MessageKind::MouseMove:
      if (!drag.dragging) return false;
      ExtendDrag(message.x, message.y);
      return true;
    case MessageKind::ButtonUp:
      if (!drag.dragging) return false;
      EndDrag();
      return true;
    case MessageKind::SettingChange:
      if (message.code != platform::kSettingInputPanel) return false;
      FitPageToScreen(page);
      return true;
    case MessageKind::Activate:
      FitPageToScreen(page);
      return false;
    case MessageKind::Destroy:
      // Cleared only while it still names this page, so the handle of another page set since then
      // survives.
      if (SongListPage == page) SongListPage = 0;
      return false;
    default:
      return false;
  }
}

void BeginSongListDragAt(int x, int y) {
  WindowHandle list = SongListControl();
  if (list == 0) return;
  platform::Rect main = platform::WindowRect(platform::MainWindow());
  platform::Rect page = platform::WindowRect(SongListPage);
  platform::Rect place = platform::WindowRect(list);
  // From the main window's client area to the list's: with y 120, main.y 26, page.y 50 and place.y
  // 21 the list is asked about 75.
  int hit = platform::ListHitTest(list, x + main.x - page.x - place.x,
                                  y + main.y - page.y - place.y);
  BeginDrag(hit);
  // Selected at once because ExtendDrag skips a hit equal to lastHit. The other rows keep their
  // state until the stylus reaches another row.
  if (hit >= 0) platform::ListSetRowSelected(list, hit, true);
}

bool SongListDragging() { return drag.dragging; }

void ResetSongListDrag() { drag = DragState{}; }
