/*
 * Shows message boxes through a replaceable backend and records each one with its answer.
 * MessageBox hands the box to the current backend; when none is installed, that is a headless one
 * which answers from queued script entries or with the style's default button.
 * SurroundedMessageBox makes the same call between the cursor and page hooks. The log, script,
 * backend, hooks and count of open boxes share one static object, so a change made through one
 * function is seen by the others.
 */
#include "platform/ui/message_box.h"

#include <cstdio>
#include <deque>
#include <utility>

#include "platform/code_page.h"
#include "platform/io_pool.h"

namespace platform {
namespace {

struct ScriptedAnswer {
  std::u16string textPart;
  std::u16string caption;  // empty: any caption
  int answer = 0;
};

struct MessageState {
  std::vector<LoggedMessage> log;
  std::deque<ScriptedAnswer> script;
  std::unique_ptr<MessageBackend> backend;
  bool echo = false;
  // A count rather than a flag, because code run by one box may open another: closing the inner
  // box must not make MessageBoxUp report false while the outer one is still up.
  int boxesUp = 0;
  MessageSurroundings surroundings;
};

MessageState& State() {
  static MessageState state;
  return state;
}

std::vector<int> ButtonsOf(uint32_t style) {
  switch (style & kMbButtonsMask) {
    case kMbOkCancel: return {kIdOk, kIdCancel};
    case kMbAbortRetryIgnore: return {kIdAbort, kIdRetry, kIdIgnore};
    case kMbYesNoCancel: return {kIdYes, kIdNo, kIdCancel};
    case kMbYesNo: return {kIdYes, kIdNo};
    case kMbRetryCancel: return {kIdRetry, kIdCancel};
    default: return {kIdOk};
  }
}

// Answers from the script when an entry matches, else with the default button.
class HeadlessMessageBackend final : public MessageBackend {
 public:
  int ShowMessageBox(std::u16string_view text, std::u16string_view caption,
                     uint32_t style) override {
    auto& script = State().script;
    for (auto it = script.begin(); it != script.end(); ++it) {
      // The text needs only to contain its part, but a caption that is given must match in full.
      // The first matching entry wins, and entries passed over stay queued for later boxes.
      bool textMatches = text.find(it->textPart) != std::u16string_view::npos;
      bool captionMatches = it->caption.empty() || it->caption == caption;
      if (textMatches && captionMatches) {
        int answer = it->answer;
        script.erase(it);
        return answer;
      }
    }
    return DefaultAnswer(style);
  }
};

void Echo(const LoggedMessage& message) {
  std::string line = WideToNarrow(message.caption) + ": " + WideToNarrow(message.text) + "\n";
  std::fputs(line.c_str(), stderr);
}

}  // namespace

// Picks by position in the row from ButtonsOf. For style 0x103 (Yes, No, Cancel with the second as
// default) index 1 gives kIdNo. For 0x204 (Yes, No with the third as default) index 2 is past the
// end, so the first button, kIdYes, is the answer.
int DefaultAnswer(uint32_t style) {
  std::vector<int> buttons = ButtonsOf(style);
  size_t index = 0;
  if ((style & kMbDefaultButtonMask) == kMbDefaultButton2) index = 1;
  if ((style & kMbDefaultButtonMask) == kMbDefaultButton3) index = 2;
  return index < buttons.size() ? buttons[index] : buttons.front();
}

MessageBackend& CurrentMessageBackend() {
  auto& backend = State().backend;
  // Made on first use, and again after a null backend has been installed.
  if (!backend) backend = std::make_unique<HeadlessMessageBackend>();
  return *backend;
}

void InstallMessageBackend(std::unique_ptr<MessageBackend> backend) {
  State().backend = std::move(backend);
}

int MessageBox(std::u16string_view text, std::u16string_view caption, uint32_t style) {
  LoggedMessage message{std::u16string(text), std::u16string(caption), style, 0};
  if (State().echo) Echo(message);
  ++State().boxesUp;
  message.answer = CurrentMessageBackend().ShowMessageBox(text, caption, style);
  --State().boxesUp;
  // While the box was up, files may have changed under work done ahead of it.
  CountOutsideTurn();
  // Logged only once answered, so a box opened while this one was up comes before it in the log.
  State().log.push_back(std::move(message));
  return State().log.back().answer;
}

const std::vector<LoggedMessage>& MessageLog() { return State().log; }

bool MessageBoxUp() { return State().boxesUp > 0; }

void ClearMessageLog() { State().log.clear(); }

void ScriptMessageAnswer(std::u16string_view textPart, int answer, std::u16string_view caption) {
  State().script.push_back({std::u16string(textPart), std::u16string(caption), answer});
}

void ClearScriptedAnswers() { State().script.clear(); }

void EchoMessagesToStandardError(bool on) { State().echo = on; }

void SetMessageSurroundings(MessageSurroundings surroundings) {
  State().surroundings = std::move(surroundings);
}

int SurroundedMessageBox(std::u16string_view text, std::u16string_view caption, uint32_t style) {
  // A copy: the box may run code that installs other surroundings.
  MessageSurroundings around = State().surroundings;
  int previousCursor = around.setArrowCursor ? around.setArrowCursor() : 0;
  if (around.enableCurrentPage) around.enableCurrentPage(false);
  int answer = MessageBox(text, caption, style);
  if (around.enableCurrentPage) around.enableCurrentPage(true);
  if (around.restoreCursor) around.restoreCursor(previousCursor);
  return answer;
}

}  // namespace platform
