/*
 * Turns a style word into a QMessageBox over the screen, and the button clicked into the id the
 * caller expects. Separate bit groups of the style pick the buttons, the icon and the default
 * button. When boxes are answered at once, the box is drawn into answeredBox instead of waiting,
 * and DrawAnsweredMessageBox can paint that picture over the screen's later. The mode and the
 * picture are shared by the whole file, and each new box replaces the last picture.
 */
#include "platform/qt/qt_message_box.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <utility>
#include <vector>

#include "platform/qt/qt_screen.h"
#include "platform/qt/qt_text.h"

namespace platform::qt {
namespace {

struct ButtonChoice {
  QMessageBox::StandardButton button;
  int answer;
};

// The order matters: DefaultIndex counts along this list, and its first entry is the last resort
// as an answer. An unknown button set gives OK alone, so the list is never empty.
std::vector<ButtonChoice> ButtonsOf(uint32_t style) {
  using B = QMessageBox;
  switch (style & kMbButtonsMask) {
    case kMbOkCancel: return {{B::Ok, kIdOk}, {B::Cancel, kIdCancel}};
    case kMbAbortRetryIgnore:
      return {{B::Abort, kIdAbort}, {B::Retry, kIdRetry}, {B::Ignore, kIdIgnore}};
    case kMbYesNoCancel: return {{B::Yes, kIdYes}, {B::No, kIdNo}, {B::Cancel, kIdCancel}};
    case kMbYesNo: return {{B::Yes, kIdYes}, {B::No, kIdNo}};
    case kMbRetryCancel: return {{B::Retry, kIdRetry}, {B::Cancel, kIdCancel}};
    default: return {{B::Ok, kIdOk}};
  }
}

QMessageBox::Icon IconOf(uint32_t style) {
  switch (style & kMbIconMask) {
    case kMbIconError: return QMessageBox::Critical;
    case kMbIconQuestion: return QMessageBox::Question;
    case kMbIconWarning: return QMessageBox::Warning;
    case kMbIconInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

size_t DefaultIndex(uint32_t style, size_t count) {
  size_t index = 0;
  if ((style & kMbDefaultButtonMask) == kMbDefaultButton2) index = 1;
  if ((style & kMbDefaultButtonMask) == kMbDefaultButton3) index = 2;
  // A default beyond the last button falls back to the first: button 3 of a Yes and No box is
  // index 2 of 2, so Yes becomes the default.
  return index < count ? index : 0;
}

bool answerAtOnce = false;
// Made only while the application lives (a QPixmap cannot exist before it).
std::unique_ptr<QPixmap> answeredBox;

// Shows the box long enough to draw it, keeps the drawing and answers with the default button.
int AnswerAtOnce(QMessageBox& box, int defaultAnswer) {
  box.show();
  QCoreApplication::processEvents();
  // Grabbed before the box is hidden, and kept as a copy because the box itself ends with
  // ShowMessageBox.
  answeredBox = std::make_unique<QPixmap>(box.grab());
  box.hide();
  return defaultAnswer;
}

class QtMessageBackend : public MessageBackend {
 public:
  int ShowMessageBox(std::u16string_view text, std::u16string_view caption,
                     uint32_t style) override {
    // Input during long work is held back from the widgets; a box must be answerable.
    LongWorkPause pause;
    QMessageBox box(IconOf(style), ToQString(caption), DisplayText(text), QMessageBox::NoButton,
                    ScreenWidget());
    std::vector<ButtonChoice> choices = ButtonsOf(style);
    std::vector<std::pair<QAbstractButton*, int>> answers;
    for (const ButtonChoice& choice : choices) {
      answers.emplace_back(box.addButton(choice.button), choice.answer);
    }
    size_t defaultIndex = DefaultIndex(style, answers.size());
    // The list holds the base class that clickedButton() returns, but addButton made each one a
    // QPushButton, so the cast holds.
    box.setDefaultButton(static_cast<QPushButton*>(answers[defaultIndex].first));
    if (answerAtOnce) return AnswerAtOnce(box, answers[defaultIndex].second);
    box.exec();
    for (const auto& [button, answer] : answers) {
      if (box.clickedButton() == button) return answer;
    }
    // Closed without a button: the Cancel-like answer, as the close box gives.
    for (const auto& [button, answer] : answers) {
      if (answer == kIdCancel || answer == kIdNo) return answer;
    }
    // Reached by sets with neither Cancel nor No: a lone OK answers kIdOk, and Abort, Retry,
    // Ignore answers kIdAbort.
    return answers.front().second;
  }
};

}  // namespace

std::unique_ptr<MessageBackend> MakeQtMessageBackend() {
  return std::make_unique<QtMessageBackend>();
}

void AnswerMessageBoxesAtOnce(bool on) {
  answerAtOnce = on;
  // Switching the mode either way drops the old picture, so a later screenshot cannot show a box
  // from before.
  answeredBox.reset();
}

void DrawAnsweredMessageBox(QPixmap& screen) {
  if (!answeredBox) return;
  // Both sizes are in layout units, which the painter also uses, so the two pictures may differ in
  // pixel ratio. A box 300 wide on a screen 800 wide lands at x 250.
  QSizeF screenSize = screen.deviceIndependentSize();
  QSizeF boxSize = answeredBox->deviceIndependentSize();
  QPointF at((screenSize.width() - boxSize.width()) / 2,
             (screenSize.height() - boxSize.height()) / 2);
  QPainter painter(&screen);
  painter.drawPixmap(at, *answeredBox);
}

}  // namespace platform::qt
