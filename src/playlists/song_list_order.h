#pragma once
// The orders of the Song List's rows: a column's sort (keys made once, the order found over
// them) and the moves of the selected rows as their positions say.

#include <cstdint>

#include "library/tables.h"
#include "platform/ui/ui_types.h"

// The rows of `list` sorted by the column's key, descending with `descending`; rows of equal
// keys keep their order. No renumbering.
void SortRowsByColumn(platform::WindowHandle list, int column, bool descending);

// Move Selection Down or Up: each selected row's position and its neighbour's exchanged by one
// and the rows sorted by position after each step, as one pass. No renumbering.
void MoveSelectedRows(platform::WindowHandle list, bool down);

// The song of SongListTable entry `entry` (nullptr when an index is outside its table).
const SongRecord* SongOfSongListEntry(uint64_t entry);
// The entry's position and its text.
void SetSongListPosition(SongListEntry& entry, int32_t position);
