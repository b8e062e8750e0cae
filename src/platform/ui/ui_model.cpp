#include "platform/ui/ui_model.h"

#include <algorithm>
#include <deque>
#include <map>
#include <utility>

#include "platform/code_page.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_internal.h"

namespace platform {

Window::Window() = default;
Window::~Window() = default;
Window::Window(Window&&) noexcept = default;
Window& Window::operator=(Window&&) noexcept = default;

namespace {

struct PostedMessage {
  WindowHandle window = 0;
  Message message;
  bool quit = false;
  int quitCode = 0;
};

struct ModelState {
  // Handle h is windows[h - 1]; a destroyed window leaves an empty slot, so handles are
  // never reused.
  std::vector<std::unique_ptr<Window>> windows;
  WindowHandle mainWindow = 0;
  WindowHandle currentPage = 0;
  WindowHandle foreground = 0;
  WindowHandle capture = 0;
  std::vector<WindowHandle> modalStack;
  std::map<WindowHandle, int> endResults;
  std::map<WindowHandle, std::vector<ImageRef>> imageLists;
  Cursor cursor = Cursor::Arrow;
  std::vector<Timer> timers;
  std::deque<PostedMessage> posted;
  bool quitRequested = false;
  int quitCode = 0;
  bool pendingTap = false;
  bool inputPanelUp = false;
  const AcceleratorTemplate* accelerators = nullptr;
  // DWL_MSGRESULT of each dialog: set by its procedure, read after a Notify it handled.
  std::map<WindowHandle, int64_t> messageResults;
  std::unique_ptr<UiBackend> backend;
};

ModelState& State() {
  static ModelState state;
  return state;
}

UiBackend& Backend() { return CurrentUiBackend(); }

WindowHandle AddWindow(std::unique_ptr<Window> window) {
  auto& windows = State().windows;
  windows.push_back(std::move(window));
  WindowHandle handle = static_cast<WindowHandle>(windows.size());
  windows.back()->handle = handle;
  return handle;
}

bool IsListKind(ControlKind kind) {
  return kind == ControlKind::ListBox || kind == ControlKind::DropDownList;
}

Window* ListControl(WindowHandle handle) {
  Window* window = FindWindow(handle);
  return window && window->role == WindowRole::Control && IsListKind(window->kind) ? window
                                                                                    : nullptr;
}

// Clamps into the range whichever way round its ends are given.
int32_t ClampToRange(int32_t value, int32_t low, int32_t high) {
  return std::clamp(value, std::min(low, high), std::max(low, high));
}

std::u16string FilterDigits(std::u16string_view text) {
  std::u16string digits;
  for (char16_t c : text) {
    if (c >= u'0' && c <= u'9') digits.push_back(c);
  }
  return digits;
}

std::optional<int64_t> ParseInteger(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  bool negative = i < text.size() && text[i] == u'-';
  if (negative) ++i;
  if (i == text.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9' || value > 1'000'000'000'000) return std::nullopt;
    value = value * 10 + (text[i] - u'0');
  }
  return negative ? -value : value;
}

std::unique_ptr<Window> MakeControlRecord(WindowHandle parent, const ControlTemplate& control) {
  auto window = std::make_unique<Window>();
  window->role = WindowRole::Control;
  window->kind = control.kind;
  window->id = control.id;
  window->parent = parent;
  window->text = std::u16string(control.text);
  window->rect = {control.x, control.y, control.width, control.height};
  window->style = control.style;
  window->visible = (control.style & kCsHidden) == 0;
  window->enabled = (control.style & kCsDisabled) == 0;
  window->readOnly = (control.style & kCsReadOnly) != 0;
  window->font = control.font;
  window->image = control.image;
  if (control.kind == ControlKind::TreeView) window->tree = std::make_unique<TreeView>();
  if (control.kind == ControlKind::ListView) window->list = std::make_unique<ListView>();
  return window;
}

// Makes the record and its controls; Init is left to the caller.
WindowHandle BuildDialog(const DialogTemplate& dialog, WindowHandle owner, WindowProc proc,
                         bool modal) {
  auto window = std::make_unique<Window>();
  window->role = WindowRole::Dialog;
  window->id = dialog.number;
  window->parent = owner;
  window->text = std::u16string(dialog.caption);
  window->style = dialog.style;
  window->rect = {dialog.x, dialog.y, dialog.width, dialog.height};
  if (dialog.style & kDsFullScreen) window->rect = FullScreenRect();
  if (dialog.style & kDsCentre) {
    window->rect.x = (kScreenWidth - dialog.width) / 2;
    window->rect.y = (kScreenHeight - dialog.height) / 2;
  }
  window->visible = modal || (dialog.style & kDsVisible) != 0;
  window->modal = modal;
  window->proc = std::move(proc);
  window->dialogTemplate = &dialog;
  WindowHandle handle = AddWindow(std::move(window));

  WindowHandle previous = 0;
  for (const ControlTemplate& control : dialog.controls) {
    WindowHandle child = AddWindow(MakeControlRecord(handle, control));
    Window* childWindow = FindWindow(child);
    if (control.kind == ControlKind::UpDown && (control.style & kCsAutoBuddy)) {
      childWindow->buddy = previous;
    }
    FindWindow(handle)->children.push_back(child);
    previous = child;
  }
  if (dialog.style & kDsSipDown) State().inputPanelUp = false;
  if (dialog.style & kDsSipUp) State().inputPanelUp = true;
  detail::LogEvent(UiEventKind::DialogOpened, dialog.number, modal ? 1 : 0);
  Backend().WindowCreated(handle);
  return handle;
}

void SendInit(WindowHandle dialog, int64_t initParam) {
  Message init;
  init.kind = MessageKind::Init;
  init.param = initParam;
  SendWindowMessage(dialog, init);
}

// Radio buttons of one group: from the nearest kCsGroup control at or before `radio` to the
// next kCsGroup control.
void UncheckGroupSiblings(const Window& radio) {
  Window* parent = FindWindow(radio.parent);
  if (!parent) return;
  const auto& children = parent->children;
  auto at = std::find(children.begin(), children.end(), radio.handle);
  if (at == children.end()) return;
  auto first = at;
  while (first != children.begin() && !(FindWindow(*first)->style & kCsGroup)) --first;
  for (auto it = first; it != children.end(); ++it) {
    Window* sibling = FindWindow(*it);
    if (it != first && (sibling->style & kCsGroup)) break;
    if (sibling->kind == ControlKind::RadioButton && sibling->handle != radio.handle &&
        sibling->checked) {
      sibling->checked = false;
      detail::Changed(sibling->handle, Change::State);
    }
  }
}

// The dialog that gets keys when no main window procedure takes them: the running modal
// dialog, else the current page.
WindowHandle KeyDialog() {
  auto& stack = State().modalStack;
  return stack.empty() ? State().currentPage : stack.back();
}

bool TreeKey(WindowHandle tree, int key) {
  TreeItemHandle selected = TreeSelection(tree);
  switch (key) {
    case kKeyUp:
    case kKeyPrior:
    case kKeyNumpad8: {
      TreeItemHandle previous = TreePreviousVisible(tree, selected);
      return previous && TreeSelectItem(tree, previous, kTvcByKeyboard);
    }
    case kKeyDown:
    case kKeyNext:
    case kKeyNumpad2: {
      TreeItemHandle next = selected ? TreeNextVisible(tree, selected) : TreeFirstRoot(tree);
      return next && TreeSelectItem(tree, next, kTvcByKeyboard);
    }
    case kKeyLeft:
    case kKeyNumpad4: return selected && TreeExpand(tree, selected, kTreeCollapse);
    case kKeyRight:
    case kKeyNumpad6: return selected && TreeExpand(tree, selected, kTreeExpand);
    default: return false;
  }
}

// Keys the dialog itself handles: the focused tree's cursor keys, an up-down stepped by the
// cursor keys from its buddy, and the Action button as the default button.
bool DialogKey(WindowHandle dialog, int key) {
  Window* window = FindWindow(dialog);
  if (!window || !window->enabled) return false;
  WindowHandle focus = window->focus;
  if (Window* focused = FindWindow(focus)) {
    if (focused->kind == ControlKind::TreeView && TreeKey(focus, key)) return true;
    for (WindowHandle child : window->children) {
      Window* upDown = FindWindow(child);
      if (upDown->kind == ControlKind::UpDown && upDown->buddy == focus &&
          (upDown->style & kCsArrowKeys) && (key == kKeyUp || key == kKeyDown)) {
        UserStepUpDown(child, key == kKeyUp ? 1 : -1);
        return true;
      }
    }
  }
  if (key == kKeyReturn && window->role == WindowRole::Dialog && window->modal) {
    for (WindowHandle child : window->children) {
      Window* button = FindWindow(child);
      if (button->kind == ControlKind::Button && (button->style & kCsDefaultButton)) {
        UserTap(child);
        return true;
      }
    }
    Message ok;
    ok.kind = MessageKind::Command;
    ok.id = kIdOk;
    SendWindowMessage(dialog, ok);
    return true;
  }
  return false;
}

// To the window that has captured the stylus, if any, else to the window under it.
void SendStylusMessage(MessageKind kind, WindowHandle window, int x, int y) {
  WindowHandle capture = CaptureWindow();
  Message message;
  message.kind = kind;
  message.x = x;
  message.y = y;
  SendWindowMessage(capture ? capture : window, message);
}

int EstimatedWidth(std::u16string_view text, FontRole font) {
  int perUnit = font == FontRole::Title ? 7 : 5;
  return static_cast<int>(text.size()) * perUnit;
}

int MeasuredWidth(std::u16string_view text, FontRole font) {
  int width = Backend().MeasureText(text, font);
  return width >= 0 ? width : EstimatedWidth(text, font);
}

}  // namespace

// --- Records ---------------------------------------------------------------------------------

Window* FindWindow(WindowHandle handle) {
  auto& windows = State().windows;
  if (handle == 0 || handle > windows.size()) return nullptr;
  return windows[handle - 1].get();
}

bool IsWindow(WindowHandle handle) { return FindWindow(handle) != nullptr; }

namespace detail {

Window* ControlOfKind(WindowHandle handle, ControlKind kind) {
  Window* window = FindWindow(handle);
  return window && window->role == WindowRole::Control && window->kind == kind ? window
                                                                               : nullptr;
}

void Changed(WindowHandle handle, Change change, int64_t item) {
  if (IsWindow(handle)) Backend().WindowChanged(handle, change, item);
}

bool NotifyParent(WindowHandle control, const Notification& notification) {
  Window* window = FindWindow(control);
  if (!window) return false;
  Message message;
  message.kind = MessageKind::Notify;
  message.id = window->id;
  message.from = control;
  message.notify = notification;
  return SendWindowMessage(window->parent, message);
}

bool CommandToParent(WindowHandle control, int code) {
  Window* window = FindWindow(control);
  if (!window) return false;
  Message message;
  message.kind = MessageKind::Command;
  message.id = window->id;
  message.code = code;
  message.from = control;
  return SendWindowMessage(window->parent, message);
}

int64_t MessageResultOf(WindowHandle window) {
  auto& results = State().messageResults;
  auto at = results.find(window);
  return at == results.end() ? 0 : at->second;
}

bool UserCanReach(WindowHandle control) {
  for (Window* window = FindWindow(control); window; window = FindWindow(window->parent)) {
    if (!window->enabled || !window->visible) return false;
    if (window->role != WindowRole::Control) return true;
  }
  return false;
}

int CompareNoCase(std::u16string_view a, std::u16string_view b) {
  size_t i = 0;
  size_t j = 0;
  auto next = [](std::u16string_view text, size_t& at) -> char32_t {
    char32_t c = text[at++];
    if (c >= 0xD800 && c < 0xDC00 && at < text.size() && text[at] >= 0xDC00 &&
        text[at] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[at++] - 0xDC00);
    }
    return UpperCaseCodePoint(c);
  };
  while (i < a.size() && j < b.size()) {
    char32_t x = next(a, i);
    char32_t y = next(b, j);
    if (x != y) return x < y ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

std::u16string DecimalText16(int64_t value) {
  std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace detail

// --- Windows and dialogs -----------------------------------------------------------------------

WindowHandle CreateMainWindow(std::u16string_view title, Rect rect, WindowProc proc) {
  auto window = std::make_unique<Window>();
  window->role = WindowRole::Main;
  window->text = std::u16string(title);
  window->rect = rect;
  window->proc = std::move(proc);
  WindowHandle handle = AddWindow(std::move(window));
  State().mainWindow = handle;
  ConnectMessageBoxesToModel();
  Backend().WindowCreated(handle);
  return handle;
}

WindowHandle MainWindow() { return State().mainWindow; }

WindowHandle CreateDialogWindow(int number, WindowHandle owner, WindowProc proc,
                                int64_t initParam) {
  const DialogTemplate* dialog = FindDialogTemplate(number);
  if (!dialog) return 0;
  return CreateDialogFromTemplate(*dialog, owner, std::move(proc), initParam);
}

WindowHandle CreateDialogFromTemplate(const DialogTemplate& dialog, WindowHandle owner,
                                      WindowProc proc, int64_t initParam) {
  WindowHandle handle = BuildDialog(dialog, owner, std::move(proc), false);
  SendInit(handle, initParam);
  return handle;
}

int RunModalDialog(int number, WindowHandle owner, WindowProc proc, int64_t initParam) {
  const DialogTemplate* dialog = FindDialogTemplate(number);
  if (!dialog) return -1;
  return RunModalDialogFromTemplate(*dialog, owner, std::move(proc), initParam);
}

int RunModalDialogFromTemplate(const DialogTemplate& dialog, WindowHandle owner,
                               WindowProc proc, int64_t initParam) {
  WindowHandle handle = BuildDialog(dialog, owner, std::move(proc), true);
  State().modalStack.push_back(handle);
  SendInit(handle, initParam);
  Window* window = FindWindow(handle);
  if (window && !window->ended) {
    Backend().RunModal(handle);
  } else {
    detail::SkipDialogScript(dialog.number);
  }
  auto& stack = State().modalStack;
  stack.erase(std::remove(stack.begin(), stack.end(), handle), stack.end());
  auto& results = State().endResults;
  int result = results.count(handle) ? results[handle] : kIdCancel;
  results.erase(handle);
  detail::LogEvent(UiEventKind::DialogEnded, dialog.number, result);
  DestroyWindow(handle);
  return result;
}

void EndDialog(WindowHandle dialog, int result) {
  Window* window = FindWindow(dialog);
  if (!window || window->role != WindowRole::Dialog) return;
  window->ended = true;
  window->result = result;
  State().endResults[dialog] = result;
  detail::Changed(dialog, Change::State);
}

WindowHandle CreateControl(WindowHandle parent, const ControlTemplate& control) {
  if (!IsWindow(parent)) return 0;
  WindowHandle handle = AddWindow(MakeControlRecord(parent, control));
  FindWindow(parent)->children.push_back(handle);
  Backend().WindowCreated(handle);
  return handle;
}

void DestroyWindow(WindowHandle handle) {
  Window* window = FindWindow(handle);
  if (!window) return;
  if (window->proc) {
    Message destroy;
    destroy.kind = MessageKind::Destroy;
    SendWindowMessage(handle, destroy);
  }
  window = FindWindow(handle);  // the procedure may have destroyed it already
  if (!window) return;
  std::vector<WindowHandle> children = window->children;
  for (WindowHandle child : children) DestroyWindow(child);

  Backend().WindowDestroyed(handle);
  window = FindWindow(handle);
  if (!window) return;
  if (window->role == WindowRole::Dialog) {
    detail::LogEvent(UiEventKind::WindowDestroyed, window->id);
  }
  if (Window* parent = FindWindow(window->parent)) {
    auto& siblings = parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), handle), siblings.end());
  }
  ModelState& state = State();
  auto& timers = state.timers;
  size_t timerCount = timers.size();
  timers.erase(std::remove_if(timers.begin(), timers.end(),
                              [&](const Timer& timer) { return timer.window == handle; }),
               timers.end());
  if (timers.size() != timerCount) Backend().TimersChanged();
  state.imageLists.erase(handle);
  state.messageResults.erase(handle);
  if (state.mainWindow == handle) state.mainWindow = 0;
  if (state.currentPage == handle) state.currentPage = 0;
  if (state.foreground == handle) state.foreground = 0;
  state.windows[handle - 1].reset();
}

WindowHandle DialogItem(WindowHandle dialog, int id) {
  Window* window = FindWindow(dialog);
  if (!window) return 0;
  for (WindowHandle child : window->children) {
    if (FindWindow(child)->id == id) return child;
  }
  return 0;
}

int ControlId(WindowHandle control) {
  Window* window = FindWindow(control);
  return window ? window->id : 0;
}

WindowHandle ParentOf(WindowHandle handle) {
  Window* window = FindWindow(handle);
  return window ? window->parent : 0;
}

// --- Common properties -------------------------------------------------------------------------

bool SetWindowText(WindowHandle handle, std::u16string_view text) {
  Window* window = FindWindow(handle);
  if (!window) return false;
  window->text = std::u16string(text);
  detail::Changed(handle, Change::Text);
  return true;
}

std::u16string WindowText(WindowHandle handle) {
  Window* window = FindWindow(handle);
  if (!window) return {};
  if (window->role == WindowRole::Control && window->kind == ControlKind::DropDownList) {
    return ListText(handle, window->selectedItem);
  }
  return window->text;
}

bool SetItemText(WindowHandle dialog, int id, std::u16string_view text) {
  return SetWindowText(DialogItem(dialog, id), text);
}

std::u16string ItemText(WindowHandle dialog, int id) { return WindowText(DialogItem(dialog, id)); }

void EnableWindow(WindowHandle handle, bool enabled) {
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
  if (Window* dialog = FindWindow(window->parent)) {
    dialog->focus = control;
    detail::Changed(dialog->handle, Change::State);
  }
}

WindowHandle FocusedControl(WindowHandle dialog) {
  Window* window = FindWindow(dialog);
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
  if (on) detail::Changed(handle, Change::Redraw);
}

void UpdateWindow(WindowHandle handle) {
  if (IsWindow(handle)) Backend().UpdateWindow(handle);
}

bool SendWindowMessage(WindowHandle handle, const Message& message) {
  Window* window = FindWindow(handle);
  if (!window || !window->proc) return false;
  // A copy: the procedure may destroy its own window while it runs.
  WindowProc proc = window->proc;
  State().messageResults.erase(handle);
  return proc(handle, message);
}

void PostWindowMessage(WindowHandle handle, const Message& message) {
  State().posted.push_back({handle, message, false, 0});
}

void DispatchPostedMessages() {
  auto& posted = State().posted;
  while (!posted.empty() && !State().quitRequested) {
    PostedMessage next = std::move(posted.front());
    posted.pop_front();
    if (next.quit) {
      State().quitRequested = true;
      State().quitCode = next.quitCode;
    } else {
      SendWindowMessage(next.window, next.message);
    }
  }
}

void PostQuitMessage(int code) { State().posted.push_back({0, Message{}, true, code}); }

int RunMessageLoop() {
  DispatchPostedMessages();
  if (!State().quitRequested) Backend().RunMessageLoop();
  DispatchPostedMessages();
  return State().quitCode;
}

void ProcessPendingEvents() { Backend().ProcessPendingEvents(); }

bool QuitRequested() { return State().quitRequested; }

int QuitCode() { return State().quitCode; }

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

void CheckRadioButton(WindowHandle dialog, int first, int last, int id) {
  Window* window = FindWindow(dialog);
  if (!window) return;
  for (WindowHandle child : window->children) {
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
    window->textLimit = std::max(0, limit);
  }
}

// --- List box and drop-down list -------------------------------------------------------------

int AddListString(WindowHandle list, std::u16string_view text) {
  Window* window = ListControl(list);
  if (!window) return -1;
  int index = static_cast<int>(window->items.size());
  if (window->style & kCsSorted) {
    auto at = std::upper_bound(window->items.begin(), window->items.end(), text,
                               [](std::u16string_view value, const ListItem& item) {
                                 return detail::CompareNoCase(value, item.text) < 0;
                               });
    index = static_cast<int>(at - window->items.begin());
  }
  return InsertListString(list, index, text);
}

int InsertListString(WindowHandle list, int index, std::u16string_view text) {
  Window* window = ListControl(list);
  if (!window) return -1;
  int count = static_cast<int>(window->items.size());
  if (index < 0 || index > count) index = count;
  window->items.insert(window->items.begin() + index, ListItem{std::u16string(text), 0});
  if (window->selectedItem >= index) ++window->selectedItem;
  detail::Changed(list, Change::Items, index);
  return index;
}

bool DeleteListString(WindowHandle list, int index) {
  Window* window = ListControl(list);
  if (!window || index < 0 || index >= static_cast<int>(window->items.size())) return false;
  window->items.erase(window->items.begin() + index);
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
  if (start < -1 || start >= count) start = -1;
  // From the item after `start` to the end, then from the top (CB_FINDSTRINGEXACT).
  for (int step = 1; step <= count; ++step) {
    int index = (start + step) % count;
    if (detail::CompareNoCase(window->items[index].text, text) == 0) return index;
  }
  return -1;
}

bool SetListSelection(WindowHandle list, int index) {
  Window* window = ListControl(list);
  if (!window) return false;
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
  window->items[index].data = data;
  return true;
}

int64_t ListItemData(WindowHandle list, int index) {
  Window* window = ListControl(list);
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
  if (index < 0 || index > count) index = count;
  window->tabs.insert(window->tabs.begin() + index, TabItem{std::u16string(text), data});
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
  if (!window || index < 0 || index >= static_cast<int>(window->tabs.size())) return 0;
  return window->tabs[index].data;
}

// --- Progress bar and up-down ------------------------------------------------------------------

void SetProgressRange(WindowHandle bar, int32_t low, int32_t high) {
  if (Window* window = detail::ControlOfKind(bar, ControlKind::ProgressBar)) {
    window->low = low;
    window->high = high;
    window->position = ClampToRange(window->position, low, high);
    detail::Changed(bar, Change::Value);
  }
}

void SetProgressRange16(WindowHandle bar, uint32_t packedRange) {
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
    window->buddy = buddy;
    detail::Changed(upDown, Change::State);
  }
}

