#pragma once
// The folders every device has, and the help page the Help command opens, made in a device
// root where they are missing.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The help page as built into the program (docs/Marrowtune.htm).
std::string_view BuiltInHelpPage();

// The device path the help page is made at.
inline constexpr std::u16string_view kHelpPagePath =
    u"\\Program Files\\Marrowtune\\Help\\marrowtune.htm";

// Makes, in the device root set, whichever of "\My Documents", "\Program Files\Marrowtune\Help"
// with the help page, and "\Windows" is missing (a name found without regard to case counts).
// The device paths made, in that order; `failed` names the first that could not be made.
std::vector<std::u16string> MakeDeviceFolders(std::u16string& failed);

}  // namespace platform
