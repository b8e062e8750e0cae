#pragma once
// The desktop trash (the freedesktop.org Trash layout): a deleted song goes where the
// user's file manager can put it back. A trash is a folder with files/ (the trashed files)
// and info/ (one NAME.trashinfo per file, with its original path and the deletion time). A
// file on the file system of $XDG_DATA_HOME goes to the home trash $XDG_DATA_HOME/Trash; any
// other to the trash at the top of its own volume, .Trash-UID. Files are only ever renamed
// into a trash, never copied across file systems.

#include <filesystem>
#include <string_view>

namespace platform {

// Moves the file at the device path into its trash, made when missing, as `trashedAs` (its
// path in files/). Where no trash can be had or the move fails, the file is deleted for good
// and `trashedAs` is left empty. True when the file is gone from its place either way; false
// with the error DeleteFile gives (2, 3, 5, 32, ...) when it stays where it was.
bool MoveFileToTrash(std::u16string_view devicePath, std::filesystem::path& trashedAs);

}  // namespace platform
