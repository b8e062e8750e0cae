#pragma once
// Message boxes shown as real QMessageBox dialogs over the screen.

#include <QPixmap>
#include <memory>

#include "platform/ui/message_box.h"

namespace platform::qt {

std::unique_ptr<MessageBackend> MakeQtMessageBackend();

// For a screenshot run: every box is shown, drawn, and answered at once with its default
// button instead of waiting for the user (who is not there).
void AnswerMessageBoxesAtOnce(bool on);
// Draws the last box answered that way over `screen` (the screen's own picture), centred as
// it was shown.
void DrawAnsweredMessageBox(QPixmap& screen);

}  // namespace platform::qt
