#include "views/library_tree.h"

#include <array>

int32_t ViewOrder = kViewArtistAlbum;
int32_t SongSortKey = kSortByAlbumAndTrack;
int32_t AppliedSortKey = -1;

namespace {

struct ViewOrderEntry {
  std::u16string_view name;
  int command;
};

constexpr std::array<ViewOrderEntry, kViewOrderCount> kViewOrders = {{
    {u"Album-Artist", 40049},
    {u"Genre-Artist-Album", 40044},
    {u"Artist-Album", 40045},
    {u"Genre-Album-Artist", 40048},
    {u"Album Title Only", 40046},
    {u"Directory-Filename", 40047},
    {u"Artist Only", 40056},
}};

bool IsViewOrder(int32_t view) { return view >= 0 && view < kViewOrderCount; }

template <class Record>
bool InTable(const Table<Record>& table, int32_t index) {
  return index >= 0 && index < table.count;
}

}  // namespace

int ViewOrderCommand(int32_t view) {
  return IsViewOrder(view) ? kViewOrders[static_cast<size_t>(view)].command : 0;
}

int32_t ViewOrderOfCommand(int command) {
  for (size_t view = 0; view < kViewOrders.size(); ++view) {
    if (kViewOrders[view].command == command) return static_cast<int32_t>(view);
  }
  return -1;
}

std::u16string_view ViewOrderName(int32_t view) {
  return IsViewOrder(view) ? kViewOrders[static_cast<size_t>(view)].name : std::u16string_view();
}

std::u16string_view LibraryNodeText(uint64_t parameter) {
  int32_t index = NodeRecordIndex(parameter);
  switch (NodeKind(parameter)) {
    case kImageAlbum:
    case kImageAlbumMarked: {
      if (!InTable(AlbumTable, index)) return {};
      int32_t title = AlbumTable[index].TitleIndex;
      return InTable(AlbumTitleTable, title) ? std::u16string_view(AlbumTitleTable[title].Title)
                                             : std::u16string_view();
    }
    case kImageSong:
    case kImageSongMarked:
      return InTable(SongTable, index) ? std::u16string_view(SongTable[index].Title)
                                       : std::u16string_view();
    case kImageGenre:
    case kImageGenreMarked:
      return InTable(GenreTable, index) ? std::u16string_view(GenreTable[index].Name)
                                        : std::u16string_view();
    case kImageArtist:
    case kImageArtistMarked:
      return InTable(ArtistTable, index) ? std::u16string_view(ArtistTable[index].Name)
                                         : std::u16string_view();
    default:
      return {};
  }
}
