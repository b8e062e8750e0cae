#pragma once
// The notice shown before Rebuild Library and before the help document (dialog 149), with its
// "Skip this warning next time" box.

enum class NoticeMode { Rebuild, Help };

// Owned by the main window. 1 for OK (go on), 0 for Cancel. The box's state is stored in the
// mode's preference at each tap; Cancel switches the notice on again.
int RunNoticeDialog(NoticeMode mode);
