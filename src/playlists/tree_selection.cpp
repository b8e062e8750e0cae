#include "playlists/tree_selection.h"

#include "library/tables.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_tree_view.h"
#include "playlists/song_list.h"
#include "text/messages.h"
#include "views/library_tree.h"

namespace {

using platform::WindowHandle;

bool IsSongImage(int image) { return image == kImageSong || image == kImageSongMarked; }

template <class Record>
bool InTable(const Table<Record>& table, int32_t index) {
  return index >= 0 && index < table.count;
}

// Appends the songs below `item`, `level` being the depth of its children below the selected
// item; at the eighth level only songs count.
void CollectSongsBelow(WindowHandle tree, TreeItemHandle item, int level, int checkImage) {
  constexpr int kDeepestLevel = 8;
  for (TreeItemHandle child = platform::TreeFirstChild(tree, item); child != 0;
       child = platform::TreeNextSibling(tree, child)) {
    if (IsSongImage(platform::TreeItemImage(tree, child))) {
      int32_t song = NodeRecordIndex(platform::TreeItemParam(tree, child));
      if (!InTable(SongTable, song)) continue;
      SelectSong(song);
      AppendSongListRow(song, checkImage);
    } else if (level < kDeepestLevel) {
      CollectSongsBelow(tree, child, level + 1, checkImage);
    }
  }
}

int SelectRecordOfItem(int image, int32_t index) {
  switch (image) {
    case kImageArtist:
    case kImageArtistMarked:
      if (InTable(ArtistTable, index)) SelectArtist(index);
      return kSelectedArtist;
    case kImageAlbum:
    case kImageAlbumMarked:
      if (InTable(AlbumTable, index)) {
        SelectAlbum(index);  // and its title
        SelectArtist(AlbumTable[index].ArtistIndex);
      }
      return kSelectedAlbum;
    case kImageSong:
    case kImageSongMarked:
      if (InTable(SongTable, index)) SelectSong(index);
      return kSelectedSong;
    case kImageGenre:
    case kImageGenreMarked:
      if (InTable(GenreTable, index)) SelectGenre(index);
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
  if (IsSongImage(image)) {
    if (InTable(SongTable, index)) {
      SelectSong(index);
      AppendSongListRow(index, checkImage);
    }
  } else {
    CollectSongsBelow(tree, item, 1, checkImage);
  }
  return 0;
}
