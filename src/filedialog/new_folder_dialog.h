#pragma once
// The new folder dialog (dialog 144) of the file browser: it shows the folder the new one goes
// into and asks for the new folder's name.

#include <string>

#include "platform/ui/ui_types.h"

// Shows `path` (the current folder, ending with a backslash) over the browser dialog, which is
// disabled meanwhile. After OK the typed name (at most 511 characters) is appended to `path`
// and the answer is true; after Cancel `path` is unchanged and the answer false.
bool AskNewFolderName(platform::WindowHandle browser, std::u16string& path);