void SetUpDownRange(WindowHandle upDown, int32_t low, int32_t high) {
  if (Window* window = detail::ControlOfKind(upDown, ControlKind::UpDown)) {
    window->low = low;
    window->high = high;
    window->position = ClampToRange(window->position, low, high);
    detail::Changed(upDown, Change::Value);
  }
}

void SetUpDownPosition(WindowHandle upDown, int32_t position) {
  Window* window = detail::ControlOfKind(upDown, ControlKind::UpDown);
  if (!window) return;
  window->position = ClampToRange(position, window->low, window->high);
  int32_t shown = window->position;
  WindowHandle buddy = window->buddy;
  bool setBuddy = (window->style & kCsSetBuddyInt) != 0;
  detail::Changed(upDown, Change::Value);
  if (setBuddy && IsWindow(buddy)) SetWindowText(buddy, detail::DecimalText16(shown));
}

int32_t UpDownPosition(WindowHandle upDown, bool* error) {
  Window* window = detail::ControlOfKind(upDown, ControlKind::UpDown);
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
    window->position = static_cast<int32_t>(*number);
  }
  return window->position;
}

// --- Cursor, timers, poll, keys, current page ------------------------------------------------

Cursor SetCursor(Cursor cursor) {
  Cursor previous = State().cursor;
  if (cursor != previous) {
    State().cursor = cursor;
    detail::LogEvent(UiEventKind::Cursor, 0, static_cast<int>(cursor));
    Backend().CursorChanged(cursor);
  }
  return previous;
}

