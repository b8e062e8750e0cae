/*
 * Edits five location texts of the global Preferences in a modal dialog. One table pairs each edit
 * control with its record field, and the loops that limit, fill and read the controls all run over
 * it. Init copies the preferences into the edits, OK copies them back and saves, and Cancel or
 * Close ends the dialog without reading them. The defaults button changes Preferences at once, so
 * a later Cancel does not undo it.
 */
#include "shell/advanced_preferences_dialog.h"

#include <array>

#include "platform/ui/message_box.h"
#include "platform/ui/ui_model.h"
#include "preferences/preferences.h"
#include "resources/resource_ids.h"
#include "text/text_helpers.h"

namespace {

using platform::WindowHandle;

constexpr int kDefaultsButton = 1148;
constexpr int kOkResult = 1;
constexpr int kCancelResult = 2;

struct LocationEdit {
  int id;
  // A pointer to member, so one loop can read or write a different field of Preferences for each
  // row.
  std::u16string PreferencesRecord::*field;
};
constexpr std::array<LocationEdit, 5> kEdits{{
    {1144, &PreferencesRecord::myDocuments},
    {1145, &PreferencesRecord::programFiles},
    {1146, &PreferencesRecord::withMP3},
    {1147, &PreferencesRecord::GSPlayer},
    {1153, &PreferencesRecord::WinamPAQ},
}};

void FillEdits(WindowHandle dialog) {
  for (const LocationEdit& edit : kEdits) {
    platform::SetItemText(dialog, edit.id, Preferences.*edit.field);
  }
}

void TakeEdits(WindowHandle dialog) {
  for (const LocationEdit& edit : kEdits) {
    Preferences.*edit.field = FitField(platform::ItemText(dialog, edit.id), kProgramLocationWidth);
  }
}

void ResetToDefaults(WindowHandle dialog) {
  // Asked over this dialog alone: the Preferences dialog beneath stays as it is.
  int answer = platform::MessageBox(
      u"This option will reset these preferences to their initial default values.", u"Warning",
      platform::kMbIconWarning | platform::kMbOkCancel);
  if (answer == platform::kIdOk) ResetProgramLocations();
  platform::SetInputPanelUp(true);
  // Shows the fields as they now stand in Preferences, replacing text typed but not yet taken by
  // OK.
  FillEdits(dialog);
}

bool AdvancedProc(WindowHandle dialog, const platform::Message& message) {
  switch (message.kind) {
    case platform::MessageKind::Init:
      platform::InitShellDialog(dialog, platform::kDsFullScreen | platform::kDsDoneButton);
      for (const LocationEdit& edit : kEdits) {
        platform::SetEditLimit(platform::DialogItem(dialog, edit.id),
                               static_cast<int>(kProgramLocationWidth - 1));
      }
      FillEdits(dialog);
      return true;
    case platform::MessageKind::Command:
      switch (message.id) {
        case kDefaultsButton:
          ResetToDefaults(dialog);
          return true;
        case platform::kIdOk:
          platform::SetInputPanelUp(false);
          // Must come before SavePreferences, which is handed no values and would otherwise miss
          // the edits.
          TakeEdits(dialog);
          SavePreferences();
          platform::EndDialog(dialog, kOkResult);
          return true;
        case platform::kIdCancel:
          platform::EndDialog(dialog, kCancelResult);
          return true;
        default:
          return false;
      }
    case platform::MessageKind::Close:
      platform::EndDialog(dialog, kCancelResult);
      return true;
    default:
      return false;
  }
}

}  // namespace

int RunAdvancedPreferencesDialog(WindowHandle owner) {
  int result = platform::RunModalDialog(kAdvancedDialog, owner, AdvancedProc);
  // Folds any other result into Cancel, so the caller sees just 1 or 2.
  return result == kOkResult ? kOkResult : kCancelResult;
}
