/*
 * Turns the library tree's selected item into table selections: either the record the item names,
 * or the songs under it, which are also appended to the Song List.
 */
#include "playlists/tree_selection.h"

#include "library/tables.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_tree_view.h"
#include "playlists/song_list.h"
#include "text/messages.h"
#include "views/library_tree.h"

namespace {

using platform::WindowHandle;

// The image decides which table `index` belongs to, marked or not: kImageAlbumMarked with index 7
// selects album 7 and its artist and gives 2. An index outside its table selects nothing, yet the
// kind is still returned.
int SelectRecordOfItem(int image, int32_t index) {
  switch (image) {
    case kImageArtist:
    case kImageArtistMarked:
      if (ArtistTable.Holds(index)) SelectArtist(index);
      return kSelectedArtist;
    case kImageAlbum:
    case kImageAlbumMarked:
      if (AlbumTable.Holds(index)) {
        SelectAlbum(index);  // and its title
        SelectArtist(AlbumTable[index].ArtistIndex);
      }
      return kSelectedAlbum;
    case kImageSong:
    case kImageSongMarked:
      if (SongTable.Holds(index)) SelectSong(index);
      return kSelectedSong;
    case kImageGenre:
    case kImageGenreMarked:
      if (GenreTable.Holds(index)) SelectGenre(index);
      return kSelectedGenre;
    default:
      return kSelectedOther;
  }
}

}  // namespace

int CollectTreeSelection(int checkImage, bool collect) {
  WindowHandle tree = LibraryTreeView();
  TreeItemHandle item = platform::TreeSelection(tree);
  if (item == 0) {
    ShowMessage(u"No items were selected!", u"Warning", platform::kMbIconInformation);
    return 1;
  }
  int image = platform::TreeItemImage(tree, item);
  int32_t index = NodeRecordIndex(platform::TreeItemParam(tree, item));
  if (!collect) return SelectRecordOfItem(image, index);
  // An item with no songs under it adds no rows and still gives 0.
  for (int32_t song : SongsUnderTreeNode(tree, item)) {
    SelectSong(song);
    AppendSongListRow(song, checkImage);
  }
  return 0;
}
