/*
 * Shows one dialog with two sets of texts, and keeps the state of its skip box in the preference
 * that belongs to the mode. RunNoticeDialog binds the mode to NoticeProc, which disables the main
 * window on Init and leaves through Finish, where it is enabled again. The skip preference is not
 * read here, so whether to show the notice is the caller's decision.
 */
#include "shell/notice_dialog.h"

#include <string_view>

#include "platform/ui/message_box.h"
#include "platform/ui/ui_model.h"
#include "preferences/preferences.h"
#include "resources/resource_ids.h"

namespace {

using platform::WindowHandle;

constexpr int kNoticeText = 1136;
constexpr int kSkipBox = 1046;

struct NoticeTexts {
  std::u16string_view title;
  std::u16string_view text;
};

NoticeTexts TextsOf(NoticeMode mode) {
  if (mode == NoticeMode::Rebuild) {
    return {u"Rebuild Library",
            u"This option will rebuild the library with all of the song files on the device "
            u"and may take a while!"};
  }
  return {u"Marrowtune Help",
          u"Help is provided as an HTML document that is viewed using Internet Explorer, which "
          u"will automatically start."};
}

// Returns a reference, so the assignments in NoticeProc write straight into the preferences.
bool& SkipPreference(NoticeMode mode) {
  return mode == NoticeMode::Rebuild ? Preferences.hideRebuildMessage : Preferences.hideHelpWarn;
}

void Finish(WindowHandle dialog, int result) {
  // Enabled before the dialog ends, so that the main window can become active again when the
  // dialog goes.
  platform::EnableWindow(platform::MainWindow(), true);
  platform::EndDialog(dialog, result);
}

bool NoticeProc(NoticeMode mode, WindowHandle dialog, const platform::Message& message) {
  switch (message.kind) {
    case platform::MessageKind::Init: {
      NoticeTexts texts = TextsOf(mode);
      platform::SetWindowText(dialog, texts.title);
      platform::SetItemText(dialog, kNoticeText, texts.text);
      // The box starts unticked whatever the preference holds. OK without a tap leaves the
      // preference unchanged.
      platform::CheckButton(platform::DialogItem(dialog, kSkipBox), false);
      platform::EnableWindow(platform::MainWindow(), false);
      return true;
    }
    case platform::MessageKind::Command:
      if (message.id == kSkipBox) {
        // Saved at each tap, so OK has nothing left to store.
        SkipPreference(mode) = platform::IsButtonChecked(platform::DialogItem(dialog, kSkipBox));
        SavePreferences();
        return true;
      }
      if (message.id == platform::kIdOk) {
        Finish(dialog, 1);
        return true;
      }
      if (message.id != platform::kIdCancel) return false;
      [[fallthrough]];
    case platform::MessageKind::Close:
      // Undoes a tick made in the same dialog: ticking stores true, and Cancel or Close then
      // stores false.
      SkipPreference(mode) = false;
      SavePreferences();
      Finish(dialog, 0);
      return true;
    default:
      return false;
  }
}

}  // namespace

int RunNoticeDialog(NoticeMode mode) {
  auto proc = [mode](WindowHandle dialog, const platform::Message& message) {
    return NoticeProc(mode, dialog, message);
  };
  // Anything but 1 counts as Cancel, so the caller goes on only after OK.
  return platform::RunModalDialog(kNoticeDialog, platform::MainWindow(), proc) == 1 ? 1 : 0;
}
