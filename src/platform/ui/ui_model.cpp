// The user-interface model: its window records, windows and dialogs, and the backend in use.

#include "platform/ui/ui_model.h"

#include <algorithm>
#include <deque>
#include <map>
#include <utility>

#include "platform/code_page.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_internal.h"

namespace platform {

// Defined here because a window owns its TreeView and ListView records, whose types must be
// complete where they are deleted; ui_internal.h completes them.
Window::Window() = default;
Window::~Window() = default;
Window::Window(Window&&) noexcept = default;
Window& Window::operator=(Window&&) noexcept = default;

namespace detail {

ModelState& Model() {
  static ModelState state;
  return state;
}

UiBackend& Backend() { return CurrentUiBackend(); }

bool IsListKind(ControlKind kind) {
  return kind == ControlKind::ListBox || kind == ControlKind::DropDownList;
}

Window* ListControl(WindowHandle handle) {
  Window* window = FindWindow(handle);
  return window && window->role == WindowRole::Control && IsListKind(window->kind) ? window
                                                                                    : nullptr;
}

}  // namespace detail

namespace {

// The handle is the new size, so the third window gets handle 3 and sits in windows[2]. The vector
// holds pointers, so a Window* stays good while more windows are added.
WindowHandle AddWindow(std::unique_ptr<Window> window) {
  auto& windows = Model().windows;
  windows.push_back(std::move(window));
  WindowHandle handle = static_cast<WindowHandle>(windows.size());
  windows.back()->handle = handle;
  return handle;
}

// Leaves the handle unset and the parent's child list untouched; the callers add the record and
// link it.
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
    // Centring changes the position alone. On a screen 240 wide a dialog 200 wide gets x = (240 -
    // 200) / 2 = 20.
    window->rect.x = (ScreenWidth() - dialog.width) / 2;
    window->rect.y = (ScreenHeight() - dialog.height) / 2;
  }
  window->visible = modal || (dialog.style & kDsVisible) != 0;
  window->modal = modal;
  window->proc = std::move(proc);
  // The pointer is kept, so the template must outlive the window.
  window->dialogTemplate = &dialog;
  WindowHandle handle = AddWindow(std::move(window));

  WindowHandle previous = 0;
  for (const ControlTemplate& control : dialog.controls) {
    WindowHandle child = AddWindow(MakeControlRecord(handle, control));
    Window* childWindow = FindWindow(child);
    // The buddy is the control just before this one in the template; an up-down control that comes
    // first gets 0.
    if (control.kind == ControlKind::UpDown && (control.style & kCsAutoBuddy)) {
      childWindow->buddy = previous;
    }
    FindWindow(handle)->children.push_back(child);
    previous = child;
  }
  // The template places its controls for the screen's own full-screen area.
  if (dialog.style & kDsFullScreen) LayOutControls(handle, DefaultFullScreenRect(), FullScreenRect());
  if (dialog.style & kDsSipDown) Model().inputPanelUp = false;
  if (dialog.style & kDsSipUp) Model().inputPanelUp = true;
  detail::LogEvent(UiEventKind::DialogOpened, dialog.number, modal ? 1 : 0);
  // The backend hears of the dialog once, when its controls are already linked; unlike in
  // CreateControl, there is no call per control.
  Backend().WindowCreated(handle);
  return handle;
}

// A dialog whose Init named no control for the focus gives it to its first edit the user can
// type into, so typing after it opens is not lost.
void FocusFirstEdit(WindowHandle dialog) {
  Window* window = FindWindow(dialog);
  if (window == nullptr || window->ended || IsWindow(window->focus)) return;
  for (WindowHandle child : window->children) {
    const Window* control = FindWindow(child);
    if (control->kind == ControlKind::Edit && control->visible && control->enabled &&
        !control->readOnly && !(control->style & kCsReadOnly)) {
      SetFocus(child);
      return;
    }
  }
}

// Init goes out once the controls exist, so the procedure can look them up with DialogItem. The
// default focus comes after it so that a choice made during Init wins.
void SendInit(WindowHandle dialog, int64_t initParam) {
  Message init;
  init.kind = MessageKind::Init;
  init.param = initParam;
  SendWindowMessage(dialog, init);
  FocusFirstEdit(dialog);
}

}  // namespace

// --- Records ---------------------------------------------------------------------------------

Window* FindWindow(WindowHandle handle) {
  // Null for 0, for a number not yet given out and for a destroyed window's emptied slot. Look a
  // handle up again after sending a message, since the procedure may have destroyed the window.
  auto& windows = Model().windows;
  if (handle == 0 || handle > windows.size()) return nullptr;
  return windows[handle - 1].get();
}

bool IsWindow(WindowHandle handle) { return FindWindow(handle) != nullptr; }

namespace detail {

// The role is checked too because main windows and dialogs are made without setting their kind.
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
  auto& results = Model().messageResults;
  // Uses find rather than operator[], so that asking adds no entry for a window that gave no
  // answer.
  auto at = results.find(window);
  return at == results.end() ? 0 : at->second;
}

// Walks up through nested controls and stops at the first window that is not a control, after
// checking that window's own flags. A message box blocks everything, and a handle or parent that
// finds no window gives false.
bool UserCanReach(WindowHandle control) {
  if (MessageBoxUp()) return false;
  for (Window* window = FindWindow(control); window; window = FindWindow(window->parent)) {
    if (!window->enabled || !window->visible) return false;
    if (window->role != WindowRole::Control) return true;
  }
  return false;
}