Cursor SetWaitCursor() { return SetCursor(Cursor::Wait); }

Cursor SetArrowCursor() { return SetCursor(Cursor::Arrow); }

Cursor CurrentCursor() { return State().cursor; }

void SetTimer(WindowHandle window, int id, int intervalMs) {
  auto& timers = State().timers;
  auto same = [&](const Timer& timer) { return timer.window == window && timer.id == id; };
  timers.erase(std::remove_if(timers.begin(), timers.end(), same), timers.end());
  timers.push_back({window, id, intervalMs});
  detail::LogEvent(UiEventKind::TimerSet, id, intervalMs);
  Backend().TimersChanged();
}

bool KillTimer(WindowHandle window, int id) {
  auto& timers = State().timers;
  auto same = [&](const Timer& timer) { return timer.window == window && timer.id == id; };
  auto at = std::find_if(timers.begin(), timers.end(), same);
  if (at == timers.end()) return false;
  timers.erase(at);
  detail::LogEvent(UiEventKind::TimerKilled, id);
  Backend().TimersChanged();
  return true;
}

const std::vector<Timer>& Timers() { return State().timers; }

bool FireTimer(WindowHandle window, int id) {
  auto& timers = State().timers;
  bool live = std::any_of(timers.begin(), timers.end(), [&](const Timer& timer) {
    return timer.window == window && timer.id == id;
  });
  if (!live) return false;
  detail::LogEvent(UiEventKind::TimerFired, id);
  Message timer;
  timer.kind = MessageKind::Timer;
  timer.id = id;
  SendWindowMessage(window, timer);
  return true;
}

