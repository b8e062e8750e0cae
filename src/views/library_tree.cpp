/*
 * Fills and runs the tree view on the library page. BuildLibraryTree empties the control, sorts
 * SongTable if the key changed, clears the node handles kept in the tables and then builds the
 * current view, either from grouped song orders or from the songs' paths. Each node's parameter
 * packs a kind and a record index; the text callback and the song collection read these back, so
 * the parameters hold only while the tables keep their order. The control is found through
 * LibraryPage, which the page's Init message sets, so nodes can be inserted only after that.
 */
#include "views/library_tree.h"

#include <algorithm>
#include <array>
#include <span>
#include <unordered_map>
#include <vector>

#include "library/scan_progress.h"
#include "platform/ui/ui_menu.h"
#include "platform/ui/ui_model.h"
#include "platform/ui/ui_tree_view.h"
#include "resources/program_resources.h"
#include "text/messages.h"
#include "views/library_indexes.h"

using platform::WindowHandle;

// Read when the tree is built and when a folder opens or closes; assigning it alone leaves the old
// nodes in place, so SetViewOrder also rebuilds.
int32_t ViewOrder = kViewArtistAlbum;
int32_t SongSortKey = kSortByAlbumAndTrack;
// The key of the last sort made by ApplySongSortKey, or -1 for none yet. While it equals
// SongSortKey the sort is skipped.
int32_t AppliedSortKey = -1;
// Zero while no page exists, which LibraryTreeView passes on as "no tree".
WindowHandle LibraryPage = 0;

namespace {

struct ViewOrderEntry {
  std::u16string_view name;
  int command;
};

// The position in this list is the view number, so the order must match the rows of kViews in
// GroupedViewOf. Command 40045, for example, is view 2.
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

}  // namespace

int ViewOrderCommand(int32_t view) {
  // 0 is no entry's command, so CheckViewOrderMenuItem unticks every entry for an unknown view.
  return IsViewOrder(view) ? kViewOrders[static_cast<size_t>(view)].command : 0;
}

// The reverse of ViewOrderCommand: 40046 gives 4, and a command that is not in the list gives -1.
int32_t ViewOrderOfCommand(int command) {
  for (size_t view = 0; view < kViewOrders.size(); ++view) {
    if (kViewOrders[view].command == command) return static_cast<int32_t>(view);
  }
  return -1;
}

std::u16string_view ViewOrderName(int32_t view) {
  return IsViewOrder(view) ? kViewOrders[static_cast<size_t>(view)].name : std::u16string_view();
}

// The result points into the table's record and owns nothing, so it must be copied before the
// tables change. An index the table does not hold gives an empty text.
std::u16string_view LibraryNodeText(uint64_t parameter) {
  int32_t index = NodeRecordIndex(parameter);
  switch (NodeKind(parameter)) {
    case kImageAlbum:
    case kImageAlbumMarked: {
      if (!AlbumTable.Holds(index)) return {};
      // An album node names an album record, but its text is one step further, in the title table.
      int32_t title = AlbumTable[index].TitleIndex;
      return AlbumTitleTable.Holds(title) ? std::u16string_view(AlbumTitleTable[title].Title)
                                             : std::u16string_view();
    }
    case kImageSong:
    case kImageSongMarked:
      return SongTable.Holds(index) ? std::u16string_view(SongTable[index].Title)
                                       : std::u16string_view();
    case kImageGenre:
    case kImageGenreMarked:
      return GenreTable.Holds(index) ? std::u16string_view(GenreTable[index].Name)
                                        : std::u16string_view();
    case kImageArtist:
    case kImageArtistMarked:
      return ArtistTable.Holds(index) ? std::u16string_view(ArtistTable[index].Name)
                                         : std::u16string_view();
    // Nodes of the folder view end here, the songs' included, because their parameter says folder;
    // they carry their own text instead.
    default:
      return {};
  }
}