// The two positions advance separately, because a character may take one unit in one text and two
// in the other. Ordering is by upper-cased code point; if one text runs out first it goes first,
// so "ab" against "ABC" gives -1.
int CompareNoCase(std::u16string_view a, std::u16string_view b) {
  size_t i = 0;
  size_t j = 0;
  auto next = [](std::u16string_view text, size_t& at) -> char32_t {
    char32_t c = text[at++];
    if (c >= 0xD800 && c < 0xDC00 && at < text.size() && text[at] >= 0xDC00 &&
        text[at] < 0xE000) {
      // Joins a surrogate pair: D83D DE00 gives 10000 + (3D << 10) + 200 = 1F600, all in hex. A
      // surrogate without its partner goes on as a single unit.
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
  // Digits and the minus sign are ASCII, so widening each char gives the right UTF-16 unit.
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
  // Set before the backend is told, so MainWindow() already answers inside WindowCreated.
  Model().mainWindow = handle;
  ConnectMessageBoxesToModel();
  Backend().WindowCreated(handle);
  return handle;
}

WindowHandle MainWindow() { return Model().mainWindow; }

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
  // A missing template gives -1 and the procedure never runs; a dialog that leaves no result gives
  // kIdCancel instead.
  if (!dialog) return -1;
  return RunModalDialogFromTemplate(*dialog, owner, std::move(proc), initParam);
}

// Builds, initialises and runs the dialog, then takes its result, logs the end and destroys it.
// The result comes from endResults and not from the window, because the procedure may have
// destroyed the window by then.
int RunModalDialogFromTemplate(const DialogTemplate& dialog, WindowHandle owner,
                               WindowProc proc, int64_t initParam) {
  WindowHandle handle = BuildDialog(dialog, owner, std::move(proc), true);
  // Pushed before Init, so that a modal dialog opened from Init goes above this one.
  Model().modalStack.push_back(handle);
  SendInit(handle, initParam);
  // Looked up afresh: Init may have ended or destroyed the dialog, and then RunModal must not
  // start for it.
  Window* window = FindWindow(handle);
  if (window && !window->ended) {
    Backend().RunModal(handle);
  } else {
    detail::SkipDialogScript(dialog.number);
  }
  auto& stack = Model().modalStack;
  stack.erase(std::remove(stack.begin(), stack.end(), handle), stack.end());
  auto& results = Model().endResults;
  int result = results.count(handle) ? results[handle] : kIdCancel;
  results.erase(handle);
  detail::LogEvent(UiEventKind::DialogEnded, dialog.number, result);
  DestroyWindow(handle);
  return result;
}

// Marks the dialog as ended and leaves the window in place until DestroyWindow. A second call
// replaces the first result.
void EndDialog(WindowHandle dialog, int result) {
  Window* window = FindWindow(dialog);
  if (!window || window->role != WindowRole::Dialog) return;
  window->ended = true;
  window->result = result;
  Model().endResults[dialog] = result;
  detail::Changed(dialog, Change::State);
}

WindowHandle CreateControl(WindowHandle parent, const ControlTemplate& control) {
  if (!IsWindow(parent)) return 0;
  WindowHandle handle = AddWindow(MakeControlRecord(parent, control));
  FindWindow(parent)->children.push_back(handle);
  Backend().WindowCreated(handle);
  return handle;
}

// The procedure hears Destroy while the controls still exist, then the children go, then the
// backend is told, and the record is freed last. The window is looked up again after calls that
// can run other code, and the work stops if it is already gone.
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
  // A copy, because each child erases itself from window->children as it is destroyed.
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
  ModelState& state = Model();
  auto& timers = state.timers;
  size_t timerCount = timers.size();
  timers.erase(std::remove_if(timers.begin(), timers.end(),
                              [&](const Timer& timer) { return timer.window == handle; }),
               timers.end());
  if (timers.size() != timerCount) Backend().TimersChanged();
  // endResults keeps its entry, since RunModalDialogFromTemplate may read it after the window is
  // gone.
  state.imageLists.erase(handle);
  state.messageResults.erase(handle);
  if (state.mainWindow == handle) state.mainWindow = 0;
  if (state.currentPage == handle) state.currentPage = 0;
  if (state.foreground == handle) state.foreground = 0;
  // Emptied, not erased, or later handles would point at the wrong slots.
  state.windows[handle - 1].reset();
}

// Looks at direct children in the order they were added, so the first wins on duplicate ids.
// DestroyWindow unlinks a child from its parent, which is why the lookup below needs no null
// check.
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

// --- The backend ---------------------------------------------------------------------------------

UiBackend& CurrentUiBackend() {
  // Made on first use, so a model with no backend installed runs headless.
  auto& backend = Model().backend;
  if (!backend) backend = detail::MakeHeadlessBackend();
  return *backend;
}

void InstallUiBackend(std::unique_ptr<UiBackend> backend) {
  // The previous backend is destroyed, so references to it end here. Existing windows are not
  // announced to the new one. After a null pointer, the next use makes a headless backend.
  Model().backend = std::move(backend);
}

void ResetUiModel() {
  ModelState& state = Model();
  // Frees the records without Destroy messages, unlike DestroyWindow. The slots stay, so handles
  // from before the reset find nothing and new windows get new numbers. The installed backend is
  // not replaced here.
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
  state.screenWidth = kScreenWidth;
  state.screenHeight = kScreenHeight;
  state.accelerators = nullptr;
  state.messageResults.clear();
  detail::ResetMenus();
  detail::ResetHeadless();
}

}  // namespace platform