bool ScreenTappedSinceLastPoll() {
  bool backendTap = Backend().PollTap();
  bool modelTap = std::exchange(State().pendingTap, false);
  return backendTap || modelTap;
}

bool IsKeyDown(int key) { return Backend().IsKeyDown(key); }

void SetCurrentPage(WindowHandle page) { State().currentPage = page; }

WindowHandle CurrentPage() { return IsWindow(State().currentPage) ? State().currentPage : 0; }

void ConnectMessageBoxesToModel() {
  MessageSurroundings surroundings;
  surroundings.setArrowCursor = [] { return static_cast<int>(SetArrowCursor()); };
  surroundings.restoreCursor = [](int previous) { SetCursor(static_cast<Cursor>(previous)); };
  surroundings.enableCurrentPage = [](bool enabled) {
    if (WindowHandle page = CurrentPage()) EnableWindow(page, enabled);
  };
  SetMessageSurroundings(std::move(surroundings));
}

void SetCapture(WindowHandle window) { State().capture = window; }

void ReleaseCapture() { State().capture = 0; }

WindowHandle CaptureWindow() { return IsWindow(State().capture) ? State().capture : 0; }

void SetAccelerators(const AcceleratorTemplate* table) { State().accelerators = table; }

// --- Pocket PC shell -----------------------------------------------------------------------------

