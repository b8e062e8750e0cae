// The user-interface model: cursor, timers, the stop-check poll, keys, the current page and the Pocket PC shell.

#include "platform/ui/ui_model.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/code_page.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_internal.h"

namespace platform {

namespace {

// Fallback when the backend cannot measure: a flat 7 pixels per UTF-16 unit for the title font and
// 5 for the others, so ten units give 70 or 50. It grows with the length, which the search in
// TextWidth relies on.
int EstimatedWidth(std::u16string_view text, FontRole font) {
  int perUnit = font == FontRole::Title ? 7 : 5;
  return static_cast<int>(text.size()) * perUnit;
}

// Any negative answer from the backend selects the estimate; 0 is taken as a real width.
int MeasuredWidth(std::u16string_view text, FontRole font) {
  int width = Backend().MeasureText(text, font);
  return width >= 0 ? width : EstimatedWidth(text, font);
}

}  // namespace

// --- Cursor, timers, poll, keys, current page ------------------------------------------------

Cursor SetCursor(Cursor cursor) {
  Cursor previous = Model().cursor;
  // Setting the cursor already in use is neither logged nor reported, but the caller still gets it
  // back and can restore it later.
  if (cursor != previous) {
    Model().cursor = cursor;
    detail::LogEvent(UiEventKind::Cursor, 0, static_cast<int>(cursor));
    Backend().CursorChanged(cursor);
  }
  return previous;
}

Cursor SetWaitCursor() { return SetCursor(Cursor::Wait); }

Cursor SetArrowCursor() { return SetCursor(Cursor::Arrow); }

Cursor CurrentCursor() { return Model().cursor; }

void SetTimer(WindowHandle window, int id, int intervalMs) {
  auto& timers = Model().timers;
  auto same = [&](const Timer& timer) { return timer.window == window && timer.id == id; };
  // The old entry goes first, so a window and id pair has at most one timer here; KillTimer can
  // therefore stop at its first match.
  timers.erase(std::remove_if(timers.begin(), timers.end(), same), timers.end());
  timers.push_back({window, id, intervalMs});
  detail::LogEvent(UiEventKind::TimerSet, id, intervalMs);
  Backend().TimersChanged();
}

bool KillTimer(WindowHandle window, int id) {
  auto& timers = Model().timers;
  auto same = [&](const Timer& timer) { return timer.window == window && timer.id == id; };
  auto at = std::find_if(timers.begin(), timers.end(), same);
  if (at == timers.end()) return false;
  timers.erase(at);
  detail::LogEvent(UiEventKind::TimerKilled, id);
  Backend().TimersChanged();
  return true;
}

const std::vector<Timer>& Timers() { return Model().timers; }

bool FireTimer(WindowHandle window, int id) {
  auto& timers = Model().timers;
  bool live = std::any_of(timers.begin(), timers.end(), [&](const Timer& timer) {
    return timer.window == window && timer.id == id;
  });
  // A tick that arrives after KillTimer is dropped here. A live timer stays in the list after
  // firing, so it repeats until killed.
  if (!live) return false;
  detail::LogEvent(UiEventKind::TimerFired, id);
  Message timer;
  timer.kind = MessageKind::Timer;
  timer.id = id;
  // The list is not touched after this call, so the procedure may set or kill timers itself. The
  // result true means the timer was live, not that the message was handled.
  SendWindowMessage(window, timer);
  return true;
}

bool ScreenTappedSinceLastPoll() {
  // Both sources are read before they are combined. Calling them inside the || would skip the
  // second after a backend tap and leave the model's tap pending for the next poll.
  bool backendTap = Backend().PollTap();
  bool modelTap = std::exchange(Model().pendingTap, false);
  return backendTap || modelTap;
}

bool IsKeyDown(int key) { return Backend().IsKeyDown(key); }

void SetCurrentPage(WindowHandle page) { Model().currentPage = page; }

// The stored handle may outlast its page, so a destroyed page reads as 0.
WindowHandle CurrentPage() { return IsWindow(Model().currentPage) ? Model().currentPage : 0; }

void ConnectMessageBoxesToModel() {
  MessageSurroundings surroundings;
  surroundings.setArrowCursor = [] { return static_cast<int>(SetArrowCursor()); };
  surroundings.restoreCursor = [](int previous) { SetCursor(static_cast<Cursor>(previous)); };
  surroundings.enableCurrentPage = [](bool enabled) {
    // The page is looked up at each call instead of being captured, so one destroyed while the box
    // is up is skipped.
    if (WindowHandle page = CurrentPage()) EnableWindow(page, enabled);
  };
  SetMessageSurroundings(std::move(surroundings));
}

void SetCapture(WindowHandle window) { Model().capture = window; }

void ReleaseCapture() { Model().capture = 0; }

WindowHandle CaptureWindow() { return IsWindow(Model().capture) ? Model().capture : 0; }

// Only the pointer is kept: the table must outlive its use here, and nullptr switches the
// accelerators off.
void SetAccelerators(const AcceleratorTemplate* table) { Model().accelerators = table; }

const AcceleratorEntry* AcceleratorOf(int command) {
  if (Model().accelerators == nullptr) return nullptr;
  for (const AcceleratorEntry& entry : Model().accelerators->entries) {
    if (entry.command == command) return &entry;
  }
  return nullptr;
}

// --- Pocket PC shell -----------------------------------------------------------------------------

namespace {

constexpr int kRightEdgeSlack = 8;
// Centred compares doubled values to avoid halving, hence a limit of 4. In a width of 240, a
// control 60 wide is centred at x 90 (difference 0) and still at 92 (4), but not at 93 (6).
constexpr int kCentreSlack = 2;

// Whether the control stands in the middle of a window `width` wide (its button row's OK or
// Cancel, a list box under a centred title).
bool Centred(Rect r, int width) { return std::abs(2 * r.x + r.width - width) <= 2 * kCentreSlack; }

bool TakesHeight(const Window& control) {
  switch (control.kind) {
    case ControlKind::TreeView:
    case ControlKind::ListView:
    case ControlKind::ListBox:
    case ControlKind::TabControl: return true;
    case ControlKind::Edit: return (control.style & kCsMultiline) != 0;
    default: return false;
  }
}

// The area between the two bars: 240 by 320 gives y 26 and height 268.
Rect ScreenRect(int width, int height) {
  return {0, kNavigationBarHeight, width, height - kNavigationBarHeight - kMenuBarHeight};
}

}  // namespace

Rect detail::DefaultFullScreenRect() { return ScreenRect(kScreenWidth, kScreenHeight); }

Rect FullScreenRect() { return ScreenRect(ScreenWidth(), ScreenHeight()); }

int ScreenWidth() { return Model().screenWidth; }
int ScreenHeight() { return Model().screenHeight; }

// Works in two passes: the first picks the one control that takes the extra height, the second
// shifts or stretches each child around it. Only the widths and heights of `from` and `to` count,
// not their positions.
void LayOutControls(WindowHandle handle, Rect from, Rect to) {
  const Window* window = FindWindow(handle);
  const int dw = to.width - from.width;
  const int dh = to.height - from.height;
  if (window == nullptr || (dw == 0 && dh == 0)) return;
  const std::vector<WindowHandle> children = window->children;
  WindowHandle tallest = 0;
  int tallestBottom = -1;
  for (WindowHandle child : children) {
    const Window* control = FindWindow(child);
    int bottom = control->rect.y + control->rect.height;
    // With equal bottoms the earlier child wins.
    if (TakesHeight(*control) && bottom > tallestBottom) {
      tallest = child;
      tallestBottom = bottom;
    }
  }
  for (WindowHandle child : children) {
    Rect r = FindWindow(child)->rect;
    const Rect before = r;
    // Growing from 240 to 480 wide, a control at x 4 and 232 wide ends at 236, within the slack of
    // 232, and starts in the left half, so it widens to 472. A button at x 180 and 56 wide also
    // ends at 236 but starts in the right half, so it moves to 420.
    if (r.x + r.width >= from.width - kRightEdgeSlack) {
      if (r.x < from.width / 2) {
        r.width = std::max(r.width + dw, 0);
      } else {
        r.x += dw;
      }
    } else if (Centred(r, from.width)) {
      r.x += dw / 2;
    }
    if (child == tallest) {
      r.height = std::max(r.height + dh, 0);
    } else if (tallest != 0 && r.y >= tallestBottom) {
      // Compared with the bottom from before the growth, so controls beside or above the stretched
      // one keep their y.
      r.y += dh;
    }
    if (r.x != before.x || r.y != before.y || r.width != before.width || r.height != before.height) {
      MoveWindow(child, r);
    }
  }
}

void SetScreenSize(int width, int height) {
  width = std::max(width, kScreenWidth);
  height = std::max(height, kScreenHeight);
  const int dw = width - Model().screenWidth;
  const int dh = height - Model().screenHeight;
  if (dw == 0 && dh == 0) return;
  // Stored before anything moves, so code reached through the moves already reads the new size
  // from FullScreenRect.
  Model().screenWidth = width;
  Model().screenHeight = height;
  std::vector<WindowHandle> topLevels;
  for (const auto& window : Model().windows) {
    if (window && window->role != WindowRole::Control) topLevels.push_back(window->handle);
  }
  for (WindowHandle handle : topLevels) {
    const Window* window = FindWindow(handle);
    // The handles were gathered beforehand; a window destroyed by an earlier step of this loop is
    // skipped.
    if (window == nullptr) continue;
    Rect r = window->rect;
    bool grows = window->role == WindowRole::Main ||
                 (window->style & (kDsPopup | kDsFullScreen)) != 0;
    if (grows) {
      Rect to{r.x, r.y, std::max(r.width + dw, 0), std::max(r.height + dh, 0)};
      LayOutControls(handle, r, to);
      MoveWindow(handle, to);
    } else if (window->style & kDsCentre) {
      // Reached only by dialogs that do not grow. One of 200 by 100 on a 480 by 640 screen goes to
      // 140, 270.
      MoveWindow(handle, {(width - r.width) / 2, (height - r.height) / 2, r.width, r.height});
    }
  }
  Backend().ScreenSizeChanged();
}

void InitShellDialog(WindowHandle dialog, uint32_t flags) {
  Window* window = FindWindow(dialog);
  if (!window) return;
  // Must be worked out before the flags are merged below. Otherwise the dialog would already look
  // full-screen and its controls would not be laid out; without the style test, a repeated call
  // would stretch them twice.
  bool becomesFullScreen = (flags & kDsFullScreen) && !(window->style & kDsFullScreen);
  window->style |= flags;
  if (flags & kDsSipDown) SetInputPanelUp(false);
  // Comes second, so with both panel flags given the panel ends up raised.
  if (flags & kDsSipUp) SetInputPanelUp(true);
  // The controls are taken as placed for the default area of 240 by 268. On a 480 by 640 screen
  // they are laid out for 240 more in width and 320 in height; at the default size nothing moves.
  if (becomesFullScreen) LayOutControls(dialog, DefaultFullScreenRect(), FullScreenRect());
  if (flags & kDsFullScreen) MoveWindow(dialog, FullScreenRect());
  detail::Changed(dialog, Change::State);
}

void ClearDialogFlags(WindowHandle dialog, uint32_t flags) {
  if (Window* window = FindWindow(dialog)) {
    // Only the style changes: the dialog's rect and the input panel stay as they are.
    window->style &= ~flags;
    detail::Changed(dialog, Change::State);
  }
}

void SetInputPanelUp(bool up) { Model().inputPanelUp = up; }

bool InputPanelUp() { return Model().inputPanelUp; }

int VisibleScreenHeight() {
  constexpr int kInputPanelHeight = 80;
  // Starts from the area between the bars, so a screen 320 high gives 268, or 188 with the panel
  // up.
  return FullScreenRect().height - (InputPanelUp() ? kInputPanelHeight : 0);
}

void SetForegroundWindow(WindowHandle window) {
  if (!IsWindow(window)) return;
  Model().foreground = window;
  detail::Changed(window, Change::State);
}

WindowHandle ForegroundWindow() { return Model().foreground; }

bool SetImageList(WindowHandle control, std::vector<ImageRef> images) {
  if (!IsWindow(control)) return false;
  for (const ImageRef& image : images) {
    const ImageTemplate* resource = FindImageTemplate(image.resource);
    // Every image is checked before anything is stored, so one bad entry rejects the whole list.
    if (!resource || image.index < 0 || image.index >= resource->count) return false;
  }
  Model().imageLists[control] = std::move(images);
  detail::Changed(control, Change::Items);
  return true;
}

const std::vector<ImageRef>& ImageList(WindowHandle control) {
  // Static, so the reference returned for a control without a list stays valid.
  static const std::vector<ImageRef> none;
  auto& lists = Model().imageLists;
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
      // Rounded up so that `middle` is above `low` and each step narrows the range; rounded down,
      // low 0 and high 1 would loop forever. With ten units at 5 pixels and a limit of 23, it
      // tries 5, 2, 3 and 4 and settles on 4.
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
  // One answer is held per dialog, a later one replacing the earlier; handles that name no window
  // leave no entry.
  if (IsWindow(dialog)) Model().messageResults[dialog] = result;
}

}  // namespace platform