namespace {

// Kept free below the tree both when it is created and when it is resized.
constexpr int kTreeBottomMargin = 21;
constexpr size_t kMaxFolderDepth = 8;
// How far below a node its songs are collected.
constexpr size_t kDeepestCollectedLevel = 8;

std::function<void()> treeMarksRefresh;

// --- Node levels of the grouped views ------------------------------------------------------

int32_t AlbumOfSong(int32_t song) { return SongTable[song].AlbumIndex; }
int32_t ArtistOfSong(int32_t song) { return SongTable[song].ArtistIndex; }
// Gives -1 for a song without a valid album. BuildLevels compares that like any other group
// number.
int32_t TitleOfSong(int32_t song) {
  int32_t album = AlbumOfSong(song);
  return AlbumTable.Holds(album) ? AlbumTable[album].TitleIndex : -1;
}
// Takes a song, not an album, so that it fits the function pointers of NodeLevel.
int32_t ArtistOfAlbum(int32_t song) {
  int32_t album = AlbumOfSong(song);
  return AlbumTable.Holds(album) ? AlbumTable[album].ArtistIndex : -1;
}

// The last node made for a record wins: an artist found under three genres keeps the handle of the
// node under the third.
void RememberArtist(int32_t artist, TreeItemHandle node) {
  if (ArtistTable.Holds(artist)) ArtistTable[artist].TreeItem = node;
}
void RememberAlbum(int32_t album, TreeItemHandle node) {
  if (AlbumTable.Holds(album)) AlbumTable[album].TreeItem = node;
}
// A title node names an album record, so the album and its title both get the same handle.
void RememberTitleAndAlbum(int32_t album, TreeItemHandle node) {
  RememberAlbum(album, node);
  int32_t title = AlbumTable.Holds(album) ? AlbumTable[album].TitleIndex : -1;
  if (AlbumTitleTable.Holds(title)) AlbumTitleTable[title].TreeItem = node;
}

// One level of parent nodes: the songs of one node share `groupOf`; the node is made at the
// first of them and names the record `recordOf` gives for that song.
struct NodeLevel {
  int image;
  // Compared from one song to the next; a new value starts a new node.
  int32_t (*groupOf)(int32_t song);
  // May differ from the group: a title node is grouped by title but names an album.
  int32_t (*recordOf)(int32_t song);
  // Called right after the node is made. The record can be -1, hence the Holds checks in the
  // Remember functions.
  void (*remember)(int32_t record, TreeItemHandle node);
  bool sortChildren;  // once the node has all its children
};

// Albums that share a title get one node, which names the album of the first song met. If albums 3
// and 8 both have title 5 and live songs, the node names album 3, and this level gives album 8 no
// handle.
constexpr NodeLevel kTitleLevel = {kImageAlbum, TitleOfSong, AlbumOfSong, RememberTitleAndAlbum,
                                   true};
// Songs sit directly below these nodes, so the children stay unsorted to keep SongTable order.
constexpr NodeLevel kTitleOnlyLevel = {kImageAlbum, TitleOfSong, AlbumOfSong, RememberTitleAndAlbum,
                                       false};
// Grouped by album but showing the artist: two albums with the same title and the same artist give
// two artist nodes with equal text below that title.
constexpr NodeLevel kArtistOfEachAlbumLevel = {kImageArtist, AlbumOfSong, ArtistOfAlbum,
                                               RememberArtist, false};
constexpr NodeLevel kAlbumArtistLevel = {kImageArtist, ArtistOfAlbum, ArtistOfAlbum, RememberArtist,
                                         true};
// The children are songs; sorting them by text would undo the order SongSortKey gave them.
constexpr NodeLevel kAlbumLevel = {kImageAlbum, AlbumOfSong, AlbumOfSong, RememberAlbum, false};
// Uses the song's own artist, which can differ from the artist of its album.
constexpr NodeLevel kSongArtistLevel = {kImageArtist, ArtistOfSong, ArtistOfSong, RememberArtist,
                                        false};

struct GroupedView {
  bool underGenres;
  std::vector<int32_t> (*songs)();  // live songs in the order of the view's nested loops
  std::array<NodeLevel, 2> levels;
  // How many entries of `levels` are in use; the rest are empty and must not be called.
  size_t levelCount;
};

// Views 0 to 4 and 6; view 5 is built from paths.
const GroupedView* GroupedViewOf(int32_t view) {
  // Indexed by view number. The empty row for view 5 keeps "Artist Only" at index 6.
  static const GroupedView kViews[] = {
      {false, SongsByTitleAndAlbum, {kTitleLevel, kArtistOfEachAlbumLevel}, 2},
      {true, SongsByArtistAndAlbum, {kAlbumArtistLevel, kAlbumLevel}, 2},
      {false, SongsByArtistAndAlbum, {kAlbumArtistLevel, kAlbumLevel}, 2},
      {true, SongsByTitleAndAlbum, {kTitleLevel, kArtistOfEachAlbumLevel}, 2},
      {false, SongsByAlbumTitle, {kTitleOnlyLevel, {}}, 1},
      {false, nullptr, {}, 0},
      {false, SongsByArtist, {kSongArtistLevel, {}}, 1},
  };
  // A null result makes BuildView add no nodes, so an unknown view leaves the tree empty.
  if (!IsViewOrder(view) || view == kViewDirectoryFilename) return nullptr;
  return &kViews[view];
}

// Walks `songs` (already in the view's order) and makes under `parent` a node per group of
// each level, then the song nodes under the deepest one.
void BuildLevels(WindowHandle tree, TreeItemHandle parent, std::span<const int32_t> songs,
                 std::span<const NodeLevel> levels) {
  // The open node of each level, 0 for none. An entry of `groups` counts only while the node
  // beside it is not 0.
  std::vector<TreeItemHandle> nodes(levels.size(), 0);
  std::vector<int32_t> groups(levels.size(), -1);
  // Closes the levels from the deepest up to `first`. A node is sorted here because it can get no
  // more children once it is closed.
  auto closeFrom = [&](size_t first) {
    for (size_t level = levels.size(); level-- > first;) {
      if (nodes[level] != 0 && levels[level].sortChildren) {
        platform::TreeSortChildren(tree, nodes[level]);
      }
      nodes[level] = 0;
    }
  };
  for (int32_t song : songs) {
    size_t changed = 0;
    // Finds the first level where this song leaves the open nodes. After artist 2, album 5, a song
    // of artist 2, album 7 stops at level 1 and gets a new album node only; one of artist 3 stops
    // at level 0 and renews both. Songs of one group must therefore be adjacent, or the group gets
    // a second node.
    while (changed < levels.size() && nodes[changed] != 0 &&
           levels[changed].groupOf(song) == groups[changed]) {
      ++changed;
    }
    closeFrom(changed);
    for (size_t level = changed; level < levels.size(); ++level) {
      const NodeLevel& rule = levels[level];
      int32_t record = rule.recordOf(song);
      TreeItemHandle above = level == 0 ? parent : nodes[level - 1];
      // No text is passed, so the tree asks the callback set in CreateLibraryTree for it.
      nodes[level] = InsertTreeNode(std::nullopt, above, rule.image, rule.image, record);
      groups[level] = rule.groupOf(song);
      rule.remember(record, nodes[level]);
    }
    TreeItemHandle above = levels.empty() ? parent : nodes.back();
    SongTable[song].TreeItem = InsertTreeNode(std::nullopt, above, kImageSong, kImageSong, song);
  }
  // The nodes of the last song are still open, and no later song would close and sort them.
  closeFrom(0);
}

void BuildGroupedView(WindowHandle tree, const GroupedView& view) {
  std::vector<int32_t> songs = view.songs();
  std::span<const NodeLevel> levels(view.levels.data(), view.levelCount);
  if (!view.underGenres) {
    BuildLevels(tree, 0, songs, levels);
    return;
  }
  // Grouping keeps the songs' order within each genre, and BuildLevels depends on that order.
  IndexGroups byGenre = SongsByGenre(songs);
  for (int32_t genre = 0; genre < GenreTable.count; ++genre) {
    // A genre with songs counted gets its node even when all of them were removed.
    if (GenreTable[genre].SongCount <= 0) continue;
    TreeItemHandle node = InsertTreeNode(std::nullopt, 0, kImageGenre, kImageGenre, genre);
    BuildLevels(tree, node, byGenre[genre], levels);
    // Sorts the artists or titles below this genre; the genres themselves are sorted at the end of
    // BuildLibraryTree.
    platform::TreeSortChildren(tree, node);
  }
}

// --- View 5: folders and files -------------------------------------------------------------

// The non-empty parts between backslashes, at most kMaxFolderDepth of them.
struct PathParts {
  // These point into the path that was split and are valid only as long as it is.
  std::array<std::u16string_view, kMaxFolderDepth> part;
  size_t count = 0;
};

// Leading and doubled backslashes yield no part: \Music\\Rock\a.mp3 gives Music, Rock and a.mp3.
// With more than eight parts the rest is dropped, and the eighth then counts as the last.
PathParts SplitPath(std::u16string_view path) {
  PathParts parts;
  size_t start = 0;
  while (parts.count < kMaxFolderDepth && start < path.size()) {
    size_t end = path.find(u'\\', start);
    if (end == std::u16string_view::npos) end = path.size();
    if (end > start) parts.part[parts.count++] = path.substr(start, end - start);
    start = end + 1;
  }
  return parts;
}

// A folder node among its siblings: the parent's handle and the name (case counts). The names
// point into the songs' paths, which stay put while the tree is built.
struct FolderKey {
  TreeItemHandle parent;
  std::u16string_view name;
  bool operator==(const FolderKey&) const = default;
};

// Mixing in the parent spreads folders of the same name below different parents; equality still
// compares both fields, so a collision does no harm.
struct FolderKeyHash {
  size_t operator()(const FolderKey& key) const {
    return std::hash<std::u16string_view>{}(key.name) ^ (key.parent * 0x9E3779B97F4A7C15ull);
  }
};

// A folder node, and whether any folder was made under it (else a lookup there finds nothing).
struct Folder {
  TreeItemHandle node = 0;
  bool holdsFolders = false;
};

// The folder nodes a path can descend into, and the folders of the song met last: songs come
// folder by folder, so most paths share all their folders with the one before, and a song in a
// folder without subfolders needs no lookup at all.
class FolderBuilder {
 public:
  // The reserve is only a starting size, as the map grows when there are more folders.
  FolderBuilder(WindowHandle tree, size_t songs) : tree_(tree) { folders_.reserve(songs / 4); }

