// The small controls: lists, tabs, progress bars, up-downs, edits, buttons; and the model's
// cursor, timers, stop-check poll, keys and the message boxes around the current page.

#include <string>
#include <vector>

#include "platform/ui/ui_tree_view.h"
#include "text/messages.h"
#include "ui_test_fixture.h"

using namespace platform;

namespace {

// Each test calls MakePage first, adds controls to that page, then plays the program or the user
// and checks both the control state and the messages the page received.
class ControlsTest : public UiTest {
 protected:
  // A visible page that records what reaches its procedure.
  WindowHandle MakePage() {
    static constexpr DialogTemplate kPage{117, u"", kDsVisible, 0, 26, 240, 247};
    // The procedure records and returns false, so each message is still left to the default
    // handling.
    page_ = CreateDialogFromTemplate(kPage, 0, [this](WindowHandle, const Message& message) {
      messages_.push_back(message);
      return false;
    });
    // Drops whatever arrived during creation, so tests count only the messages they cause
    // themselves.
    messages_.clear();
    return page_;
  }
  WindowHandle Add(ControlKind kind, int id, uint32_t style = 0, std::u16string_view text = {}) {
    // All controls share one rectangle, because these tests address them by handle and never by
    // position.
    return CreateControl(page_, {id, kind, text, 0, 0, 100, 100, style});
  }
  // Gives the codes in order of arrival. An empty result means the control sent the page no
  // command, which is how the silent cases are checked.
  std::vector<int> CommandCodes(int id) const {
    std::vector<int> codes;
    for (const Message& message : messages_) {
      if (message.kind == MessageKind::Command && message.id == id) codes.push_back(message.code);
    }
    return codes;
  }

