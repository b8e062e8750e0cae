#pragma once
// The two lists of the file browser dialog: the look-in list (the path from the root down to
// the current folder, one item per folder) and the entry list (the current folder's entries).

#include <string>
#include <string_view>

#include "platform/ui/ui_types.h"

inline constexpr int kLookInListId = 1086;
inline constexpr int kEntryListId = 1091;

// The entry images, in image-list order.
inline constexpr int kEntryImageSong = 0;  // the song types' files
inline constexpr int kEntryImageFolder = 1;
inline constexpr int kEntryImageBook = 2;      // .xml
inline constexpr int kEntryImagePlaylist = 3;  // .asx
inline constexpr int kEntryImagePage = 4;      // every other file

platform::WindowHandle LookInList(platform::WindowHandle dialog);
platform::WindowHandle EntryList(platform::WindowHandle dialog);

// The entry list's five images; false when they cannot all be had.
bool SetEntryImages(platform::WindowHandle dialog);

// The current folder's path built from the look-in items (the root item "\", then each
// folder followed by a backslash), with `name` appended.
std::u16string CurrentFolderPath(platform::WindowHandle dialog, std::u16string_view name);
// Appends a root item when the list is empty, then one item per backslash-separated name of
// `path` (empty names add nothing), and selects the last item.
void AppendLookInItems(platform::WindowHandle dialog, std::u16string_view path);

// Lists the folder at `path` in the entry list: every sub-folder, and the files that pass the
// request's filter. False when the list cannot be cleared or the folder cannot be searched (a
// folder that does not exist fails without a message; an empty one succeeds).
bool ListFolder(platform::WindowHandle dialog, std::u16string_view path);

// Does `name` end with `extension`, without regard to case? (An empty extension: always.)
bool EndsWithNoCase(std::u16string_view name, std::u16string_view extension);
