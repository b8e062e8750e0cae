/*
 * Asks whether all rows are to be checked or cleared and returns the answer as a SelectChoice.
 * While the dialog is open the answer lives only in its two buttons, which the procedure keeps
 * opposite to each other. On closing it travels as the dialog's integer result and is turned back
 * into the enum by RunSelectDialog.
 */
#include "shell/select_dialog.h"

#include "platform/ui/message_box.h"
#include "platform/ui/ui_model.h"
#include "resources/resource_ids.h"

namespace {

using platform::WindowHandle;

constexpr int kSelectAll = 1014;
constexpr int kClearAll = 1015;

// Shared by OK, Cancel and Close, since each must undo the disabling done at Init or the main
// window would stay blocked.
void Finish(WindowHandle dialog, SelectChoice choice) {
  platform::EnableWindow(platform::MainWindow(), true);
  platform::EndDialog(dialog, static_cast<int>(choice));
}

bool SelectProc(WindowHandle dialog, const platform::Message& message) {
  switch (message.kind) {
    case platform::MessageKind::Init:
      platform::InitShellDialog(dialog, platform::kDsSipDown);
      platform::CheckButton(platform::DialogItem(dialog, kSelectAll), true);
      platform::CheckButton(platform::DialogItem(dialog, kClearAll), false);
      platform::EnableWindow(platform::MainWindow(), false);
      return true;
    case platform::MessageKind::Command:
      switch (message.id) {
        case kSelectAll:
        case kClearAll:
          // Both buttons are set from the one id, so exactly one ends up checked: for 1015 the
          // first gets false and the second true.
          platform::CheckButton(platform::DialogItem(dialog, kSelectAll), message.id == kSelectAll);
          platform::CheckButton(platform::DialogItem(dialog, kClearAll), message.id == kClearAll);
          return true;
        case platform::kIdOk:
          // Reading one button is enough, because the other is its opposite.
          Finish(dialog, platform::IsButtonChecked(platform::DialogItem(dialog, kSelectAll))
                             ? SelectChoice::SelectAll
                             : SelectChoice::ClearAll);
          return true;
        case platform::kIdCancel:
          Finish(dialog, SelectChoice::Cancel);
          return true;
        default:
          return false;
      }
    case platform::MessageKind::Close:
      Finish(dialog, SelectChoice::Cancel);
      return true;
    default:
      return false;
  }
}

}  // namespace

SelectChoice RunSelectDialog(WindowHandle owner) {
  int result = platform::RunModalDialog(kSelectDialog, owner, SelectProc);
  if (result == static_cast<int>(SelectChoice::SelectAll)) return SelectChoice::SelectAll;
  if (result == static_cast<int>(SelectChoice::ClearAll)) return SelectChoice::ClearAll;
  // Any result other than 0 or 1 counts as Cancel, so an unexpected value changes no rows.
  return SelectChoice::Cancel;
}