  // Set by MakePage and used by Add as the parent, so it must be valid before a control is added.
  WindowHandle page_ = 0;
  std::vector<Message> messages_;
};

TEST_F(ControlsTest, SortedDropDownOrdersWithoutRegardToCaseAndFindsExactText) {
  MakePage();
  // The names arrive unsorted, with "blues" and "BLUES" differing only in case, to exercise both
  // the order and the handling of equal texts.
  WindowHandle genres = Add(ControlKind::DropDownList, 1031, kCsSorted);
  for (const char16_t* name : {u"Rock", u"blues", u"  None", u"Alt", u"Ärger", u"BLUES"}) {
    AddListString(genres, name);
  }
  std::vector<std::string> shown;
  for (int i = 0; i < ListCount(genres); ++i) shown.push_back(test::Printable(ListText(genres, i)));
  // Equal texts keep their order of arrival; leading blanks sort first.
  EXPECT_EQ(shown, (std::vector<std::string>{"  None", "Alt", "blues", "BLUES", "Rock", "Ärger"}));

  EXPECT_EQ(FindListStringExact(genres, u"rock"), 4);
  // The lower-case form finds "Ärger", so case is ignored beyond ASCII as well. Its place after
  // "Rock" shows that the order is not a dictionary one.
  EXPECT_EQ(FindListStringExact(genres, u"ärger"), 5);
  EXPECT_EQ(FindListStringExact(genres, u"Roc"), -1);  // whole text only
  // The search starts after `start` and wraps round to the top.
  EXPECT_EQ(FindListStringExact(genres, u"blues", 2), 3);
  // From 3 the search passes 4 and 5, wraps to 0 and meets "blues" at 2 before it could return to
  // "BLUES" at 3.
  EXPECT_EQ(FindListStringExact(genres, u"blues", 3), 2);

  // The selection stays on its item as others are added before it; item data travels too.
  SetListSelection(genres, 4);
  SetListItemData(genres, 4, 77);
  // "Acid" sorts in at 1 and pushes "Rock" from 4 to 5. Both the selection and the value 77 must
  // move with it.
  AddListString(genres, u"Acid");
  EXPECT_EQ(test::Printable(ListText(genres, ListSelection(genres))), "Rock");
  EXPECT_EQ(ListItemData(genres, ListSelection(genres)), 77);
  // The window text of a drop-down list is the text of its selected item.
  EXPECT_EQ(test::Printable(WindowText(genres)), "Rock");
  // An index past the end is answered with empty text, or with -1 for item data, instead of
  // failing.
  EXPECT_EQ(ListText(genres, 99), u"");
  EXPECT_EQ(ListItemData(genres, 99), -1);

  ResetList(genres);
  EXPECT_EQ(ListCount(genres), 0);
  EXPECT_EQ(ListSelection(genres), -1);
}

// The four lists differ only in kind and style, so any difference in selection or notification
// comes from those.
TEST_F(ControlsTest, UnsortedListBoxKeepsOrderAndNotifiesOnlyWhenAsked) {
  MakePage();
  WindowHandle lines = Add(ControlKind::ListBox, 1041);
  WindowHandle notifying = Add(ControlKind::ListBox, 1042, kCsNotify);
  // Asks for notifications but forbids selection; nothing is sent, because no selection ever
  // changes.
  WindowHandle locked = Add(ControlKind::ListBox, 1043, kCsNoSelection | kCsNotify);
  WindowHandle dropDown = Add(ControlKind::DropDownList, 1045);
  for (WindowHandle list : {lines, notifying, locked, dropDown}) {
    AddListString(list, u"b");
    AddListString(list, u"a");
  }
  EXPECT_EQ(ListText(lines, 0), u"b");
  SetHorizontalExtent(lines, 300);
  EXPECT_EQ(FindWindow(lines)->horizontalExtent, 300);

  UserChooseItem(lines, 1);
  UserChooseItem(notifying, 1);
  UserChooseItem(locked, 1);
  // A drop-down list reports the choice with its own code, and does so without kCsNotify.
  UserChooseItem(dropDown, 0);
  EXPECT_EQ(ListSelection(lines), 1);
  EXPECT_TRUE(CommandCodes(1041).empty());
  EXPECT_EQ(CommandCodes(1042), std::vector<int>{kLbnSelChange});
  EXPECT_EQ(ListSelection(locked), -1);
  EXPECT_TRUE(CommandCodes(1043).empty());
  EXPECT_EQ(CommandCodes(1045), std::vector<int>{kCbnSelEndOk});
}

TEST_F(ControlsTest, DoubleTapOnAListBoxItemChoosesItThenNotifies) {
  MakePage();
  WindowHandle lines = Add(ControlKind::ListBox, 1041);
  WindowHandle notifying = Add(ControlKind::ListBox, 1042, kCsNotify);
  WindowHandle locked = Add(ControlKind::ListBox, 1043, kCsNoSelection | kCsNotify);
  WindowHandle dropDown = Add(ControlKind::DropDownList, 1045);
  for (WindowHandle list : {lines, notifying, locked, dropDown}) {
    AddListString(list, u"b");
    AddListString(list, u"a");
  }
  for (WindowHandle list : {lines, notifying, locked, dropDown}) UserDoubleTapListBoxItem(list, 1);
  // The tap above already sent a selection change and a double click. This one adds only a double
  // click, and the next adds nothing because the two items are 0 and 1, which makes three codes in
  // all.
  UserDoubleTapListBoxItem(notifying, 1);  // already the selection: no second change
  UserDoubleTapListBoxItem(notifying, 2);  // no such item
  EXPECT_EQ(ListSelection(lines), 1);
  EXPECT_TRUE(CommandCodes(1041).empty());
  EXPECT_EQ(CommandCodes(1042), (std::vector<int>{kLbnSelChange, kLbnDblClk, kLbnDblClk}));
  EXPECT_EQ(ListSelection(locked), -1);
  EXPECT_TRUE(CommandCodes(1043).empty());
  // A double tap is a list box gesture, so the drop-down list neither selects nor notifies.
  EXPECT_EQ(ListSelection(dropDown), -1);
  EXPECT_TRUE(CommandCodes(1045).empty());
}

TEST_F(ControlsTest, ProgressBarTakes32BitRangesAndThe16BitForm) {
  MakePage();
  WindowHandle bar = Add(ControlKind::ProgressBar, 1010);
  SetProgressRange(bar, 0, 100000);
  SetProgressPosition(bar, 70000);
  EXPECT_EQ(ProgressPosition(bar), 70000);
  // Positions outside the range are clamped to the nearer end: 200000 becomes 100000, and -5 below
  // becomes 0.
  SetProgressPosition(bar, 200000);
  EXPECT_EQ(ProgressPosition(bar), 100000);
  SetProgressPosition(bar, -5);
  EXPECT_EQ(ProgressPosition(bar), 0);

  // PBM_SETRANGE packs 16-bit ends: a count of 70000 arrives as 70000 modulo 65536.
  uint32_t packed = (static_cast<uint32_t>(70000) & 0xFFFF) << 16;
  // The low word, 0, is the start of the range and the high word is the end. 70000 keeps only its
  // low 16 bits, which is 4464.
  SetProgressRange16(bar, packed);
  EXPECT_EQ(FindWindow(bar)->high, 70000 - 65536);
  // 10000 would fit in a range up to 70000, but it lies above 4464, so the position stops at 4464.
  SetProgressPosition(bar, 10000);
  EXPECT_EQ(ProgressPosition(bar), 70000 - 65536);
}

TEST_F(ControlsTest, UpDownWritesItsBuddyAndReportsBadBuddyText) {
  MakePage();
  WindowHandle track = Add(ControlKind::Edit, 1124, kCsNumber);
  // kCsSetBuddyInt makes the position appear as text in the buddy edit, which is why the test can
  // read results from track.
  WindowHandle upDown = Add(ControlKind::UpDown, 1125, kCsSetBuddyInt | kCsArrowKeys);
  SetUpDownBuddy(upDown, track);
  SetUpDownRange(upDown, 0, 32);
  // 40 is above the upper end, so both the position and the buddy text become 32.
  SetUpDownPosition(upDown, 40);
  EXPECT_EQ(WindowText(track), u"32");

  struct Case {
    const char16_t* text;
    int32_t position;
    bool error;
  };
  // The order of the cases matters. "7" sets a good position, the three bad texts must each report
  // an error and fall back to that 7, and "0" leaves the position at 0 for the steps that follow.
  for (const Case& c : {Case{u"7", 7, false}, Case{u"33", 7, true}, Case{u"", 7, true},
                        Case{u"x1", 7, true}, Case{u"0", 0, false}}) {
    SetWindowText(track, c.text);
    bool error = false;
    EXPECT_EQ(UpDownPosition(upDown, &error), c.position) << test::Printable(c.text);
    EXPECT_EQ(error, c.error) << test::Printable(c.text);
  }

  // The user's arrow: kUdnDeltaPos first; a non-zero answer keeps the position.
  UserStepUpDown(upDown, 1);
  EXPECT_EQ(WindowText(track), u"1");
  SetCurrentPage(page_);
  // The focus is on the edit, not the up-down, yet the up key must still step the value from 1 to
  // 2.
  SetFocus(track);
  EXPECT_TRUE(UserKey(kKeyUp));
  EXPECT_EQ(WindowText(track), u"2");
  // The page now vetoes every step.
  WindowProc veto = [](WindowHandle dialog, const Message& message) {
    if (message.kind == MessageKind::Notify && message.notify.code == kUdnDeltaPos) {
      // The veto travels through the message result. The procedure's own return value only says
      // that the message was handled.
      SetMessageResult(dialog, 1);
    }
    return true;
  };
  // Replaces the recording procedure, so messages_ receives nothing more from here on.
  FindWindow(page_)->proc = veto;
  UserStepUpDown(upDown, 1);
  EXPECT_EQ(WindowText(track), u"2");
}

TEST_F(ControlsTest, UserTextHonoursReadOnlyDigitsAndLimit) {
  MakePage();
  WindowHandle name = Add(ControlKind::Edit, 1016);
  WindowHandle number = Add(ControlKind::Edit, 1004, kCsNumber);
  SetEditLimit(name, 4);
  UserSetText(name, u"party.m3u");
  // A digits-only edit drops the other characters and keeps the rest, so "1-999" becomes "1999"
  // instead of being refused.
  UserSetText(number, u"1-999");
  EXPECT_EQ(WindowText(name), u"part");
  EXPECT_EQ(WindowText(number), u"1999");
  // The whole text counts as one change, however many characters it has.
  EXPECT_EQ(CommandCodes(1016), std::vector<int>{kEnChange});

  SetEditReadOnly(name, true);
  UserSetText(name, u"other");
  EXPECT_EQ(WindowText(name), u"part");
  // The program's own text is neither filtered nor cut.
  SetWindowText(name, u"Untitled playlist");
  EXPECT_EQ(WindowText(name), u"Untitled playlist");
}

TEST_F(ControlsTest, AutoCheckBoxesAndRadioGroups) {
  MakePage();
  WindowHandle net = Add(ControlKind::CheckBox, 1113, kCsAuto);
  WindowHandle manual = Add(ControlKind::CheckBox, 1114);
  // kCsGroup starts a group that runs until the next button carrying it, so date, alpha and file
  // belong together and other begins a second group.
  WindowHandle date = Add(ControlKind::RadioButton, 1111, kCsAuto | kCsGroup);
  WindowHandle alpha = Add(ControlKind::RadioButton, 1015, kCsAuto);
  WindowHandle file = Add(ControlKind::RadioButton, 1119, kCsAuto);
  WindowHandle other = Add(ControlKind::RadioButton, 1014, kCsAuto | kCsGroup);
  CheckButton(date, true);
  CheckButton(other, true);

  UserTap(net);
  UserTap(manual);
  // Checking file clears date, because an automatic radio button unchecks the rest of its own
  // group.
  UserTap(file);
  EXPECT_TRUE(IsButtonChecked(net));
  EXPECT_FALSE(IsButtonChecked(manual));  // left to its procedure
  EXPECT_EQ(CommandCodes(1114), std::vector<int>{kBnClicked});
  EXPECT_FALSE(IsButtonChecked(date));
  EXPECT_FALSE(IsButtonChecked(alpha));
  EXPECT_TRUE(IsButtonChecked(file));
  EXPECT_TRUE(IsButtonChecked(other));  // another group

  // This call goes by the range of control numbers and not by groups. It clears 1014 from the
  // other group, and leaves 1119 checked although it shares a group with 1015.
  CheckRadioButton(page_, 1014, 1015, 1015);
  EXPECT_TRUE(IsButtonChecked(alpha));
  EXPECT_FALSE(IsButtonChecked(other));
  EXPECT_TRUE(IsButtonChecked(file));  // outside the numbers given
}

TEST_F(ControlsTest, TabControlSelectsQuietlyForTheProgramAndNotifiesForTheUser) {
  MakePage();
  WindowHandle tabs = Add(ControlKind::TabControl, 1001, kCsTabsBottom);
  InsertTab(tabs, 0, u"Song Library", 10);
  InsertTab(tabs, 1, u"  Playlists  ", 11);
  InsertTab(tabs, 2, u"Song List", 12);
  // The first tab inserted becomes the current one without being selected by a call.
  EXPECT_EQ(CurrentTab(tabs), 0);
  EXPECT_EQ(TabData(tabs, 2), 12);
  EXPECT_EQ(test::Printable(TabText(tabs, 1)), "  Playlists  ");

  SetCurrentTab(tabs, 2);
  // A selection made by the program sends no message, so a page can set its tab without reacting
  // to itself.
  EXPECT_TRUE(messages_.empty());
  UserChooseTab(tabs, 1);
  EXPECT_EQ(CurrentTab(tabs), 1);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].notify.code, kTcnSelChange);
  EXPECT_EQ(messages_[0].id, 1001);
  // Index 3 is one past the last of the three tabs and is refused.
  EXPECT_FALSE(SetCurrentTab(tabs, 3));
}