Rect FullScreenRect() {
  return {0, kNavigationBarHeight, kScreenWidth,
          kScreenHeight - kNavigationBarHeight - kMenuBarHeight};
}

void InitShellDialog(WindowHandle dialog, uint32_t flags) {
  Window* window = FindWindow(dialog);
  if (!window) return;
  window->style |= flags;
  if (flags & kDsSipDown) SetInputPanelUp(false);
  if (flags & kDsSipUp) SetInputPanelUp(true);
  if (flags & kDsFullScreen) MoveWindow(dialog, FullScreenRect());
  detail::Changed(dialog, Change::State);
}

void ClearDialogFlags(WindowHandle dialog, uint32_t flags) {
  if (Window* window = FindWindow(dialog)) {
    window->style &= ~flags;
    detail::Changed(dialog, Change::State);
  }
}

void SetInputPanelUp(bool up) { State().inputPanelUp = up; }

bool InputPanelUp() { return State().inputPanelUp; }

void SetForegroundWindow(WindowHandle window) {
  if (!IsWindow(window)) return;
  State().foreground = window;
  detail::Changed(window, Change::State);
}

WindowHandle ForegroundWindow() { return State().foreground; }

bool SetImageList(WindowHandle control, std::vector<ImageRef> images) {
  if (!IsWindow(control)) return false;
  for (const ImageRef& image : images) {
    const ImageTemplate* resource = FindImageTemplate(image.resource);
    if (!resource || image.index < 0 || image.index >= resource->count) return false;
  }
  State().imageLists[control] = std::move(images);
  detail::Changed(control, Change::Items);
  return true;
}

