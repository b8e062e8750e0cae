/*
 * Builds the library tree from small in-memory libraries and compares the resulting nodes with
 * expected outlines, or with a second tree made by plain nested loops over the same tables. The
 * song, album, artist and genre tables, ViewOrder, SongSortKey and AppliedSortKey are globals
 * shared by the tests and the code under test. A test therefore fills the tables first, then flags
 * or edits records, and only then builds. The build may sort the song table, so song indices taken
 * before it can name other songs afterwards. Later tests cover node handles, folder images, menu
 * checks and the page's own window.
 */
#include "views/library_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_menu.h"
#include "platform/ui/ui_model.h"
#include "platform/ui/ui_tree_view.h"
#include "resources/program_resources.h"
#include "support/program_test.h"
#include "support/support.h"
#include "views/library_builder.h"
#include "views/library_tree_text.h"

namespace {

using platform::WindowHandle;
using test::SongSpec;

constexpr int32_t kRock = 17;
constexpr int32_t kPop = 13;
constexpr int32_t kJazz = 8;
constexpr int32_t kBlues = 0;

// The tree with each node's image and record index, for comparing two builds exactly.
void AppendDetailed(WindowHandle tree, TreeItemHandle parent, int depth, std::string& out) {
  // Walks depth first, writing a node before its children. The line format, "image:index text"
  // with two spaces per level, has to stay the same as in AppendReference, because the two results
  // are compared as whole strings.
  for (TreeItemHandle node = platform::TreeFirstChild(tree, parent); node != 0;
       node = platform::TreeNextSibling(tree, node)) {
    out += std::string(static_cast<size_t>(depth) * 2, ' ') +
           std::to_string(platform::TreeItemImage(tree, node)) + ":" +
           std::to_string(NodeRecordIndex(platform::TreeItemParam(tree, node))) + " " +
           test::Printable(platform::TreeItemText(tree, node)) + "\n";
    AppendDetailed(tree, node, depth + 1, out);
  }
}

// --- The nested loops as written, on plain nodes ------------------------------------------

struct RefNode {
  int image = 0;
  int32_t index = 0;
  std::u16string text;
  // Children are held by pointer so that a RefNode* kept by the building loops stays valid when
  // this vector grows or is sorted.
  std::vector<std::unique_ptr<RefNode>> children;
};

// Takes the text from LibraryNodeText, as the tree under test names its nodes, so a comparison
// checks structure and indices rather than the wording. The returned pointer is owned by the
// parent.
RefNode* Add(RefNode* parent, int image, int32_t index) {
  auto node = std::make_unique<RefNode>();
  node->image = image;
  node->index = index;
  node->text = std::u16string(LibraryNodeText(NodeParameter(image, index)));
  parent->children.push_back(std::move(node));
  return parent->children.back().get();
}

// Sorts one level only, ignoring case. The sort is stable, so names that differ only in case stay
// in the order they were added, which is table order.
void SortChildren(RefNode* node) {
  std::stable_sort(node->children.begin(), node->children.end(), [](const auto& a, const auto& b) {
    return platform::UpperCase(a->text) < platform::UpperCase(b->text);
  });
}

bool Live(int32_t s) { return !SongTable[s].Removed; }

// Builds the expected tree for the views that group by record. Group nodes are made on the first
// live song that needs them, so an album or artist with only removed songs gets none. Groups are
// sorted by name, but the songs below them keep the table order, which already reflects the sort
// key.
void ReferenceGrouped(RefNode& root, int32_t view) {
  // A genre of -1 means no genre filter; 0 is a real genre, hence the tests for genre >= 0 below.
  auto titleThenArtist = [](RefNode* parent, int32_t genre) {
    for (int32_t t = 0; t < AlbumTitleTable.count; ++t) {
      RefNode* titleNode = nullptr;
      for (int32_t a = 0; a < AlbumTable.count; ++a) {
        if (AlbumTable[a].TitleIndex != t) continue;
        RefNode* artistNode = nullptr;
        for (int32_t s = 0; s < SongTable.count; ++s) {
          if (!Live(s) || SongTable[s].AlbumIndex != a) continue;
          if (genre >= 0 && SongTable[s].GenreIndex != genre) continue;
          // The node stands for a title shared by several albums, yet carries one album index:
          // that of the first album with a matching song. Later albums of that title add only
          // their artist nodes under it.
          if (!titleNode) titleNode = Add(parent, kImageAlbum, a);
          if (!artistNode) artistNode = Add(titleNode, kImageArtist, AlbumTable[a].ArtistIndex);
          Add(artistNode, kImageSong, s);
        }
      }
      if (titleNode) SortChildren(titleNode);
    }
  };
  // Here albums are separate nodes even when their titles are equal, since the loop goes by album
  // record and not by title record.
  auto artistThenAlbum = [](RefNode* parent, int32_t genre) {
    for (int32_t r = 0; r < ArtistTable.count; ++r) {
      RefNode* artistNode = nullptr;
      for (int32_t a = 0; a < AlbumTable.count; ++a) {
        if (AlbumTable[a].ArtistIndex != r) continue;
        RefNode* albumNode = nullptr;
        for (int32_t s = 0; s < SongTable.count; ++s) {
          if (!Live(s) || SongTable[s].AlbumIndex != a) continue;
          if (genre >= 0 && SongTable[s].GenreIndex != genre) continue;
          if (!artistNode) artistNode = Add(parent, kImageArtist, r);
          if (!albumNode) albumNode = Add(artistNode, kImageAlbum, a);
          Add(albumNode, kImageSong, s);
        }
      }
      if (artistNode) SortChildren(artistNode);
    }
  };
  auto byGenre = [&](auto perGenre) {
    for (int32_t g = 0; g < GenreTable.count; ++g) {
      // The stored count decides, not the live songs. A genre whose only song was removed still
      // has a count of 1 and so gets a node with nothing below it, unlike the artist and album
      // groups.
      if (GenreTable[g].SongCount <= 0) continue;
      RefNode* genreNode = Add(&root, kImageGenre, g);
      perGenre(genreNode, g);
      SortChildren(genreNode);
    }
  };
  // Order 5, the folder view, has no case here because ReferenceTree sends it to ReferenceFolders.
  // An order without a case leaves the root empty.
  switch (view) {
    case 0:
      titleThenArtist(&root, -1);
      break;
    case 1:
      byGenre(artistThenAlbum);
      break;
    case 2:
      artistThenAlbum(&root, -1);
      break;
    case 3:
      byGenre(titleThenArtist);
      break;
    case 4:
      for (int32_t t = 0; t < AlbumTitleTable.count; ++t) {
        RefNode* titleNode = nullptr;
        for (int32_t s = 0; s < SongTable.count; ++s) {
          // Goes by title record and not by album, so songs of two albums with one title mix in
          // table order under a single node. The node takes the album index of the first live
          // song.
          if (!Live(s) || AlbumTable[SongTable[s].AlbumIndex].TitleIndex != t) continue;
          if (!titleNode) titleNode = Add(&root, kImageAlbum, SongTable[s].AlbumIndex);
          Add(titleNode, kImageSong, s);
        }
      }
      break;
    case 6:
      for (int32_t r = 0; r < ArtistTable.count; ++r) {
        RefNode* artistNode = nullptr;
        for (int32_t s = 0; s < SongTable.count; ++s) {
          if (!Live(s) || SongTable[s].ArtistIndex != r) continue;
          if (!artistNode) artistNode = Add(&root, kImageArtist, r);
          Add(artistNode, kImageSong, s);
        }
      }
      break;
  }
  // Only the top level is left to sort: the levels between it and the songs were sorted as they
  // were filled.
  SortChildren(&root);
}

// Builds the expected folder view by walking each path from the root. Nothing is sorted here, so
// folders and songs stand in the order in which the sorted song table first reaches them.
void ReferenceFolders(RefNode& root) {
  for (int32_t s = 0; s < SongTable.count; ++s) {
    if (!Live(s)) continue;
    const std::u16string& path = SongTable[s].Path;
    std::vector<std::u16string> parts;
    std::u16string part;
    // The added backslash ends the last part, which would otherwise never be stored. Empty parts
    // are dropped, so the leading backslash of a path makes no nameless folder.
    for (char16_t c : path + u"\\") {
      if (c != u'\\') {
        part += c;
      } else if (!part.empty()) {
        // Parts past the eighth are ignored. \SD\1\2\3\4\5\6\7\Crossroads.mp3 has nine, so "7"
        // becomes the last one and the song's node shows "7" instead of its file name.
        if (parts.size() < 8) parts.push_back(part);
        part.clear();
      }
    }
    RefNode* current = &root;
    for (const std::u16string& name : parts) {
      RefNode* next = nullptr;
      for (auto& child : current->children) {
        // The comparison keeps case, so "Music" and "music" are two folders. Song nodes are passed
        // over, so two songs with the same cut path get a node each.
        if (child->text == name && child->image != kImageSong) {
          next = child.get();
          break;
        }
      }
      if (!next) {
        current->children.push_back(
            std::make_unique<RefNode>(RefNode{kImageFolderClosed, s, name, {}}));
        next = current->children.back().get();
      }
      current = next;
    }
    // The node where the path ends becomes the song, even if an earlier path had made it as a
    // folder.
    current->image = kImageSong;
  }
}

void AppendReference(const RefNode& parent, int depth, std::string& out) {
  for (const auto& node : parent.children) {
    out += std::string(static_cast<size_t>(depth) * 2, ' ') + std::to_string(node->image) + ":" +
           std::to_string(node->index) + " " + test::Printable(node->text) + "\n";
    AppendReference(*node, depth + 1, out);
  }
}

// Call this after the build under test, since it reads the song table in whatever order that build
// left it. The root itself is not written, so its children appear at depth 0.
std::string ReferenceTree(int32_t view) {
  RefNode root;
  if (view == kViewDirectoryFilename) {
    ReferenceFolders(root);
  } else {
    ReferenceGrouped(root, view);
  }
  std::string out;
  AppendReference(root, 0, out);
  return out;
}

// A library with what the views group by in every combination: an artist with several albums,
// two albums sharing a title, several genres, a removed song, a genre whose only song is
// removed, unknown tracks, paths that differ in case and a path deeper than eight parts.
std::vector<SongSpec> MixedLibrary() {
  // Positions matter: the matching test removes songs 1 and 6 by index before sorting. The last
  // number is the date, different for each song, so sorting by date leaves no ties.
  return {
      {u"The Beatles", u"gold", u"Help", u"\\music\\Beatles\\Help.mp3", 1, kRock, 3000000},
      {u"Cream", u"Wheels of Fire", u"White Room", u"\\Music\\Cream\\White Room.mp3", 1, kBlues,
       4000000},
      {u"ABBA", u"Gold", u"Waterloo", u"\\Music\\ABBA\\Gold\\Waterloo.mp3", 3, kPop, 2000000},
      {u"The Beatles", u"Abbey Road", u"Something", u"\\music\\Beatles\\Something.mp3", 2, kRock,
       9000000},
      {u"ABBA", u"Arrival", u"dancing Queen", u"\\Music\\ABBA\\Arrival\\Dancing.mp3", 2, kPop,
       1000000},
      {u"ABBA", u"Gold", u"Mamma Mia", u"\\Music\\ABBA\\Gold\\Mamma Mia.mp3", -1, kPop, 5000000},
      {u"Zed", u"Nowhere", u"Gone", u"\\Music\\Zed\\Gone.mp3", 1, kJazz, 6000000},
      {u"The Beatles", u"Abbey Road", u"Come Together", u"\\music\\Beatles\\Come Together.mp3", 1,
       kRock, 8000000},
      {u"ABBA", u"Arrival", u"Knowing Me", u"\\Music\\ABBA\\Arrival\\Knowing.mp3", 1, kRock,
       7000000},
      {u"Cream", u"Wheels of Fire", u"Crossroads", u"\\SD\\1\\2\\3\\4\\5\\6\\7\\Crossroads.mp3", 2,
       kBlues, 500000},
      {u"ABBA", u"Gold", u"Fernando", u"\\Music\\ABBA\\Gold\\Fernando.mp3", 1, kPop, 2500000},
      {u"Cream", u"Disraeli Gears", u"Sunshine", u"\\Music\\Cream\\Sunshine.mp3", -1, kRock,
       1500000},
  };
}

class LibraryTreeTest : public test::ProgramTest {
 protected:
  // The resources have to be installed before the page is created, because the page makes no tree
  // view when its images are missing. The assertion stops a test here rather than letting it run
  // on a null tree.
  void SetUp() override {
    platform::ResetUiModel();
    platform::ClearMessageLog();
    InstallProgramResources();
    page_ = platform::CreateDialogWindow(117, 0, LibraryPageProc);
    platform::ShowWindow(page_, true);
    ASSERT_NE(LibraryTreeView(), 0u);
    ViewOrder = kViewArtistAlbum;
    SongSortKey = kSortByAlbumAndTrack;
    // No key counts as applied, so the first build in a test sorts the table instead of relying on
    // a key left from an earlier test.
    AppliedSortKey = -1;
  }
  void TearDown() override {
    platform::DestroyWindow(page_);
    platform::ResetUiModel();
  }

