#pragma once
// Reading the library at start-up: from the library database file, or rebuilt by a song scan
// (through LibraryHooks::rebuildLibrary) when the file is missing or corrupt.

#include "library/scan_progress.h"

// Brings the library into the tables at start-up: read from the library database file, or
// rebuilt by a song scan when the `rebuild` preference is on, `forceRebuild` is true, or the
// file is missing or corrupt. Returns where the library came from.
enum class LibrarySource { File, Scan };
LibrarySource LoadSongLibrary(bool forceRebuild);
