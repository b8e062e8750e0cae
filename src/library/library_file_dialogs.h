#pragma once
// The file browser requests of the library database file.

#include <optional>
#include <string>
#include <string_view>

// After the library file could not be created: the file browser in save mode with the caption
// "Save Library File:", the folder label "Save in:", the name label "Library:", the extension
// tsv, starting in the folder of `currentPath` with its file name proposed. The confirmed path,
// or nullopt when the user cancelled.
std::optional<std::u16string> ChooseLibraryFileToSave(std::u16string_view currentPath);
