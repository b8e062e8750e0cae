#include "views/library_find.h"

#include <algorithm>
#include <array>

#include "platform/code_page.h"
#include "platform/ui/ui_tree_view.h"
#include "text/text_helpers.h"
#include "views/library_tree.h"

namespace {

using platform::WindowHandle;

constexpr int kDeepestLevel = 8;
// Levels whose texts a hit's line names; a hit on level 2 to 4 names those above it.
constexpr int kNamedLevels = 3;

bool IsOfKind(int image, FindKind kind) {
  switch (kind) {
    case FindKind::Artist:
      return image == kImageArtist || image == kImageArtistMarked;
    case FindKind::Album:
      return image == kImageAlbum || image == kImageAlbumMarked;
    case FindKind::Song:
      return image == kImageSong || image == kImageSongMarked;
  }
  return false;
}

bool IsSongImage(int image) { return image == kImageSong || image == kImageSongMarked; }

// The node's text: a view into the tables, or built in `buffer` (a song of the folder view).
std::u16string_view NodeText(int image, int32_t index, bool folderView, std::u16string& buffer) {
  if (image >= kImageFolderClosed) return {};
  // The node's image says what it is; its parameter names the record.
  std::u16string_view text = LibraryNodeText(NodeParameter(image, index));
  if (!folderView || !IsSongImage(image) || !SongTable.Holds(index)) return text;
  buffer.assign(text);
  buffer += u" [";
  buffer += SongTable[index].Path;
  buffer += u"]";
  return buffer;
}

char16_t UpperAscii(char16_t unit) {
  return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - 0x20) : unit;
}

// Whether some character of `text` may upper-case to `first`: a cheap look before the whole
// text is upper-cased, which most texts never need when the search finds little.
bool MayHold(std::u16string_view text, char16_t first) {
  for (char16_t unit : text) {
    if (unit < 0x80) {
      if (UpperAscii(unit) == first) return true;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      return true;  // pairs are left to the whole upper-casing
    } else if (platform::UpperCaseCodePoint(unit) == first) {
      return true;
    }
  }
  return false;
}

int TargetImage(FindKind kind) {
  switch (kind) {
    case FindKind::Artist:
      return kImageArtist;
    case FindKind::Album:
      return kImageAlbum;
    case FindKind::Song:
      return kImageSong;
  }
  return kImageSong;
}

int32_t TargetCount(FindKind kind) {
  switch (kind) {
    case FindKind::Artist:
      return ArtistTable.count;
    case FindKind::Album:
      return AlbumTable.count;
    case FindKind::Song:
      return SongTable.count;
  }
  return 0;
}

// A node's text is its record's, so each record of the searched table is matched once, in
// table order, before the walk; the walk then only asks which records matched.
class TreeSearch {
 public:
  TreeSearch(WindowHandle tree, int32_t view, FindKind kind, std::u16string_view text)
      : tree_(tree), folderView_(view == kViewDirectoryFilename), kind_(kind) {
    platform::UpperCase(FittedView(text, kFindTextLength + 1), pattern_);
  }

  std::vector<FindHit> Run() {
    MatchRecords();
    hits_.reserve(static_cast<size_t>(std::count(matching_.begin(), matching_.end(), 1)));
    Visit(0, 1);
    return std::move(hits_);
  }

 private:
  void MatchRecords() {
    int image = TargetImage(kind_);
    matching_.assign(static_cast<size_t>(std::max(TargetCount(kind_), 0)), 0);
    for (size_t record = 0; record < matching_.size(); ++record) {
      auto index = static_cast<int32_t>(record);
      if (kind_ == FindKind::Song && SongTable[index].Removed) continue;  // not in the tree
      matching_[record] = Holds(NodeText(image, index, folderView_, buffer_));
    }
  }

  bool Matches(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= matching_.size()) return pattern_.empty();
    return matching_[static_cast<size_t>(index)] != 0;
  }

  void Visit(TreeItemHandle parent, int level) {
    for (TreeItemHandle node = platform::TreeFirstChild(tree_, parent); node != 0;
         node = platform::TreeNextSibling(tree_, node)) {
      int image = platform::TreeItemImage(tree_, node);
      int32_t index = NodeRecordIndex(platform::TreeItemParam(tree_, node));
      if (IsOfKind(image, kind_)) {
        if (Matches(index)) {
          hits_.push_back({node, Line(NodeText(image, index, folderView_, buffer_), level)});
        }
        continue;
      }
      if (level <= kNamedLevels && !folderView_) {
        ancestors_[static_cast<size_t>(level - 1)] = NodeText(image, index, false, buffer_);
      }
      if (level < kDeepestLevel) Visit(node, level + 1);
    }
  }

  bool Holds(std::u16string_view text) {
    if (pattern_.empty()) return true;
    if (!MayHold(text, pattern_.front())) return false;
    platform::UpperCase(text, upper_);
    return upper_.find(pattern_) != std::u16string::npos;
  }

  // "text", "text [1]", "text [1 - 2]" or "text [1 - 2 - 3]" with the texts of the levels above.
  std::u16string Line(std::u16string_view text, int level) const {
    int named = folderView_ || level < 2 || level > kNamedLevels + 1 ? 0 : level - 1;
    size_t length = text.size();
    if (named > 0) length += 3 + 3 * static_cast<size_t>(named - 1);
    for (int above = 0; above < named; ++above) {
      length += ancestors_[static_cast<size_t>(above)].size();
    }
    std::u16string line;
    line.reserve(length);
    line += text;
    for (int above = 0; above < named; ++above) {
      line += above == 0 ? u" [" : u" - ";
      line += ancestors_[static_cast<size_t>(above)];
    }
    if (named > 0) line += u"]";
    return line;
  }

  WindowHandle tree_;
  bool folderView_;
  FindKind kind_;
  std::u16string pattern_;
  std::vector<uint8_t> matching_;  // by record of the searched table
  // Views into the tables: outside the folder view no text is built.
  std::array<std::u16string_view, kNamedLevels> ancestors_;
  std::u16string buffer_;
  std::u16string upper_;
  std::vector<FindHit> hits_;
};

}  // namespace

std::vector<FindHit> FindInLibraryTree(WindowHandle tree, int32_t view, FindKind kind,
                                       std::u16string_view text) {
  return TreeSearch(tree, view, kind, text).Run();
}
