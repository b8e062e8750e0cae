// Message boxes under the Qt backend: drawn inside the screen, answered by keys and taps, and
// owning all input while up, so nothing below them acts.

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QImage>
#include <QTimer>
#include <functional>

#include "platform/qt/qt_message_box.h"
#include "platform/qt/qt_window.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_headless.h"
#include "qt_test_support.h"
#include "shell/advanced_preferences_dialog.h"
#include "support/support.h"

using namespace platform;
using qttest::QtTest;

namespace {

// Shows the box and returns its answer; `whileUp` runs once the box is up (from inside its
// loop). A box still up after it gets its first button, so no test waits for ever.
int ShowBoxAnd(uint32_t style, const std::function<void()>& whileUp,
               std::u16string_view text = u"Save it now?") {
  QTimer::singleShot(0, [whileUp] {
    whileUp();
    QTimer::singleShot(0, [] {
      if (QAbstractButton* first = qt::ShownMessageBox() != nullptr
                                       ? qt::ShownMessageBox()->findChild<QAbstractButton*>()
                                       : nullptr) {
        first->click();
      }
    });
  });
  return MessageBox(text, u"Marrowtune", style);
}

class MessageBoxQtTest : public QtTest {
 protected:
  void SetUp() override {
    QtTest::SetUp();
    // A dialog below the box, with a default OK button and an edit that has the focus.
    dialog_ = ShowDialog(144, [this](WindowHandle, const Message& message) {
      if (message.kind == MessageKind::Command) ++commands_;
      return true;
    });
    edit_ = ControlWidget<QLineEdit>(dialog_, 1079);
  }

  WindowHandle dialog_ = 0;
  QLineEdit* edit_ = nullptr;
  int commands_ = 0;
};

TEST_F(MessageBoxQtTest, KeysAnswerTheBoxAndNeverReachTheWindowBelow) {
  ASSERT_NE(edit_, nullptr);
  struct Case {
    uint32_t style;
    std::vector<int> keys;
    int answer;
  };
  const Case cases[] = {
      {kMbYesNo | kMbDefaultButton2, {Qt::Key_Return}, kIdNo},
      {kMbYesNo, {Qt::Key_Enter}, kIdYes},
      {kMbYesNoCancel, {Qt::Key_Escape}, kIdCancel},
      {kMbOk, {Qt::Key_Escape}, kIdOk},
      // Escape means nothing without Cancel; the arrows move between the buttons.
      {kMbYesNo, {Qt::Key_Escape, Qt::Key_Right, Qt::Key_Return}, kIdNo},
      {kMbAbortRetryIgnore, {Qt::Key_A, Qt::Key_Left, Qt::Key_Space}, kIdIgnore},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.keys));
    ClearUiEventLog();
    int answer = ShowBoxAnd(c.style, [this, &c] {
      for (int key : c.keys) qttest::Press(edit_, key);
    });
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(commands_, 0) << "a key reached the dialog below";
    for (const UiEvent& event : UiEventLog()) EXPECT_NE(event.kind, UiEventKind::Key);
    EXPECT_EQ(edit_->text(), QString()) << "typing reached the edit below";
  }
}

TEST_F(MessageBoxQtTest, TapsBelowTheBoxAreSwallowedAndItsButtonsAnswer) {
  auto* ok = ControlWidget<QPushButton>(dialog_, 1005);
  ASSERT_NE(ok, nullptr);
  bool stillUp = false;
  int answer = ShowBoxAnd(kMbOkCancel, [&] {
    qttest::Tap(ok);
    stillUp = qt::ShownMessageBox() != nullptr && MessageBoxUp();
    qttest::Tap(qt::MessageBoxButton(kIdCancel));
  });
  EXPECT_TRUE(stillUp);
  EXPECT_EQ(answer, kIdCancel);
  EXPECT_EQ(commands_, 0);
  EXPECT_EQ(qt::ShownMessageBox(), nullptr);
  qttest::Tap(ok);
  EXPECT_EQ(commands_, 1);
}

