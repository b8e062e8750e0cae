/*
 * Keeps the columns and rows of a list view control and lets callers read and change them through
 * the window's handle. ListOf turns the handle into the ListView record, and a handle that names
 * no list view gives -1, 0, false or an empty value. Changes to what is shown are reported through
 * detail::Changed; those that move rows or alter parameters also drop a sorted index of
 * parameters, which ListFindParam builds again once enough searches have been made. The User
 * functions turn taps and drags into notifications to the parent, whose procedure may itself
 * change the list.
 */
#include "platform/ui_list_view.h"

#include <algorithm>
#include <numeric>

#include "platform/ui_internal.h"

namespace platform {
namespace {

// Linear lookups by parameter allowed after a change before the index is built.
constexpr int kScansBeforeIndex = 8;

// The pointer is good only while the list lives, so look it up again after running a callback or
// anything else that can destroy the window.
ListView* ListOf(WindowHandle list) {
  Window* window = detail::ControlOfKind(list, ControlKind::ListView);
  return window ? window->list.get() : nullptr;
}

bool HasRow(const ListView& view, int row) {
  return row >= 0 && static_cast<size_t>(row) < view.rows.size();
}

// For changes that shift or reorder rows: the index stores row numbers, so all of it goes stale at
// once. Resetting the scan count makes the next few searches scan again. A row of -1 stands for
// the whole list.
void RowsChanged(WindowHandle list, ListView& view, int row) {
  view.paramIndexValid = false;
  view.scansSinceChange = 0;
  detail::Changed(list, Change::Items, row);
}

void BuildParamIndex(ListView& view) {
  view.paramIndex.clear();
  view.paramIndex.reserve(view.rows.size());
  for (size_t row = 0; row < view.rows.size(); ++row) {
    view.paramIndex.emplace_back(view.rows[row].param, static_cast<int>(row));
  }
  // Pairs sort by parameter and then by row, so rows with equal parameters stay in row order; the
  // lower_bound in ListFindParam relies on this.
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
  // An index out of range, such as -1, appends; the return value tells the caller where the column
  // went.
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
  // A negative width would pull the column edges back in the running sum of ListColumnAtX, so it
  // is stored as 0.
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
  int count = static_cast<int>(view->rows.size());
  if (row < 0 || row > count) row = count;
  ListRowRecord record;
  record.param = param;
  record.image = image;
  view->rows.insert(view->rows.begin() + row, std::move(record));
  // No existing row moves when one is appended, so the stored numbers stay right. The new row has
  // the highest number and belongs after the entries with the same parameter, which keeps the
  // order sorted.
  if (view->paramIndexValid && row == count) {
    // Appending keeps the index usable: only the new row is added to it.
    auto entry = std::make_pair(param, row);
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
  view->rows.erase(view->rows.begin() + row);
  RowsChanged(list, *view, row);
  return true;
}

bool ListDeleteAll(WindowHandle list) {
  ListView* view = ListOf(list);
  if (!view) return false;
  view->rows.clear();
  view->topRow = 0;
  RowsChanged(list, *view, -1);
  return true;
}

void ListSetItemCount(WindowHandle list, int count) {
  // Only sets memory aside; the number of rows stays the same. The test for a positive count also
  // keeps a negative one from turning into a huge size.
  if (ListView* view = ListOf(list); view && count > 0) view->rows.reserve(count);
}

int ListRowCount(WindowHandle list) {
  ListView* view = ListOf(list);
  return view ? static_cast<int>(view->rows.size()) : 0;
}

bool ListSetCellText(WindowHandle list, int row, int column, std::optional<std::u16string> text) {
  ListView* view = ListOf(list);
  if (!view || !HasRow(*view, row) || column < 0) return false;
  auto& texts = view->rows[row].texts;
  // Cells are made only as far as needed, and the ones skipped hold no text: setting column 2 of a
  // fresh row makes three cells, and 0 and 1 still go to the text callback.
  if (texts.size() <= static_cast<size_t>(column)) texts.resize(column + 1);
  texts[column] = std::move(text);
  detail::Changed(list, Change::ItemData, row);
  return true;
}

std::u16string ListCellText(WindowHandle list, int row, int column) {
  ListView* view = ListOf(list);
  if (!view || !HasRow(*view, row) || column < 0) return {};
  const ListRowRecord& record = view->rows[row];
  // A stored text wins even when it is empty; the callback is asked only for a cell that was never
  // set or was set to nullopt.
  if (static_cast<size_t>(column) < record.texts.size() && record.texts[column]) {
    return *record.texts[column];
  }
  return view->textCallback ? view->textCallback(row, record.param, column) : std::u16string();
}

int ListRowImage(WindowHandle list, int row) {
  ListView* view = ListOf(list);
  return view && HasRow(*view, row) ? view->rows[row].image : -1;
}

bool ListSetRowImage(WindowHandle list, int row, int image) {
  ListView* view = ListOf(list);
  if (!view || !HasRow(*view, row)) return false;
  view->rows[row].image = image;
  detail::Changed(list, Change::ItemData, row);
  return true;
}

uint64_t ListRowParam(WindowHandle list, int row) {
  ListView* view = ListOf(list);
  // 0 is also a valid parameter, so the result alone does not tell a missing row from a row
  // holding 0.
  return view && HasRow(*view, row) ? view->rows[row].param : 0;
}

bool ListSetRowParam(WindowHandle list, int row, uint64_t param) {
  ListView* view = ListOf(list);
  if (!view || !HasRow(*view, row)) return false;
  view->rows[row].param = param;
  // The row keeps its number, but the parameter is the key of the index, so the index is dropped
  // here as well.
  view->paramIndexValid = false;
  view->scansSinceChange = 0;
  return true;
}

bool ListRowSelected(WindowHandle list, int row) {
  ListView* view = ListOf(list);
  return view && HasRow(*view, row) && view->rows[row].selected;
}

bool ListSetRowSelected(WindowHandle list, int row, bool selected) {
  ListView* view = ListOf(list);
  if (!view || !HasRow(*view, row)) return false;
  if (view->rows[row].selected != selected) {
    view->rows[row].selected = selected;
    detail::Changed(list, Change::Selection, row);
  }
  return true;
}

void ListRedrawRows(WindowHandle list, int first, int last) {
  // Asks before each row whether the window still exists, so the loop ends if the list goes away
  // midway.
  for (int row = first; row <= last && IsWindow(list); ++row) {
    detail::Changed(list, Change::ItemData, row);
  }
}

bool ListSortRows(WindowHandle list, const ListCompare& compare) {
  ListView* view = ListOf(list);
  if (!view || !compare) return false;
  // The comparison sees the parameters only; the rows stay in place until the order is known.
  std::vector<uint64_t> params;
  params.reserve(view->rows.size());
  for (const ListRowRecord& row : view->rows) params.push_back(row.param);
  std::vector<int> order(params.size());
  std::iota(order.begin(), order.end(), 0);
  // Sorts row numbers rather than rows: parameters 30, 10, 20 in ascending order give 1, 2, 0. A
  // stable sort leaves rows that compare as equal in their present order.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return compare(params[a], params[b]) < 0; });
  // `compare` is the caller's code and may have destroyed the list, so the old pointer cannot be
  // relied on after the sort.
  view = ListOf(list);
  if (!view || view->rows.size() != order.size()) return false;  // changed while sorting
  std::vector<ListRowRecord> sorted;
  sorted.reserve(order.size());
  // Whole records move, so the texts, image and selection of a row go with it.
  for (int index : order) sorted.push_back(std::move(view->rows[index]));
  view->rows = std::move(sorted);
  RowsChanged(list, *view, -1);
  return true;
}

int ListFindParam(WindowHandle list, uint64_t param, int start) {
  ListView* view = ListOf(list);
  if (!view) return -1;
  // `start` is the row before the first one searched: -1 searches the whole list, and passing the
  // last hit finds the next one.
  int first = std::max(start + 1, 0);
  // The first eight searches after a change scan the rows; the ninth builds the index. A list that
  // changes often thus does not pay for a sort at each search.
  if (!view->paramIndexValid && ++view->scansSinceChange > kScansBeforeIndex) {
    BuildParamIndex(*view);
  }
  if (view->paramIndexValid) {
    // With parameters 7, 5, 7 the index is (5,1), (7,0), (7,2). Looking for 7 with start 0 seeks
    // (7,1) and lands on (7,2), so the answer is row 2.
    auto at = std::lower_bound(view->paramIndex.begin(), view->paramIndex.end(),
                               std::make_pair(param, first));
    return at != view->paramIndex.end() && at->first == param ? at->second : -1;
  }
  for (size_t row = first; row < view->rows.size(); ++row) {
    if (view->rows[row].param == param) return static_cast<int>(row);
  }
  return -1;
}

int ListHitTest(WindowHandle list, int x, int y) {
  ListView* view = ListOf(list);
  if (!view || x < 0 || y < kListHeaderHeight) return -1;
  Rect rect = WindowRect(list);
  // Only the size of the rectangle is used: x and y count from the list's own top left corner,
  // header included.
  if (x >= rect.width || y >= rect.height) return -1;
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
  // An empty list gives 0 here, which keeps the bounds of the clamp in order.
  int last = std::max(0, static_cast<int>(view->rows.size()) - 1);
  view->topRow = std::clamp(row, 0, last);
  detail::Changed(list, Change::Geometry);
}

int ListColumnAtX(WindowHandle list, int x) {
  ListView* view = ListOf(list);
  if (!view || x < 0) return -1;
  int left = 0;
  for (size_t column = 0; column < view->columns.size(); ++column) {
    left += view->columns[column].width;
    // A column's right edge belongs to the next one: with widths 50 and 30, x = 49 is column 0, 50
    // is column 1 and 80 is none. A column of width 0 is never hit.
    if (x < left) return static_cast<int>(column);
  }
  return -1;
}

void UserTapListRow(WindowHandle list, int row, int column) {
  ListView* view = ListOf(list);
  if (!view || !HasRow(*view, row) || !detail::UserCanReach(list)) return;
  SetFocus(list);
  // The tapped row becomes the only selected one before the parent hears of the tap. The row count
  // is read on each pass, and only handles are used from here on.
  for (int other = 0; other < ListRowCount(list); ++other) {
    ListSetRowSelected(list, other, other == row);
  }
  NotifyRow(list, kNmClick, row, column);
}

void UserDoubleTapListRow(WindowHandle list, int row, int column) {
  ListView* view = ListOf(list);
  if (!view || !HasRow(*view, row) || !detail::UserCanReach(list)) return;
  // The selection is left alone; only the single tap changes it.
  NotifyRow(list, kNmDblClk, row, column);
}

void UserTapListColumn(WindowHandle list, int column) {
  ListView* view = ListOf(list);
  if (!view || column < 0 || static_cast<size_t>(column) >= view->columns.size() ||
      !detail::UserCanReach(list)) {
    return;
  }
  // Row -1 marks a tap on the header, which belongs to no row.
  NotifyRow(list, kLvnColumnClick, -1, column);
}

void UserBeginListDrag(WindowHandle list, int row) {
  ListView* view = ListOf(list);
  if (!view || !HasRow(*view, row) || !detail::UserCanReach(list)) return;
  NotifyRow(list, kLvnBeginDrag, row, 0);
}

}  // namespace platform
