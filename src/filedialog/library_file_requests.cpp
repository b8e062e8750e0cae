/*
 * Asks for the library database file by turning the occasion into one of the browser's request
 * kinds and splitting the current path into a starting folder and a proposed name.
 */
#include "filedialog/library_file_requests.h"

#include "filedialog/file_browser.h"
#include "text/device_paths.h"
#include "text/text_helpers.h"

namespace {

BrowseRequest BrowseRequestFor(LibraryFileRequest request) {
  switch (request) {
    case LibraryFileRequest::NotFound: return BrowseRequest::LibraryFileNotFound;
    case LibraryFileRequest::AtStartUp: return BrowseRequest::SelectLibraryFile;
    // Save leaves the switch for the return below.
    case LibraryFileRequest::Save: break;
  }
  return BrowseRequest::SaveLibraryFile;
}

}  // namespace

std::optional<std::u16string> RequestLibraryFile(LibraryFileRequest request,
                                                 std::u16string_view currentPath) {
  return BrowseFor(BrowseRequestFor(request), PathFolder(currentPath), PathFileName(currentPath));
}