  // After \Music\Rock\a.mp3, the path \Music\Rock\b.mp3 reuses both folders and starts at depth 2
  // with Rock as the parent. Rock holds no folders, so b.mp3 is inserted without a lookup.
  // \Music\Jazz\c.mp3 then reuses Music alone and looks up Jazz below it.
  void Add(int32_t song) {
    PathParts parts = SplitPath(SongTable[song].Path);
    // Such a song gets no node and keeps the handle 0 set by ForgetTreeItems; the remembered path
    // stays as it was.
    if (parts.count == 0) return;
    // The folders this path shares with the previous one are the nodes the lookups would find.
    // Its last part never comes from there: the node it names stops being a folder.
    size_t reusable = std::min(sharedFolders_, parts.count - 1);
    size_t depth = 0;
    while (depth < reusable && parts.part[depth] == previous_.part[depth]) ++depth;
    Folder* parent = depth == 0 ? &root_ : chain_[depth - 1];
    TreeItemHandle node = 0;
    bool existing = false;
    for (; depth < parts.count; ++depth) {
      bool last = depth + 1 == parts.count;
      std::u16string_view name = parts.part[depth];
      auto found = parent->holdsFolders ? folders_.find({parent->node, name}) : folders_.end();
      existing = found != folders_.end();
      if (existing) {
        node = found->second.node;
        if (last) {
          folders_.erase(found);  // it holds a song now: no path goes through it
        } else {
          parent = &found->second;
        }
      } else if (last) {
        // Song nodes are not entered in the map, so two songs with the same path get a node each.
        node = Insert(parent->node, name, kImageSong, song);
      } else {
        // The folder's parameter names the song that caused it to be made.
        node = Insert(parent->node, name, kImageFolderClosed, song);
        // Must be set, or later songs would skip the lookup and make the same folder again.
        parent->holdsFolders = true;
        auto made = folders_.emplace(FolderKey{parent->node, name}, Folder{node, false});
        parent = &made.first->second;
      }
      if (!last) chain_[depth] = parent;
    }
    // The loop runs at least once, since reuse stops short of the last part, so `existing` speaks
    // of the last part here.
    if (existing) {
      // A folder made by an earlier song became this song's node, so it names this one.
      platform::TreeSetItemImage(tree_, node, kImageSong, kImageSong);
      platform::TreeSetItemParam(tree_, node, NodeParameter(kImageFolderClosed, song));
    }
    SongTable[song].TreeItem = node;
    previous_ = parts;
    // Leaves out the last part, so the next call cannot follow a chain_ entry to a folder erased
    // above.
    sharedFolders_ = parts.count - 1;
  }

