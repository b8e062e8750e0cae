#pragma once
// The focus frame: a thin rectangle just outside the control that has the keyboard focus, so
// the user sees where typing and the arrow keys go. It takes no taps and follows the control.

#include <QWidget>

namespace platform::qt {

// Puts the frame around `focused` (inside `screen`), or takes it away (nullptr, or a widget
// outside the screen).
void FrameFocus(QWidget* screen, QWidget* focused);

}  // namespace platform::qt
