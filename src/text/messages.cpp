#include "text/messages.h"

#include <string>
#include <utility>

#include "platform/message_box.h"
#include "text/text_helpers.h"

namespace {

MessageSurroundings& Surroundings() {
  static MessageSurroundings surroundings;
  return surroundings;
}

}  // namespace

void SetMessageSurroundings(MessageSurroundings surroundings) {
  Surroundings() = std::move(surroundings);
}

int ShowMessage(std::u16string_view text, std::u16string_view caption, uint32_t style) {
  const MessageSurroundings& around = Surroundings();
  int previousCursor = around.setArrowCursor ? around.setArrowCursor() : 0;
  if (around.enableCurrentPage) around.enableCurrentPage(false);
  int answer = platform::MessageBox(text, caption, style);
  if (around.enableCurrentPage) around.enableCurrentPage(true);
  if (around.restoreCursor) around.restoreCursor(previousCursor);
  return answer;
}

void ReportError(std::u16string_view text, int code) {
  std::u16string caption = u"Error " + DecimalText(code);
  ShowMessage(text, caption, platform::kMbOk | platform::kMbIconError);
}
