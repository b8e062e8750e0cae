#pragma once
// The program's name and version, as the dialogs, the About box and the library file show them.
// The version is the project's (CMakeLists.txt).

#include <string_view>

#ifndef MARROWTUNE_VERSION
#error "MARROWTUNE_VERSION comes from the build (the project version)"
#endif

inline constexpr std::u16string_view kProductName = u"Marrowtune";
inline constexpr std::u16string_view kProductVersion = u"" MARROWTUNE_VERSION;
