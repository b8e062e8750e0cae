/*
 * Decides at start-up whether the current library path is kept, and empties or extends the Song
 * List's table.
 */
#include "shell/later_steps.h"

#include "library/tables.h"
#include "platform/file_system.h"
#include "shell/main_window.h"
#include "text/text_helpers.h"

void RunPreferencesDialog() {}

std::optional<std::u16string> ChooseLibraryFileAtStartUp(std::u16string_view currentPath) {
  if (!platform::GetFileAttributes(currentPath)) return std::nullopt;
  return std::u16string(currentPath);
}

void CreatePlaylistsPageContent(platform::WindowHandle /*page*/) {}

void CreateSongListPageContent(platform::WindowHandle /*page*/) {}

void SortPlaylistsByName() {}

void ClearSongList() {
  ResetSongList();
  SetSongListName(u"Untitled");
}

// The old count is both the new entry's index and its zero-based position: at count 5, entry 5
// gets position 5 and text "5", then the count becomes 6. If the table cannot grow, nothing is
// added.
void AppendSongListRow(int32_t songIndex, int /*checkImage*/) {
  constexpr int kErrorGrowingSongList = 2057;
  if (!GrowTableIfFull(SongListTable, kErrorGrowingSongList)) return;
  SongListEntry& entry = SongListTable[SongListTable.count];
  entry.SongIndex = songIndex;
  entry.Position = SongListTable.count;
  entry.PositionText = DecimalText(SongListTable.count);
  ++SongListTable.count;
}
