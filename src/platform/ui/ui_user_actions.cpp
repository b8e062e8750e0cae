// The user-interface model: what the user does, as backends and scripts report it.

#include "platform/ui/ui_model.h"

#include <algorithm>
#include <utility>

#include "platform/code_page.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_menu.h"
#include "platform/ui/ui_internal.h"

namespace platform {

namespace {

// Keeps only the ASCII digits, so signs, spaces and other scripts' digits drop out: "-1 2" becomes
// "12".
std::u16string FilterDigits(std::u16string_view text) {
  std::u16string digits;
  for (char16_t c : text) {
    if (c >= u'0' && c <= u'9') digits.push_back(c);
  }
  return digits;
}

// Radio buttons of one group: from the nearest kCsGroup control at or before `radio` to the
// next kCsGroup control.
void UncheckGroupSiblings(const Window& radio) {
  Window* parent = FindWindow(radio.parent);
  if (!parent) return;
  const auto& children = parent->children;
  auto at = std::find(children.begin(), children.end(), radio.handle);
  if (at == children.end()) return;
  // Walks back from the tapped button to the control that opens its group. When no control before
  // it carries kCsGroup, the walk ends at the first child, which then opens the group.
  auto first = at;
  while (first != children.begin() && !(FindWindow(*first)->style & kCsGroup)) --first;
  for (auto it = first; it != children.end(); ++it) {
    Window* sibling = FindWindow(*it);
    // The opening control usually carries kCsGroup itself, so only a later one ends the range.
    // With kCsGroup on children 0 and 2 and a tap on child 1, children 0 and 1 are examined and
    // child 2 ends the loop.
    if (it != first && (sibling->style & kCsGroup)) break;
    if (sibling->kind == ControlKind::RadioButton && sibling->handle != radio.handle &&
        sibling->checked) {
      // Only siblings that were checked get here, so Change::State is reported just for real
      // changes. The parent gets no command for them.
      sibling->checked = false;
      detail::Changed(sibling->handle, Change::State);
    }
  }
}

// The dialog that gets keys when no main window procedure takes them: the running modal
// dialog, else the current page.
WindowHandle KeyDialog() {
  auto& stack = Model().modalStack;
  return stack.empty() ? Model().currentPage : stack.back();
}

// Returns true only when the tree call reports success. A key that cannot move the selection, such
// as Up with no earlier visible item, is left for DialogKey's later steps. The page keys move by
// one item, as the cursor keys do.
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
      // With nothing selected, Down starts at the first root instead of needing a current item.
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

// The dialog's Cancel button: numbered as Cancel, else the button that says so; 0 when none.
WindowHandle CancelButton(const Window& dialog) {
  // A button numbered kIdCancel wins wherever it stands, so a caption match is only remembered
  // while the loop goes on. Hidden and disabled buttons are passed over, and the caption must
  // match exactly, case included.
  WindowHandle named = 0;
  for (WindowHandle child : dialog.children) {
    const Window* button = FindWindow(child);
    if (button->kind != ControlKind::Button || !button->visible || !button->enabled) continue;
    if (button->id == kIdCancel) return child;
    if (named == 0 && button->text == u"Cancel") named = child;
  }
  return named;
}

// Keys the dialog itself handles: the focused tree's cursor keys, an up-down stepped by the
// cursor keys from its buddy, the Action button as the default button and Escape as Cancel.
bool DialogKey(WindowHandle dialog, int key) {
  Window* window = FindWindow(dialog);
  if (!window || !window->enabled) return false;
  WindowHandle focus = window->focus;
  if (Window* focused = FindWindow(focus)) {
    // A key the tree refuses is not lost: it goes on to the up-down, Escape and Action steps
    // below.
    if (focused->kind == ControlKind::TreeView && TreeKey(focus, key)) return true;
    for (WindowHandle child : window->children) {
      Window* upDown = FindWindow(child);
      if (upDown->kind == ControlKind::UpDown && upDown->buddy == focus &&
          (upDown->style & kCsArrowKeys) && (key == kKeyUp || key == kKeyDown)) {
        // Up steps by 1 and Down by -1. Returning at once matters, because the parent's handler
        // has run and may have changed the child list this loop walks.
        UserStepUpDown(child, key == kKeyUp ? 1 : -1);
        return true;
      }
    }
  }
  // Escape counts as consumed only when a Cancel button was found. A window that is not a modal
  // dialog never gets this handling.
  if (key == kKeyEscape && window->role == WindowRole::Dialog && window->modal) {
    WindowHandle cancel = CancelButton(*window);
    if (cancel != 0) UserTap(cancel);
    return cancel != 0;
  }
  if (key == kKeyReturn && window->role == WindowRole::Dialog && window->modal) {
    for (WindowHandle child : window->children) {
      Window* button = FindWindow(child);
      if (button->kind == ControlKind::Button && (button->style & kCsDefaultButton)) {
        UserTap(child);
        return true;
      }
    }
    // Without a default button the dialog still hears an OK command. No control is behind it, so
    // `from` stays 0.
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
  // While a message box is up, stylus input is dropped, even for a window that has captured it.
  if (MessageBoxUp()) return;
  WindowHandle capture = CaptureWindow();
  Message message;
  message.kind = kind;
  message.x = x;
  message.y = y;
  SendWindowMessage(capture ? capture : window, message);
}

}  // namespace

// --- User actions --------------------------------------------------------------------------------

void UserTap(WindowHandle control) {
  // Updates the control's own state first, then moves the focus, then tells the parent, so the
  // parent's handler already sees the new check state. Check boxes and radio buttons without
  // kCsAuto keep their state and only report the tap.
  Window* window = FindWindow(control);
  if (!window || window->role != WindowRole::Control || !detail::UserCanReach(control)) return;
  switch (window->kind) {
    case ControlKind::CheckBox:
      if (window->style & kCsAuto) CheckButton(control, !window->checked);
      break;
    case ControlKind::RadioButton:
      if (window->style & kCsAuto) {
        CheckButton(control, true);
        // Runs once the tapped button is checked and skips that button, so it is left as the only
        // checked one in its group.
        UncheckGroupSiblings(*FindWindow(control));
      }
      break;
    case ControlKind::Button:
    case ControlKind::PictureButton: break;
    case ControlKind::Text:
    case ControlKind::Picture:
      // Without kCsNotify, a tap on text or a picture neither moves the focus nor reaches the
      // parent.
      if (!(window->style & kCsNotify)) return;
      break;
    case ControlKind::Edit:
      // An edit box only takes the focus. Its parent hears from it through UserSetText's
      // kEnChange, not through kBnClicked.
      SetFocus(control);
      return;
    default: return;
  }
  SetFocus(control);
  // Kept last because the parent may destroy the control while handling the command; `window` is
  // not used afterwards.
  detail::CommandToParent(control, kBnClicked);
}

// Acts as if the user had typed `text`, so read-only and unreachable boxes ignore it. The text is
// set before kEnChange goes out, so the parent reads the new content.
void UserSetText(WindowHandle edit, std::u16string_view text) {
  Window* window = detail::ControlOfKind(edit, ControlKind::Edit);
  if (!window || window->readOnly || !detail::UserCanReach(edit)) return;
  std::u16string typed = (window->style & kCsNumber) ? FilterDigits(text) : std::u16string(text);
  // The limit counts UTF-16 units, and 0 or less means no limit. Digits are filtered first: with
  // kCsNumber and a limit of 2, "1a2b" gives "12", while cutting first would leave only "1".
  if (window->textLimit > 0 && typed.size() > static_cast<size_t>(window->textLimit)) {
    typed.resize(window->textLimit);
  }
  SetFocus(edit);
  SetWindowText(edit, typed);
  detail::CommandToParent(edit, kEnChange);
}

// Out-of-range indexes and list boxes with kCsNoSelection are ignored. A drop-down list always
// notifies its parent, a list box only with kCsNotify, and choosing the item already selected
// notifies again.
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
  // A double tap on an unselected item first sends the selection change, then kLbnDblClk; on the
  // selected item only kLbnDblClk follows.
  if (window->selectedItem != index) UserChooseItem(list, index);
  // The parent may have destroyed the list on the selection change.
  window = ListControl(list);
  // Reach is tested again because the same handler may also have hidden or disabled the list.
  if (window && (window->style & kCsNotify) && detail::UserCanReach(list)) {
    detail::CommandToParent(list, kLbnDblClk);
  }
}

void UserChooseTab(WindowHandle tabs, int index) {
  // A refused tab change stops here, so the parent is notified only after SetCurrentTab has
  // succeeded.
  if (!detail::UserCanReach(tabs) || !SetCurrentTab(tabs, index)) return;
  Notification notification;
  notification.code = kTcnSelChange;
  detail::NotifyParent(tabs, notification);
}

// Asks the parent before moving. From position 5 with delta -1, the parent gets kUdnDeltaPos while
// the position is still 5; a message result of 0 lets it become 4, and any other result leaves it
// unchanged.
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
  // Controls cannot be closed this way, and an open message box blocks closing the windows behind
  // it.
  if (!window || window->role == WindowRole::Control || MessageBoxUp()) return;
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

// Offers the key to the main window's procedure, then to the accelerator table, then to the
// dialog, stopping at the first that takes it. A running modal dialog cuts out the first two. The
// outcome is logged unless a message box swallowed the key.
bool UserKey(int key, uint32_t modifiers) {
  if (MessageBoxUp()) return false;
  bool consumed = false;
  if (Model().modalStack.empty()) {
    Message keyDown;
    keyDown.kind = MessageKind::KeyDown;
    keyDown.id = key;
    WindowHandle main = MainWindow();
    consumed = main && SendWindowMessage(main, keyDown);
    if (!consumed && main && Model().accelerators) {
      for (const AcceleratorEntry& entry : Model().accelerators->entries) {
        // Modifiers must match exactly: control with shift (3) does not trigger an entry for
        // control alone (1).
        if (entry.key == key && entry.modifiers == modifiers) {
          const MenuItem* item = MenuBarItem(entry.command);
          // A grayed menu item disables its shortcut too, and the key then goes on to the dialog
          // unconsumed. A command with no menu item is still sent.
          if (item != nullptr && item->grayed) break;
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
  // KeyDialog is asked only now, so a dialog the main window opened or closed while declining the
  // key is taken into account.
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

// Only sets a flag and messages no window; repeated calls do not add up.
void UserTapScreen() { Model().pendingTap = true; }

}  // namespace platform
