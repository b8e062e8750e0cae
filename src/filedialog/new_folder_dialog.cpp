/*
 * Runs a modal dialog that edits the caller's path in place. AskNewFolderName hands the path to
 * the dialog procedure through a state on its own stack, which outlives the dialog because the
 * modal run ends before the function returns. No folder is made here.
 */
#include "filedialog/new_folder_dialog.h"

#include "platform/ui/message_box.h"
#include "platform/ui/ui_model.h"
#include "resources/resource_ids.h"
#include "text/text_helpers.h"

namespace {

using platform::WindowHandle;

constexpr int kFolderText = 1080;
constexpr int kNameField = 1079;
constexpr int kOkButton = 1005;
constexpr int kCancelButton = 1006;
constexpr size_t kNameWidth = 512;  // at most 511 characters

struct NewFolderState {
  std::u16string* path = nullptr;
};

bool NewFolderProc(NewFolderState& state, WindowHandle dialog, const platform::Message& message) {
  switch (message.kind) {
    case platform::MessageKind::Init:
      platform::InitShellDialog(dialog, platform::kDsDoneButton);
      platform::SetItemText(dialog, kFolderText, *state.path);
      platform::SetFocus(platform::DialogItem(dialog, kNameField));
      return true;
    case platform::MessageKind::Command:
      // An empty name field is accepted too: nothing is appended and the answer is still true.
      if (message.id == kOkButton || message.id == platform::kIdOk) {
        *state.path += FittedView(platform::ItemText(dialog, kNameField), kNameWidth);
        platform::EndDialog(dialog, 1);
        return true;
      }
      if (message.id == kCancelButton || message.id == platform::kIdCancel) {
        platform::EndDialog(dialog, 0);
        return true;
      }
      return false;
    case platform::MessageKind::Close:
      platform::EndDialog(dialog, 0);
      return true;
    default:
      return false;
  }
}

}  // namespace

bool AskNewFolderName(WindowHandle browser, std::u16string& path) {
  NewFolderState state{&path};
  platform::EnableWindow(browser, false);
  int result = platform::RunModalDialog(
      kNewFolderDialog, browser, [&state](WindowHandle dialog, const platform::Message& message) {
        return NewFolderProc(state, dialog, message);
      });
  // Enabled again before the result is looked at, so the browser is usable after OK and Cancel
  // alike. A result other than 1 counts as no name.
  platform::EnableWindow(browser, true);
  return result == 1;
}
