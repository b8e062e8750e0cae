#include "playlists/song_list.h"

#include "library/tables.h"
#include "platform/ui/ui_model.h"
#include "text/text_helpers.h"

platform::WindowHandle SongListPage = 0;

namespace {

constexpr size_t kShownNameLength = 64;
constexpr int kErrorGrowingSongList = 2057;

std::u16string songListName = u"Untitled";

}  // namespace

void CreateSongListPageContent(platform::WindowHandle /*page*/) {}

void ClearSongList() {
  ResetSongList();
  SetSongListName(u"Untitled");
}

void AppendSongListRow(int32_t songIndex, int /*checkImage*/) {
  if (!GrowTableIfFull(SongListTable, kErrorGrowingSongList)) return;
  SongListEntry& entry = SongListTable[SongListTable.count];
  entry.SongIndex = songIndex;
  entry.Position = SongListTable.count;
  entry.PositionText = DecimalText(SongListTable.count);
  ++SongListTable.count;
}

void SetSongListItemCount(int32_t /*count*/) {}

void SetSongListRedraw(bool /*on*/) {}

void SetSongListName(std::u16string_view name) {
  songListName = std::u16string(name.substr(0, 511));
  ShowSongListName(songListName);
}

const std::u16string& SongListName() { return songListName; }

std::u16string FittedSongListName(std::u16string_view name) {
  if (name.size() > kShownNameLength) name = name.substr(name.size() - kShownNameLength);
  auto width = [](std::u16string_view text) {
    return platform::TextWidth(text, platform::FontRole::Dialog);
  };
  // The longest end of the name that fits: characters are dropped from the front.
  size_t start = 0;
  while (start < name.size() && width(name.substr(start)) > kSongListNameWidth) ++start;
  return std::u16string(name.substr(start));
}

void ShowSongListName(std::u16string_view name) {
  if (SongListPage == 0) return;
  platform::SetItemText(SongListPage, kSongListNameLabel, FittedSongListName(name));
}

void ResetSongListState() {
  SongListPage = 0;
  songListName = u"Untitled";
}