  // Sets the order directly rather than through SetViewOrder, so these builds need no main window
  // or menu.
  static void Build(int32_t view) {
    ViewOrder = view;
    BuildLibraryTree();
  }
  // Gives image numbers and record indices as well as texts. Outline shows only the kind and text
  // of a node, which is easier to read in expected strings but does not tell two equal names
  // apart.
  static std::string Detailed() {
    std::string out;
    AppendDetailed(LibraryTreeView(), 0, 0, out);
    return out;
  }
  static std::string Outline() { return TreeOutline(LibraryTreeView()); }

  WindowHandle page_ = 0;
};

struct ViewAndKey {
  int32_t view;
  int32_t key;
};

// GoogleTest finds this by argument type and uses it to show the parameter when a case fails.
void PrintTo(const ViewAndKey& c, std::ostream* out) {
  *out << "view " << c.view << ", key " << c.key;
}

class LibraryTreeViews : public LibraryTreeTest, public testing::WithParamInterface<ViewAndKey> {};

// Compares the real build with the reference for each pairing of view and sort key. The flags are
// set after the tables are filled and before the build, so the indices 6 and 1 are positions in
// MixedLibrary, not in the sorted table.
TEST_P(LibraryTreeViews, IndexedBuildMatchesTheNestedLoops) {
  test::BuildLibrary(MixedLibrary());
  SongTable[6].Removed = 1;  // Zed's only song: the Jazz genre keeps its count
  SongTable[1].Removed = 1;  // White Room
  SongSortKey = GetParam().key;
  Build(GetParam().view);
  // The reference walks the tables as sorted by the build.
  EXPECT_EQ(Detailed(), ReferenceTree(GetParam().view));

  // Checks the link in both directions: a live song's TreeItem leads to a song node, and that
  // node's parameter leads back to the same table position. The parameters must thus hold
  // positions after the sort. A removed song has a zero handle.
  for (int32_t s = 0; s < SongTable.count; ++s) {
    TreeItemHandle node = SongTable[s].TreeItem;
    if (SongTable[s].Removed) {
      EXPECT_EQ(node, 0u) << "removed song " << s;
      continue;
    }
    EXPECT_EQ(platform::TreeItemImage(LibraryTreeView(), node), kImageSong);
    EXPECT_EQ(NodeRecordIndex(platform::TreeItemParam(LibraryTreeView(), node)), s);
  }
}

// Seven views with four sort keys each give 28 cases.
std::vector<ViewAndKey> AllViewsAndKeys() {
  std::vector<ViewAndKey> cases;
  for (int32_t view = 0; view < kViewOrderCount; ++view) {
    for (int32_t key = 0; key < 4; ++key) cases.push_back({view, key});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(All, LibraryTreeViews, testing::ValuesIn(AllViewsAndKeys()),
                         [](const testing::TestParamInfo<ViewAndKey>& info) {
                           // Test names may hold only letters, digits and underscores, so view 2
                           // with key 0 becomes "View2Key0" without separators.
                           return "View" + std::to_string(info.param.view) + "Key" +
                                  std::to_string(info.param.key);
                         });

// Comparing raw characters would put "Gamma" before "alpha", because capitals have lower codes.
// The expected order alpha, beta, Gamma shows that case is ignored.
TEST_F(LibraryTreeTest, ArtistAlbumViewByTitleIgnoresCase) {
  test::BuildLibrary({{u"A", u"X", u"beta"},
                      {u"A", u"X", u"Gamma"},
                      {u"A", u"X", u"alpha"},
                      {u"b", u"Y", u"one"}});
  SongSortKey = kSortByTitle;
  Build(kViewArtistAlbum);
  EXPECT_EQ(Outline(),
            "artist: A\n"
            "  album: X\n"
            "    song: alpha\n"
            "    song: beta\n"
            "    song: Gamma\n"
            "artist: b\n"
            "  album: Y\n"
            "    song: one\n");
}

// Both albums share one title record, so the sort goes by track across them: 1, 2, 3, 4,
// alternating between ABBA and Queen. Grouping by artist then splits the same order into 1, 3 and
// 2, 4.
TEST_F(LibraryTreeTest, SameTitledAlbumsShareOneTitleNodeInterleavedByTrack) {
  test::BuildLibrary({{u"Queen", u"Greatest Hits", u"Q4", {}, 4},
                      {u"ABBA", u"Greatest Hits", u"A1", {}, 1},
                      {u"Queen", u"Greatest Hits", u"Q2", {}, 2},
                      {u"ABBA", u"Greatest Hits", u"A3", {}, 3}});
  Build(kViewAlbumTitleOnly);
  EXPECT_EQ(Outline(),
            "album: Greatest Hits\n"
            "  song: A1\n"
            "  song: Q2\n"
            "  song: A3\n"
            "  song: Q4\n");
  // The title node names the first album met and is the TreeItem of title and album.
  TreeItemHandle titleNode = platform::TreeFirstRoot(LibraryTreeView());
  // Which of the two albums the node names depends on the sorted order, so the index is read from
  // the node rather than written into the test.
  int32_t album = NodeRecordIndex(platform::TreeItemParam(LibraryTreeView(), titleNode));
  EXPECT_EQ(AlbumTable[album].TreeItem, titleNode);
  EXPECT_EQ(AlbumTitleTable[AlbumTable[album].TitleIndex].TreeItem, titleNode);

  Build(kViewAlbumArtist);
  EXPECT_EQ(Outline(),
            "album: Greatest Hits\n"
            "  artist: ABBA\n"
            "    song: A1\n"
            "    song: A3\n"
            "  artist: Queen\n"
            "    song: Q2\n"
            "    song: Q4\n");
}

// The third path has nine parts and is cut after "7", so that song's node takes a folder's name.
// "Music" and "music" stay apart, while z.mp3 joins the first "Music" although another folder was
// begun in between.
TEST_F(LibraryTreeTest, DirectoryViewKeepsCaseAndStopsAtTheEighthPart) {
  test::BuildLibrary({{u"A", u"X", u"x", u"\\Music\\A\\x.mp3"},
                      {u"A", u"X", u"y", u"\\music\\A\\y.mp3"},
                      {u"A", u"X", u"deep", u"\\SD\\1\\2\\3\\4\\5\\6\\7\\deep.mp3"},
                      {u"A", u"X", u"z", u"\\Music\\A\\z.mp3"}});
  SongSortKey = kSortByDate;  // all equal: table order stays
  Build(kViewDirectoryFilename);
  EXPECT_EQ(Outline(),
            "folder: Music\n"
            "  folder: A\n"
            "    song: x.mp3\n"
            "    song: z.mp3\n"
            "folder: music\n"
            "  folder: A\n"
            "    song: y.mp3\n"
            "folder: SD\n"
            "  folder: 1\n"
            "    folder: 2\n"
            "      folder: 3\n"
            "        folder: 4\n"
            "          folder: 5\n"
            "            folder: 6\n"
            "              song: 7\n");
  EXPECT_EQ(platform::TreeItemText(LibraryTreeView(), SongTable[2].TreeItem), u"7");
}

// A song whose path ends where a folder is turns that folder into its own node (and names it),
// so a later path through that name gets a folder of its own; cut paths ending alike stay apart.
TEST_F(LibraryTreeTest, DirectoryViewNeverDescendsIntoASongNode) {
  // Song 0 makes folder A, song 1 ends there and turns it into a song node, and song 2 cannot
  // enter it and so makes a second A. The last two paths are both cut at "7" and still get
  // separate nodes.
  test::BuildLibrary({{u"A", u"X", u"x", u"\\Music\\A\\x.mp3"},
                      {u"A", u"X", u"a", u"\\Music\\A"},
                      {u"A", u"X", u"y", u"\\Music\\A\\y.mp3"},
                      {u"A", u"X", u"p", u"\\SD\\1\\2\\3\\4\\5\\6\\7\\p.mp3"},
                      {u"A", u"X", u"q", u"\\SD\\1\\2\\3\\4\\5\\6\\7\\q.mp3"}});
  SongSortKey = kSortByDate;
  Build(kViewDirectoryFilename);
  EXPECT_EQ(Outline(),
            "folder: Music\n"
            "  song: A\n"
            "    song: x.mp3\n"
            "  folder: A\n"
            "    song: y.mp3\n"
            "folder: SD\n"
            "  folder: 1\n"
            "    folder: 2\n"
            "      folder: 3\n"
            "        folder: 4\n"
            "          folder: 5\n"
            "            folder: 6\n"
            "              song: 7\n"
            "              song: 7\n");
  WindowHandle tree = LibraryTreeView();
  TreeItemHandle turned = SongTable[1].TreeItem;
  // Turning the folder keeps what is already below it: x.mp3 stays its child. The node's parameter
  // changes to song 1, although song 0 caused the node to be made.
  EXPECT_EQ(platform::TreeFirstChild(tree, turned), SongTable[0].TreeItem);
  EXPECT_EQ(NodeRecordIndex(platform::TreeItemParam(tree, turned)), 1);
  EXPECT_NE(SongTable[3].TreeItem, SongTable[4].TreeItem);
}

TEST_F(LibraryTreeTest, FolderImagesFollowExpandingOnlyInTheDirectoryView) {
  test::BuildLibrary({{u"A", u"X", u"x", u"\\Music\\x.mp3"}});
  Build(kViewDirectoryFilename);
  WindowHandle tree = LibraryTreeView();
  TreeItemHandle folder = platform::TreeFirstRoot(tree);
  ASSERT_EQ(platform::TreeItemImage(tree, folder), kImageFolderClosed);

  platform::UserToggleTreeItem(tree, folder);
  EXPECT_EQ(platform::TreeItemImage(tree, folder), kImageFolderOpen);
  EXPECT_EQ(platform::TreeItemSelectedImage(tree, folder), kImageFolderOpen);
  platform::UserToggleTreeItem(tree, folder);
  EXPECT_EQ(platform::TreeItemImage(tree, folder), kImageFolderClosed);

  // The marked images are set by hand here. Toggling has to move between the open and closed form
  // of the same kind, so a marked folder stays marked.
  platform::TreeSetItemImage(tree, folder, kImageFolderMarkedClosed, kImageFolderMarkedClosed);
  platform::UserToggleTreeItem(tree, folder);
  EXPECT_EQ(platform::TreeItemImage(tree, folder), kImageFolderMarkedOpen);
  platform::UserToggleTreeItem(tree, folder);
  EXPECT_EQ(platform::TreeItemImage(tree, folder), kImageFolderMarkedClosed);

  // A song node is no folder; and in another view nothing changes.
  platform::UserToggleTreeItem(tree, SongTable[0].TreeItem);
  EXPECT_EQ(platform::TreeItemImage(tree, SongTable[0].TreeItem), kImageSong);
  Build(kViewArtistOnly);
  TreeItemHandle artist = platform::TreeFirstRoot(tree);
  platform::UserToggleTreeItem(tree, artist);
  EXPECT_EQ(platform::TreeItemImage(tree, artist), kImageArtist);
}

TEST_F(LibraryTreeTest, RemovedSongsAreLeftOutButTheirGenreStays) {
  test::BuildLibrary({{u"A", u"X", u"kept", {}, 1, kRock}, {u"B", u"Y", u"gone", {}, 1, kJazz}});
  SongTable[1].Removed = 1;
  // Indexed by view order, so the entries have to stay in the order of the view constants. Only
  // the two genre views, 1 and 3, show Jazz, as an empty node.
  const char* expectedByView[] = {
      "album: X\n  artist: A\n    song: kept\n",
      "genre: Jazz\ngenre: Rock\n  artist: A\n    album: X\n      song: kept\n",
      "artist: A\n  album: X\n    song: kept\n",
      "genre: Jazz\ngenre: Rock\n  album: X\n    artist: A\n      song: kept\n",
      "album: X\n  song: kept\n",
      "folder: Music\n  song: kept.mp3\n",
      "artist: A\n  song: kept\n",
  };
  for (int32_t view = 0; view < kViewOrderCount; ++view) {
    Build(view);
    EXPECT_EQ(Outline(), expectedByView[view]) << "view " << view;
  }
  // The valid orders are 0 to 6, so 7 is the first one past the end. The tree is still cleared,
  // and the previous view's nodes do not remain.
  Build(7);
  EXPECT_EQ(Outline(), "") << "an unknown view order leaves the tree empty";
}

// A build sorts only when SongSortKey differs from AppliedSortKey. After the swap, b has track 2
// and a has track 1, so the order b, a proves that neither view change sorted, and a, b proves
// that resetting the applied key did.
TEST_F(LibraryTreeTest, SwitchingViewsDoesNotSortAgain) {
  test::BuildLibrary({{u"A", u"X", u"b", {}, 1}, {u"A", u"X", u"a", {}, 2}});
  Build(kViewArtistAlbum);
  ASSERT_EQ(AppliedSortKey, kSortByAlbumAndTrack);
  // Were the table sorted again, the swapped tracks would swap the songs.
  std::swap(SongTable[0].TrackNumber, SongTable[1].TrackNumber);

  SetViewOrder(kViewArtistOnly);
  SetViewOrder(kViewArtistAlbum);
  EXPECT_EQ(ViewOrder, kViewArtistAlbum);
  EXPECT_EQ(test::SongTitles(), (std::vector<std::u16string>{u"b", u"a"}));
  EXPECT_EQ(Outline(), "artist: A\n  album: X\n    song: b\n    song: a\n");

  AppliedSortKey = -1;  // as after a load or rebuild
  BuildLibraryTree();
  EXPECT_EQ(Outline(), "artist: A\n  album: X\n    song: a\n    song: b\n");
}

// Nodes store no text of their own and look it up through their parameter when asked. Renaming a
// record therefore shows at once, without a new build; the last check confirms that the artist
// node holds no copy.
TEST_F(LibraryTreeTest, NodeTextsComeFromTheTablesWhenAsked) {
  test::BuildLibrary({{u"ABBA", u"Gold", u"Waterloo", {}, 1, kPop}});
  Build(kViewGenreArtistAlbum);
  ArtistTable[0].Name = u"Abba";
  AlbumTitleTable[0].Title = u"Gold!";
  SongTable[0].Title = u"Waterloo (live)";
  EXPECT_EQ(Outline(),
            "genre: Pop\n  artist: Abba\n    album: Gold!\n      song: Waterloo (live)\n");
  EXPECT_FALSE(platform::TreeItemHasOwnText(LibraryTreeView(), ArtistTable[0].TreeItem));
}

// In a genre view one artist or album can have a node under several genres, but its record has
// room for one handle. Each new node overwrites it, so the handle that remains belongs to the last
// genre built.
TEST_F(LibraryTreeTest, RecordsKeepTheHandleOfTheirLastNode) {
  test::BuildLibrary(
      {{u"A", u"X", u"rock song", {}, 1, kRock}, {u"A", u"X", u"pop song", {}, 2, kPop}});
  Build(kViewGenreArtistAlbum);
  // Genres in index order: Pop (13) before Rock (17), so A's and X's last nodes are under Rock.
  WindowHandle tree = LibraryTreeView();
  TreeItemHandle artistNode = ArtistTable[0].TreeItem;
  EXPECT_EQ(platform::TreeItemText(tree, platform::TreeParent(tree, artistNode)), u"Rock");
  EXPECT_EQ(platform::TreeParent(tree, AlbumTable[0].TreeItem), artistNode);
  EXPECT_EQ(platform::TreeParent(tree, SongTable[0].TreeItem), AlbumTable[0].TreeItem);

  Build(kViewArtistOnly);
  // The build has to reset handles even for kinds the view does not show; otherwise the album
  // would keep a handle from the tree that was just cleared.
  EXPECT_EQ(AlbumTable[0].TreeItem, 0u) << "no album node in this view";
  EXPECT_EQ(platform::TreeItemImage(tree, ArtistTable[0].TreeItem), kImageArtist);
}

TEST_F(LibraryTreeTest, NodeParametersHoldIndicesBeyondSixteenBits) {
  // Past 65536, so an index cut to 16 bits would be noticed: 69999 would come back as 69999 -
  // 65536 = 4463.
  constexpr int32_t kSongs = 70000;
  std::vector<SongSpec> songs;
  songs.reserve(kSongs);
  for (int32_t i = 0; i < kSongs; ++i)
    songs.push_back({u"A", u"X", u"t", u"\\m\\" + std::u16string(1, u'a'), 1});
  test::BuildLibrary(songs);
  Build(kViewArtistOnly);
  TreeItemHandle last = SongTable[kSongs - 1].TreeItem;
  uint64_t parameter = platform::TreeItemParam(LibraryTreeView(), last);
  EXPECT_EQ(NodeRecordIndex(parameter), kSongs - 1);
  EXPECT_EQ(NodeKind(parameter), kImageSong);
}

TEST_F(LibraryTreeTest, ViewOrderCommandsCheckTheirMenuItem) {
  WindowHandle main =
      platform::CreateMainWindow(u"Marrowtune", {0, 26, 240, 294},
                                 [](WindowHandle, const platform::Message&) { return false; });
  ASSERT_TRUE(platform::CreateMenuBar(main, kMenuMain, kBitmapToolbarLibrary));
  test::BuildLibrary({{u"A", u"X", u"t"}});
  // The position in this array is the view order, and the command numbers do not rise with it:
  // order 0 is 40049 and order 1 is 40044. A computed offset would not work, so both directions
  // are checked against the list.
  const int commands[] = {40049, 40044, 40045, 40048, 40046, 40047, 40056};
  for (int32_t view = 0; view < kViewOrderCount; ++view) {
    EXPECT_EQ(ViewOrderCommand(view), commands[view]);
    EXPECT_EQ(ViewOrderOfCommand(commands[view]), view);
  }
  EXPECT_EQ(ViewOrderOfCommand(40050), -1);

  // 40046 stands at position 4, the view by album title alone, which explains the two-level
  // outline expected below. Choosing it must check that item and leave the other six unchecked.
  SetViewOrder(ViewOrderOfCommand(40046));
  platform::MenuHandle menu = platform::MenuBarSubMenu(40039);
  for (int command : commands) {
    EXPECT_EQ(platform::IsMenuItemChecked(menu, command), command == 40046) << command;
  }
  EXPECT_EQ(Outline(), "album: X\n  song: t\n");
  EXPECT_EQ(platform::CurrentCursor(), platform::Cursor::Arrow);
}

// The tracks are 2 and 1, so a sort would have swapped the songs. The unchanged order and the
// applied key of -1 show that the build gives up before sorting when the tree cannot be cleared.
TEST_F(LibraryTreeTest, WithoutATreeTheBuildReportsAndLeavesTheTableUnsorted) {
  test::BuildLibrary({{u"A", u"X", u"b", {}, 2}, {u"A", u"X", u"a", {}, 1}});
  platform::DestroyWindow(LibraryTreeView());
  BuildLibraryTree();
  EXPECT_EQ(test::LoggedMessages(),
            (std::vector<std::string>{"Error 1059: TreeView List could not be cleared!"}));
  EXPECT_EQ(AppliedSortKey, -1);
  EXPECT_EQ(test::SongTitles(), (std::vector<std::u16string>{u"b", u"a"}));
}

using LibraryPageTest = test::ProgramTest;

// Uses the plain program fixture because the page has to be created after the images are taken
// away. The page itself still opens, only without a tree, and destroying it resets LibraryPage.
// The full resources are put back at the end for later tests.
TEST_F(LibraryPageTest, HasNoTreeWhenAnIconIsMissing) {
  platform::ResetUiModel();
  InstallProgramResources();
  platform::ResourceSet withoutImages = ProgramResources();
  withoutImages.images = {};
  platform::InstallResources(withoutImages);
  WindowHandle page = platform::CreateDialogWindow(117, 0, LibraryPageProc);
  ASSERT_NE(page, 0u);
  EXPECT_EQ(LibraryTreeView(), 0u);
  platform::DestroyWindow(page);
  EXPECT_EQ(LibraryPage, 0u);
  InstallProgramResources();
  platform::ResetUiModel();
}

}  // namespace

namespace {

TEST_F(LibraryPageTest, FollowsTheInputPanel) {
  platform::ResetUiModel();
  InstallProgramResources();
  WindowHandle page = platform::CreateDialogWindow(117, 0, LibraryPageProc);
  platform::Message change;
  change.kind = platform::MessageKind::SettingChange;
  change.code = platform::kSettingInputPanel;
  struct Case {
    bool panelUp;
    int pageHeight;
  };
  // Between the navigation bar and the menu bar 268 pixels show: 268 less 26 exceeds 214, so 47
  // come off and the tab strip stays uncovered; with the panel's 80 pixels up, 188 less 26 fits.
  for (Case c : {Case{true, 162}, Case{false, 221}}) {
    platform::SetInputPanelUp(c.panelUp);
    ASSERT_TRUE(platform::SendWindowMessage(page, change));
    EXPECT_EQ(platform::WindowRect(page).height, c.pageHeight);
    // The tree is resized with its page and stays 21 pixels shorter: 141 with the panel up and 200
    // with it down.
    EXPECT_EQ(platform::WindowRect(LibraryTreeView()).height, c.pageHeight - 21);
  }
  platform::DestroyWindow(page);
  platform::ResetUiModel();
}

}  // namespace