 private:
  // Every node is inserted as a folder (its parameter says so); a song's own node shows the
  // song image.
  TreeItemHandle Insert(TreeItemHandle parent, std::u16string_view name, int image, int32_t song) {
    // The text is given here because LibraryNodeText returns nothing for a folder parameter.
    platform::TreeItemSpec request;
    request.parent = parent;
    request.text = std::u16string(name);
    request.image = request.selectedImage = image;
    request.param = NodeParameter(kImageFolderClosed, song);
    return platform::TreeInsertItem(tree_, std::move(request));
  }

  WindowHandle tree_;
  // Element references stay valid as the map grows, so the chain can point into it.
  std::unordered_map<FolderKey, Folder, FolderKeyHash> folders_;
  // Handle 0 is the parent of top-level nodes. The flag starts true so that top-level folders are
  // looked up from the first song on.
  Folder root_{0, true};
  PathParts previous_;
  // Entry d is the folder of part d in the previous path; only the first sharedFolders_ entries
  // may be followed.
  std::array<Folder*, kMaxFolderDepth> chain_{};
  size_t sharedFolders_ = 0;
};

// Nodes appear in SongTable order, and BuildLibraryTree leaves this view unsorted. The builder and
// its map live only for this one build.
void BuildFolderView(WindowHandle tree) {
  FolderBuilder builder(tree, static_cast<size_t>(SongTable.count));
  for (int32_t song = 0; song < SongTable.count; ++song) {
    if (!SongTable[song].Removed) builder.Add(song);
  }
}

// --- The build -------------------------------------------------------------------------

// SongTable sorted by SongSortKey unless it already is.
void ApplySongSortKey() {
  // A key outside the range leaves the table in the order it has.
  if (SongSortKey >= kSortByDate && SongSortKey <= kSortByAlbumAndTrack &&
      SongSortKey != AppliedSortKey) {
    SortSongTable(SongSortKey);
    AppliedSortKey = SongSortKey;
  }
}

// Clears every record, because removed songs and unused artists get no new node and would
// otherwise keep the handle of a deleted one.
void ForgetTreeItems() {
  for (auto& song : SongTable.records) song.TreeItem = 0;
  for (auto& artist : ArtistTable.records) artist.TreeItem = 0;
  for (auto& title : AlbumTitleTable.records) title.TreeItem = 0;
  for (auto& album : AlbumTable.records) album.TreeItem = 0;
}

void BuildView(WindowHandle tree, int32_t view) {
  if (view == kViewDirectoryFilename) {
    BuildFolderView(tree);
  } else if (const GroupedView* grouped = GroupedViewOf(view)) {
    BuildGroupedView(tree, *grouped);
  }
}

// --- The page ----------------------------------------------------------------------------

void CreateLibraryTree(WindowHandle page) {
  platform::Rect area = platform::WindowRect(page);
  platform::ControlTemplate control;
  control.id = kLibraryTreeControlId;
  control.kind = platform::ControlKind::TreeView;
  control.text = u"Tree View Control";
  control.width = area.width;
  control.height = area.height - kTreeBottomMargin;
  control.style = platform::kCsBorder | platform::kCsTabStop | platform::kCsShowSelAlways |
                  platform::kCsLinesAtRoot | platform::kCsHasLines | platform::kCsHasButtons;
  WindowHandle tree = platform::CreateControl(page, control);
  if (tree == 0) return;
  std::vector<platform::ImageRef> images;
  for (int icon : kTreeIcons) images.push_back({icon, 0});
  if (!platform::SetImageList(tree, std::move(images))) {
    // Without its images the tree is taken down again, so the page stays without one.
    platform::DestroyWindow(tree);
    return;
  }
  // The callback returns a copy, as LibraryNodeText only points into the tables.
  platform::SetTreeTextCallback(tree, [](TreeItemHandle, uint64_t parameter) {
    return std::u16string(LibraryNodeText(parameter));
  });
}

// The input panel took or gave back room: page and tree follow the height left visible.
void FitPageToScreen(WindowHandle page) {
  // The page goes first, because the tree takes its size from the page's new rectangle.
  FitPageToVisibleScreen(page);
  FitLibraryTreeToPage();
}

}  // namespace

