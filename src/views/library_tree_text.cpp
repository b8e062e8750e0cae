/*
 * Outlines the tree depth first from the tree view control itself, reading each node's image and
 * text there rather than from the song tables. TreeOutline starts at handle 0, the root, and the
 * recursive calls append to one shared string, so a node's line comes directly before those of its
 * children.
 */
#include "views/library_tree_text.h"

#include "platform/code_page.h"
#include "platform/ui/ui_tree_view.h"
#include "views/library_tree.h"

namespace {

void AppendNodes(platform::WindowHandle tree, TreeItemHandle parent, int depth, std::string& out) {
  for (TreeItemHandle node = platform::TreeFirstChild(tree, parent); node != 0;
       node = platform::TreeNextSibling(tree, node)) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += TreeNodeKindName(platform::TreeItemImage(tree, node));
    out += ": ";
    out += platform::WideToNarrow(platform::TreeItemText(tree, node));
    out += '\n';
    AppendNodes(tree, node, depth + 1, out);
  }
}

}  // namespace

const char* TreeNodeKindName(int image) {
  switch (image) {
    case kImageArtist:
    case kImageArtistMarked:
      return "artist";
    case kImageAlbum:
    case kImageAlbumMarked:
      return "album";
    case kImageSong:
    case kImageSongMarked:
      return "song";
    case kImageGenre:
    case kImageGenreMarked:
      return "genre";
    // The four folder images, 8 to 11, end here, as does a value outside the image list.
    default:
      return "folder";
  }
}

std::string TreeOutline(platform::WindowHandle tree) {
  std::string out;
  AppendNodes(tree, 0, 0, out);
  return out;
}
