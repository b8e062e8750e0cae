#pragma once
// Message boxes shown as real QMessageBox dialogs over the screen.

#include <memory>

#include "platform/ui/message_box.h"

namespace platform::qt {

std::unique_ptr<MessageBackend> MakeQtMessageBackend();

}  // namespace platform::qt
