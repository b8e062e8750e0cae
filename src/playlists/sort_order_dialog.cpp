/*
 * Lets the user edit one sort order in a modal dialog and turns such texts into numbers. The
 * caller's string is passed by reference to the dialog procedure, which shows it at Init and
 * replaces it on OK only if the input parses. Typed input is read strictly, stored text leniently.
 */
#include "playlists/sort_order_dialog.h"

#include <algorithm>
#include <climits>

#include "platform/ui/message_box.h"
#include "platform/ui/ui_model.h"
#include "text/text_helpers.h"

namespace {

using platform::WindowHandle;

constexpr int kSortOrderDialog = 101;
constexpr int kSortOrderEdit = 1004;
constexpr int kOkButton = 1005;
constexpr int kCancelButton = 1006;
constexpr size_t kCharactersRead = 4;
constexpr int32_t kLowestSortOrder = 1;
constexpr int32_t kHighestSortOrder = 999;

// Every way of closing the dialog comes through here. The main window is enabled before the dialog
// ends, so that it can become active again.
void Finish(WindowHandle dialog, int result) {
  platform::SetInputPanelUp(false);
  platform::EnableWindow(platform::MainWindow(), true);
  platform::EndDialog(dialog, result);
}

bool SortOrderProc(std::u16string& text, WindowHandle dialog, const platform::Message& message) {
  switch (message.kind) {
    case platform::MessageKind::Init:
      platform::SetItemText(dialog, kSortOrderEdit, text);
      platform::EnableWindow(platform::MainWindow(), false);
      return true;
    case platform::MessageKind::Command:
      if (message.id == kOkButton || message.id == platform::kIdOk) {
        std::u16string typed = platform::ItemText(dialog, kSortOrderEdit);
        // Input that does not parse still closes the dialog with 1; the text just stays as it was.
        if (std::optional<int32_t> number = ParseSortOrder(typed)) text = DecimalText(*number);
        Finish(dialog, 1);
        return true;
      }
      if (message.id == kCancelButton || message.id == platform::kIdCancel) {
        Finish(dialog, 0);
        return true;
      }
      return false;
    case platform::MessageKind::Close:
      Finish(dialog, 0);
      return true;
    default:
      return false;
  }
}

}  // namespace

std::optional<int32_t> ParseSortOrder(std::u16string_view typed) {
  // The cut comes before the check: "00125" is read as "0012" and gives 12, while "1000" is read
  // whole and refused as too high. Four digits also keep the sum far from overflow.
  typed = typed.substr(0, kCharactersRead);
  if (typed.empty()) return std::nullopt;
  int32_t number = 0;
  for (char16_t c : typed) {
    if (c < u'0' || c > u'9') return std::nullopt;
    number = number * 10 + (c - u'0');
  }
  if (number < kLowestSortOrder || number > kHighestSortOrder) return std::nullopt;
  return number;
}

int32_t SortOrderValue(std::u16string_view text) {
  size_t at = 0;
  while (at < text.size() && (text[at] == u' ' || text[at] == u'\t')) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) negative = text[at++] == u'-';
  int64_t number = 0;
  for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
    // Held at INT32_MAX after each digit, so a long run of digits cannot overflow. Reading stops
    // at the first other character: "-5x" gives -5.
    number = std::min<int64_t>(number * 10 + (text[at] - u'0'), INT32_MAX);
  }
  return static_cast<int32_t>(negative ? -number : number);
}

int RunSortOrderDialog(std::u16string& text, WindowHandle owner) {
  int result = platform::RunModalDialog(
      kSortOrderDialog, owner,
      [&text](WindowHandle dialog, const platform::Message& message) {
        return SortOrderProc(text, dialog, message);
      });
  return result == 1 ? 1 : 0;
}
