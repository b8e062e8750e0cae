/*
 * Draws a one-pixel blue rectangle around the focused control. FrameFocus hands the control to one
 * shared frame, which becomes its sibling and follows it through an event filter. Focus outside
 * the given screen hides the frame.
 */
#include "platform/qt/qt_focus_frame.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>

namespace platform::qt {
namespace {

constexpr int kGap = 1;

class FocusFrame : public QWidget {
 public:
  explicit FocusFrame(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
  }

  void Follow(QWidget* focused) {
    if (target_ != nullptr) target_->removeEventFilter(this);
    target_ = focused;
    if (focused == nullptr) {
      hide();
      return;
    }
    // Geometry is relative to the parent, so both must share one. setParent hides the frame; Place
    // shows it again.
    if (parentWidget() != focused->parentWidget()) setParent(focused->parentWidget());
    focused->installEventFilter(this);
    Place();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(QPen(QColor(0x31, 0x6A, 0xC5), 1));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }

  // Moves, resizes, shows and hides with its control.
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::EnabledChange:
        if (watched == target_) Place();
        break;
      default: break;
    }
    return QWidget::eventFilter(watched, event);
  }

 private:
  void Place() {
    if (target_ == nullptr || !target_->isVisible()) {
      hide();
      return;
    }
    // Two pixels per side, one for the gap and one for the line: (10, 10) sized 50 by 20 gives (8,
    // 8) sized 54 by 24.
    setGeometry(target_->geometry().adjusted(-kGap - 1, -kGap - 1, kGap + 1, kGap + 1));
    show();
    raise();
  }

  QPointer<QWidget> target_;
};

// Turns null when the frame is deleted with its parent; FrameFocus then makes a new one.
QPointer<FocusFrame> frame;

}  // namespace

void FrameFocus(QWidget* screen, QWidget* focused) {
  bool inScreen = focused != nullptr && screen != nullptr && screen->isAncestorOf(focused) &&
                  focused->parentWidget() != nullptr;
  if (!inScreen) {
    if (frame != nullptr) frame->Follow(nullptr);
    return;
  }
  if (frame == nullptr) frame = new FocusFrame(focused->parentWidget());
  frame->Follow(focused);
}

}  // namespace platform::qt
