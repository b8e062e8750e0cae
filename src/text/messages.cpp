/*
 * Funnels error reports and ordinary messages through one function that counts them and opens the
 * box.
 */
#include "text/messages.h"

#include <string>

#include "platform/ui/message_box.h"
#include "text/text_helpers.h"

namespace {
uint64_t messagesShown = 0;
}  // namespace

// The count rises before the box opens, so one still on screen is included.
int ShowMessage(std::u16string_view text, std::u16string_view caption, uint32_t style) {
  ++messagesShown;
  return platform::SurroundedMessageBox(text, caption, style);
}

uint64_t MessagesShown() { return messagesShown; }

void ReportError(std::u16string_view text, int code) {
  std::u16string caption = u"Error " + DecimalText(code);
  ShowMessage(text, caption, platform::kMbOk | platform::kMbIconError);
}
