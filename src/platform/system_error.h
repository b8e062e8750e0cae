#pragma once
// The system's message texts for the Win32 error numbers the file operations report.

#include <cstdint>
#include <string>

namespace platform {

// FormatMessage for `error`: the system's text for the file errors, "Error Code <n>" for any
// other number.
std::u16string SystemErrorText(uint32_t error);

}  // namespace platform
