/*
 * Asks for a share name and a folder and maps the one to the other. NetworkDialogProc handles the
 * dialog's messages and, on OK, leaves checking and mapping to MapTypedShare, so the dialog closes
 * with success only after the mapping is made. MapNetworkConnection adds the notice of success.
 */
#include "shell/network_dialog.h"

#include <filesystem>
#include <string>

#include "platform/code_page.h"
#include "platform/network_share.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_model.h"
#include "resources/resource_ids.h"
#include "text/messages.h"

namespace {

using platform::WindowHandle;

constexpr int kShareName = 1160;
constexpr int kHostFolder = 1161;
// Success is 0 here, so the result must be compared with kMapped and not tested as true or false.
constexpr int kMapped = 0;
constexpr int kCancelled = 1;

// Maps the typed share; false (and the reason shown, the dialog staying up) when it cannot be.
bool MapTypedShare(WindowHandle dialog) {
  std::u16string name = platform::ItemText(dialog, kShareName);
  std::u16string folder = platform::ItemText(dialog, kHostFolder);
  // Both fields are needed; an empty one is reported before any mapping is tried.
  if (name.empty() || folder.empty()) {
    ShowMessage(u"Enter a share name and the folder it stands for.", u"Map Network Connection",
                platform::kMbIconWarning);
    return false;
  }
  if (!platform::MapNetworkShare(name, std::filesystem::path(platform::WideToNarrow(folder)))) {
    ShowMessage(u"The share could not be mapped: its name may not hold \"\\\" or \"/\", and the "
                u"folder must exist.",
                u"Map Network Connection", platform::kMbIconWarning);
    return false;
  }
  return true;
}

bool NetworkDialogProc(WindowHandle dialog, const platform::Message& message) {
  switch (message.kind) {
    case platform::MessageKind::Init:
      platform::SetFocus(platform::DialogItem(dialog, kShareName));
      return true;
    case platform::MessageKind::Command:
      if (message.id == platform::kIdOk) {
        // On failure the dialog stays open with the typed text, and OK still counts as handled.
        if (MapTypedShare(dialog)) platform::EndDialog(dialog, kMapped);
        return true;
      }
      // Only Cancel goes on to the Close case, so both end the dialog with the same result; other
      // commands are left unhandled.
      if (message.id != platform::kIdCancel) return false;
      [[fallthrough]];
    case platform::MessageKind::Close:
      platform::EndDialog(dialog, kCancelled);
      return true;
    default:
      return false;
  }
}

}  // namespace

int RunNetworkConnectionDialog() {
  int result = platform::RunModalDialog(kNetworkDialog, platform::CurrentPage(), NetworkDialogProc);
  // Any result other than 0 becomes 1, so callers have just two answers to deal with.
  return result == kMapped ? kMapped : kCancelled;
}

void MapNetworkConnection() {
  if (RunNetworkConnectionDialog() != kMapped) return;
  ShowMessage(u"Network Connection has been successfully mapped.", u"Network Mapping",
              platform::kMbOk);
}