void CheckViewOrderMenuItem(int32_t view) {
  platform::MenuHandle menu = platform::MenuBarSubMenu(kViewOrderMenuButton);
  if (menu == 0) return;
  for (const ViewOrderEntry& entry : kViewOrders) {
    platform::CheckMenuItem(menu, entry.command, entry.command == ViewOrderCommand(view));
  }
}

platform::Rect FitPageToVisibleScreen(WindowHandle page) {
  const int screen = platform::VisibleScreenHeight();
  platform::Rect rect = platform::WindowRect(page);
  // A screen height of 320 gives 273 (294 is above 214, so 47 is taken off), and 240 gives 214
  // (214 is not above 214, so 26 is).
  rect.height = screen - 26 > 214 ? screen - 47 : screen - 26;
  platform::MoveWindow(page, rect);
  return rect;
}

void FitLibraryTreeToPage() {
  WindowHandle tree = LibraryTreeView();
  if (tree == 0) return;
  platform::Rect page = platform::WindowRect(LibraryPage);
  platform::Rect rect = platform::WindowRect(tree);
  rect.width = page.width;
  // A page shorter than the margin gives height 0 rather than a negative one.
  rect.height = std::max(page.height - kTreeBottomMargin, 0);
  platform::MoveWindow(tree, rect);
}