TEST_F(ControlsTest, TimersFireUntilKilledAndDieWithTheirWindow) {
  WindowHandle page = MakePage();
  SetTimer(page, 1, 10000);
  // A timer is identified by window and number together, so setting number 1 again changes its
  // interval rather than adding a third timer.
  SetTimer(page, 1, 5000);  // replaces
  SetTimer(page, 2, 100);
  ASSERT_EQ(Timers().size(), 2u);
  EXPECT_EQ(Timers()[0].intervalMs, 5000);
  EXPECT_EQ(FireAllTimers(), 2);
  EXPECT_TRUE(KillTimer(page, 1));
  EXPECT_FALSE(KillTimer(page, 1));
  EXPECT_FALSE(FireTimer(page, 1));
  EXPECT_TRUE(FireTimer(page, 2));
  int timerMessages = 0;
  for (const Message& message : messages_) {
    if (message.kind == MessageKind::Timer) ++timerMessages;
  }
  // Two messages come from firing all the timers and one from timer 2 alone. The killed timer 1
  // adds none.
  EXPECT_EQ(timerMessages, 3);
  DestroyWindow(page);
  // Timer 2 was never killed, so it must vanish through the destruction of its window.
  EXPECT_TRUE(Timers().empty());
}

TEST_F(ControlsTest, StopCheckPollSeesScheduledAndReportedTaps) {
  // The tap is due at the third poll from now, and that poll uses it up, so the fourth is false
  // again.
  ScheduleTap(3);
  std::vector<bool> polls;
  for (int i = 0; i < 4; ++i) polls.push_back(ScreenTappedSinceLastPoll());
  EXPECT_EQ(polls, (std::vector<bool>{false, false, true, false}));
  UserTapScreen();
  EXPECT_TRUE(ScreenTappedSinceLastPoll());
  EXPECT_FALSE(ScreenTappedSinceLastPoll());
}

