/*
 * Shows a message box as a child widget of the screen and holds the caller in a nested event loop
 * until an answer is noted. The style word decides the buttons, the icon, the default button and
 * what Escape means. ShowMessageBox keeps the box on its stack and lists it in shownBoxes while it
 * runs; the free functions below pass keys, taps and closing to the last one listed. In the
 * answer-at-once mode the box is never listed or waited for: it is drawn, its picture is kept for
 * the screenshot, and its default answer is returned.
 */
#include "platform/qt/qt_message_box.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/qt/qt_controls.h"
#include "platform/qt/qt_screen.h"
#include "platform/qt/qt_text.h"

namespace platform::qt {
namespace {

constexpr int kMargin = 6;
constexpr int kIconSize = 32;
// The longest row has three buttons and takes 3 * 52 + 2 * 6 = 168.
constexpr int kButtonWidth = 52;
constexpr int kButtonHeight = 20;
constexpr int kButtonGap = 6;

// The answer must not be 0, which Run takes as still waiting.
struct ButtonChoice {
  const char16_t* text;
  int answer;
};

// The order is that on screen, from left to right, and the one DefaultIndex counts in. An unknown
// style gives a lone OK, so the list is never empty.
std::vector<ButtonChoice> ButtonsOf(uint32_t style) {
  switch (style & kMbButtonsMask) {
    case kMbOkCancel: return {{u"OK", kIdOk}, {u"Cancel", kIdCancel}};
    case kMbAbortRetryIgnore:
      return {{u"Abort", kIdAbort}, {u"Retry", kIdRetry}, {u"Ignore", kIdIgnore}};
    case kMbYesNoCancel: return {{u"Yes", kIdYes}, {u"No", kIdNo}, {u"Cancel", kIdCancel}};
    case kMbYesNo: return {{u"Yes", kIdYes}, {u"No", kIdNo}};
    case kMbRetryCancel: return {{u"Retry", kIdRetry}, {u"Cancel", kIdCancel}};
    default: return {{u"OK", kIdOk}};
  }
}

// 0: the box has no icon.
QStyle::StandardPixmap IconOf(uint32_t style) {
  // Without a known icon the result is SP_CustomBase, which MakeIcon takes as a sign to make none.
  switch (style & kMbIconMask) {
    case kMbIconError: return QStyle::SP_MessageBoxCritical;
    case kMbIconQuestion: return QStyle::SP_MessageBoxQuestion;
    case kMbIconWarning: return QStyle::SP_MessageBoxWarning;
    case kMbIconInformation: return QStyle::SP_MessageBoxInformation;
    default: return QStyle::SP_CustomBase;
  }
}

// A default beyond the last button falls back to the first: the third button asked of OK and
// Cancel gives index 2, not below 2, so 0.
size_t DefaultIndex(uint32_t style, size_t count) {
  size_t index = 0;
  if ((style & kMbDefaultButtonMask) == kMbDefaultButton2) index = 1;
  if ((style & kMbDefaultButtonMask) == kMbDefaultButton3) index = 2;
  return index < count ? index : 0;
}

// The answer Escape and the close box give: Cancel, or the only button; 0 when neither.
int EscapeAnswer(const std::vector<ButtonChoice>& choices) {
  // Yes and No without Cancel give 0, and Escape then leaves the box up.
  for (const ButtonChoice& choice : choices) {
    if (choice.answer == kIdCancel) return kIdCancel;
  }
  return choices.size() == 1 ? choices.front().answer : 0;
}

// Text wrapped at word boundaries, and inside a word only where the word is wider than the
// line (a long path).
class WrappedText : public QWidget {
 public:
  WrappedText(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {}

  // Rounded up, so that a fraction of a pixel does not cut the last line.
  int HeightFor(int width) {
    Layout(width);
    return static_cast<int>(std::ceil(layout_.boundingRect().height()));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    Layout(width());
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    layout_.draw(&painter, QPointF(0, 0));
  }

 private:
  void Layout(int width) {
    // Remembers the width alone, so the font must be settled before the first call. Painting at
    // the measured width reuses the lines that HeightFor made.
    if (laidOutFor_ == width) return;
    laidOutFor_ = width;
    layout_.setText(text_);
    layout_.setFont(font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout_.setTextOption(option);
    layout_.beginLayout();
    qreal y = 0;
    const qreal leading = QFontMetricsF(font()).leading();
    // createLine returns an invalid line once the text is used up. A line needs its width before
    // its height is known and before the next can start. With a height of 12 and a leading of 1,
    // lines stand at 0, 13 and 26.
    for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
      line.setLineWidth(width);
      line.setPosition(QPointF(0, y));
      y += line.height() + leading;
    }
    layout_.endLayout();
  }

  QString text_;
  QTextLayout layout_;
  int laidOutFor_ = -1;
};

// Qt owns the child widgets through their parents, while the box itself belongs to whoever built
// it. buttons_ and choices_ run in parallel: the same index means the same button in both.
class ScreenMessageBox : public QWidget {
 public:
  ScreenMessageBox(std::u16string_view text, std::u16string_view caption, uint32_t style,
                   QWidget* screen)
      : QWidget(screen), choices_(ButtonsOf(style)) {
    setAutoFillBackground(true);
    // Set before the children are made, as they inherit it and the text is measured with it.
    setFont(FontOf(FontRole::Dialog));
    caption_ = MakeCaptionBar(this, ToQString(caption));
    body_ = new QWidget(this);
    body_->setAutoFillBackground(true);
    QPalette white = body_->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    body_->setPalette(white);
    MakeIcon(style);
    text_ = new WrappedText(DisplayText(text), body_);
    for (const ButtonChoice& choice : choices_) {
      auto* button = new QPushButton(ToQString(choice.text), body_);
      button->setFocusPolicy(Qt::StrongFocus);
      // The default mark is moved by hand in MoveFocus, so Qt is kept from passing it on with the
      // focus.
      button->setAutoDefault(false);
      int answer = choice.answer;
      QObject::connect(button, &QPushButton::clicked, this, [this, answer] { Answer(answer); });
      buttons_.push_back(button);
    }
    defaultIndex_ = DefaultIndex(style, buttons_.size());
    buttons_[defaultIndex_]->setDefault(true);
    current_ = defaultIndex_;
    // Comes last, since it measures the text and asks whether there is an icon and how many
    // buttons there are.
    LayOut();
  }

