/*
 * Holds the rows, columns, selection and scroll position of list-view controls, and plays the
 * user's taps and drags on them. Callers number only the live rows; a deleted record may stay in
 * `rows` for a while, so a row number is turned into a place by Physical, or the rows are
 * compacted first. Lookups by parameter scan at first and later use a sorted index, which must be
 * dropped whenever row numbers or parameters change. The User functions first check that the
 * control can be reached, then tell the parent window.
 */
#include "platform/ui/ui_list_view.h"

#include <algorithm>
#include <numeric>

#include "platform/ui/ui_internal.h"

namespace platform {
namespace {

// Linear lookups by parameter allowed after a change before the index is built.
constexpr int kScansBeforeIndex = 8;

// Null for a handle that is not a list view; the public functions turn that into -1, 0, false or
// an empty value.
ListView* ListOf(WindowHandle list) {
  Window* window = detail::ControlOfKind(list, ControlKind::ListView);
  return window ? window->list.get() : nullptr;
}

// Deleted rows kept in place before the rows are compacted (and at least this many).
constexpr int kDeletedBeforeCompaction = 64;

int LiveCount(const ListView& view) {
  return static_cast<int>(view.rows.size()) - view.deletedCount;
}

bool HasRow(const ListView& view, int row) { return row >= 0 && row < LiveCount(view); }

// Entry i holds the number of live rows among the i & (~i + 1) places ending at place i, counted
// from 1; that expression is the lowest set bit of i. Each total is passed on once to the next
// entry covering it, so building is linear. Four rows with the second deleted give 1, 1, 1, 3 in
// entries 1 to 4.
void BuildLiveTree(ListView& view) {
  size_t n = view.rows.size();
  view.liveTree.assign(n + 1, 0);
  for (size_t i = 1; i <= n; ++i) {
    view.liveTree[i] += view.rows[i - 1].deleted ? 0 : 1;
    size_t parent = i + (i & (~i + 1));
    if (parent <= n) view.liveTree[parent] += view.liveTree[i];
  }
}

// Takes one off every entry that covers the row. Call it once per deleted row, and only for a tree
// built while that row was live.
void RemoveFromLiveTree(ListView& view, size_t physical) {
  for (size_t i = physical + 1; i < view.liveTree.size(); i += i & (~i + 1)) --view.liveTree[i];
}

// The place in `rows` of the row numbered `row` (which exists).
size_t Physical(const ListView& view, int row) {
  if (view.deletedCount == 0) return static_cast<size_t>(row);
  // Walks down the tree to the largest prefix holding fewer than row + 1 live rows; the row sits
  // right after it. With four rows and the second deleted, row 1 starts with 2 remaining: step 4
  // is refused (3 live), step 2 is taken (1 live, 1 remaining), step 1 is refused, so the place is
  // 2.
  size_t position = 0;
  int remaining = row + 1;
  size_t step = 1;
  while (step * 2 < view.liveTree.size()) step *= 2;
  for (; step > 0; step /= 2) {
    size_t next = position + step;
    if (next < view.liveTree.size() && view.liveTree[next] < remaining) {
      position = next;
      remaining -= view.liveTree[next];
    }
  }
  return position;
}

// The pointer goes into `rows` and is good only until rows are inserted, removed or compacted.
ListRowRecord* RowAt(ListView& view, int row) {
  return HasRow(view, row) ? &view.rows[Physical(view, row)] : nullptr;
}

// Changes places but not row numbers, so callers need not be told. Afterwards number and place are
// the same until the next deletion.
void Compact(ListView& view) {
  if (view.deletedCount == 0) return;
  std::erase_if(view.rows, [](const ListRowRecord& row) { return row.deleted; });
  view.deletedCount = 0;
  view.liveTree.clear();
}

void RowsChanged(WindowHandle list, ListView& view, int row) {
  // The index is dropped before the change is announced, so a lookup made in response cannot read
  // old row numbers.
  view.paramIndexValid = false;
  view.scansSinceChange = 0;
  detail::Changed(list, Change::Items, row);
}

void BuildParamIndex(ListView& view) {
  // With no deleted rows left, the loop counter is the row number itself.
  Compact(view);
  view.paramIndex.clear();
  view.paramIndex.reserve(view.rows.size());
  for (size_t row = 0; row < view.rows.size(); ++row) {
    view.paramIndex.emplace_back(view.rows[row].param, static_cast<int>(row));
  }
  // Pairs sort by parameter, then by row, so rows sharing a parameter stand in row order.
  // ListFindParam relies on this.
  std::sort(view.paramIndex.begin(), view.paramIndex.end());
  view.paramIndexValid = true;
}

void NotifyRow(WindowHandle list, int code, int row, int column) {
  Notification notification;
  notification.code = code;
  notification.row = row;
  notification.column = column;
  detail::NotifyParent(list, notification);
}

}  // namespace

int ListInsertColumn(WindowHandle list, int index, ListColumn column) {
  ListView* view = ListOf(list);
  if (!view) return -1;
  int count = static_cast<int>(view->columns.size());
  // An index out of range appends: with 3 columns, both -1 and 9 become 3.
  if (index < 0 || index > count) index = count;
  view->columns.insert(view->columns.begin() + index, std::move(column));
  detail::Changed(list, Change::Items, -1);
  return index;
}

int ListColumnCount(WindowHandle list) {
  ListView* view = ListOf(list);
  return view ? static_cast<int>(view->columns.size()) : 0;
}

ListColumn ListColumnAt(WindowHandle list, int column) {
  ListView* view = ListOf(list);
  if (!view || column < 0 || static_cast<size_t>(column) >= view->columns.size()) return {};
  return view->columns[column];
}

bool ListSetColumnWidth(WindowHandle list, int column, int width) {
  ListView* view = ListOf(list);
  if (!view || column < 0 || static_cast<size_t>(column) >= view->columns.size()) return false;
  view->columns[column].width = std::max(0, width);
  detail::Changed(list, Change::Geometry);
  return true;
}

void SetListTextCallback(WindowHandle list, ListTextCallback callback) {
  if (ListView* view = ListOf(list)) view->textCallback = std::move(callback);
}

int ListInsertRow(WindowHandle list, int row, int image, uint64_t param) {
  ListView* view = ListOf(list);
  if (!view) return -1;
  // Makes row numbers equal to places, so `row` can be used directly as the insert position.
  Compact(*view);
  int count = static_cast<int>(view->rows.size());
  if (row < 0 || row > count) row = count;
  ListRowRecord record;
  record.param = param;
  record.image = image;
  view->rows.insert(view->rows.begin() + row, std::move(record));
  // An insertion further up shifts the numbers of the rows below it, which makes the whole index
  // wrong.
  if (view->paramIndexValid && row == count) {
    // Appending keeps the index usable: only the new row is added to it.
    auto entry = std::make_pair(param, row);
    // The new row has the highest number, so it goes after others with its parameter: (7, 5)
    // follows (7, 2).
    view->paramIndex.insert(
        std::upper_bound(view->paramIndex.begin(), view->paramIndex.end(), entry), entry);
    detail::Changed(list, Change::Items, row);
  } else {
    RowsChanged(list, *view, row);
  }
  return row;
}

bool ListDeleteRow(WindowHandle list, int row) {
  ListView* view = ListOf(list);
  if (!view || !HasRow(*view, row)) return false;
  size_t physical = Physical(*view, row);
  // The last row can simply go when no deleted rows are kept: no other number changes and no tree
  // is needed.
  if (view->deletedCount == 0 && physical + 1 == view->rows.size()) {
    view->rows.pop_back();
  } else {
    ListRowRecord& record = view->rows[physical];
    record.deleted = true;
    record.texts = {};
    // The first deletion builds the tree with this row already marked, so it must not be
    // subtracted again; later deletions only subtract.
    if (view->deletedCount++ == 0) {
      BuildLiveTree(*view);
    } else {
      RemoveFromLiveTree(*view, physical);
    }
    // Both limits must be met: 1000 rows are compacted at 500 deletions, but 100 rows at 64, not
    // 50.
    if (view->deletedCount >= kDeletedBeforeCompaction &&
        static_cast<size_t>(view->deletedCount) * 2 >= view->rows.size()) {
      Compact(*view);
    }
  }
  RowsChanged(list, *view, row);
  return true;
}

bool ListDeleteAll(WindowHandle list) {
  ListView* view = ListOf(list);
  if (!view) return false;
  view->rows.clear();
  view->deletedCount = 0;
  view->liveTree.clear();
  view->topRow = 0;
  RowsChanged(list, *view, -1);
  return true;
}

// Only reserves memory; the row count stays as it is.
void ListSetItemCount(WindowHandle list, int count) {
  if (ListView* view = ListOf(list); view && count > 0) view->rows.reserve(count);
}

int ListRowCount(WindowHandle list) {
  ListView* view = ListOf(list);
  return view ? LiveCount(*view) : 0;
}

bool ListSetCellText(WindowHandle list, int row, int column, std::optional<std::u16string> text) {
  ListView* view = ListOf(list);
  ListRowRecord* record = view ? RowAt(*view, row) : nullptr;
  if (!record || column < 0) return false;
  auto& texts = record->texts;
  // Columns skipped over are filled with nullopt: setting column 2 of a row without texts leaves
  // columns 0 and 1 to the callback.
  if (texts.size() <= static_cast<size_t>(column)) texts.resize(column + 1);
  texts[column] = std::move(text);
  detail::Changed(list, Change::ItemData, row);
  return true;
}

std::u16string ListCellText(WindowHandle list, int row, int column) {
  ListView* view = ListOf(list);
  const ListRowRecord* record = view ? RowAt(*view, row) : nullptr;
  if (!record || column < 0) return {};
  // A stored empty string is a text of its own and is returned; only a missing or nullopt entry
  // goes to the callback.
  if (static_cast<size_t>(column) < record->texts.size() && record->texts[column]) {
    return *record->texts[column];
  }
  return view->textCallback ? view->textCallback(row, record->param, column) : std::u16string();
}

int ListRowImage(WindowHandle list, int row) {
  ListView* view = ListOf(list);
  const ListRowRecord* record = view ? RowAt(*view, row) : nullptr;
  return record ? record->image : -1;
}

bool ListSetRowImage(WindowHandle list, int row, int image) {
  ListView* view = ListOf(list);
  ListRowRecord* record = view ? RowAt(*view, row) : nullptr;
  if (!record) return false;
  record->image = image;
  detail::Changed(list, Change::ItemData, row);
  return true;
}

uint64_t ListRowParam(WindowHandle list, int row) {
  ListView* view = ListOf(list);
  const ListRowRecord* record = view ? RowAt(*view, row) : nullptr;
  // The 0 for a missing row can also be a real parameter, so check the row count where the
  // difference matters.
  return record ? record->param : 0;
}

bool ListSetRowParam(WindowHandle list, int row, uint64_t param) {
  ListView* view = ListOf(list);
  ListRowRecord* record = view ? RowAt(*view, row) : nullptr;
  if (!record) return false;
  record->param = param;
  // Row numbers stand but the index holds the old parameter, so it is dropped here without
  // announcing a change.
  view->paramIndexValid = false;
  view->scansSinceChange = 0;
  return true;
}

bool ListRowSelected(WindowHandle list, int row) {
  ListView* view = ListOf(list);
  const ListRowRecord* record = view ? RowAt(*view, row) : nullptr;
  return record && record->selected;
}

bool ListSetRowSelected(WindowHandle list, int row, bool selected) {
  ListView* view = ListOf(list);
  ListRowRecord* record = view ? RowAt(*view, row) : nullptr;
  if (!record) return false;
  // Only a real change is announced; setting the state a row already has still returns true.
  if (record->selected != selected) {
    record->selected = selected;
    detail::Changed(list, Change::Selection, row);
  }
  return true;
}

void ListRedrawRows(WindowHandle list, int first, int last) {
  // `last` is included. The window is checked on each turn because handling a change may destroy
  // the list.
  for (int row = first; row <= last && IsWindow(list); ++row) {
    detail::Changed(list, Change::ItemData, row);
  }
}

bool ListSortRows(WindowHandle list, const ListCompare& compare) {
  ListView* view = ListOf(list);
  if (!view || !compare) return false;
  Compact(*view);
  // The comparison sees the parameters only; the rows stay in place until the order is known.
  std::vector<uint64_t> params;
  params.reserve(view->rows.size());
  for (const ListRowRecord& row : view->rows) params.push_back(row.param);
  std::vector<int> order(params.size());
  std::iota(order.begin(), order.end(), 0);
  // A negative result puts the first parameter ahead, and equal rows keep their present order.
  // Parameters 30, 10, 20 give the order 1, 2, 0: each entry is the old row that moves to that
  // position.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return compare(params[a], params[b]) < 0; });
  // Looked up again because the comparison is the caller's code and may have destroyed the list.
  view = ListOf(list);
  // A comparison that changed the rows leaves them as it made them.
  if (!view || view->rows.size() != order.size() || view->deletedCount != 0) return false;
  std::vector<ListRowRecord> sorted;
  sorted.reserve(order.size());
  // Whole records move, so texts, image and selection stay with their row.
  for (int index : order) sorted.push_back(std::move(view->rows[index]));
  view->rows = std::move(sorted);
  RowsChanged(list, *view, -1);
  return true;
}

int ListFindParam(WindowHandle list, uint64_t param, int start) {
  ListView* view = ListOf(list);
  if (!view) return -1;
  // The search begins after `start`: -1 covers all rows, 4 begins at row 5.
  int first = std::max(start + 1, 0);
  // The first 8 lookups after a change scan the rows and the ninth builds the index. Lookups are
  // not counted while the index is valid.
  if (!view->paramIndexValid && ++view->scansSinceChange > kScansBeforeIndex) {
    BuildParamIndex(*view);
  }
  if (view->paramIndexValid) {
    // Finds the first pair with this parameter at row `first` or later. With 7 at rows 2 and 5 and
    // `start` 2, it looks for (7, 3) and lands on (7, 5).
    auto at = std::lower_bound(view->paramIndex.begin(), view->paramIndex.end(),
                               std::make_pair(param, first));
    return at != view->paramIndex.end() && at->first == param ? at->second : -1;
  }
  Compact(*view);
  for (size_t row = first; row < view->rows.size(); ++row) {
    if (view->rows[row].param == param) return static_cast<int>(row);
  }
  return -1;
}

int ListHitTest(WindowHandle list, int x, int y) {
  ListView* view = ListOf(list);
  if (!view || x < 0 || y < kListHeaderHeight) return -1;
  Rect rect = WindowRect(list);
  if (x >= rect.width || y >= rect.height) return -1;
  // The first pixel below the header belongs to the top row. A point below the last row gives a
  // number that HasRow refuses.
  int row = view->topRow + (y - kListHeaderHeight) / kListRowHeight;
  return HasRow(*view, row) ? row : -1;
}

int ListTopRow(WindowHandle list) {
  ListView* view = ListOf(list);
  return view ? view->topRow : 0;
}

void ListSetTopRow(WindowHandle list, int row) {
  ListView* view = ListOf(list);
  if (!view) return;
  // An empty list gives 0 here, which keeps the clamp range valid and the top row at 0.
  int last = std::max(0, LiveCount(*view) - 1);
  view->topRow = std::clamp(row, 0, last);
  detail::Changed(list, Change::Geometry);
}

int ListColumnAtX(WindowHandle list, int x) {
  ListView* view = ListOf(list);
  if (!view || x < 0) return -1;
  int left = 0;
  for (size_t column = 0; column < view->columns.size(); ++column) {
    left += view->columns[column].width;
    // The right edge belongs to the next column: with widths 50 and 30, x 49 is column 0, x 50 is
    // column 1 and x 80 is none. A column of width 0 is never hit.
    if (x < left) return static_cast<int>(column);
  }
  return -1;
}

void UserTapListRow(WindowHandle list, int row, int column) {
  ListView* view = ListOf(list);
  if (!view || !HasRow(*view, row) || !detail::UserCanReach(list)) return;
  SetFocus(list);
  // Focus and selection changes may run other code, so the count is asked for on each turn and
  // `view` is no longer used.
  for (int other = 0; other < ListRowCount(list); ++other) {
    ListSetRowSelected(list, other, other == row);
  }
  // Sent last, so the parent already finds the tapped row as the only one selected.
  NotifyRow(list, kNmClick, row, column);
}

void UserDoubleTapListRow(WindowHandle list, int row, int column) {
  ListView* view = ListOf(list);
  if (!view || !HasRow(*view, row) || !detail::UserCanReach(list)) return;
  // Neither focus nor selection is touched here; a script that needs them taps the row first.
  NotifyRow(list, kNmDblClk, row, column);
}

void UserTapListColumn(WindowHandle list, int column) {
  ListView* view = ListOf(list);
  if (!view || column < 0 || static_cast<size_t>(column) >= view->columns.size() ||
      !detail::UserCanReach(list)) {
    return;
  }
  // Row -1 tells the parent that the header was tapped, not a row.
  NotifyRow(list, kLvnColumnClick, -1, column);
}

void UserBeginListDrag(WindowHandle list, int row) {
  ListView* view = ListOf(list);
  if (!view || !HasRow(*view, row) || !detail::UserCanReach(list)) return;
  NotifyRow(list, kLvnBeginDrag, row, 0);
}

void UserDragListRows(WindowHandle list, int from, int to) {
  ListView* view = ListOf(list);
  if (!view || !HasRow(*view, from) || !HasRow(*view, to) || !detail::UserCanReach(list)) return;
  WindowHandle holder = ParentOf(list);
  Rect rect = WindowRect(list);
  int x = rect.x + (view->columns.empty() ? 0 : view->columns[0].width) + 1;
  // Aims at the middle of the row. The top row is read on each call because the list may scroll
  // during the drag.
  auto rowY = [&](int row) {
    return rect.y + kListHeaderHeight + (row - ListTopRow(list)) * kListRowHeight +
           kListRowHeight / 2;
  };
  UserBeginListDrag(list, from);
  int step = to >= from ? 1 : -1;
  // The move comes before the end test, so `to` is visited too, and a drag onto the same row still
  // makes one move. From 4 to 2 the moves go over rows 4, 3 and 2.
  for (int row = from; IsWindow(list); row += step) {
    UserMouseMove(holder, x, rowY(row));
    if (row == to) break;
  }
  // The button is released even when the list was destroyed on the way, so the holder is not left
  // in the middle of a drag.
  UserButtonUp(holder, x, rowY(to));
}

}  // namespace platform