const std::vector<ImageRef>& ImageList(WindowHandle control) {
  static const std::vector<ImageRef> none;
  auto& lists = State().imageLists;
  auto at = lists.find(control);
  return at == lists.end() ? none : at->second;
}

int TextWidth(std::u16string_view text, FontRole font, int maxWidth, int* fit) {
  int width = MeasuredWidth(text, font);
  if (fit) {
    // The widths of prefixes grow with their length: the longest that fits is found by
    // halving.
    size_t low = 0;
    size_t high = text.size();
    while (low < high) {
      size_t middle = (low + high + 1) / 2;
      if (MeasuredWidth(text.substr(0, middle), font) <= maxWidth) {
        low = middle;
      } else {
        high = middle - 1;
      }
    }
    *fit = static_cast<int>(low);
  }
  return width;
}

void SetMessageResult(WindowHandle dialog, int64_t result) {
  if (IsWindow(dialog)) State().messageResults[dialog] = result;
}

// --- The backend ---------------------------------------------------------------------------------

UiBackend& CurrentUiBackend() {
  auto& backend = State().backend;
  if (!backend) backend = detail::MakeHeadlessBackend();
  return *backend;
}

void InstallUiBackend(std::unique_ptr<UiBackend> backend) {
  State().backend = std::move(backend);
}