TEST_F(ControlsTest, KeysGoToTheMainWindowThenAcceleratorsThenTheFocusedTree) {
  std::vector<std::pair<MessageKind, int>> mainSaw;
  // The main window claims only the Return key. Every other key passes on to the accelerators and
  // then to the focused control.
  WindowHandle main = CreateMainWindow(u"Marrowtune", {0, 26, 240, 294},
                                       [&](WindowHandle, const Message& message) {
                                         mainSaw.push_back({message.kind, message.id});
                                         return message.kind == MessageKind::KeyDown &&
                                                message.id == kKeyReturn;
                                       });
  static constexpr AcceleratorEntry kKeys[] = {{'A', kModControl, 40003}};
  static constexpr AcceleratorTemplate kTable{3, kKeys};
  SetAccelerators(&kTable);
  WindowHandle page = MakePage();
  SetCurrentPage(page);
  WindowHandle tree = Add(ControlKind::TreeView, 1005);
  TreeItemHandle first = TreeInsertItem(tree, {0, TreeInsertAt::Last, u"a", 0, 0, 1});
  TreeItemHandle second = TreeInsertItem(tree, {0, TreeInsertAt::Last, u"b", 0, 0, 2});
  SetFocus(tree);

  EXPECT_TRUE(UserKey(kKeyReturn));
  EXPECT_TRUE(UserKey('A', kModControl));
  EXPECT_TRUE(UserKey(kKeyDown));
  // Nothing was selected before, so the first Down selects the first node instead of moving past
  // it.
  EXPECT_EQ(TreeSelection(tree), first);
  // The numeric keypad's 2 moves the selection in the same way as Down.
  EXPECT_TRUE(UserKey(kKeyNumpad2));
  EXPECT_EQ(TreeSelection(tree), second);
  EXPECT_FALSE(UserKey(kKeyNext));  // nothing below the last node
  EXPECT_EQ(mainSaw[0], std::make_pair(MessageKind::KeyDown, kKeyReturn));
  // Entry 1 is the key 'A' itself, which the main window saw and declined. Only then did the
  // accelerator turn it into command 40003.
  EXPECT_EQ(mainSaw[2], std::make_pair(MessageKind::Command, 40003));
  EXPECT_EQ(main, MainWindow());

  SetKeyHeld(kKeyDown, true);
  EXPECT_TRUE(IsKeyDown(kKeyDown));
  SetKeyHeld(kKeyDown, false);
  EXPECT_FALSE(IsKeyDown(kKeyDown));
}

