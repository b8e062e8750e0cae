/*
 * Maps a Win32 error number to a fixed English text through one switch, so the wording does not
 * depend on the system the program runs on.
 */
#include "platform/system_error.h"

#include <string>

#include "platform/file_system.h"

namespace platform {

std::u16string SystemErrorText(uint32_t error) {
  switch (error) {
    case kErrorFileNotFound: return u"The system cannot find the file specified.";
    case kErrorPathNotFound: return u"The system cannot find the path specified.";
    case kErrorAccessDenied: return u"Access is denied.";
    case kErrorInvalidHandle: return u"The handle is invalid.";
    case kErrorNotEnoughMemory: return u"Not enough storage is available to process this command.";
    case kErrorReadFault: return u"The system cannot read from the specified device.";
    case kErrorSharingViolation:
      return u"The process cannot access the file because it is being used by another process.";
    case kErrorHandleEof: return u"Reached the end of the file.";
    case kErrorInvalidParameter: return u"The parameter is incorrect.";
    default: {
      const std::string digits = std::to_string(error);
      // Decimal digits are ASCII, so widening each char to one char16_t keeps the text right:
      // 1234, which has no case above, gives "Error Code 1234".
      return u"Error Code " + std::u16string(digits.begin(), digits.end());
    }
  }
}

}  // namespace platform
