#pragma once
// The three times the program asks the file browser for the library database file.

#include <optional>
#include <string>
#include <string_view>

enum class LibraryFileRequest {
  // The library file could not be opened at start-up: "Library File Not Found", buttons
  // "Select" and "Rebuild". Nothing chosen means the library is rebuilt.
  NotFound,
  // `lastLib` is on: "Select Library File:", buttons "Select" and "Rebuild". Nothing chosen
  // means a new library is built.
  AtStartUp,
  // The library file could not be created: "Save Library File:", folder label "Save in:", name
  // label "Library:", extension tsv. Nothing chosen means the user cancelled.
  Save,
};

// Asks for the library file in the file browser, starting in the folder of `currentPath` with
// its file name proposed. The chosen path, or nullopt ("Rebuild", Cancel or the dialog closed).
std::optional<std::u16string> RequestLibraryFile(LibraryFileRequest request,
                                                 std::u16string_view currentPath);