void ResetUiModel() {
  ModelState& state = State();
  for (auto& window : state.windows) window.reset();
  state.mainWindow = 0;
  state.currentPage = 0;
  state.foreground = 0;
  state.capture = 0;
  state.modalStack.clear();
  state.endResults.clear();
  state.imageLists.clear();
  state.cursor = Cursor::Arrow;
  state.timers.clear();
  state.posted.clear();
  state.quitRequested = false;
  state.quitCode = 0;
  state.pendingTap = false;
  state.inputPanelUp = false;
  state.accelerators = nullptr;
  state.messageResults.clear();
  detail::ResetMenus();
  detail::ResetHeadless();
}

// --- User actions --------------------------------------------------------------------------------

void UserTap(WindowHandle control) {
  Window* window = FindWindow(control);
  if (!window || window->role != WindowRole::Control || !detail::UserCanReach(control)) return;
  switch (window->kind) {
    case ControlKind::CheckBox:
      if (window->style & kCsAuto) CheckButton(control, !window->checked);
      break;
    case ControlKind::RadioButton:
      if (window->style & kCsAuto) {
        CheckButton(control, true);
        UncheckGroupSiblings(*FindWindow(control));
      }
      break;
    case ControlKind::Button:
    case ControlKind::PictureButton: break;
    case ControlKind::Text:
    case ControlKind::Picture:
      if (!(window->style & kCsNotify)) return;
      break;
    case ControlKind::Edit:
      SetFocus(control);
      return;
    default: return;
  }
  SetFocus(control);
  detail::CommandToParent(control, kBnClicked);
}

