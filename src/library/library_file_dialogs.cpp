#include "library/library_file_dialogs.h"

// Until the file browser dialog exists the request ends as if the user had cancelled.
std::optional<std::u16string> ChooseLibraryFileToSave(std::u16string_view) {
  return std::nullopt;
}