// In the advanced preferences, Return over the Defaults warning answers the warning (OK, its
// default) and nothing else: the dialog below stays open, and Escape then cancels it.
TEST_F(QtTest, ReturnOverTheDefaultsWarningOnlyAnswersTheWarning) {
  test::TempDevice device;
  bool stillOpen = false;
  int result = 0;
  qttest::WhileOpen(151, [&] { result = RunAdvancedPreferencesDialog(0); }, [&](WindowHandle dialog) {
    QTimer::singleShot(0, [] {
      if (QWidget* box = qt::ShownMessageBox()) qttest::Press(box, Qt::Key_Return);
    });
    qttest::Tap(qt::WidgetOf(DialogItem(dialog, 1148)));
    qt::FlushChanges();
    stillOpen = qttest::OpenModalDialog(151) == dialog;
    qttest::Press(qt::WidgetOf(DialogItem(dialog, 1144)), Qt::Key_Escape);
  });
  ASSERT_FALSE(MessageLog().empty());
  EXPECT_EQ(MessageLog().back().caption, u"Warning");
  EXPECT_EQ(MessageLog().back().answer, kIdOk);
  EXPECT_TRUE(stillOpen) << "the Return reached the dialog below the warning";
  EXPECT_EQ(result, 2) << "Escape is Cancel";
}

// The box spans the screen's width with its caption bar, icon and buttons; a long text wraps
// inside it (a path without spaces too) and the box grows to hold it.
TEST_F(MessageBoxQtTest, TheBoxIsDrawnInsideTheScreenWithItsCaptionAndWrappedText) {
  QRect shortBox;
  QRect longBox;
  QString caption;
  ShowBoxAnd(kMbYesNo | kMbIconQuestion, [&] {
    shortBox = qt::ShownMessageBox()->geometry();
    for (QLabel* label : qt::ShownMessageBox()->findChildren<QLabel*>()) {
      if (!label->text().isEmpty()) caption = label->text();
    }
  });
  ShowBoxAnd(
      kMbOk | kMbIconError,
      [&] { longBox = qt::ShownMessageBox()->geometry(); },
      u"File does not exist or is in use!\r\nPath:\\My Documents\\AVeryLongFolderNameWithoutSpaces"
      u"\\AndASongFileNameThatIsLongerThanTheScreen.mp3");
  QRect screen = qt::ScreenWidget()->rect();
  EXPECT_EQ(caption, QStringLiteral("Marrowtune"));
  for (const QRect& box : {shortBox, longBox}) {
    EXPECT_TRUE(screen.contains(box)) << box.x() << "," << box.y() << " " << box.width();
    EXPECT_EQ(box.width(), screen.width());
  }
  EXPECT_GT(longBox.height(), shortBox.height() + 20) << "the long text is not wrapped";
}

// The screenshot of a screenshot run shows the box inside the screen, where it stood.
TEST_F(MessageBoxQtTest, AnAnsweredAtOnceBoxIsDrawnWhereItStood) {
  qt::AnswerMessageBoxesAtOnce(true);
  EXPECT_EQ(MessageBox(u"Library Database will be created.", u"Marrowtune", kMbIconInformation),
            kIdOk);
  std::string file = TempFile("box.png").string();
  ASSERT_TRUE(qt::SaveScreenshot(file));
  qt::AnswerMessageBoxesAtOnce(false);
  QImage shot(QString::fromStdString(file));
  ASSERT_EQ(shot.size(), QSize(240, 320));
  // The caption bar's blue runs across the whole width somewhere in the middle of the screen.
  int blueRows = 0;
  for (int y = 40; y < 280; ++y) {
    bool across = true;
    for (int x : {1, 120, 238}) across = across && shot.pixelColor(x, y) == QColor(0x10, 0x28, 0x70);
    blueRows += across;
  }
  EXPECT_GE(blueRows, 10);
}

}  // namespace