void UserSetText(WindowHandle edit, std::u16string_view text) {
  Window* window = detail::ControlOfKind(edit, ControlKind::Edit);
  if (!window || window->readOnly || !detail::UserCanReach(edit)) return;
  std::u16string typed = (window->style & kCsNumber) ? FilterDigits(text) : std::u16string(text);
  if (window->textLimit > 0 && typed.size() > static_cast<size_t>(window->textLimit)) {
    typed.resize(window->textLimit);
  }
  SetFocus(edit);
  SetWindowText(edit, typed);
  detail::CommandToParent(edit, kEnChange);
}

void UserChooseItem(WindowHandle list, int index) {
  Window* window = ListControl(list);
  if (!window || !detail::UserCanReach(list)) return;
  if (index < 0 || index >= static_cast<int>(window->items.size())) return;
  bool dropDown = window->kind == ControlKind::DropDownList;
  if (!dropDown && (window->style & kCsNoSelection)) return;
  bool notify = dropDown || (window->style & kCsNotify);
  SetListSelection(list, index);
  if (notify) detail::CommandToParent(list, dropDown ? kCbnSelEndOk : kLbnSelChange);
}

void UserDoubleTapListBoxItem(WindowHandle list, int index) {
  Window* window = ListControl(list);
  if (!window || window->kind != ControlKind::ListBox || !detail::UserCanReach(list)) return;
  if (index < 0 || index >= static_cast<int>(window->items.size())) return;
  if (window->style & kCsNoSelection) return;
  if (window->selectedItem != index) UserChooseItem(list, index);
  // The parent may have destroyed the list on the selection change.
  window = ListControl(list);
  if (window && (window->style & kCsNotify) && detail::UserCanReach(list)) {
    detail::CommandToParent(list, kLbnDblClk);
  }
}

void UserChooseTab(WindowHandle tabs, int index) {
  if (!detail::UserCanReach(tabs) || !SetCurrentTab(tabs, index)) return;
  Notification notification;
  notification.code = kTcnSelChange;
  detail::NotifyParent(tabs, notification);
}

void UserStepUpDown(WindowHandle upDown, int delta) {
  if (!detail::ControlOfKind(upDown, ControlKind::UpDown) || !detail::UserCanReach(upDown)) {
    return;
  }
  int32_t position = UpDownPosition(upDown);
  Notification notification;
  notification.code = kUdnDeltaPos;
  notification.delta = delta;
  detail::NotifyParent(upDown, notification);
  if (detail::MessageResultOf(ParentOf(upDown)) != 0) return;
  SetUpDownPosition(upDown, position + delta);
}

void UserClose(WindowHandle dialog) {
  Window* window = FindWindow(dialog);
  if (!window || window->role == WindowRole::Control) return;
  Message close;
  close.kind = MessageKind::Close;
  if (!SendWindowMessage(dialog, close) && window->role == WindowRole::Dialog) {
    // The default for a dialog that leaves Close alone: a Cancel command.
    Message cancel;
    cancel.kind = MessageKind::Command;
    cancel.id = kIdCancel;
    SendWindowMessage(dialog, cancel);
  }
}

bool UserKey(int key, uint32_t modifiers) {
  bool consumed = false;
  if (State().modalStack.empty()) {
    Message keyDown;
    keyDown.kind = MessageKind::KeyDown;
    keyDown.id = key;
    WindowHandle main = MainWindow();
    consumed = main && SendWindowMessage(main, keyDown);
    if (!consumed && main && State().accelerators) {
      for (const AcceleratorEntry& entry : State().accelerators->entries) {
        if (entry.key == key && entry.modifiers == modifiers) {
          Message command;
          command.kind = MessageKind::Command;
          command.id = entry.command;
          command.code = kAccelerator;
          SendWindowMessage(main, command);
          consumed = true;
          break;
        }
      }
    }
  }
  if (!consumed) consumed = DialogKey(KeyDialog(), key);
  detail::LogEvent(UiEventKind::Key, key, consumed ? 1 : 0);
  return consumed;
}

void UserButtonDown(WindowHandle window, int x, int y) {
  SendStylusMessage(MessageKind::ButtonDown, window, x, y);
}

void UserMouseMove(WindowHandle window, int x, int y) {
  SendStylusMessage(MessageKind::MouseMove, window, x, y);
}

void UserButtonUp(WindowHandle window, int x, int y) {
  SendStylusMessage(MessageKind::ButtonUp, window, x, y);
}

void UserTapScreen() { State().pendingTap = true; }

}  // namespace platform
