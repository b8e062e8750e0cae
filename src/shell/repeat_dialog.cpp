/*
 * Lets the user pick a number in an up-down control and writes it to Preferences.repeatCount on OK
 * only. Init disables the main window and page, and each way of closing goes through Finish, which
 * enables them again. The count changes in memory here; writing it to storage is left to a later
 * SavePreferences, such as the one in ShutDown.
 */
#include "shell/repeat_dialog.h"

#include "platform/ui/message_box.h"
#include "platform/ui/ui_model.h"
#include "preferences/preferences.h"
#include "resources/resource_ids.h"
#include "shell/main_window.h"

namespace {

using platform::WindowHandle;

constexpr int kCountField = 1046;
constexpr int kCountUpDown = 1141;
constexpr int32_t kFewestRepeats = 1;
constexpr int32_t kMostRepeats = 25;

void Finish(WindowHandle dialog, int result) {
  EnableMainWindowAndPage(true);
  platform::EndDialog(dialog, result);
}

bool RepeatProc(WindowHandle dialog, const platform::Message& message) {
  WindowHandle upDown = platform::DialogItem(dialog, kCountUpDown);
  switch (message.kind) {
    case platform::MessageKind::Init:
      platform::SetUpDownBuddy(upDown, platform::DialogItem(dialog, kCountField));
      // The range is set before the position, so the stored count is applied with the limits 1 and
      // 25 already in place.
      platform::SetUpDownRange(upDown, kFewestRepeats, kMostRepeats);
      // A count of 0 (never chosen) shows as the lowest value of the range.
      platform::SetUpDownPosition(upDown, static_cast<int16_t>(Preferences.repeatCount & 0xFFFF));
      EnableMainWindowAndPage(false);
      return true;
    case platform::MessageKind::Command:
      if (message.id == platform::kIdOk) {
        bool error = false;
        int32_t count = platform::UpDownPosition(upDown, &error);
        // If the field can't be read as a count, the old value stays, though the dialog still ends
        // with 1.
        if (!error) Preferences.repeatCount = count;
        Finish(dialog, 1);
        return true;
      }
      if (message.id == platform::kIdCancel) {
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

int RunRepeatDialog(WindowHandle owner) {
  return platform::RunModalDialog(kRepeatDialog, owner, RepeatProc) == 1 ? 1 : 0;
}
