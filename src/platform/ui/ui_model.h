#pragma once
// The user-interface model: windows, dialogs built from templates, and their controls, held as
// plain records in one table. Controls are reached by their dialog and number. A backend
// (headless, or Qt) renders the records and reports the user's actions back through the
// User* functions at the end of this header; the model holds all the state.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/dialog_template.h"
#include "platform/ui/ui_types.h"

namespace platform {

struct TreeView;  // ui_tree_view.h
struct ListView;  // ui_list_view.h

enum class WindowRole : uint8_t { Main, Dialog, Control };

struct ListItem {
  std::u16string text;
  int64_t data = 0;
};

struct TabItem {
  std::u16string text;
  int64_t data = 0;
};

struct Window {
  WindowHandle handle = 0;
  WindowRole role = WindowRole::Control;
  ControlKind kind = ControlKind::Text;  // controls only
  int id = 0;               // control number; for a dialog its template number
  WindowHandle parent = 0;  // the dialog or window a control sits in; a dialog's owner
  std::vector<WindowHandle> children;
  std::u16string text;
  Rect rect;           // controls: in the parent's client pixels; others: on the screen
  uint32_t style = 0;  // kCs* for controls, kDs* for dialogs
  bool visible = true;
  bool enabled = true;
  bool redraw = true;
  FontRole font = FontRole::Dialog;
  WindowProc proc;  // dialogs and windows
  const DialogTemplate* dialogTemplate = nullptr;

  // Dialogs.
  bool modal = false;
  bool ended = false;
  int result = 0;
  WindowHandle focus = 0;

  // Check box, radio button.
  bool checked = false;
  // Edit.
  bool readOnly = false;
  int textLimit = 0;  // 0: no limit
  // List box and drop-down list.
  std::vector<ListItem> items;
  int selectedItem = -1;
  int horizontalExtent = 0;
  // Tab control.
  std::vector<TabItem> tabs;
  int currentTab = -1;
  // Progress bar and up-down.
  int32_t low = 0;
  int32_t high = 100;
  int32_t position = 0;
  WindowHandle buddy = 0;  // up-down
  // Picture and picture button.
  int image = 0;

  std::unique_ptr<TreeView> tree;
  std::unique_ptr<ListView> list;