TEST_F(ControlsTest, CapturedStylusMessagesGoToTheCapturingWindow) {
  WindowHandle page = MakePage();
  static constexpr DialogTemplate kOther{.number = 118, .style = kDsVisible};
  WindowHandle other =
      CreateDialogFromTemplate(kOther, 0, [](WindowHandle, const Message&) { return true; });
  UserButtonDown(page, 10, 40);
  SetCapture(page);
  // The move is aimed at other, but the capture sends it to page with its coordinates unchanged.
  UserMouseMove(other, 12, 60);
  ReleaseCapture();
  // The capture is gone, so this goes to other, and the page's count stays at two messages.
  UserButtonUp(other, 12, 60);
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_EQ(messages_[0].kind, MessageKind::ButtonDown);
  EXPECT_EQ(messages_[1].kind, MessageKind::MouseMove);
  EXPECT_EQ(messages_[1].y, 60);
  EXPECT_EQ(CaptureWindow(), 0u);
}

TEST_F(ControlsTest, CursorChangesAreReturnedAndLogged) {
  EXPECT_EQ(SetWaitCursor(), Cursor::Arrow);
  EXPECT_EQ(SetWaitCursor(), Cursor::Wait);
  EXPECT_EQ(SetArrowCursor(), Cursor::Wait);
  // The second wait call changed nothing and is not logged, so three calls leave two entries.
  EXPECT_EQ(CursorChanges(), (std::vector<Cursor>{Cursor::Wait, Cursor::Arrow}));
}

