#include "views/library_find.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ui_model.h"
#include "platform/ui/ui_tree_view.h"
#include "resources/program_resources.h"
#include "support/program_test.h"
#include "support/support.h"
#include "views/library_builder.h"
#include "views/library_tree.h"

namespace {

using test::SongSpec;

constexpr int32_t kRock = 17;
constexpr int32_t kPop = 13;

// Five songs by four artists in two genres; names in three scripts and mixed case.
std::vector<SongSpec> FindLibrary() {
  return {
      {u"The Beatles", u"Abbey Road", u"Come Together", u"\\Music\\Beatles\\Come Together.mp3", 1,
       kRock},
      {u"The Beatles", u"Abbey Road", u"Something", u"\\Music\\Beatles\\Something.mp3", 2, kRock},
      {u"BEAT Happening", u"Jamboree", u"Indian Summer", u"\\Music\\Beat\\Indian Summer.mp3", 1,
       kPop},
      {u"Björk", u"Debut", u"Human Behaviour", u"\\Music\\Björk\\Human Behaviour.mp3", 1, kPop},
      {u"Кино", u"Группа крови", u"Кукушка", u"\\Music\\Кино\\Kukushka.mp3", 1, kRock},
  };
}

class LibraryFindTest : public test::ProgramTest {
 protected:
  void SetUp() override {
    InstallProgramResources();
    platform::CreateDialogWindow(117, 0, LibraryPageProc);
    SongSortKey = kSortByAlbumAndTrack;
    test::BuildLibrary(FindLibrary());
  }

  static std::vector<FindHit> Find(int32_t view, FindKind kind, std::u16string_view text) {
    ViewOrder = view;
    BuildLibraryTree();
    return FindInLibraryTree(LibraryTreeView(), view, kind, text);
  }
  static std::vector<std::string> Lines(const std::vector<FindHit>& hits) {
    std::vector<std::string> lines;
    for (const FindHit& hit : hits) lines.push_back(test::Printable(hit.line));
    return lines;
  }
};

TEST_F(LibraryFindTest, LinesNameTheNodesAboveEachHitByViewOrder) {
  struct Case {
    int32_t view;
    FindKind kind;
    std::u16string text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      // An empty text finds every node of the kind; the brackets name artist and album.
      {kViewArtistAlbum, FindKind::Song, u"",
       {"Indian Summer [BEAT Happening - Jamboree]", "Human Behaviour [Björk - Debut]",
        "Come Together [The Beatles - Abbey Road]", "Something [The Beatles - Abbey Road]",
        "Кукушка [Кино - Группа крови]"}},
      // Top-level hits stand alone; case is ignored both ways.
      {kViewArtistAlbum, FindKind::Artist, u"beat", {"BEAT Happening", "The Beatles"}},
      {kViewAlbumArtist, FindKind::Album, u"ROAD", {"Abbey Road"}},
      // Four levels: genre, artist and album above a song.
      {kViewGenreArtistAlbum, FindKind::Song, u"OmE",
       {"Come Together [Rock - The Beatles - Abbey Road]",
        "Something [Rock - The Beatles - Abbey Road]"}},
      // Albums are found without their songs below them.
      {kViewGenreArtistAlbum, FindKind::Album, u"",
       {"Jamboree [Pop - BEAT Happening]", "Debut [Pop - Björk]", "Abbey Road [Rock - The Beatles]",
        "Группа крови [Rock - Кино]"}},
      {kViewGenreAlbumArtist, FindKind::Artist, u"BJÖRK", {"Björk [Pop - Debut]"}},
      {kViewAlbumArtist, FindKind::Song, u"come", {"Come Together [Abbey Road - The Beatles]"}},
      {kViewAlbumTitleOnly, FindKind::Song, u"кук", {"Кукушка [Группа крови]"}},
      {kViewArtistOnly, FindKind::Song, u"human", {"Human Behaviour [Björk]"}},
      {kViewArtistOnly, FindKind::Artist, u"zzz", {}},
      // In the folder view a song's text holds its path, and no brackets of levels are added.
      {kViewDirectoryFilename, FindKind::Song, u"beatles",
       {"Come Together [\\Music\\Beatles\\Come Together.mp3]",
        "Something [\\Music\\Beatles\\Something.mp3]"}},
      {kViewDirectoryFilename, FindKind::Artist, u"", {}},
  };
  for (const Case& c : cases) {
    std::vector<FindHit> hits = Find(c.view, c.kind, c.text);
    EXPECT_EQ(Lines(hits), c.lines) << "view " << c.view << " text " << test::Printable(c.text);
    for (const FindHit& hit : hits) {
      EXPECT_TRUE(platform::TreeItemExists(LibraryTreeView(), hit.node));
    }
  }
}

TEST_F(LibraryFindTest, HitsPointAtTheirNodes) {
  std::vector<FindHit> hits = Find(kViewArtistAlbum, FindKind::Artist, u"beat");
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].node, ArtistTable[1].TreeItem);  // BEAT Happening
  EXPECT_EQ(hits[1].node, ArtistTable[0].TreeItem);  // The Beatles

  std::vector<FindHit> songs = Find(kViewDirectoryFilename, FindKind::Song, u"something");
  ASSERT_EQ(songs.size(), 1u);
  EXPECT_EQ(songs[0].node, SongTable[1].TreeItem);
}

// Letters outside ASCII whose capitals are ASCII letters, and letters beyond the first plane.
TEST_F(LibraryFindTest, MatchesTextThatOnlyUpperCasingMakesEqual) {
  test::BuildLibrary({{u"A", u"X", u"\u017Fun"},           // long s
                      {u"A", u"X", u"\u0131ce"},           // dotless i
                      {u"A", u"X", u"\U00010428 deseret"},  // Deseret small long i
                      {u"A", u"X", u"plain"}});
  struct Case {
    std::u16string text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {u"SUN", {"\u017Fun [A]"}},
      {u"ice", {"\u0131ce [A]"}},
      {u"\U00010400", {"\U00010428 deseret [A]"}},
      {u"\U00010428 D", {"\U00010428 deseret [A]"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Lines(Find(kViewArtistOnly, FindKind::Song, c.text)), c.lines)
        << test::Printable(c.text);
  }
}

TEST_F(LibraryFindTest, TheSearchTextIsCutAt127Units) {
  std::u16string title(130, u'a');
  SongTable[0].Title = title.substr(0, 127) + u"-";
  std::u16string text = title.substr(0, 127) + u"b";  // "b" is past the cut
  EXPECT_EQ(Find(kViewArtistOnly, FindKind::Song, text).size(), 1u);
  EXPECT_EQ(Find(kViewArtistOnly, FindKind::Song, title.substr(0, 126) + u"b").size(), 0u);
}

}  // namespace