namespace {

// Goes by the image shown and not by the parameter, since a song's node in the folder view has a
// folder parameter.
bool IsSongNode(WindowHandle tree, TreeItemHandle node) {
  int image = platform::TreeItemImage(tree, node);
  return image == kImageSong || image == kImageSongMarked;
}

void AppendSong(WindowHandle tree, TreeItemHandle node, std::vector<int32_t>& songs) {
  int32_t song = NodeRecordIndex(platform::TreeItemParam(tree, node));
  // Skips a node whose index the table does not hold, so callers can use the results as indices
  // directly.
  if (SongTable.Holds(song)) songs.push_back(song);
}

// `level` is the depth of the children below the node the walk began at.
void AppendSongsBelow(WindowHandle tree, TreeItemHandle node, size_t level,
                      std::vector<int32_t>& songs) {
  // Goes depth first, so songs come out in the order the tree shows them. Children at level 8 are
  // still collected if they are songs, but nothing below them is visited.
  for (TreeItemHandle child = platform::TreeFirstChild(tree, node); child != 0;
       child = platform::TreeNextSibling(tree, child)) {
    if (IsSongNode(tree, child)) {
      AppendSong(tree, child, songs);
    } else if (level < kDeepestCollectedLevel) {
      AppendSongsBelow(tree, child, level + 1, songs);
    }
  }
}

}  // namespace

std::vector<int32_t> SongsUnderTreeNode(WindowHandle tree, TreeItemHandle node) {
  std::vector<int32_t> songs;
  if (!platform::TreeItemExists(tree, node)) return songs;
  if (IsSongNode(tree, node)) {
    AppendSong(tree, node, songs);
  } else {
    // The children of the starting node are level 1.
    AppendSongsBelow(tree, node, 1, songs);
  }
  return songs;
}

// Looked up anew on each call, so no handle outlives the page.
WindowHandle LibraryTreeView() {
  return LibraryPage == 0 ? 0 : platform::DialogItem(LibraryPage, kLibraryTreeControlId);
}

TreeItemHandle InsertTreeNode(std::optional<std::u16string> text, TreeItemHandle parent, int image,
                              int selectedImage, int32_t recordIndex, bool sorted) {
  platform::TreeItemSpec request;
  request.parent = parent;
  request.at = sorted ? platform::TreeInsertAt::Sorted : platform::TreeInsertAt::Last;
  request.text = std::move(text);
  request.image = image;
  request.selectedImage = selectedImage;
  // The image doubles as the node's kind, which LibraryNodeText uses to pick the table.
  request.param = NodeParameter(image, recordIndex);
  return platform::TreeInsertItem(LibraryTreeView(), std::move(request));
}

void BuildLibraryTree() {
  WindowHandle tree = LibraryTreeView();
  // Stops before the sort, so after a failure the song indices in the remaining nodes still fit
  // SongTable.
  if (!platform::TreeDeleteAll(tree)) {
    ReportError(u"TreeView List could not be cleared!", 1059);
    return;
  }
  ShowProgressStep(u"\r\n       Sorting Data ......");
  platform::SetWaitCursor();
  // Has to come before any node is made: nodes store song indices, and sorting moves the records.
  ApplySongSortKey();
  ShowProgressStep(u"\r\n       Building List View......");
  ForgetTreeItems();
  const platform::Window* window = platform::FindWindow(tree);
  // Redrawing is switched back on only if it was on before, so a caller that had turned it off
  // keeps it off.
  bool redraw = window != nullptr && window->redraw;
  if (redraw) platform::SetRedraw(tree, false);
  BuildView(tree, ViewOrder);
  // Sorts the top level; the levels below were sorted as their nodes were closed.
  if (ViewOrder != kViewDirectoryFilename) platform::TreeSortChildren(tree, 0);
  if (redraw) platform::SetRedraw(tree, true);
  platform::SetArrowCursor();
}

