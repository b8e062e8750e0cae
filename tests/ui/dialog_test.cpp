// Dialogs built from templates: modal ones run by the scripted user, modeless ones created and
// destroyed by their owner, and procedures that end or destroy their own dialog.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/dialog_template.h"
#include "platform/ui/ui_tree_view.h"
#include "ui_test_fixture.h"

using namespace platform;

namespace {

constexpr int kEditId = 1001;
constexpr int kCheckId = 1002;
constexpr int kGenreId = 1003;
constexpr int kFirstRadioId = 1004;
constexpr int kSecondRadioId = 1005;
constexpr int kLabelId = 1006;

// The order matters to the tests: the edit comes first, so it gets the initial focus and is the
// first control reported as destroyed. kCsNumber is what makes the edit drop the letter from
// "12a3".
constexpr ControlTemplate kControls[] = {
    {kEditId, ControlKind::Edit, u"", 10, 10, 100, 16, kCsNumber},
    {kCheckId, ControlKind::CheckBox, u"Net", 10, 30, 60, 16, kCsAuto},
    {kGenreId, ControlKind::DropDownList, u"", 10, 50, 120, 80, kCsSorted},
    {kFirstRadioId, ControlKind::RadioButton, u"Date", 10, 70, 60, 16, kCsAuto | kCsGroup},
    {kSecondRadioId, ControlKind::RadioButton, u"Alpha", 80, 70, 60, 16, kCsAuto},
    {kLabelId, ControlKind::Text, u"Track:", 10, 90, 60, 16, kCsRight},
    {kIdOk, ControlKind::Button, u"OK", 10, 110, 50, 20, kCsDefaultButton},
    {kIdCancel, ControlKind::Button, u"Cancel", 70, 110, 50, 20},
};
// Scripts and the log refer to the dialog by its number, 900. With kDsFullScreen the window takes
// the full-screen rectangle, whatever size is given here.
constexpr DialogTemplate kDialog{900, u"Test", kDsFullScreen | kDsDoneButton, 0, 0, 240, 294,
                                 u"Tahoma", 8, kControls};

// Holds copies of what the controls contained, because the controls themselves are gone once the
// modal call returns.
struct Collected {
  std::u16string number;
  bool checked = false;
  std::u16string genre;
  bool secondRadio = false;
  int initParam = 0;
  std::vector<int> commands;
};

// The procedure of dialog 900: fills the genres on Init, collects the controls on OK.
WindowProc CollectingProc(Collected& out) {
  // The procedure keeps a reference to the caller's Collected, which therefore has to outlive the
  // dialog.
  return [&out](WindowHandle dialog, const Message& message) {
    switch (message.kind) {
      case MessageKind::Init:
        out.initParam = static_cast<int>(message.param);
        for (const char16_t* genre : {u"Rock", u"  None", u"blues", u"Alt"}) {
          // The list must be filled during Init, before the script runs; a step that chooses a
          // genre fails if the line is not there.
          AddListString(DialogItem(dialog, kGenreId), genre);
        }
        return true;
      case MessageKind::Command:
        // Recorded before the id is examined, so commands from other controls are kept too and a
        // test can check which command came last.
        out.commands.push_back(message.id);
        if (message.id == kIdOk) {
          out.number = ItemText(dialog, kEditId);
          out.checked = IsButtonChecked(DialogItem(dialog, kCheckId));
          out.genre = ItemText(dialog, kGenreId);
          out.secondRadio = IsButtonChecked(DialogItem(dialog, kSecondRadioId));
          // The second argument becomes the result of the modal call: 1 for OK here, 0 for Cancel
          // below. The controls are read first, while they still exist.
          EndDialog(dialog, 1);
        } else if (message.id == kIdCancel) {
          EndDialog(dialog, 0);
        }
        return true;
      // False leaves the message to the default handling. For a Close that means a Cancel command,
      // which comes back to this procedure and ends the dialog with 0.
      default: return false;
    }
  };
}

// The fixture resets the model before and after each test, so the counts and logs checked below
// start from nothing.
class DialogTest : public UiTest {};

TEST_F(DialogTest, ScriptedUserFillsControlsAndTapsOk) {
  Collected out;
  // The script has to be queued before the dialog opens, since the modal call does not return
  // until the dialog has ended. "BLUES" picks the line "blues": case is ignored when a line is
  // chosen.
  ScriptDialog(900, {SetTextAction(kEditId, u"12a3"), CheckAction(kCheckId),
                     ChooseItemAction(kGenreId, u"BLUES"), TapAction(kSecondRadioId),
                     TapAction(kIdOk), TapAction(kIdCancel)});
  int result = RunModalDialogFromTemplate(kDialog, 0, CollectingProc(out), 42);

  EXPECT_EQ(result, 1);
  EXPECT_EQ(out.initParam, 42);
  EXPECT_EQ(test::Printable(out.number), "123");  // digits only
  EXPECT_TRUE(out.checked);
  EXPECT_EQ(test::Printable(out.genre), "blues");
  EXPECT_TRUE(out.secondRadio);
  // The script stops once the dialog has ended: the later Cancel tap never arrives.
  EXPECT_EQ(out.commands.back(), kIdOk);
  EXPECT_EQ(DialogsOpened(), std::vector<int>{900});
  ASSERT_FALSE(UiEventLog().empty());
  EXPECT_EQ(UiEventLog().back().kind, UiEventKind::WindowDestroyed);
}

// Without a focus named by Init the first edit has it; Escape taps Cancel.
TEST_F(DialogTest, TheFirstEditHasTheFocusAndEscapeIsCancel) {
  Collected out;
  WindowHandle focused = 0;
  WindowHandle edit = 0;
  // Both handles are taken while the dialog is up, as neither control can be looked up after the
  // modal call returns.
  ScriptDialog(900, {RunAction([&](WindowHandle dialog) {
                       focused = FocusedControl(dialog);
                       edit = DialogItem(dialog, kEditId);
                     }),
                     KeyAction(kKeyEscape)});
  EXPECT_EQ(RunModalDialogFromTemplate(kDialog, 0, CollectingProc(out)), 0);
  EXPECT_EQ(focused, edit);
  EXPECT_EQ(out.commands, std::vector<int>{kIdCancel});
}

// While a message box is up the user reaches nothing below it: keys, taps and the close box
// of the dialog under it do nothing.
TEST_F(DialogTest, NothingBelowAMessageBoxActsWhileItIsUp) {
  class UserUnderTheBox : public MessageBackend {
   public:
    // Holds a reference to the handle, not a copy, because the backend is built before the dialog
    // exists. The script fills the variable in just before it opens the box.
    explicit UserUnderTheBox(WindowHandle& dialog) : dialog_(dialog) {}
    int ShowMessageBox(std::u16string_view, std::u16string_view, uint32_t) override {
      // If Return were taken, Escape would not be tried, but the result would be true and the test
      // would fail all the same. False therefore proves that both keys were refused.
      taken = UserKey(kKeyReturn) || UserKey(kKeyEscape);
      UserTap(DialogItem(dialog_, kIdOk));
      UserClose(dialog_);
      return kIdOk;
    }
    // Starts as true so that the test also fails if the box is never shown.
    bool taken = true;

   private:
    WindowHandle& dialog_;
  };
  Collected out;
  WindowHandle dialog = 0;
  auto backend = std::make_unique<UserUnderTheBox>(dialog);
  // Ownership moves to the model on the next line, so this plain pointer is the way to read the
  // result. It must not be used after the backend is replaced at the end of the test.
  UserUnderTheBox* user = backend.get();
  InstallMessageBackend(std::move(backend));
  ScriptDialog(900, {RunAction([&](WindowHandle shown) {
                       dialog = shown;
                       MessageBox(u"Save it now?", u"Marrowtune", kMbOkCancel);
                     }),
                     EndAction(5)});
  EXPECT_EQ(RunModalDialogFromTemplate(kDialog, 0, CollectingProc(out)), 5);
  EXPECT_FALSE(user->taken);
  // EndAction ends the dialog without a command. An empty list therefore shows that neither the OK
  // tap nor the close box, which would have led to Cancel, got through.
  EXPECT_TRUE(out.commands.empty());
  InstallMessageBackend(nullptr);
}

// On a larger screen a full-screen dialog grows, its spanning, right-edge and centred controls
// with it; back at 240 by 320 every control is where the template puts it.
TEST_F(DialogTest, AFullScreenDialogLaysOutForTheScreen) {
  // Each control stands for one layout rule. The text and the list span the width, GO ends at the
  // right edge (190 + 46 = 236), and Cancel is centred, with 85 free on both sides of its 70. The
  // edit and OK keep their left position, and the two lower buttons sit below the list.
  static constexpr ControlTemplate kGrowing[] = {
      {1, ControlKind::Text, u"Wide", 4, 4, 232, 14},
      {2, ControlKind::Button, u"GO", 190, 24, 46, 20},
      {3, ControlKind::ListBox, u"", 4, 50, 232, 150},
      {4, ControlKind::Button, u"OK", 40, 210, 70, 22},
      {5, ControlKind::Edit, u"", 10, 24, 100, 16},
      {6, ControlKind::Button, u"Cancel", 85, 236, 70, 22},
  };
  static constexpr DialogTemplate kFull{901, u"Grow", kDsFullScreen, 0, 0, 240, 268, u"Tahoma",
                                        8, kGrowing};
  auto rects = [](WindowHandle dialog) {
    std::vector<std::vector<int>> all;
    for (int id = 1; id <= 6; ++id) {
      Rect r = WindowRect(DialogItem(dialog, id));
      all.push_back({r.x, r.y, r.width, r.height});
    }
    return all;
  };
  auto idle = [](WindowHandle, const Message&) { return false; };
  WindowHandle dialog = CreateDialogFromTemplate(kFull, 0, idle);
  // Taken before the screen changes, so the last comparison can show that growing and shrinking
  // leaves no drift.
  const auto handheld = rects(dialog);
  SetScreenSize(480, 640);
  EXPECT_EQ(WindowRect(dialog).width, 480);
  EXPECT_EQ(WindowRect(dialog).height, 588);
  // The screen gains 240 in width and 320 in height. The list grows from 232 by 150 to 472 by 470,
  // GO moves from x 190 to 430, and Cancel is centred again at (480 - 70) / 2 = 205. Controls
  // above or beside the list's top keep their y, while OK, below it, moves from 210 to 530.
  const std::vector<std::vector<int>> vga = {
      {4, 4, 472, 14},  {430, 24, 46, 20},  {4, 50, 472, 470},
      {40, 530, 70, 22}, {10, 24, 100, 16}, {205, 556, 70, 22}};
  EXPECT_EQ(rects(dialog), vga);
  // Covers layout at creation, which must give the same places as resizing a dialog that already
  // exists.
  WindowHandle later = CreateDialogFromTemplate(kFull, 0, idle);
  EXPECT_EQ(rects(later), vga) << "made on the larger screen";
  SetScreenSize(240, 320);
  EXPECT_EQ(rects(dialog), handheld);
  DestroyWindow(later);
  DestroyWindow(dialog);
}

TEST_F(DialogTest, UnscriptedDialogIsClosedAndCountsAsCancel) {
  Collected out;
  EXPECT_EQ(RunModalDialogFromTemplate(kDialog, 0, CollectingProc(out)), 0);
  // Close is left to the default handling, which sends Cancel.
  EXPECT_EQ(out.commands, std::vector<int>{kIdCancel});
  EXPECT_EQ(UnscriptedDialogCount(), 1);

  // A procedure that ignores everything still gets its dialog ended, with Cancel.
  auto deaf = [](WindowHandle, const Message&) { return true; };
  // The procedure claims to have handled the Close, so no Cancel command results and nothing calls
  // EndDialog. The result is then kIdCancel itself, not the 0 that CollectingProc passes.
  EXPECT_EQ(RunModalDialogFromTemplate(kDialog, 0, deaf), kIdCancel);
}

TEST_F(DialogTest, ScriptsAreUsedOncePerOpeningInOrder) {
  // Scripts for the same number form a queue: the first opening takes the one ending with 7, the
  // second the one ending with 8.
  ScriptDialog(900, {EndAction(7)});
  ScriptDialog(900, {EndAction(8)});
  auto proc = [](WindowHandle, const Message&) { return false; };
  EXPECT_EQ(RunModalDialogFromTemplate(kDialog, 0, proc), 7);
  EXPECT_EQ(RunModalDialogFromTemplate(kDialog, 0, proc), 8);
  EXPECT_EQ(UnscriptedDialogCount(), 0);

  // An opening that ends itself during Init uses up its script all the same.
  ScriptDialog(900, {EndAction(9)});
  ScriptDialog(900, {EndAction(10)});
  auto endsAtInit = [](WindowHandle dialog, const Message& message) {
    if (message.kind == MessageKind::Init) EndDialog(dialog, 3);
    return true;
  };
  EXPECT_EQ(RunModalDialogFromTemplate(kDialog, 0, endsAtInit), 3);
  // The opening that ended in Init used up the script ending with 9, although none of its steps
  // ran, so this one gets 10. The next opening finds the queue empty and counts as unscripted,
  // even though it ends itself.
  EXPECT_EQ(RunModalDialogFromTemplate(kDialog, 0, proc), 10);
  EXPECT_EQ(RunModalDialogFromTemplate(kDialog, 0, endsAtInit), 3);
  EXPECT_EQ(UnscriptedDialogCount(), 1);
}

TEST_F(DialogTest, ScriptedDoubleTapOnAResultLine) {
  // As in Find: a double tap on a line of a notifying list box acts on the selected line.
  static constexpr ControlTemplate kResults[] = {
      {1069, ControlKind::ListBox, u"", 4, 82, 232, 126, kCsNotify}};
  // The copy keeps number 900, so scripts for 900 still apply, and only the controls are replaced.
  // The array is static, so it outlasts the dialogs that use it.
  DialogTemplate withResults = kDialog;
  withResults.controls = kResults;
  auto proc = [](WindowHandle dialog, const Message& message) {
    WindowHandle results = DialogItem(dialog, 1069);
    if (message.kind == MessageKind::Init) {
      for (const char16_t* line : {u"Beat It [Thriller]", u"Beatles"}) AddListString(results, line);
    }
    // The notification code has to be tested as well as the id, since a list box can send commands
    // for other reasons, such as a changed selection.
    if (message.kind == MessageKind::Command && message.id == 1069 && message.code == kLbnDblClk) {
      EndDialog(dialog, 100 + ListSelection(results));
    }
    return true;
  };
  ScriptDialog(900, {DoubleTapItemAction(1069, u"beatles")});
  // The list is not sorted, so "Beatles" stays at index 1 and the result is 100 + 1. The second
  // script names the line by its index, 0, and gives 100.
  EXPECT_EQ(RunModalDialogFromTemplate(withResults, 0, proc), 101);
  ScriptDialog(900, {DoubleTapItemAction(1069, 0)});
  EXPECT_EQ(RunModalDialogFromTemplate(withResults, 0, proc), 100);
}

TEST_F(DialogTest, TitleBarOkAndFailedStepsReachTheLog) {
  // This procedure adds no genres, so choosing "Jazz" must fail. The failure is logged and the
  // script goes on to the OK tap, which is why the dialog still ends with 5.
  ScriptDialog(900, {ChooseItemAction(kGenreId, u"Jazz"), TapAction(kIdOk)});
  // Without an OK control, the tap on 1 is the title bar's OK button.
  static constexpr ControlTemplate kOnlyList[] = {
      {kGenreId, ControlKind::DropDownList, u"", 0, 0, 100, 80, kCsSorted}};
  DialogTemplate withoutButtons = kDialog;
  withoutButtons.controls = kOnlyList;
  auto proc = [](WindowHandle dialog, const Message& message) {
    if (message.kind == MessageKind::Command && message.id == kIdOk) EndDialog(dialog, 5);
    return message.kind == MessageKind::Command;
  };
  EXPECT_EQ(RunModalDialogFromTemplate(withoutButtons, 0, proc), 5);
  bool failed = false;
  for (const UiEvent& event : UiEventLog()) {
    if (event.kind == UiEventKind::ScriptStepFailed) {
      failed = true;
      EXPECT_EQ(event.number, 900);
      EXPECT_EQ(event.value, 0);
    }
  }
  EXPECT_TRUE(failed);
}

TEST_F(DialogTest, DisabledControlsAndDialogsRefuseTheUser) {
  Collected out;
  // RunAction acts as the program and still works on a disabled dialog, while the steps between
  // act as the user and are refused. The edit itself stays enabled, so its refusal comes from the
  // disabled dialog around it. The dialog must be enabled again before the OK tap, or that would
  // be refused too.
  ScriptDialog(900, {RunAction([](WindowHandle dialog) {
                       EnableWindow(DialogItem(dialog, kCheckId), false);
                     }),
                     CheckAction(kCheckId), RunAction([](WindowHandle dialog) {
                       EnableWindow(dialog, false);
                     }),
                     SetTextAction(kEditId, u"5"), RunAction([](WindowHandle dialog) {
                       EnableWindow(dialog, true);
                     }),
                     TapAction(kIdOk)});
  EXPECT_EQ(RunModalDialogFromTemplate(kDialog, 0, CollectingProc(out)), 1);
  EXPECT_FALSE(out.checked);
  EXPECT_TRUE(out.number.empty());
}

TEST_F(DialogTest, ModelessDialogLivesUntilItsOwnerDestroysIt) {
  std::vector<MessageKind> seen;
  auto proc = [&seen](WindowHandle, const Message& message) {
    seen.push_back(message.kind);
    return true;
  };
  WindowHandle dialog = CreateDialogFromTemplate(kDialog, 0, proc, 3);
  ASSERT_TRUE(IsWindow(dialog));
  EXPECT_FALSE(IsWindowVisible(dialog));  // no kDsVisible: shown by its owner
  EXPECT_EQ(WindowRect(dialog), FullScreenRect());
  // Looked up now because the dialog cannot be asked for its controls once it is destroyed; the
  // handle is needed later to show that the label went with it.
  WindowHandle label = DialogItem(dialog, kLabelId);
  EXPECT_EQ(test::Printable(WindowText(label)), "Track:");
  ShowWindow(dialog, true);
  EXPECT_TRUE(IsWindowVisible(dialog));

  DestroyWindow(dialog);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_FALSE(IsWindow(label));
  // Calls on a dead handle are harmless and report failure by their result: 0 for the lookup,
  // false for the setter.
  EXPECT_EQ(DialogItem(dialog, kLabelId), 0u);
  EXPECT_TRUE(SetItemText(dialog, kLabelId, u"x") == false);
  // Showing the dialog sends its procedure no message, so Init and Destroy are all that it sees.
  EXPECT_EQ(seen, (std::vector<MessageKind>{MessageKind::Init, MessageKind::Destroy}));
  // A later window never takes the old handle.
  EXPECT_NE(CreateDialogFromTemplate(kDialog, 0, proc), dialog);
}

TEST_F(DialogTest, ProcedureMayDestroyItsOwnDialogWhileHandlingATap) {
  bool destroyedInside = false;
  auto proc = [&](WindowHandle dialog, const Message& message) {
    if (message.kind == MessageKind::Command && message.id == kIdOk) {
      DestroyWindow(dialog);
      // This writes through the lambda's captures after its own window is gone, so the model has
      // to keep the running procedure alive until it returns.
      destroyedInside = !IsWindow(dialog);
    }
    return true;
  };
  WindowHandle dialog = CreateDialogFromTemplate(kDialog, 0, proc);
  ShowWindow(dialog, true);
  UserTap(DialogItem(dialog, kIdOk));
  EXPECT_TRUE(destroyedInside);
}

TEST_F(DialogTest, DialogsFromInstalledTemplatesAndMissingOnes) {
  static constexpr DialogTemplate kInstalled[] = {kDialog};
  // The calls below look a template up by number. 901 is not in the set, so the modal call answers
  // -1 and the creating call a zero handle.
  InstallResources({kInstalled});
  ScriptDialog(900, {EndAction(4)});
  auto proc = [](WindowHandle, const Message&) { return false; };
  EXPECT_EQ(RunModalDialog(900, 0, proc), 4);
  EXPECT_EQ(RunModalDialog(901, 0, proc), -1);
  EXPECT_EQ(CreateDialogWindow(901, 0, proc), 0u);
  InstallResources({});
}

TEST_F(DialogTest, NestedModalDialogsEachRunTheirOwnScript) {
  static constexpr DialogTemplate kInner{901, u"Inner", 0, 0, 0, 200, 100};
  std::vector<int> order;
  // Scripts are matched by dialog number, so it does not matter that the inner dialog's script is
  // queued before the outer one's.
  ScriptDialog(901, {EndAction(2)});
  ScriptDialog(900, {RunAction([&](WindowHandle dialog) {
                       // The inner dialog runs to its end inside one step of the outer script. Its
                       // 2 is therefore stored before the outer script reaches its EndAction and
                       // yields 9.
                       order.push_back(RunModalDialogFromTemplate(
                           kInner, dialog, [](WindowHandle, const Message&) { return false; }));
                     }),
                     EndAction(9)});
  order.push_back(
      RunModalDialogFromTemplate(kDialog, 0, [](WindowHandle, const Message&) { return false; }));
  EXPECT_EQ(order, (std::vector<int>{2, 9}));
  EXPECT_EQ(DialogsOpened(), (std::vector<int>{900, 901}));
}

// A backend that records what the model tells it and plays the user itself.
class RecordingBackend final : public UiBackend {
 public:
  void WindowCreated(WindowHandle handle) override { events.push_back("created " + Id(handle)); }
  void WindowDestroyed(WindowHandle handle) override {
    events.push_back("destroyed " + Id(handle));
  }
  // Other kinds of change are left out, which keeps the event list down to what the test compares
  // by position.
  void WindowChanged(WindowHandle handle, Change change, int64_t) override {
    if (change == Change::Text) events.push_back("text " + Id(handle));
    if (change == Change::Redraw) events.push_back("redraw " + Id(handle));
  }
  // Takes the place of the message loop. The tap is handled before it returns, so EndDialog has
  // already been called when the model gets control back.
  void RunModal(WindowHandle dialog) override {
    events.push_back("modal " + Id(dialog));
    UserTap(DialogItem(dialog, kIdOk));
  }
  void RunMessageLoop() override {}
  bool PollTap() override { return false; }
  bool IsKeyDown(int) override { return false; }

