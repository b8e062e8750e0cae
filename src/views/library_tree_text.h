#pragma once
// The library tree as indented text: one node per line, two blanks per level, its kind and its
// text ("artist: ABBA"), in tree order. The command line prints it.

#include <string>

#include "platform/ui/ui_types.h"

// "artist", "album", "song", "genre" or "folder" for a node image (marked images included).
const char* TreeNodeKindName(int image);
// The whole tree below the root, UTF-8, each line ending in "\n".
std::string TreeOutline(platform::WindowHandle tree);