void BuildTreeFromTables() {
  if (LibraryTreeView() != 0) {
    BuildLibraryTree();
  } else {
    // With no tree to fill, the song table still gets its sort order.
    ApplySongSortKey();
  }
}

void SetViewOrder(int32_t view) {
  platform::SetWaitCursor();
  platform::UpdateWindow(LibraryPage);
  platform::UpdateWindow(platform::DialogItem(platform::MainWindow(), kTabControlId));
  // Must be set before the build, which reads it to choose the view.
  ViewOrder = view;
  CheckViewOrderMenuItem(view);
  BuildLibraryTree();
  // The build uses unmarked images throughout, so the marks have to be put back on the new nodes.
  RefreshLibraryTreeMarks();
  platform::SetArrowCursor();
}

// An empty function turns the refresh off, and RefreshLibraryTreeMarks then does nothing.
void SetTreeMarksRefresh(std::function<void()> refresh) { treeMarksRefresh = std::move(refresh); }

void RefreshLibraryTreeMarks() {
  if (treeMarksRefresh) treeMarksRefresh();
}

void HandleLibraryTreeNotify(const platform::Notification& notification) {
  if (notification.code != platform::kTvnItemExpanded || ViewOrder != kViewDirectoryFilename)
    return;
  WindowHandle tree = LibraryTreeView();
  int image = platform::TreeItemImage(tree, notification.item);
  // The test needs the four folder images to be numbered in a row, with the marked pair last;
  // songs fall outside and keep their image.
  if (image < kImageFolderClosed || image > kImageFolderMarkedOpen) return;
  bool marked = image >= kImageFolderMarkedClosed;
  bool expanded = notification.action == platform::kTreeExpand;
  // Swaps open for closed and keeps the mark: a marked closed folder that is expanded becomes
  // marked open.
  int next = expanded ? (marked ? kImageFolderMarkedOpen : kImageFolderOpen)
                      : (marked ? kImageFolderMarkedClosed : kImageFolderClosed);
  platform::TreeSetItemImage(tree, notification.item, next, next);
}

bool LibraryPageProc(WindowHandle page, const platform::Message& message) {
  switch (message.kind) {
    case platform::MessageKind::Init:
      // From here on LibraryTreeView can find the control.
      LibraryPage = page;
      platform::InitShellDialog(page, platform::kDsFullScreen | platform::kDsSipDown);
      CreateLibraryTree(page);
      return true;
    case platform::MessageKind::Notify:
      if (message.id != kLibraryTreeControlId) return false;
      HandleLibraryTreeNotify(message.notify);
      return true;
    case platform::MessageKind::Close:
      // The main window decides what closing means; the page does not destroy itself here.
      platform::SendWindowMessage(platform::MainWindow(), message);
      return true;
    case platform::MessageKind::Timer:
      // The page's timers belong to the shell's commands.
      return platform::SendWindowMessage(platform::MainWindow(), message);
    case platform::MessageKind::Activate:
      // Only activation is passed on; code 0 is swallowed as handled.
      if (message.code != 0) platform::SendWindowMessage(platform::MainWindow(), message);
      return true;
    case platform::MessageKind::SettingChange:
      if (message.code != platform::kSettingInputPanel) return false;
      FitPageToScreen(page);
      return true;
    case platform::MessageKind::Destroy:
      // Compares first, so the end of one page does not clear the handle of another that has taken
      // its place.
      if (LibraryPage == page) LibraryPage = 0;
      return false;
    default:
      return false;
  }
}

// Resets the variables only; windows, nodes and the order of SongTable are not touched.
void ResetLibraryTreeState() {
  ViewOrder = kViewArtistAlbum;
  SongSortKey = kSortByAlbumAndTrack;
  AppliedSortKey = -1;
  LibraryPage = 0;
  treeMarksRefresh = nullptr;
}
