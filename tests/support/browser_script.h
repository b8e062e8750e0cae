#pragma once
// Steps of a scripted user of the file browser dialog (143): taps on its entries by name.

#include <string>
#include <string_view>

#include "platform/ui/ui_headless.h"

namespace test {

inline constexpr int kFileBrowserDialog = 143;

// The entry of the browser's list with this name (0, and a test failure, when none).
TreeItemHandle BrowserEntry(platform::WindowHandle dialog, std::u16string_view name);
// A tap and a double tap on the entry named `name`.
platform::ScriptAction TapBrowserEntry(std::u16string name);
platform::ScriptAction DoubleTapBrowserEntry(std::u16string name);

}  // namespace test