// Records what the screen looked like while each box was up.
class ObservingMessageBackend final : public MessageBackend {
 public:
  // Runs at the moment the box would be on screen, so it sees the page and cursor as ShowMessage
  // has set them, then answers with the default button for the style.
  int ShowMessageBox(std::u16string_view, std::u16string_view, uint32_t style) override {
    pageEnabled.push_back(IsWindowEnabled(CurrentPage()));
    cursors.push_back(CurrentCursor());
    return DefaultAnswer(style);
  }
  std::vector<bool> pageEnabled;
  std::vector<Cursor> cursors;
};

TEST_F(ControlsTest, ShowMessageDisablesTheCurrentPageAndShowsTheArrow) {
  WindowHandle page = MakePage();
  SetCurrentPage(page);
  // Makes message boxes disable the current page and switch the cursor; without it the observer
  // would see the page still enabled.
  ConnectMessageBoxesToModel();
  auto observer = std::make_unique<ObservingMessageBackend>();
  // Ownership passes to the platform below, so the test keeps a plain pointer and reads through it
  // only before the backend is replaced.
  ObservingMessageBackend* seen = observer.get();
  InstallMessageBackend(std::move(observer));
  SetWaitCursor();

  EXPECT_EQ(ShowMessage(u"Delete ALL checked items?", u"Confirm Delete Items",
                        kMbOkCancel | kMbIconQuestion),
            kIdOk);
  EXPECT_EQ(seen->pageEnabled, std::vector<bool>{false});
  EXPECT_EQ(seen->cursors, std::vector<Cursor>{Cursor::Arrow});
  EXPECT_TRUE(IsWindowEnabled(page));
  // The wait cursor set before the call must come back, not merely the arrow used during the box.
  EXPECT_EQ(CurrentCursor(), Cursor::Wait);
  InstallMessageBackend(nullptr);
  platform::SetMessageSurroundings({});
}

TEST_F(ControlsTest, ScriptedMessageBoxAnswersByTextAndCaption) {
  ScriptMessageAnswer(u"Stop Building", kIdYes, u"Build Library");
  // With no caption given, this entry can answer a box with any caption, and it takes the first
  // one.
  ScriptMessageAnswer(u"Stop", kIdNo);
  // The caption decides which script entry answers; unanswered boxes get the default button.
  EXPECT_EQ(ShowMessage(u"Stop Looking for Playlists?", u"Build Playlist Index",
                        kMbYesNo | kMbIconQuestion),
            kIdNo);
  EXPECT_EQ(ShowMessage(u"Stop Building Library?", u"Build Library", kMbYesNo), kIdYes);
  // Each entry answers one box. Both are used up by now, so the third button, Cancel, answers as
  // the default.
  EXPECT_EQ(ShowMessage(u"Stop Building Library?", u"Build Library",
                        kMbYesNoCancel | kMbDefaultButton3),
            kIdCancel);
  ReportError(u"Error Writing DB!", 1021);
  ASSERT_EQ(MessageLog().size(), 4u);
  EXPECT_EQ(test::Printable(MessageLog()[3].caption), "Error 1021");
  EXPECT_EQ(MessageLog()[3].style, kMbOk | kMbIconError);
  EXPECT_EQ(MessageLog()[1].answer, kIdYes);
}

}  // namespace
