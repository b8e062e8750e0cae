#include "shell/help.h"

#include "platform/shell_execution.h"
#include "preferences/preferences.h"
#include "shell/notice_dialog.h"

void ShowHelp() {
  if (!Preferences.hideHelpWarn && RunNoticeDialog(NoticeMode::Help) != 1) return;
  // A missing document or opener shows nothing.
  platform::OpenDocument(Preferences.defaultHelpPath);
}
