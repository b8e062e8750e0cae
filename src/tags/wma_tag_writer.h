#pragma once
// The WMA tag writer: puts the edited song's title and artist into the ASF Content Description
// Object and its genre, album and track into the Extended Content Description Object. The two
// objects are rebuilt and the header written back in place when its size does not change or
// when a Padding Object inside the Header Extension Object can absorb the growth; otherwise,
// after asking, the whole file is rewritten with a larger header through a temporary file.

#include <cstdint>

#include "library/tables.h"
#include "platform/file_system.h"
#include "tags/tag_update.h"

// Writes the song's values into the open WMA file of `fileSize` bytes (see FormatTagUpdate).
// Returns Aborted, after closing the file, when the user declines or stops the rewrite of the
// file, Failed, after closing it, when the objects cannot be held in memory; otherwise
// Continue, with the outcome flags telling what failed.
FormatUpdateResult UpdateWmaTags(platform::File& file, uint64_t fileSize, const SongRecord& song,
                                 bool ask, TagUpdateFlags& flags);
