// The user-interface model: properties and messages of every window, and the simple controls.

#include "platform/ui/ui_model.h"

#include <algorithm>
#include <utility>

#include "platform/code_page.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_internal.h"

namespace platform {

namespace {

// Clamps into the range whichever way round its ends are given.
int32_t ClampToRange(int32_t value, int32_t low, int32_t high) {
  // std::clamp is undefined when its low end exceeds its high end, so the ends are sorted first:
  // 150 with the ends 100 and 0 becomes clamp(150, 0, 100), which is 100.
  return std::clamp(value, std::min(low, high), std::max(low, high));
}

// Accepts leading spaces, one optional minus sign and then digits up to the end: "  -12" gives
// -12, while "+5", "5 " and "1,000" give no value.
std::optional<int64_t> ParseInteger(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  bool negative = i < text.size() && text[i] == u'-';
  if (negative) ++i;
  // Catches the empty text, spaces alone and a lone minus sign, which would otherwise count as 0.
  if (i == text.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    // The size is tested before the multiplication, so the largest value that can be reached is
    // 10,000,000,000,009, far inside int64_t. Longer numbers give no value instead of overflowing.
    if (text[i] < u'0' || text[i] > u'9' || value > 1'000'000'000'000) return std::nullopt;
    value = value * 10 + (text[i] - u'0');
  }
  return negative ? -value : value;
}

}  // namespace

// --- Common properties -------------------------------------------------------------------------

bool SetWindowText(WindowHandle handle, std::u16string_view text) {
  Window* window = FindWindow(handle);
  if (!window) return false;
  // The new string is built before the old one is replaced, so `text` may be a view of this
  // window's current text.
  window->text = std::u16string(text);
  detail::Changed(handle, Change::Text);
  return true;
}

std::u16string WindowText(WindowHandle handle) {
  Window* window = FindWindow(handle);
  if (!window) return {};
  // A drop-down list shows its selected item, so its text comes from the list and not from `text`.
  // With no selection the index is -1 and ListText returns an empty string.
  if (window->role == WindowRole::Control && window->kind == ControlKind::DropDownList) {
    return ListText(handle, window->selectedItem);
  }
  return window->text;
}

bool SetItemText(WindowHandle dialog, int id, std::u16string_view text) {
  // A handle that names no window gives false here, and an empty text in ItemText.
  return SetWindowText(DialogItem(dialog, id), text);
}

std::u16string ItemText(WindowHandle dialog, int id) { return WindowText(DialogItem(dialog, id)); }

void EnableWindow(WindowHandle handle, bool enabled) {
  // A change is reported just when the flag really flips, so repeating a call costs nothing.
  // ShowWindow and CheckButton work the same way.
  if (Window* window = FindWindow(handle); window && window->enabled != enabled) {
    window->enabled = enabled;
    detail::Changed(handle, Change::State);
  }
}

bool IsWindowEnabled(WindowHandle handle) {
  Window* window = FindWindow(handle);
  return window && window->enabled;
}

void ShowWindow(WindowHandle handle, bool visible) {
  if (Window* window = FindWindow(handle); window && window->visible != visible) {
    window->visible = visible;
    detail::Changed(handle, Change::State);
  }
}

bool IsWindowVisible(WindowHandle handle) {
  Window* window = FindWindow(handle);
  // Reads the window's own flag; a hidden parent makes no difference to the result.
  return window && window->visible;
}

void SetFont(WindowHandle handle, FontRole font) {
  if (Window* window = FindWindow(handle)) {
    window->font = font;
    detail::Changed(handle, Change::State);
  }
}

void SetFocus(WindowHandle control) {
  Window* window = FindWindow(control);
  if (!window) return;
  // The focus is kept in the parent, one control per dialog, so the change is reported for the
  // dialog and not for the control. A window whose parent is not found leaves everything as it
  // was.
  if (Window* dialog = FindWindow(window->parent)) {
    dialog->focus = control;
    detail::Changed(dialog->handle, Change::State);
  }
}

WindowHandle FocusedControl(WindowHandle dialog) {
  Window* window = FindWindow(dialog);
  // The remembered control may have been destroyed since it got the focus, so the handle is
  // checked before it is returned.
  return window && IsWindow(window->focus) ? window->focus : 0;
}

void MoveWindow(WindowHandle handle, Rect rect) {
  if (Window* window = FindWindow(handle)) {
    window->rect = rect;
    detail::Changed(handle, Change::Geometry);
  }
}

Rect WindowRect(WindowHandle handle) {
  Window* window = FindWindow(handle);
  return window ? window->rect : Rect{};
}

void SetRedraw(WindowHandle handle, bool on) {
  Window* window = FindWindow(handle);
  if (!window) return;
  window->redraw = on;
  // Turning redraw off just stores the flag; turning it on reports one Redraw change.
  if (on) detail::Changed(handle, Change::Redraw);
}

void UpdateWindow(WindowHandle handle) {
  if (IsWindow(handle)) Backend().UpdateWindow(handle);
}

// Runs the window's procedure at once, inside the call. False means either that there is no window
// or procedure, or that the procedure itself returned false.
bool SendWindowMessage(WindowHandle handle, const Message& message) {
  Window* window = FindWindow(handle);
  if (!window || !window->proc) return false;
  // A copy: the procedure may destroy its own window while it runs.
  WindowProc proc = window->proc;
  // Drops the result of an earlier message, so it cannot be taken for the result of this one.
  Model().messageResults.erase(handle);
  return proc(handle, message);
}

void PostWindowMessage(WindowHandle handle, const Message& message) {
  // The handle is not checked here. If the window is gone by the time the message is dispatched,
  // SendWindowMessage finds nothing and the message is dropped.
  Model().posted.push_back({handle, message, false, 0});
}

// Sends queued messages in order until the queue is empty or a quit entry is reached. Messages
// posted by the procedures on the way are handled in the same run; entries behind the quit entry
// stay in the queue.
void DispatchPostedMessages() {
  auto& posted = Model().posted;
  while (!posted.empty() && !Model().quitRequested) {
    // Taken off the queue before it is sent, so a procedure that dispatches messages itself does
    // not get the same entry again.
    PostedMessage next = std::move(posted.front());
    posted.pop_front();
    if (next.quit) {
      Model().quitRequested = true;
      Model().quitCode = next.quitCode;
    } else {
      SendWindowMessage(next.window, next.message);
    }
  }
}

// The quit request waits its turn in the same queue, so messages posted before it are still
// delivered.
void PostQuitMessage(int code) { Model().posted.push_back({0, Message{}, true, code}); }

// The first dispatch lets a quit posted before the loop starts end it without entering the
// backend. The second handles what is still queued when the backend's loop returns, and does
// nothing if a quit has been taken already.
int RunMessageLoop() {
  DispatchPostedMessages();
  if (!Model().quitRequested) Backend().RunMessageLoop();
  DispatchPostedMessages();
  return Model().quitCode;
}

void ProcessPendingEvents() { Backend().ProcessPendingEvents(); }

bool QuitRequested() { return Model().quitRequested; }

int QuitCode() { return Model().quitCode; }

// --- Buttons, edits ------------------------------------------------------------------------------

void CheckButton(WindowHandle button, bool checked) {
  if (Window* window = FindWindow(button); window && window->checked != checked) {
    window->checked = checked;
    detail::Changed(button, Change::State);
  }
}

bool IsButtonChecked(WindowHandle button) {
  Window* window = FindWindow(button);
  return window && window->checked;
}

// Checks the child with `id` and clears the others whose ids lie in first..last. With 10, 12 and
// 11, control 11 is checked, 10 and 12 are cleared and 13 is left alone. An `id` outside the range
// clears the whole range.
void CheckRadioButton(WindowHandle dialog, int first, int last, int id) {
  Window* window = FindWindow(dialog);
  if (!window) return;
  for (WindowHandle child : window->children) {
    // Relies on `children` listing only live windows.
    int childId = FindWindow(child)->id;
    if (childId >= first && childId <= last) CheckButton(child, childId == id);
  }
}

void SetEditReadOnly(WindowHandle edit, bool readOnly) {
  if (Window* window = detail::ControlOfKind(edit, ControlKind::Edit)) {
    window->readOnly = readOnly;
    detail::Changed(edit, Change::State);
  }
}

void SetEditLimit(WindowHandle edit, int limit) {
  if (Window* window = detail::ControlOfKind(edit, ControlKind::Edit)) {
    // Text already in the control is not shortened, and no change is reported.
    window->textLimit = std::max(0, limit);
  }
}

// --- List box and drop-down list -------------------------------------------------------------

int AddListString(WindowHandle list, std::u16string_view text) {
  Window* window = ListControl(list);
  if (!window) return -1;
  int index = static_cast<int>(window->items.size());
  if (window->style & kCsSorted) {
    // The binary search needs the items to be in CompareNoCase order already. It finds the place
    // after any equal texts: adding "b" to "a", "b", "c" gives index 2.
    auto at = std::upper_bound(window->items.begin(), window->items.end(), text,
                               [](std::u16string_view value, const ListItem& item) {
                                 return detail::CompareNoCase(value, item.text) < 0;
                               });
    index = static_cast<int>(at - window->items.begin());
  }
  // InsertListString also shifts the selection and reports the change.
  return InsertListString(list, index, text);
}

void AddListStrings(WindowHandle list, std::span<const std::u16string_view> texts) {
  Window* window = ListControl(list);
  if (!window) return;
  // Appends everything, sorts once and reports one change, where calling AddListString for each
  // text would search and report each time.
  window->items.reserve(window->items.size() + texts.size());
  for (std::u16string_view text : texts) window->items.push_back(ListItem{std::u16string(text), 0});
  if (window->style & kCsSorted) {
    // Stable, so equal texts keep the order one-by-one insertion after them would give.
    std::stable_sort(window->items.begin(), window->items.end(),
                     [](const ListItem& a, const ListItem& b) {
                       return detail::CompareNoCase(a.text, b.text) < 0;
                     });
  }
  // Sorting may have moved the selected item, so its index could now name another text. The
  // selection is cleared for unsorted lists too, unlike in AddListString, which keeps it.
  window->selectedItem = -1;
  detail::Changed(list, Change::Items);
}

int InsertListString(WindowHandle list, int index, std::u16string_view text) {
  Window* window = ListControl(list);
  if (!window) return -1;
  int count = static_cast<int>(window->items.size());
  // Any index outside the list, such as -1, means the end. The position is taken as given even for
  // a kCsSorted list, so a caller can break the order AddListString relies on.
  if (index < 0 || index > count) index = count;
  window->items.insert(window->items.begin() + index, ListItem{std::u16string(text), 0});
  // Keeps the same item selected: with item 2 selected, inserting at 1 moves the selection to 3,
  // and inserting at 3 leaves it. No selection (-1) stays so, because `index` is at least 0 here.
  if (window->selectedItem >= index) ++window->selectedItem;
  detail::Changed(list, Change::Items, index);
  return index;
}

bool DeleteListString(WindowHandle list, int index) {
  Window* window = ListControl(list);
  if (!window || index < 0 || index >= static_cast<int>(window->items.size())) return false;
  window->items.erase(window->items.begin() + index);
  // Deleting the selected item leaves nothing selected. Deleting an earlier one moves the
  // selection down with its item: with 3 selected, deleting 1 makes it 2.
  if (window->selectedItem == index) {
    window->selectedItem = -1;
  } else if (window->selectedItem > index) {
    --window->selectedItem;
  }
  detail::Changed(list, Change::Items, index);
  return true;
}

void ResetList(WindowHandle list) {
  if (Window* window = ListControl(list)) {
    window->items.clear();
    window->selectedItem = -1;
    detail::Changed(list, Change::Items);
  }
}

int FindListStringExact(WindowHandle list, std::u16string_view text, int start) {
  Window* window = ListControl(list);
  if (!window) return -1;
  int count = static_cast<int>(window->items.size());
  // A `start` outside the list becomes -1, so the search begins at item 0.
  if (start < -1 || start >= count) start = -1;
  // From the item after `start` to the end, then from the top (CB_FINDSTRINGEXACT).
  for (int step = 1; step <= count; ++step) {
    // With three items and `start` 1 the order is 2, 0, 1, so the start item itself is tried last.
    // An empty list never gets here, which keeps `count` from being a zero divisor.
    int index = (start + step) % count;
    if (detail::CompareNoCase(window->items[index].text, text) == 0) return index;
  }
  return -1;
}

bool SetListSelection(WindowHandle list, int index) {
  Window* window = ListControl(list);
  if (!window) return false;
  // -1 is a valid request to clear the selection and returns true below. Other indexes outside the
  // list clear it as well, but return false.
  if (index < -1 || index >= static_cast<int>(window->items.size())) {
    window->selectedItem = -1;
    detail::Changed(list, Change::Selection);
    return false;
  }
  window->selectedItem = index;
  detail::Changed(list, Change::Selection, index);
  return true;
}

int ListSelection(WindowHandle list) {
  Window* window = ListControl(list);
  // -1 means no selection as well as no list.
  return window ? window->selectedItem : -1;
}

std::u16string ListText(WindowHandle list, int index) {
  Window* window = ListControl(list);
  if (!window || index < 0 || index >= static_cast<int>(window->items.size())) return {};
  return window->items[index].text;
}

int ListCount(WindowHandle list) {
  Window* window = ListControl(list);
  return window ? static_cast<int>(window->items.size()) : 0;
}

bool SetListItemData(WindowHandle list, int index, int64_t data) {
  Window* window = ListControl(list);
  if (!window || index < 0 || index >= static_cast<int>(window->items.size())) return false;
  // No change is reported for item data.
  window->items[index].data = data;
  return true;
}

int64_t ListItemData(WindowHandle list, int index) {
  Window* window = ListControl(list);
  // A stored value of -1 looks the same as this failure result.
  if (!window || index < 0 || index >= static_cast<int>(window->items.size())) return -1;
  return window->items[index].data;
}

void SetHorizontalExtent(WindowHandle list, int pixels) {
  if (Window* window = ListControl(list)) {
    window->horizontalExtent = std::max(0, pixels);
    detail::Changed(list, Change::Geometry);
  }
}

// --- Tab control ---------------------------------------------------------------------------------

int InsertTab(WindowHandle tabs, int index, std::u16string_view text, int64_t data) {
  Window* window = detail::ControlOfKind(tabs, ControlKind::TabControl);
  if (!window) return -1;
  int count = static_cast<int>(window->tabs.size());
  // As in InsertListString, an index outside the range appends.
  if (index < 0 || index > count) index = count;
  window->tabs.insert(window->tabs.begin() + index, TabItem{std::u16string(text), data});
  // The first tab inserted becomes the current one. Later insertions at or before the current tab
  // move its index along: with 1 current, inserting at 0 makes it 2.
  if (window->currentTab < 0) {
    window->currentTab = 0;
  } else if (window->currentTab >= index) {
    ++window->currentTab;
  }
  detail::Changed(tabs, Change::Items, index);
  return index;
}

int TabCount(WindowHandle tabs) {
  Window* window = detail::ControlOfKind(tabs, ControlKind::TabControl);
  return window ? static_cast<int>(window->tabs.size()) : 0;
}

int CurrentTab(WindowHandle tabs) {
  Window* window = detail::ControlOfKind(tabs, ControlKind::TabControl);
  return window ? window->currentTab : -1;
}

bool SetCurrentTab(WindowHandle tabs, int index) {
  Window* window = detail::ControlOfKind(tabs, ControlKind::TabControl);
  // Unlike SetListSelection, -1 is refused and the current tab stays as it was.
  if (!window || index < 0 || index >= static_cast<int>(window->tabs.size())) return false;
  window->currentTab = index;
  detail::Changed(tabs, Change::Selection, index);
  return true;
}

std::u16string TabText(WindowHandle tabs, int index) {
  Window* window = detail::ControlOfKind(tabs, ControlKind::TabControl);
  if (!window || index < 0 || index >= static_cast<int>(window->tabs.size())) return {};
  return window->tabs[index].text;
}

int64_t TabData(WindowHandle tabs, int index) {
  Window* window = detail::ControlOfKind(tabs, ControlKind::TabControl);
  // Failure gives 0 here, where ListItemData gives -1.
  if (!window || index < 0 || index >= static_cast<int>(window->tabs.size())) return 0;
  return window->tabs[index].data;
}

// --- Progress bar and up-down ------------------------------------------------------------------

void SetProgressRange(WindowHandle bar, int32_t low, int32_t high) {
  if (Window* window = detail::ControlOfKind(bar, ControlKind::ProgressBar)) {
    window->low = low;
    window->high = high;
    // The old position may lie outside the new range, so it is moved to the nearest end.
    window->position = ClampToRange(window->position, low, high);
    detail::Changed(bar, Change::Value);
  }
}

void SetProgressRange16(WindowHandle bar, uint32_t packedRange) {
  // The low 16 bits are the low end and the high 16 bits the high end: 0x00640000 means 0 to 100.
  // Both halves are unsigned, so neither end can be negative.
  SetProgressRange(bar, static_cast<int32_t>(packedRange & 0xFFFF),
                   static_cast<int32_t>(packedRange >> 16));
}

void SetProgressPosition(WindowHandle bar, int32_t position) {
  if (Window* window = detail::ControlOfKind(bar, ControlKind::ProgressBar)) {
    window->position = ClampToRange(position, window->low, window->high);
    detail::Changed(bar, Change::Value);
  }
}

int32_t ProgressPosition(WindowHandle bar) {
  Window* window = detail::ControlOfKind(bar, ControlKind::ProgressBar);
  return window ? window->position : 0;
}

void SetUpDownBuddy(WindowHandle upDown, WindowHandle buddy) {
  if (Window* window = detail::ControlOfKind(upDown, ControlKind::UpDown)) {
    // The handle is stored as given; whether it names a window is tested when the buddy is used.
    window->buddy = buddy;
    detail::Changed(upDown, Change::State);
  }
}

void SetUpDownRange(WindowHandle upDown, int32_t low, int32_t high) {
  if (Window* window = detail::ControlOfKind(upDown, ControlKind::UpDown)) {
    window->low = low;
    window->high = high;
    // The position is fitted to the new range, but the buddy's text is not rewritten here.
    window->position = ClampToRange(window->position, low, high);
    detail::Changed(upDown, Change::Value);
  }
}

void SetUpDownPosition(WindowHandle upDown, int32_t position) {
  Window* window = detail::ControlOfKind(upDown, ControlKind::UpDown);
  if (!window) return;
  window->position = ClampToRange(position, window->low, window->high);
  // What is needed later is copied out before the change is reported, so nothing after that call
  // goes through `window`. The buddy is then checked by its handle.
  int32_t shown = window->position;
  WindowHandle buddy = window->buddy;
  bool setBuddy = (window->style & kCsSetBuddyInt) != 0;
  detail::Changed(upDown, Change::Value);
  if (setBuddy && IsWindow(buddy)) SetWindowText(buddy, detail::DecimalText16(shown));
}

// With kCsSetBuddyInt and a live buddy, the buddy's text decides, so a number typed there becomes
// the position. With the range 1 to 10 and position 5, the text "7" stores and returns 7, while
// "70" or "abc" returns 5 and sets `error`.
int32_t UpDownPosition(WindowHandle upDown, bool* error) {
  Window* window = detail::ControlOfKind(upDown, ControlKind::UpDown);
  // `error` may be null; otherwise it is set on each path, so the caller need not initialise it.
  if (error) *error = window == nullptr;
  if (!window) return 0;
  if ((window->style & kCsSetBuddyInt) && IsWindow(window->buddy)) {
    std::optional<int64_t> number = ParseInteger(WindowText(window->buddy));
    bool inRange = number && *number >= std::min(window->low, window->high) &&
                   *number <= std::max(window->low, window->high);
    if (!inRange) {
      if (error) *error = true;
      return window->position;
    }
    // The cast loses nothing, since the number lies between two int32_t ends.
    window->position = static_cast<int32_t>(*number);
  }
  return window->position;
}

}  // namespace platform
