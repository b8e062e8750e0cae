#pragma once
// Find over the library tree: the artist, album or song nodes whose text holds a piece of text
// (letter case aside), met in tree order down to the eighth level, each with the line the
// results list shows for it (the node's text and, in brackets, those of the nodes above it).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/tables.h"
#include "platform/ui/ui_types.h"

enum class FindKind : uint8_t { Artist, Album, Song };

// The search text is cut to this many units.
inline constexpr size_t kFindTextLength = 127;

struct FindHit {
  TreeItemHandle node = 0;
  std::u16string line;
};

// The nodes of `kind` whose upper-cased text holds the upper-cased `text` (an empty text is in
// every one), in the order of a depth-first walk of `tree`, which shows view order `view`. Below
// a node of `kind` nothing is looked at, nor below the eighth level. A node's text, by its
// image: the artist's name, the album's title, the song's title (in the Directory-Filename view
// followed by " [", its path and "]"), the genre's name; a folder's is empty.
std::vector<FindHit> FindInLibraryTree(platform::WindowHandle tree, int32_t view, FindKind kind,
                                       std::u16string_view text);
