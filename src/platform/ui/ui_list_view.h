#pragma once
// The report list view control (LVM_* / LVN_*): columns, rows with image, parameter and
// selected state, texts set per cell or supplied on demand. Label editing is never offered.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/ui_types.h"

namespace platform {

enum class Alignment : uint8_t { Left, Right, Centre };

struct ListColumn {
  std::u16string title;
  int width = 0;
  Alignment alignment = Alignment::Left;
  bool image = false;  // shows the row's image (column 0 of the program's lists)
};

// Rows are drawn with this geometry; hit testing uses it.
inline constexpr int kListHeaderHeight = 18;
inline constexpr int kListRowHeight = 16;

int ListInsertColumn(WindowHandle list, int index, ListColumn column);  // -1 on failure
int ListColumnCount(WindowHandle list);
ListColumn ListColumnAt(WindowHandle list, int column);
bool ListSetColumnWidth(WindowHandle list, int column, int width);

// Texts on demand (LVN_GETDISPINFO) for a cell without its own text.
using ListTextCallback = std::function<std::u16string(int row, uint64_t param, int column)>;
void SetListTextCallback(WindowHandle list, ListTextCallback callback);

// Inserts at `row` (the count or more: at the end); returns the row, -1 on failure. Every
// cell starts as "on demand".
int ListInsertRow(WindowHandle list, int row, int image, uint64_t param);
bool ListDeleteRow(WindowHandle list, int row);
bool ListDeleteAll(WindowHandle list);
// LVM_SETITEMCOUNT: room for that many rows (the rows themselves are inserted).
void ListSetItemCount(WindowHandle list, int count);
int ListRowCount(WindowHandle list);

// nullopt: supplied on demand.
bool ListSetCellText(WindowHandle list, int row, int column, std::optional<std::u16string> text);
std::u16string ListCellText(WindowHandle list, int row, int column);
int ListRowImage(WindowHandle list, int row);  // -1 when no row
bool ListSetRowImage(WindowHandle list, int row, int image);
uint64_t ListRowParam(WindowHandle list, int row);
bool ListSetRowParam(WindowHandle list, int row, uint64_t param);
bool ListRowSelected(WindowHandle list, int row);
bool ListSetRowSelected(WindowHandle list, int row, bool selected);
// LVM_REDRAWITEMS.
void ListRedrawRows(WindowHandle list, int first, int last);

// LVM_SORTITEMS: orders the rows by `compare` over two rows' parameters (negative: the first
// goes first). The rows stay as they were while the comparison runs, so it may look rows up
// (ListFindParam) and read them. Rows that compare equal keep their order.
using ListCompare = std::function<int(uint64_t a, uint64_t b)>;
bool ListSortRows(WindowHandle list, const ListCompare& compare);
// LVM_FINDITEM with LVFI_PARAM: the first row after `start` (-1: from the top) with the
// parameter, -1 when none.
int ListFindParam(WindowHandle list, uint64_t param, int start = -1);
// LVM_HITTEST: the row at (x, y) of the list's client area, -1 when none.
int ListHitTest(WindowHandle list, int x, int y);
int ListTopRow(WindowHandle list);
void ListSetTopRow(WindowHandle list, int row);
int ListColumnAtX(WindowHandle list, int x);

// User actions: a tap on a row's cell selects that row alone and sends kNmClick with row and
// column; a double tap sends kNmDblClk; a header tap kLvnColumnClick; a drag kLvnBeginDrag.
void UserTapListRow(WindowHandle list, int row, int column);
void UserDoubleTapListRow(WindowHandle list, int row, int column);
void UserTapListColumn(WindowHandle list, int column);
void UserBeginListDrag(WindowHandle list, int row);
// A whole drag as the backends report it: kLvnBeginDrag on `from`, then the stylus moving over
// each row up to `to` and lifting there, as MouseMove and ButtonUp to the window holding the
// list, in that window's client pixels (at column 1). The rows must be on screen.
void UserDragListRows(WindowHandle list, int from, int to);

}  // namespace platform
