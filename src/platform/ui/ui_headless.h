#pragma once
// The headless backend: nothing is drawn. Tests and the command line script the user: a
// scripted user for each modal dialog, taps for the stop check, keys held, timers fired on
// demand; and every dialog, cursor change and timer is logged for tests to read.
// (Message boxes are scripted in message_box.h.)

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/ui_types.h"

namespace platform {

enum class ScriptStep : uint8_t {
  SetText,      // UserSetText on `control` with `text`
  Check,        // a check box or radio button tapped until it shows `value` (1 checked, 0 not)
  ChooseItem,   // UserChooseItem on `control`: the item whose text is `text`, else index `value`
  ChooseTab,    // UserChooseTab on `control` with index `value`
  Tap,          // UserTap on `control` (buttons: OK 1, Cancel 2, ...)
  Key,          // UserKey with key `value`
  Close,        // UserClose: the Done button or close box
  End,          // EndDialog with result `value`
  Run,          // `run` with the dialog, for anything else (tree and list taps ...)
  DoubleTapItem,  // UserDoubleTapListBoxItem on `control`: found as for ChooseItem
};

struct ScriptAction {
  ScriptStep step = ScriptStep::Tap;
  int control = 0;
  std::u16string text;
  int value = 0;
  std::function<void(WindowHandle dialog)> run;
};

// Shorthands.
ScriptAction SetTextAction(int control, std::u16string_view text);
ScriptAction CheckAction(int control, bool checked = true);
ScriptAction ChooseItemAction(int control, std::u16string_view text);
ScriptAction ChooseItemAction(int control, int index);
ScriptAction DoubleTapItemAction(int control, std::u16string_view text);
ScriptAction DoubleTapItemAction(int control, int index);
ScriptAction ChooseTabAction(int control, int index);
ScriptAction TapAction(int control);
ScriptAction KeyAction(int key);
ScriptAction CloseAction();
ScriptAction EndAction(int result);
ScriptAction RunAction(std::function<void(WindowHandle dialog)> run);

// The next modal opening of dialog `number` runs these actions after its Init, in order,
// stopping once the dialog has ended. Scripts of one number are used once each, in order. A
// modal dialog left running when its script (or the absence of one) is done gets Close, and
// if its procedure does not end it then, it ends with kIdCancel.
void ScriptDialog(int number, std::vector<ScriptAction> actions);
void ClearDialogScripts();
// Modal openings that found no script of their own.
int UnscriptedDialogCount();

// The `n`th stop-check poll from now (1: the next one) sees a tap.
void ScheduleTap(int n = 1);
// The `n`th stop-check poll from now runs `action` first (something the user does meanwhile,
// such as closing the window).
void ScheduleAtPoll(int n, std::function<void()> action);
int PollCount();
// The key as held (IsKeyDown) until released.
void SetKeyHeld(int key, bool held);
// Fires every live timer once; returns how many fired.
int FireAllTimers();

enum class UiEventKind : uint8_t {
  DialogOpened,    // number: template number, value: 1 modal, 0 modeless
  DialogEnded,     // number: template number, value: result (modal dialogs)
  WindowDestroyed, // number: template number (dialogs only)
  Cursor,          // value: the new Cursor
  TimerSet,        // number: timer id, value: interval
  TimerKilled,     // number: timer id
  TimerFired,      // number: timer id
  Key,             // number: key code, value: 1 when consumed
  MenuBarCreated,  // number: bitmap
  MenuBarDestroyed,
  ScriptStepFailed,  // number: dialog template number, value: the step's place in its script
};

struct UiEvent {
  UiEventKind kind;
  int number = 0;
  int value = 0;
};

const std::vector<UiEvent>& UiEventLog();
void ClearUiEventLog();
// Template numbers of the dialogs opened, in order (modal and modeless).
std::vector<int> DialogsOpened();
// Cursor changes in order.
std::vector<Cursor> CursorChanges();

}  // namespace platform
