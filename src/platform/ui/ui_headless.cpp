/*
 * Stands in for the user where nothing is drawn: modal dialogs are driven by queued scripts, and
 * the stop check and key state are answered from values set beforehand. Opening a modal dialog
 * reaches RunScript, which takes the next script for that dialog's number, performs its steps
 * through the User... functions and then makes sure the dialog ends. Scripts, schedules, held keys
 * and the event log share one static state, so scripts must be queued before the dialog opens.
 * ResetHeadless puts all of it back to its initial values.
 */
#include "platform/ui/ui_headless.h"

#include <deque>
#include <map>
#include <set>

#include "platform/io_pool.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_internal.h"

namespace platform {
namespace {

struct HeadlessState {
  // Keyed by dialog number; each opening takes the script at the front of its queue.
  std::map<int, std::deque<std::vector<ScriptAction>>> scripts;
  int unscripted = 0;
  std::multiset<int> tapsAtPoll;  // poll numbers that see a tap
  std::multimap<int, std::function<void()>> actionsAtPoll;
  // Counts up with each PollTap. The two schedules above hold absolute values of this counter, not
  // distances from now.
  int polls = 0;
  std::set<int> heldKeys;
  std::vector<UiEvent> log;
};

HeadlessState& State() {
  static HeadlessState state;
  return state;
}

// Looks the handle up afresh each time, since a step may have destroyed the window as well as
// ended the dialog.
bool DialogRunning(WindowHandle dialog) {
  Window* window = FindWindow(dialog);
  return window && !window->ended;
}

// Runs one step; false when it could not be done (no such control or item).
bool RunStep(WindowHandle dialog, const ScriptAction& action) {
  WindowHandle control = DialogItem(dialog, action.control);
  // A disabled or hidden control cannot be reached by the user: the step fails.
  if (control && !detail::UserCanReach(control)) return false;
  switch (action.step) {
    case ScriptStep::SetText:
      if (!control) return false;
      UserSetText(control, action.text);
      return true;
    case ScriptStep::Check:
      if (!control) return false;
      // Tapped only when the state differs, because tapping a check box that is already right
      // could turn it over.
      if (IsButtonChecked(control) != (action.value != 0)) UserTap(control);
      return true;
    case ScriptStep::ChooseItem:
    case ScriptStep::DoubleTapItem: {
      if (!control) return false;
      // A non-empty text takes precedence over the index. The shorthands that take a text pass -1
      // as the index, so an empty text fails the range check below instead of choosing item 0.
      int index = action.text.empty() ? action.value : FindListStringExact(control, action.text);
      if (index < 0 || index >= ListCount(control)) return false;
      if (action.step == ScriptStep::ChooseItem) {
        UserChooseItem(control, index);
      } else {
        UserDoubleTapListBoxItem(control, index);
      }
      return true;
    }
    case ScriptStep::ChooseTab:
      if (!control || action.value < 0 || action.value >= TabCount(control)) return false;
      UserChooseTab(control, action.value);
      return true;
    case ScriptStep::Tap:
      // A real control with the id comes first; the bare command is sent only for OK and Cancel,
      // and a tap on any other id that is not found fails the step.
      if (control) {
        UserTap(control);
      } else if (action.control == kIdOk || action.control == kIdCancel) {
        // The title bar's OK button and the Cancel key have no control of their own.
        Message command;
        command.kind = MessageKind::Command;
        command.id = action.control;
        SendWindowMessage(dialog, command);
      } else {
        return false;
      }
      return true;
    case ScriptStep::Key: UserKey(action.value); return true;
    case ScriptStep::Close: UserClose(dialog); return true;
    case ScriptStep::End: EndDialog(dialog, action.value); return true;
    case ScriptStep::Run:
      if (action.run) action.run(dialog);
      return true;
  }
  return false;
}

// The script of this opening of dialog `number` (empty, and counted, when there is none).
std::vector<ScriptAction> TakeScript(int number) {
  auto& scripts = State().scripts[number];
  std::vector<ScriptAction> script;
  if (scripts.empty()) {
    ++State().unscripted;
  } else {
    script = std::move(scripts.front());
    scripts.pop_front();
  }
  return script;
}

void RunScript(WindowHandle dialog) {
  // Read before any step runs, because the window may be gone by the time a failed step is logged
  // under this number.
  int number = FindWindow(dialog)->id;
  std::vector<ScriptAction> script = TakeScript(number);
  for (size_t step = 0; step < script.size() && DialogRunning(dialog); ++step) {
    // A failed step is logged with its zero-based place and the script carries on with the next
    // one.
    if (!RunStep(dialog, script[step])) {
      detail::LogEvent(UiEventKind::ScriptStepFailed, number, static_cast<int>(step));
    }
    // Delivers what the step posted, so that the next step, and the check whether the dialog still
    // runs, see its effects.
    DispatchPostedMessages();
  }
  // A modal opening must not be left waiting for a user who never comes. The close request gives
  // the dialog's own procedure the chance to end it; EndDialog follows only if it is still
  // running.
  if (DialogRunning(dialog)) UserClose(dialog);
  if (DialogRunning(dialog)) EndDialog(dialog, kIdCancel);
}

class HeadlessUiBackend final : public UiBackend {
 public:
  void RunModal(WindowHandle dialog) override { RunScript(dialog); }
  // Returns after handling the posted messages, as there is no further input to wait for.
  void RunMessageLoop() override { DispatchPostedMessages(); }
  bool PollTap() override {
    auto& state = State();
    ++state.polls;
    // Searches again after each action, since the action may itself schedule more or poll, which
    // moves the counter. Actions run before the tap is looked up, so one of them can still
    // schedule for a later poll.
    for (auto action = state.actionsAtPoll.find(state.polls); action != state.actionsAtPoll.end();
         action = state.actionsAtPoll.find(state.polls)) {
      // Taken out of the schedule before it runs, so a poll made from inside the action cannot
      // find and run it a second time.
      std::function<void()> run = std::move(action->second);
      state.actionsAtPoll.erase(action);
      CountOutsideTurn();
      run();
    }
    auto at = state.tapsAtPoll.find(state.polls);
    if (at == state.tapsAtPoll.end()) return false;
    state.tapsAtPoll.erase(at);
    return true;
  }
  bool IsKeyDown(int key) override { return State().heldKeys.count(key) != 0; }
};

}  // namespace

ScriptAction SetTextAction(int control, std::u16string_view text) {
  return {ScriptStep::SetText, control, std::u16string(text), 0, {}};
}

ScriptAction CheckAction(int control, bool checked) {
  return {ScriptStep::Check, control, {}, checked ? 1 : 0, {}};
}

ScriptAction ChooseItemAction(int control, std::u16string_view text) {
  return {ScriptStep::ChooseItem, control, std::u16string(text), -1, {}};
}

ScriptAction ChooseItemAction(int control, int index) {
  return {ScriptStep::ChooseItem, control, {}, index, {}};
}

ScriptAction DoubleTapItemAction(int control, std::u16string_view text) {
  return {ScriptStep::DoubleTapItem, control, std::u16string(text), -1, {}};
}

ScriptAction DoubleTapItemAction(int control, int index) {
  return {ScriptStep::DoubleTapItem, control, {}, index, {}};
}

ScriptAction ChooseTabAction(int control, int index) {
  return {ScriptStep::ChooseTab, control, {}, index, {}};
}

ScriptAction TapAction(int control) { return {ScriptStep::Tap, control, {}, 0, {}}; }

ScriptAction KeyAction(int key) { return {ScriptStep::Key, 0, {}, key, {}}; }

ScriptAction CloseAction() { return {ScriptStep::Close, 0, {}, 0, {}}; }

ScriptAction EndAction(int result) { return {ScriptStep::End, 0, {}, result, {}}; }

ScriptAction RunAction(std::function<void(WindowHandle dialog)> run) {
  return {ScriptStep::Run, 0, {}, 0, std::move(run)};
}

void ScriptDialog(int number, std::vector<ScriptAction> actions) {
  State().scripts[number].push_back(std::move(actions));
}

// Leaves the count of unscripted openings as it is; only ResetHeadless sets that back to zero.
void ClearDialogScripts() { State().scripts.clear(); }

int UnscriptedDialogCount() { return State().unscripted; }

// PollTap raises the counter before looking, so with 5 polls done ScheduleTap(2) stores 7 and the
// second call from now sees it. Zero or a negative n is raised to 1, because the current number
// has already been polled and would not come up again.
void ScheduleTap(int n) { State().tapsAtPoll.insert(State().polls + std::max(n, 1)); }

void ScheduleAtPoll(int n, std::function<void()> action) {
  State().actionsAtPoll.emplace(State().polls + std::max(n, 1), std::move(action));
}

int PollCount() { return State().polls; }

void SetKeyHeld(int key, bool held) {
  if (held) {
    State().heldKeys.insert(key);
  } else {
    State().heldKeys.erase(key);
  }
}

int FireAllTimers() {
  // Working from a copy also means that a timer set by one of these procedures waits for the next
  // call. Only timers for which FireTimer returns true are counted.
  std::vector<Timer> live = Timers();  // a timer procedure may kill or set timers
  int fired = 0;
  for (const Timer& timer : live) fired += FireTimer(timer.window, timer.id) ? 1 : 0;
  return fired;
}

const std::vector<UiEvent>& UiEventLog() { return State().log; }

void ClearUiEventLog() { State().log.clear(); }

// Built from the event log, so openings from before the last ClearUiEventLog are not included.
std::vector<int> DialogsOpened() {
  std::vector<int> numbers;
  for (const UiEvent& event : State().log) {
    if (event.kind == UiEventKind::DialogOpened) numbers.push_back(event.number);
  }
  return numbers;
}

std::vector<Cursor> CursorChanges() {
  std::vector<Cursor> cursors;
  for (const UiEvent& event : State().log) {
    if (event.kind == UiEventKind::Cursor) cursors.push_back(static_cast<Cursor>(event.value));
  }
  return cursors;
}

namespace detail {

void LogEvent(UiEventKind kind, int number, int value) {
  State().log.push_back({kind, number, value});
}

// Uses up one opening's script without running it, keeping later scripts in step with later
// openings. As in RunScript, finding none adds to the unscripted count.
void SkipDialogScript(int number) { TakeScript(number); }

std::unique_ptr<UiBackend> MakeHeadlessBackend() { return std::make_unique<HeadlessUiBackend>(); }

// Assigns over the static object, which also drops pending taps and actions and starts the poll
// count at zero again.
void ResetHeadless() { State() = HeadlessState{}; }

}  // namespace detail
}  // namespace platform