  // Sleeps between events until an answer is noted. A second box brought up by one of those events
  // runs its own loop inside this one, so this box returns only after that one has.
  int Run() {
    previousFocus_ = QApplication::focusWidget();
    show();
    raise();
    buttons_[defaultIndex_]->setFocus(Qt::OtherFocusReason);
    while (answer_ == 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    hide();
    // The widget may have been deleted while the box was up; the QPointer is then null and the
    // focus is left alone.
    if (previousFocus_ != nullptr) previousFocus_->setFocus(Qt::OtherFocusReason);
    return answer_;
  }

  int DefaultAnswer() const { return choices_[defaultIndex_].answer; }
  int Escape() const { return EscapeAnswer(choices_); }
  // Only notes the answer: Run hides the box and returns once the event being handled is done, so
  // a button may call this from its own click.
  void Answer(int answer) { answer_ = answer; }

  QAbstractButton* ButtonFor(int answer) const {
    for (size_t i = 0; i < choices_.size(); ++i) {
      if (choices_[i].answer == answer) return buttons_[i];
    }
    return nullptr;
  }

  // The screen's event filter swallows key presses while a box is up, so the buttons' own key
  // handling never sees them and all of it is done here.
  void Key(int qtKey, Qt::KeyboardModifiers modifiers) {
    size_t focused = FocusedButton();
    switch (qtKey) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Space: Answer(choices_[focused].answer); break;
      case Qt::Key_Escape:
        if (Escape() != 0) Answer(Escape());
        break;
      case Qt::Key_Left:
      // Qt reports Shift+Tab as Backtab on many platforms; the Tab case below checks Shift for the
      // others.
      case Qt::Key_Backtab: MoveFocus(focused, -1); break;
      case Qt::Key_Right: MoveFocus(focused, 1); break;
      case Qt::Key_Tab: MoveFocus(focused, (modifiers & Qt::ShiftModifier) ? -1 : 1); break;
      default: break;
    }
  }

 private:
  void MakeIcon(uint32_t style) {
    QStyle::StandardPixmap kind = IconOf(style);
    // icon_ stays null, and LayOut then gives its room to the text.
    if (kind == QStyle::SP_CustomBase) return;
    icon_ = new QLabel(body_);
    icon_->setPixmap(body_->style()->standardIcon(kind).pixmap(kIconSize, kIconSize));
  }

  // Across the screen's width, as high as its text needs, in the middle of the screen.
  void LayOut() {
    // On a screen 240 wide, text beside an icon starts at 44 and is 240 - 2 - 44 - 12 = 182 wide;
    // without one it starts at 12 and is 214 wide.
    const int width = parentWidget()->width();
    const int textX = icon_ != nullptr ? kMargin * 2 + kIconSize : kMargin * 2;
    const int textWidth = width - 2 - textX - kMargin * 2;
    const int textHeight = text_->HeightFor(textWidth);
    const int contentHeight = std::max(textHeight, icon_ != nullptr ? kIconSize : 0);
    // Text 26 high beside the 32 high icon makes a body of 12 + 32 + 6 + 20 + 6 = 76.
    const int bodyHeight = kMargin * 2 + contentHeight + kMargin + kButtonHeight + kMargin;
    const int height = std::min(kCaptionHeight + 1 + bodyHeight + 1, parentWidget()->height());
    setGeometry(0, (parentWidget()->height() - height) / 2, width, height);
    caption_->setGeometry(4, 0, width - 8, kCaptionHeight);
    // Leaves one pixel at the sides and the bottom, where the box's own background shows as a
    // border.
    body_->setGeometry(1, kCaptionHeight + 1, width - 2, height - kCaptionHeight - 2);
    if (icon_ != nullptr) icon_->setGeometry(kMargin, kMargin * 2, kIconSize, kIconSize);
    text_->setGeometry(textX, kMargin * 2, textWidth, textHeight);
    const int count = static_cast<int>(buttons_.size());
    const int rowWidth = count * kButtonWidth + (count - 1) * kButtonGap;
    int x = (body_->width() - rowWidth) / 2;
    // Measured from the bottom, so the buttons stay in view when the box is cut to the screen's
    // height.
    const int y = body_->height() - kMargin - kButtonHeight;
    for (QPushButton* button : buttons_) {
      button->setGeometry(x, y, kButtonWidth, kButtonHeight);
      x += kButtonWidth + kButtonGap;
    }
  }

