#pragma once
// Message boxes drawn inside the device screen as the handheld draws them: a caption bar, the
// icon, the text wrapped to the screen's width and a row of buttons, over the middle of the
// screen. While a box is up it owns the input: the screen hands it every key (MessageBoxKey)
// and lets taps reach only its buttons.

#include <QAbstractButton>
#include <QPixmap>
#include <QWidget>
#include <memory>

#include "platform/ui/message_box.h"

namespace platform::qt {

std::unique_ptr<MessageBackend> MakeQtMessageBackend();

// The box the user answers now (the topmost when one box brought up another), or nullptr.
QWidget* ShownMessageBox();
// Its button that gives `answer` (kIdYes, kIdNo, ...); nullptr when it has none.
QAbstractButton* MessageBoxButton(int answer);
// A key pressed while a box is up (a Qt key code): Return or Enter answers with the button
// that has the focus (the default button at first), Escape with Cancel or the box's only
// button, Left, Right and Tab move between the buttons. Every other key is swallowed.
void MessageBoxKey(int qtKey, Qt::KeyboardModifiers modifiers);
// The host window's close box while a box is up: the answer Escape gives, if there is one.
void CloseShownMessageBox();

// For a screenshot run: every box is shown, drawn, and answered at once with its default
// button instead of waiting for the user (who is not there).
void AnswerMessageBoxesAtOnce(bool on);
// Draws the last box answered that way over `screen` (the screen's own picture), where it
// was shown.
void DrawAnsweredMessageBox(QPixmap& screen);

}  // namespace platform::qt