  std::vector<std::string> events;

 private:
  // For a dialog the id is its template number, hence "created 900". It is also asked for in
  // WindowDestroyed, so the handle must still answer during that call.
  static std::string Id(WindowHandle handle) { return std::to_string(ControlId(handle)); }
};

TEST_F(DialogTest, AnInstalledBackendRendersTheRecordsAndRunsTheModalLoop) {
  auto owned = std::make_unique<RecordingBackend>();
  RecordingBackend* backend = owned.get();
  InstallUiBackend(std::move(owned));
  auto proc = [](WindowHandle dialog, const Message& message) {
    if (message.kind == MessageKind::Init) SetItemText(dialog, kLabelId, u"Title:");
    if (message.kind == MessageKind::Command && message.id == kIdOk) {
      // The pair must yield a single "redraw 900": turning redraw off is not reported as a Redraw
      // change, turning it back on is.
      SetRedraw(dialog, false);
      SetRedraw(dialog, true);
      EndDialog(dialog, 3);
    }
    return true;
  };
  EXPECT_EQ(RunModalDialogFromTemplate(kDialog, 0, proc), 3);
  // A copy, because the model owns the backend and the next line replaces it.
  std::vector<std::string> events = backend->events;
  InstallUiBackend(nullptr);
  // The dialog is announced with its controls before Init changes them; controls go first.
  ASSERT_GE(events.size(), 5u);
  EXPECT_EQ(events[0], "created 900");
  EXPECT_EQ(events[1], "text 1006");
  EXPECT_EQ(events[2], "modal 900");
  EXPECT_EQ(events[3], "redraw 900");
  EXPECT_EQ(events[4], "destroyed 1001");
  EXPECT_EQ(events.back(), "destroyed 900");
}

}  // namespace