  // The button Return presses: the default one until the arrows or Tab move on.
  size_t FocusedButton() const { return current_; }

  void MoveFocus(size_t from, int step) {
    const int count = static_cast<int>(buttons_.size());
    // Adding count keeps the remainder from going negative: from button 0 of 3 a step of -1 gives
    // (0 - 1 + 3) % 3 = 2, and from 2 a step of 1 gives 0. A lone button stays where it is.
    current_ = static_cast<size_t>((static_cast<int>(from) + step + count) % count);
    // Cleared by hand, as there is no QDialog here to keep a single default button.
    for (QPushButton* button : buttons_) button->setDefault(false);
    buttons_[current_]->setDefault(true);
    buttons_[current_]->setFocus(Qt::TabFocusReason);
  }

  std::vector<ButtonChoice> choices_;
  QLabel* caption_ = nullptr;
  QWidget* body_ = nullptr;
  QLabel* icon_ = nullptr;
  WrappedText* text_ = nullptr;
  std::vector<QPushButton*> buttons_;
  size_t defaultIndex_ = 0;
  size_t current_ = 0;
  int answer_ = 0;
  QPointer<QWidget> previousFocus_;
};

// Boxes up now, bottom to top (a timer may bring a box up over another).
std::vector<ScreenMessageBox*> shownBoxes;

bool answerAtOnce = false;
// The last box answered at once: its picture (made only while the application lives, as a
// QPixmap cannot exist before it) and where it stood in the screen.
std::unique_ptr<QPixmap> answeredBox;
QPoint answeredBoxAt;

class QtMessageBackend : public MessageBackend {
 public:
  int ShowMessageBox(std::u16string_view text, std::u16string_view caption,
                     uint32_t style) override {
    QWidget* screen = ScreenWidget();
    // With no screen to draw on, the caller still gets the style's default answer.
    if (screen == nullptr) return platform::DefaultAnswer(style);
    // Input during long work is held back from the widgets; a box must be answerable.
    LongWorkPause pause;
    ScreenMessageBox box(text, caption, style, screen);
    if (answerAtOnce) return AnswerAtOnce(box);
    // Listed before Run, as keys and taps find the box through this list. Boxes opened meanwhile
    // have removed themselves by the time Run returns, so the last entry is this one again.
    shownBoxes.push_back(&box);
    int answer = box.Run();
    shownBoxes.pop_back();
    return answer;
  }

 private:
  // Shows the box long enough to draw it, keeps the drawing and answers with the default button.
  static int AnswerAtOnce(ScreenMessageBox& box) {
    box.show();
    box.raise();
    // Lets the pending layout and paint events run before the picture is taken.
    QCoreApplication::processEvents();
    answeredBox = std::make_unique<QPixmap>(box.grab());
    // Relative to the screen, the box's parent, and so usable as it is on a picture of the screen.
    answeredBoxAt = box.pos();
    box.hide();
    return box.DefaultAnswer();
  }
};

}  // namespace

std::unique_ptr<MessageBackend> MakeQtMessageBackend() {
  return std::make_unique<QtMessageBackend>();
}

QWidget* ShownMessageBox() { return shownBoxes.empty() ? nullptr : shownBoxes.back(); }

QAbstractButton* MessageBoxButton(int answer) {
  return shownBoxes.empty() ? nullptr : shownBoxes.back()->ButtonFor(answer);
}

void MessageBoxKey(int qtKey, Qt::KeyboardModifiers modifiers) {
  if (!shownBoxes.empty()) shownBoxes.back()->Key(qtKey, modifiers);
}

void CloseShownMessageBox() {
  if (shownBoxes.empty()) return;
  ScreenMessageBox* box = shownBoxes.back();
  // A box with no Escape answer stays up, and the user has to pick a button.
  if (box->Escape() != 0) box->Answer(box->Escape());
}

void AnswerMessageBoxesAtOnce(bool on) {
  answerAtOnce = on;
  // Switching the mode either way drops the picture kept so far, so an earlier box cannot turn up
  // in a later screenshot.
  answeredBox.reset();
}

void DrawAnsweredMessageBox(QPixmap& screen) {
  // No box has been answered at once since the mode was set, so the picture stays as it is.
  if (!answeredBox) return;
  QPainter painter(&screen);
  painter.drawPixmap(answeredBoxAt, *answeredBox);
}

}  // namespace platform::qt