  Window();
  ~Window();
  Window(Window&&) noexcept;
  Window& operator=(Window&&) noexcept;
};

// nullptr for 0 or a destroyed window.
Window* FindWindow(WindowHandle handle);
bool IsWindow(WindowHandle handle);

// --- Windows and dialogs ---------------------------------------------------------------------

// The program's main window (a top-level window with a procedure, no template). Message boxes
// are connected to the model from then on (ConnectMessageBoxesToModel).
WindowHandle CreateMainWindow(std::u16string_view title, Rect rect, WindowProc proc);
WindowHandle MainWindow();

// A modeless dialog from the installed template `number` (0 when there is none): its controls
// are made, Init is sent with `initParam`, and it is visible when its template has kDsVisible
// (else after ShowWindow). Destroyed with DestroyWindow by its creator.
WindowHandle CreateDialogWindow(int number, WindowHandle owner, WindowProc proc,
                                int64_t initParam = 0);
// (The template must outlive the dialog: the record keeps a pointer to it.)
WindowHandle CreateDialogFromTemplate(const DialogTemplate& dialog, WindowHandle owner,
                                      WindowProc proc, int64_t initParam = 0);

// A modal dialog: made as above and shown, then run by the backend (the user, or the headless
// script) until EndDialog; destroyed and its result returned. -1 when the template is missing.
int RunModalDialog(int number, WindowHandle owner, WindowProc proc, int64_t initParam = 0);
int RunModalDialogFromTemplate(const DialogTemplate& dialog, WindowHandle owner, WindowProc proc,
                               int64_t initParam = 0);
void EndDialog(WindowHandle dialog, int result);

// A control made at run time (trees and lists of the pages) in `parent`.
WindowHandle CreateControl(WindowHandle parent, const ControlTemplate& control);

// Destroys the window, its children and (for a dialog) its owned windows' links; Destroy is
// sent to its procedure first.
void DestroyWindow(WindowHandle handle);

// GetDlgItem: the control numbered `id` in `dialog` (0 when there is none).
WindowHandle DialogItem(WindowHandle dialog, int id);
int ControlId(WindowHandle control);
// The dialog or window that holds a control.
WindowHandle ParentOf(WindowHandle handle);

// --- Common properties -----------------------------------------------------------------------

bool SetWindowText(WindowHandle handle, std::u16string_view text);
std::u16string WindowText(WindowHandle handle);
bool SetItemText(WindowHandle dialog, int id, std::u16string_view text);
std::u16string ItemText(WindowHandle dialog, int id);

void EnableWindow(WindowHandle handle, bool enabled);
bool IsWindowEnabled(WindowHandle handle);
void ShowWindow(WindowHandle handle, bool visible);
bool IsWindowVisible(WindowHandle handle);
void SetFont(WindowHandle handle, FontRole font);
void SetFocus(WindowHandle control);
WindowHandle FocusedControl(WindowHandle dialog);
void MoveWindow(WindowHandle handle, Rect rect);
Rect WindowRect(WindowHandle handle);
// WM_SETREDRAW: while off, changes are kept but not drawn; switching it on redraws.
void SetRedraw(WindowHandle handle, bool on);
// UpdateWindow: paint now (long work repaints its progress dialog between files).
void UpdateWindow(WindowHandle handle);

// Sends a message to the window's procedure at once; false when not handled or no window.
bool SendWindowMessage(WindowHandle handle, const Message& message);
// Queues a message; delivered by the message loop or DispatchPostedMessages.
void PostWindowMessage(WindowHandle handle, const Message& message);
void DispatchPostedMessages();
// PostQuitMessage: the message loop ends with `code` once the queue before it is delivered.
void PostQuitMessage(int code);
// Runs the backend's message loop until a quit message; returns its code.
int RunMessageLoop();
// Lets the backend handle pending input and paint (long work calls this between files).
void ProcessPendingEvents();

// --- Buttons, edits ---------------------------------------------------------------------------

void CheckButton(WindowHandle button, bool checked);
bool IsButtonChecked(WindowHandle button);
// Checks `id` and unchecks the other radio buttons numbered first..last in `dialog`.
void CheckRadioButton(WindowHandle dialog, int first, int last, int id);
void SetEditReadOnly(WindowHandle edit, bool readOnly);
// The most units the user may type (0: no limit); text set by the program is kept whole.
void SetEditLimit(WindowHandle edit, int limit);

// --- List box and drop-down list (CB_* / LB_*) --------------------------------------------

// Adds at the end, or in order (without regard to case) when the control has kCsSorted.
// Returns the item's index.
int AddListString(WindowHandle list, std::u16string_view text);
// Adds every text as AddListString would one by one, in one go: a sorted control sorts once
// instead of inserting each (filling a list of n names costs n log n). The selection is cleared.
void AddListStrings(WindowHandle list, std::span<const std::u16string_view> texts);
int InsertListString(WindowHandle list, int index, std::u16string_view text);
bool DeleteListString(WindowHandle list, int index);
void ResetList(WindowHandle list);
// The first item after `start` (-1: from the top) whose whole text equals `text` without
// regard to case, -1 when none.
int FindListStringExact(WindowHandle list, std::u16string_view text, int start = -1);
bool SetListSelection(WindowHandle list, int index);  // -1 clears it
int ListSelection(WindowHandle list);
std::u16string ListText(WindowHandle list, int index);
int ListCount(WindowHandle list);
bool SetListItemData(WindowHandle list, int index, int64_t data);
int64_t ListItemData(WindowHandle list, int index);
void SetHorizontalExtent(WindowHandle list, int pixels);

// --- Tab control --------------------------------------------------------------------------

int InsertTab(WindowHandle tabs, int index, std::u16string_view text, int64_t data = 0);
int TabCount(WindowHandle tabs);
int CurrentTab(WindowHandle tabs);
// TCM_SETCURSEL: selects without a notification.
bool SetCurrentTab(WindowHandle tabs, int index);
std::u16string TabText(WindowHandle tabs, int index);
int64_t TabData(WindowHandle tabs, int index);

// --- Progress bar and up-down -----------------------------------------------------------

void SetProgressRange(WindowHandle bar, int32_t low, int32_t high);
// PBM_SETRANGE: low and high packed as two 16-bit halves (low in the low word).
void SetProgressRange16(WindowHandle bar, uint32_t packedRange);
// Clamped into the range.
void SetProgressPosition(WindowHandle bar, int32_t position);
int32_t ProgressPosition(WindowHandle bar);

void SetUpDownBuddy(WindowHandle upDown, WindowHandle buddy);
void SetUpDownRange(WindowHandle upDown, int32_t low, int32_t high);
// Clamped into the range; with kCsSetBuddyInt the buddy shows the position.
void SetUpDownPosition(WindowHandle upDown, int32_t position);
// UDM_GETPOS: the buddy's number when it has one, else the stored position; `error` is set
// when the buddy's text is not a number within the range.
int32_t UpDownPosition(WindowHandle upDown, bool* error = nullptr);

// --- Cursor, timers, stop-check poll, keys, current page --------------------------------

// Each returns the cursor it replaced.
Cursor SetCursor(Cursor cursor);
Cursor SetWaitCursor();
Cursor SetArrowCursor();
Cursor CurrentCursor();

struct Timer {
  WindowHandle window = 0;
  int id = 0;
  int intervalMs = 0;
};
// Replaces a timer of the same window and id.
void SetTimer(WindowHandle window, int id, int intervalMs);
bool KillTimer(WindowHandle window, int id);
const std::vector<Timer>& Timers();
// Sends the Timer message of a live timer (the backends call this when one is due).
bool FireTimer(WindowHandle window, int id);

// The stop check's poll: has the screen been tapped since the last poll?
bool ScreenTappedSinceLastPoll();
// GetAsyncKeyState: is the key held now?
bool IsKeyDown(int key);

// The page shown in the main window; message boxes disable it while they are up.
void SetCurrentPage(WindowHandle page);
WindowHandle CurrentPage();

// Installs the message box surroundings: arrow cursor and the current page disabled around
// every box (CreateMainWindow does this).
void ConnectMessageBoxesToModel();

// SetCapture / ReleaseCapture: stylus messages go to this window until released.
void SetCapture(WindowHandle window);
void ReleaseCapture();
WindowHandle CaptureWindow();

// Accelerators applied to keys the main window does not consume. One whose command is a grayed
// item of the menu bar does nothing, as the item would.
void SetAccelerators(const AcceleratorTemplate* table);
// The accelerator that gives `command`; nullptr when none does.
const AcceleratorEntry* AcceleratorOf(int command);

// --- Pocket PC shell ------------------------------------------------------------------------

inline constexpr int kScreenWidth = 240;
inline constexpr int kScreenHeight = 320;
inline constexpr int kNavigationBarHeight = 26;  // title bar at the top
inline constexpr int kMenuBarHeight = 26;        // menu bar at the bottom
// The device screen in device pixels: kScreenWidth by kScreenHeight unless the backend gives
// it another size (a larger window, a VGA screen of 480 by 640); never smaller.
int ScreenWidth();
int ScreenHeight();
// A new screen size: the main window, its pages and the full-screen dialogs grow or shrink by
// the difference, with their controls (LayOutControls); centred dialogs are centred anew. The
// backend is told (ScreenSizeChanged).
void SetScreenSize(int width, int height);
// The controls of `window` laid out for the window growing from `from` to `to` (width and
// height; the window itself is not moved): a control that spans the width (from its left half
// to within 8 pixels of the right edge) widens, a smaller one at the right edge moves along,
// one in the middle stays in the middle; the lowest tree, list, list box, tab control or
// multi-line edit takes the height and what lies below it moves down. At the screen's own size
// nothing moves.
void LayOutControls(WindowHandle window, Rect from, Rect to);
// The page area between the navigation bar and the menu bar: where full-screen dialogs go.
Rect FullScreenRect();

// SHInitDialog / SHDoneButton: adds the kDs* flags (kDsFullScreen sizes the dialog to
// FullScreenRect, kDsSipDown / kDsSipUp set the input panel, kDsDoneButton shows the title
// bar's OK button). ClearDialogFlags takes flags away again (SHDoneButton hide).
void InitShellDialog(WindowHandle dialog, uint32_t flags);
void ClearDialogFlags(WindowHandle dialog, uint32_t flags);
// SHSipPreference.
void SetInputPanelUp(bool up);
bool InputPanelUp();
// The full screen's height less the input panel's 80 pixels while it is up.
int VisibleScreenHeight();
// SetForegroundWindow: the program is brought to the front with this window.
void SetForegroundWindow(WindowHandle window);
WindowHandle ForegroundWindow();

// An image of an image list: an icon resource, or one image of a strip (toolbar and file
// browser bitmaps).
struct ImageRef {
  int resource = 0;
  int index = 0;
};
// The control's image list (tree, list view, tab control). False, and no list, when a
// resource is not installed: the callers then go on without the image list.
bool SetImageList(WindowHandle control, std::vector<ImageRef> images);
const std::vector<ImageRef>& ImageList(WindowHandle control);

// GetTextExtentExPoint: the width in pixels of `text` in the font. `fit`, when given, gets
// how many leading units fit in `maxWidth` pixels.
int TextWidth(std::u16string_view text, FontRole font, int maxWidth = 0, int* fit = nullptr);

// DWL_MSGRESULT: the answer to the Notify being handled (a non-zero answer to kUdnDeltaPos
// keeps the up-down where it is).
void SetMessageResult(WindowHandle dialog, int64_t result);

// --- The backend ---------------------------------------------------------------------------

enum class Change : uint8_t {
  Text,       // window text
  State,      // enabled, visible, checked, read-only, font, focus
  Geometry,   // rect
  Items,      // list, tree, tab or column structure (rows added, removed, sorted, reset)
  ItemData,   // one row's or node's look (text, image, selected state)
  Selection,  // selected item, row, tab or tree caret
  Value,      // progress or up-down range and position
  Redraw,     // redrawing switched back on
};

class UiBackend {
 public:
  virtual ~UiBackend() = default;
  // Told after the record exists (with its controls, before Init) and before it goes.
  virtual void WindowCreated(WindowHandle) {}
  virtual void WindowDestroyed(WindowHandle) {}
  // Told after the change, also while redraw is off (the record is already changed; drawing
  // may wait for Change::Redraw). `item` is the tree node or list row concerned, when there
  // is one (0 / -1 otherwise); a backend may merge changes and redraw later.
  virtual void WindowChanged(WindowHandle, Change, int64_t /*item*/) {}
  // Paint the window now.
  virtual void UpdateWindow(WindowHandle) {}
  // Runs the modal dialog until its `ended` flag is set (EndDialog).
  virtual void RunModal(WindowHandle dialog) = 0;
  // Runs the message loop until QuitRequested(); returns.
  virtual void RunMessageLoop() = 0;
  virtual void ProcessPendingEvents() {}
  // Has the screen been tapped since the last call?
  virtual bool PollTap() = 0;
  virtual bool IsKeyDown(int key) = 0;
  virtual void CursorChanged(Cursor) {}
  virtual void TimersChanged() {}
  // The menu bar was created, destroyed, shown, hidden or its buttons or menus changed.
  virtual void MenuBarChanged() {}
  // SetScreenSize gave the screen another size.
  virtual void ScreenSizeChanged() {}
  // The text's width in pixels in the font, or -1 to let the model estimate it.
  virtual int MeasureText(std::u16string_view /*text*/, FontRole /*font*/) { return -1; }
};

// The backend in use; the headless one until another is installed.
UiBackend& CurrentUiBackend();
void InstallUiBackend(std::unique_ptr<UiBackend> backend);
// Set by PostQuitMessage once delivered; the loop ends.
bool QuitRequested();
int QuitCode();

// Forgets every window, timer, menu bar and posted message and the headless scripts (tests).
void ResetUiModel();

// --- User actions: backends and scripts report what the user did --------------------------

// A tap on a button, check box (an auto one toggles), radio button (an auto one becomes the
// checked one of its group), picture button or notifying text/picture: Command to its parent.
void UserTap(WindowHandle control);
// Text typed into an edit (cut at its limit; digits only with kCsNumber; refused when
// read-only): the text and a kEnChange command.
void UserSetText(WindowHandle edit, std::u16string_view text);
// A drop-down or list box item chosen: selection and kCbnSelEndOk / kLbnSelChange.
void UserChooseItem(WindowHandle list, int index);
// A double tap on a list box item: it is chosen as above unless it is the selection already,
// then kLbnDblClk (list boxes with kCsNotify only, as for kLbnSelChange).
void UserDoubleTapListBoxItem(WindowHandle list, int index);
// A tab chosen: current tab and kTcnSelChange.
void UserChooseTab(WindowHandle tabs, int index);
// An up-down arrow: kUdnDeltaPos, then the position moves by `delta` within the range.
void UserStepUpDown(WindowHandle upDown, int delta);
// Close box: Close to the dialog's procedure; a dialog procedure that leaves Close unhandled
// gets a Cancel command (kIdCancel) instead. (The Done button is a kIdOk command.)
void UserClose(WindowHandle dialog);
// A key: KeyDown to the main window first; if not consumed, the accelerators; then the focused
// tree view moves its caret (up, down, left, right). Returns true when something took it.
bool UserKey(int key, uint32_t modifiers = 0);
// The stylus going down, moving and lifting, sent to `window` (the window under it) or to the
// window that has captured the stylus (drag selection in the Song List page).
void UserButtonDown(WindowHandle window, int x, int y);
void UserMouseMove(WindowHandle window, int x, int y);
void UserButtonUp(WindowHandle window, int x, int y);
// A tap anywhere: seen by the next stop-check poll (the Qt backend calls this for taps during
// long work; the headless one through ScheduleTap).
void UserTapScreen();

}  // namespace platform
