#include "filedialog/library_file_requests.h"

#include "platform/file_system.h"

std::optional<std::u16string> RequestLibraryFile(LibraryFileRequest request,
                                                 std::u16string_view currentPath) {
  switch (request) {
    case LibraryFileRequest::AtStartUp:
      if (!platform::GetFileAttributes(currentPath)) return std::nullopt;
      return std::u16string(currentPath);
    case LibraryFileRequest::NotFound:
    case LibraryFileRequest::Save:
      break;
  }
  return std::nullopt;
}
