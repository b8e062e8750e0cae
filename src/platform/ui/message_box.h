#pragma once
// Message boxes, the part of the user-interface model that every other piece reports through.
// The backend decides how a box is shown: the headless one logs it and answers from a script
// (or with the default button), the Qt one shows a real box.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Styles (MB_*), combined with |.
inline constexpr uint32_t kMbOk = 0x0;
inline constexpr uint32_t kMbOkCancel = 0x1;
inline constexpr uint32_t kMbAbortRetryIgnore = 0x2;
inline constexpr uint32_t kMbYesNoCancel = 0x3;
inline constexpr uint32_t kMbYesNo = 0x4;
inline constexpr uint32_t kMbRetryCancel = 0x5;
inline constexpr uint32_t kMbButtonsMask = 0xF;
inline constexpr uint32_t kMbIconError = 0x10;        // MB_ICONHAND / MB_ICONSTOP
inline constexpr uint32_t kMbIconQuestion = 0x20;
inline constexpr uint32_t kMbIconWarning = 0x30;      // MB_ICONEXCLAMATION
inline constexpr uint32_t kMbIconInformation = 0x40;  // MB_ICONASTERISK
inline constexpr uint32_t kMbIconMask = 0xF0;
inline constexpr uint32_t kMbDefaultButton2 = 0x100;
inline constexpr uint32_t kMbDefaultButton3 = 0x200;
inline constexpr uint32_t kMbDefaultButtonMask = 0xF00;

// Answers (ID*).
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdAbort = 3;
inline constexpr int kIdRetry = 4;
inline constexpr int kIdIgnore = 5;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

// The button a box of this style answers with when the user just confirms it.
int DefaultAnswer(uint32_t style);

struct LoggedMessage {
  std::u16string text;
  std::u16string caption;
  uint32_t style = 0;
  int answer = 0;
};

class MessageBackend {
 public:
  virtual ~MessageBackend() = default;
  virtual int ShowMessageBox(std::u16string_view text, std::u16string_view caption,
                             uint32_t style) = 0;
};

// The backend in use; the headless one until another is installed.
MessageBackend& CurrentMessageBackend();
void InstallMessageBackend(std::unique_ptr<MessageBackend> backend);

// Shows a box through the backend and logs it (every box, whichever backend answers).
int MessageBox(std::u16string_view text, std::u16string_view caption, uint32_t style);
const std::vector<LoggedMessage>& MessageLog();
// True while a box is up: the user's actions then reach nothing but the box.
bool MessageBoxUp();
void ClearMessageLog();

// Headless scripting: the next box whose text contains `textPart` (and whose caption equals
// `caption` when given) is answered with `answer`. Answers are used once, in order.
void ScriptMessageAnswer(std::u16string_view textPart, int answer,
                         std::u16string_view caption = {});
void ClearScriptedAnswers();
// Headless: print every box to standard error (the command line does this).
void EchoMessagesToStandardError(bool on);

// What the program does around each box it shows, filled in by the user-interface model once
// the main window exists; without it the box is shown alone.
struct MessageSurroundings {
  // Sets the arrow cursor and returns the cursor it replaced.
  std::function<int()> setArrowCursor;
  std::function<void(int previousCursor)> restoreCursor;
  // Disables (false) or enables (true) the page shown in the main window.
  std::function<void(bool enabled)> enableCurrentPage;
};
void SetMessageSurroundings(MessageSurroundings surroundings);
// Arrow cursor, current page disabled, the box, page and cursor restored. Returns the answer.
int SurroundedMessageBox(std::u16string_view text, std::u16string_view caption, uint32_t style);

}  // namespace platform
