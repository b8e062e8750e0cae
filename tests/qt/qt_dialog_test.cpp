// Template dialogs under the Qt backend: the controls show the templates' texts, every control
// fits its dialog on the 240-pixel screen, and taps and typing reach the dialog procedure.

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <filesystem>
#include <string>
#include <vector>

#include "qt_test_support.h"
#include "support/support.h"

using namespace platform;
using qttest::QtTest;

namespace {

// The casts run in order, and the QAbstractButton one covers push buttons, check boxes and radio
// buttons alike. A widget of another kind, or null, gives the marker text, so a comparison fails
// with something readable instead of crashing.
QString TextOf(QWidget* widget) {
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
  return QStringLiteral("<no text widget>");
}

// The check or radio box of a check box or radio button (null for other widgets).
QRect IndicatorRect(QWidget* widget) {
  auto* button = qobject_cast<QAbstractButton*>(widget);
  bool radio = qobject_cast<QRadioButton*>(widget) != nullptr;
  // The default QRect is null, which EveryTemplateTextFitsItsControl tests with isNull() to skip
  // the indicator check.
  if (!radio && qobject_cast<QCheckBox*>(widget) == nullptr) return {};
  QStyleOptionButton option;
  // The style works from the option's rectangle, state and font metrics, so they are taken from
  // the live button first. The resulting rectangle is in the widget's own coordinates and can be
  // compared with widget->rect().
  option.initFrom(button);
  return widget->style()->subElementRect(
      radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, widget);
}

TEST_F(QtTest, TemplateControlsShowTheirTexts) {
  struct Case {
    int dialog;
    int control;
    const char* text;
  };
  // Texts are compared exactly, so the double space in "Copy All  to Song List" and the trailing
  // one in "Clear all " must survive the way from template to widget.
  const Case cases[] = {
      {142, 1072, "Search"},
      {142, 1063, "Song Name"},
      {142, 1067, "GO"},
      {142, 1120, "Copy All  to Song List"},
      {141, 1061, "Show File I/O Warnings"},
      {141, 1153, "Adv Prefs"},
      {130, 1015, "Clear all "},
      {116, 1118, "(Tap screen to stop at the next file)"},
      {119, 1030, "Searching for Playlist Files"},
      {143, 1087, "Look in:"},
      {143, 1088, "File Name:"},
      {150, 1, "OK"},
      {149, 1046, "Skip this warning next time"},
  };
  for (const Case& c : cases) {
    WindowHandle dialog = ShowDialog(c.dialog);
    QWidget* widget = qt::WidgetOf(DialogItem(dialog, c.control));
    ASSERT_NE(widget, nullptr) << c.dialog << "/" << c.control;
    EXPECT_EQ(TextOf(widget).toStdString(), c.text) << c.dialog << "/" << c.control;
    // isVisibleTo asks whether anything between the widget and the screen is hidden, so the answer
    // doesn't depend on the screen itself being shown.
    EXPECT_TRUE(widget->isVisibleTo(qt::ScreenWidget())) << c.dialog << "/" << c.control;
    DestroyWindow(dialog);
  }
}

TEST_F(QtTest, TextsSetByTheProgramReachTheWidgets) {
  WindowHandle dialog = ShowDialog(116);
  // The program's line break is \r\n, but the label is expected to hold a plain \n: the carriage
  // return is dropped on the way to the widget.
  SetItemText(dialog, 1055, u"\r\nLibrary:\\My Documents\\Marrowtune.tsv");
  SetItemText(dialog, 1009, u"1234");
  EXPECT_EQ(ControlWidget<QLabel>(dialog, 1055)->text().toStdString(),
            "\nLibrary:\\My Documents\\Marrowtune.tsv");
  EXPECT_EQ(ControlWidget<QLabel>(dialog, 1009)->text().toStdString(), "1234");
  EnableWindow(DialogItem(dialog, 1009), false);
  ShowWindow(DialogItem(dialog, 1118), false);
  EXPECT_FALSE(ControlWidget<QLabel>(dialog, 1009)->isEnabled());
  EXPECT_FALSE(ControlWidget<QLabel>(dialog, 1118)->isVisibleTo(qt::ScreenWidget()));
}

// Every control of every dialog lies inside its dialog, and every dialog on the screen.
TEST_F(QtTest, EveryDialogFitsTheScreen) {
  const QRect screen(0, 0, qt::kScreenWidth, qt::kScreenHeight);
  for (const DialogTemplate& dialog : ProgramResources().dialogs) {
    WindowHandle shown = ShowDialog(dialog.number);
    QWidget* outer = qt::WidgetOf(shown);
    ASSERT_NE(outer, nullptr) << dialog.number;
    // The origin of `screen` is 0,0, so this holds only if the dialog's geometry is expressed in
    // screen-widget coordinates.
    EXPECT_TRUE(screen.contains(outer->geometry())) << dialog.number;
    const std::vector<WindowHandle> controls = FindWindow(shown)->children;
    // The loop pairs the i-th child window with the i-th template control, so differing counts
    // must stop the test before an index runs past the end or names the wrong control.
    ASSERT_EQ(controls.size(), dialog.controls.size()) << dialog.number;
    for (size_t i = 0; i < controls.size(); ++i) {
      QWidget* widget = qt::WidgetOf(controls[i]);
      ASSERT_NE(widget, nullptr) << dialog.number << " control #" << i;
      // A widget's geometry is relative to its direct parent, so it is measured against that
      // parent's rectangle rather than the dialog's outer one.
      QRect client = widget->parentWidget()->rect();
      EXPECT_TRUE(client.contains(widget->geometry()))
          << "dialog " << dialog.number << " control " << dialog.controls[i].id << " ("
          << test::Printable(dialog.controls[i].text) << ")";
    }
    DestroyWindow(shown);
  }
}

// The one-line texts of the templates are not cut off by their controls.
TEST_F(QtTest, EveryTemplateTextFitsItsControl) {
  for (const DialogTemplate& dialog : ProgramResources().dialogs) {
    WindowHandle shown = ShowDialog(dialog.number);
    const std::vector<WindowHandle> controls = FindWindow(shown)->children;
    for (size_t i = 0; i < controls.size(); ++i) {
      const ControlTemplate& control = dialog.controls[i];
      bool oneLine = control.kind == ControlKind::Text || control.kind == ControlKind::Button ||
                     control.kind == ControlKind::CheckBox ||
                     control.kind == ControlKind::RadioButton;
      // Multiline controls may wrap, so one line's width says nothing about them, and an empty
      // text has nothing to cut off.
      if (!oneLine || (control.style & kCsMultiline) || control.text.empty()) continue;
      QWidget* widget = qt::WidgetOf(controls[i]);
      // Push buttons ask for a minimum width beyond their text; only the text must fit.
      int needed = control.kind == ControlKind::Button
                       ? widget->fontMetrics().horizontalAdvance(TextOf(widget)) + 6
                       : widget->sizeHint().width();
      // One pixel of excess is tolerated: a button text 40 pixels wide needs 46 and still passes
      // in a button 45 wide, but not in one 44 wide.
      EXPECT_LE(needed, widget->width() + 1)
          << "dialog " << dialog.number << ": " << test::Printable(control.text);
      EXPECT_LE(widget->fontMetrics().height(), widget->height())
          << "dialog " << dialog.number << ": " << test::Printable(control.text) << " is cut";
      if (QRect box = IndicatorRect(widget); !box.isNull()) {
        EXPECT_TRUE(widget->rect().contains(box))
            << "dialog " << dialog.number << ": the box of " << test::Printable(control.text)
            << " is cut";
      }
    }
    DestroyWindow(shown);
  }
}

// The two layout tests above once more at the window program's scales 2 to 4, each in a run of
// this test program of its own (Qt takes its scale only when the application is made).
TEST_F(QtTest, EveryDialogLaysOutAtScalesTwoToFour) {
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  for (int scale = 2; scale <= 4; ++scale) {
    // The filter leaves out this test itself; otherwise each child run would start further runs
    // without end. The offscreen platform lets the children run without a display.
    qttest::ProcessResult run = qttest::RunProcess(
        {self, "--gtest_filter=QtTest.EveryDialogFitsTheScreen:QtTest.EveryTemplateTextFitsItsControl:"
               "QtTest.EveryDialogLaysOutAtBothScreenSizes"},
        {"QT_SCALE_FACTOR=" + std::to_string(scale), "QT_ENABLE_HIGHDPI_SCALING=0",
         "QT_QPA_PLATFORM=offscreen"});
    EXPECT_EQ(run.status, 0) << "at scale " << scale << ":\n" << run.output;
    // A zero exit status alone would not show that a filtered name matched nothing, for example
    // after a test was renamed. The count of 3 must follow the number of names in the filter.
    EXPECT_NE(run.output.find("[  PASSED  ] 3 tests."), std::string::npos) << run.output;
  }
}

TEST_F(QtTest, ButtonTapReachesTheProcedureAndEndsTheModalDialog) {
  std::vector<int> commands;
  WindowHandle shown = 0;
  auto proc = [&commands, &shown](WindowHandle dialog, const Message& message) {
    // Init is where the handle becomes known, since RunModalDialog returns only after the dialog
    // has ended. The timer's lambda holds `shown` by reference and so reads the value set here.
    if (message.kind == MessageKind::Init) shown = dialog;
    if (message.kind != MessageKind::Command) return false;
    commands.push_back(message.id);
    // Only OK ends the dialog. The tap on 1015 is merely recorded, which leaves the dialog up for
    // the second tap, and the 7 must come back as RunModalDialog's result.
    if (message.id == 1) EndDialog(dialog, 7);
    return true;
  };
  // Once the dialog runs, the user taps "Clear all " and then OK (real mouse events).
  QTimer::singleShot(0, [&shown] {
    qttest::Tap(qt::WidgetOf(DialogItem(shown, 1015)));
    qttest::Tap(qt::WidgetOf(DialogItem(shown, 1)));
  });
  int result = RunModalDialog(130, 0, proc);
  EXPECT_EQ(result, 7);
  EXPECT_EQ(commands, (std::vector<int>{1015, 1}));
  EXPECT_FALSE(IsWindow(shown));
}

TEST_F(QtTest, CheckBoxAndTypingGoThroughTheModel) {
  std::vector<int> commands;
  WindowHandle dialog = ShowDialog(141, [&commands](WindowHandle, const Message& message) {
    if (message.kind == MessageKind::Command) commands.push_back(message.id);
    return true;
  });
  auto* check = ControlWidget<QCheckBox>(dialog, 1048);
  ASSERT_NE(check, nullptr);
  qttest::Tap(check);
  // The model and the widget are checked separately, because a tap that changed only one of them
  // would leave the two out of step.
  EXPECT_TRUE(IsButtonChecked(DialogItem(dialog, 1048)));
  EXPECT_TRUE(check->isChecked());
  // A radio button is checked by the procedure, not by the tap itself.
  auto* radio = ControlWidget<QRadioButton>(dialog, 1119);
  qttest::Tap(radio);
  // Pending model changes are brought to the widget first, so that the unchecked state read below
  // is the settled one.
  qt::FlushChanges();
  EXPECT_FALSE(IsButtonChecked(DialogItem(dialog, 1119)));
  EXPECT_FALSE(radio->isChecked());
  EXPECT_EQ(commands, (std::vector<int>{1048, 1119}));

  WindowHandle sortOrder = ShowDialog(101);
  auto* edit = ControlWidget<QLineEdit>(sortOrder, 1004);
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  // The text goes in through the widget and is read back from the model, the reverse of
  // TextsSetByTheProgramReachTheWidgets.
  edit->insert(QStringLiteral("42"));
  EXPECT_EQ(test::Printable(ItemText(sortOrder, 1004)), "42");
}

TEST_F(QtTest, DisabledDialogTakesNoTaps) {
  int commands = 0;
  WindowHandle dialog = ShowDialog(130, [&commands](WindowHandle, const Message& message) {
    if (message.kind == MessageKind::Command) ++commands;
    return true;
  });
  // The dialog is disabled, not the button, so the test shows that the state covers its controls.
  // The flush must come before the tap, or the widgets might still be enabled when it arrives.
  EnableWindow(dialog, false);
  qt::FlushChanges();
  qttest::Tap(qt::WidgetOf(DialogItem(dialog, 1)));
  EXPECT_EQ(commands, 0);
}

}  // namespace
