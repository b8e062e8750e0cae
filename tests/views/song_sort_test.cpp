/*
 * Checks the order that SortSongTable gives the global song table for each sort key, using small
 * libraries whose titles serve as labels for the rows. Sorting moves whole records, so further
 * tests check that indices kept in the song list and in the current selection are changed to
 * follow their songs. CompareSongs is tested separately on two records, as its sign has to agree
 * with the sort.
 */
#include "views/song_sort.h"

#include <gtest/gtest.h>

#include "support/program_test.h"
#include "views/library_builder.h"

namespace {

using test::SongSpec;

// One table-driven case. The songs are given in table order before the sort, which matters where
// keys are equal. The name becomes part of the test's name, so it has to be unique and made of
// letters, digits or underscores.
struct SortCase {
  const char* name;
  int32_t key;
  std::vector<SongSpec> songs;
  std::vector<std::u16string> sortedTitles;
};

void PrintTo(const SortCase& c, std::ostream* out) { *out << c.name; }

class SongSortKeys : public test::ProgramTestWithParam<SortCase> {};

// Calls the sort directly, without a tree or a page, so only the tables are involved.
TEST_P(SongSortKeys, SortsTheTableInTheKeysOrder) {
  const SortCase& c = GetParam();
  test::BuildLibrary(c.songs);
  SortSongTable(c.key);
  EXPECT_EQ(test::SongTitles(), c.sortedTitles);
}

// In the case with unknown tracks, "f?" belongs to the first album and lands after both songs of
// the second, while "s?" comes just before "s1". The two places follow from one unsigned key, so a
// change to signed comparison would move "f?" to the front.
INSTANTIATE_TEST_SUITE_P(
    Keys, SongSortKeys,
    testing::Values(
        SortCase{"DateOlderFirst",
                 kSortByDate,
                 {{u"A", u"X", u"c", {}, 1, kNoGenre, 3000000},
                  {u"A", u"X", u"a", {}, 2, kNoGenre, 1000000},
                  {u"A", u"X", u"b", {}, 3, kNoGenre, 2000000}},
                 {u"a", u"b", u"c"}},
        // Case is ignored, also beyond ASCII; equal titles keep their table order.
        SortCase{"TitleWithoutCase",
                 kSortByTitle,
                 {{u"A", u"X", u"banana", u"\\1.mp3"},
                  {u"A", u"X", u"Cherry", u"\\2.mp3"},
                  {u"A", u"X", u"éclair", u"\\3.mp3"},
                  {u"A", u"X", u"Apple", u"\\4.mp3"},
                  {u"A", u"X", u"ÉCLAIR", u"\\5.mp3"},
                  {u"A", u"X", u"apple", u"\\6.mp3"}},
                 {u"Apple", u"apple", u"banana", u"Cherry", u"éclair", u"ÉCLAIR"}},
        // A title before every longer one it begins; UTF-16 units compared whole, so É (U+00C9)
        // comes before Ā (U+0100) whatever their bytes' order in memory.
        SortCase{"TitleByWholeUnitsShorterFirst",
                 kSortByTitle,
                 {{u"A", u"X", u"Āx", u"\\1.mp3"},
                  {u"A", u"X", u"abc", u"\\2.mp3"},
                  {u"A", u"X", u"Éy", u"\\3.mp3"},
                  {u"A", u"X", u"a", u"\\4.mp3"},
                  {u"A", u"X", u"ab", u"\\5.mp3"}},
                 {u"a", u"ab", u"abc", u"Éy", u"Āx"}},
        SortCase{"PathWithoutCase",
                 kSortByPath,
                 {{u"A", u"X", u"bx", u"\\b\\x.mp3"},
                  {u"A", u"X", u"Ay", u"\\A\\y.mp3"},
                  {u"A", u"X", u"az", u"\\a\\z.mp3"}},
                 {u"Ay", u"az", u"bx"}},
        SortCase{"AlbumThenTrack",
                 kSortByAlbumAndTrack,
                 {{u"A", u"First", u"f2", {}, 2},
                  {u"B", u"Second", u"s1", {}, 1},
                  {u"A", u"First", u"f1", {}, 1}},
                 {u"f1", u"f2", u"s1"}},
        // -1 wraps to the largest unsigned key in album 0 only; elsewhere it comes first.
        SortCase{"UnknownTrackInFirstAlbumLast",
                 kSortByAlbumAndTrack,
                 {{u"A", u"First", u"f?", {}, -1},
                  {u"A", u"First", u"f2", {}, 2},
                  {u"A", u"First", u"f1", {}, 1},
                  {u"B", u"Second", u"s1", {}, 1},
                  {u"B", u"Second", u"s?", {}, -1}},
                 {u"f1", u"f2", u"s?", u"s1", u"f?"}},
        // Albums sharing one title record sort by track alone.
        SortCase{"SameTitledAlbumsInterleave",
                 kSortByAlbumAndTrack,
                 {{u"A", u"Greatest Hits", u"a3", {}, 3},
                  {u"B", u"greatest hits", u"b2", {}, 2},
                  {u"A", u"Greatest Hits", u"a1", {}, 1},
                  {u"B", u"greatest hits", u"b4", {}, 4},
                  {u"C", u"Other", u"c1", {}, 1}},
                 {u"a1", u"b2", u"a3", u"b4", u"c1"}}),
    [](const testing::TestParamInfo<SortCase>& info) { return std::string(info.param.name); });

using SongSort = test::ProgramTest;

TEST_F(SongSort, SongIndicesHeldElsewhereFollowTheirRecords) {
  test::BuildLibrary({{u"A", u"X", u"c"}, {u"A", u"X", u"a"}, {u"A", u"X", u"b"}});
  // A removed song keeps its record, so it has to take part in the sort; skipping it would leave
  // the indices of the others wrong.
  SongTable[1].Removed = 1;
  // The list is filled by hand with positions from before the sort. Sorting by title moves c from
  // 0 to 2, a from 1 to 0 and b from 2 to 1, so the entries must become 2 and 1 and the selection
  // 0.
  SongListTable.count = 2;
  SongListTable[0].SongIndex = 0;  // "c"
  SongListTable[1].SongIndex = 2;  // "b"
  SelectSong(1);                   // "a"

  SortSongTable(kSortByTitle);

  ASSERT_EQ(test::SongTitles(), (std::vector<std::u16string>{u"a", u"b", u"c"}));
  EXPECT_EQ(SongTable[0].Removed, 1) << "removed records are sorted with the others";
  // Looks the titles up through the stored indices rather than comparing numbers, which checks
  // that the same songs are still meant.
  EXPECT_EQ(SongTable[SongListTable[0].SongIndex].Title, u"c");
  EXPECT_EQ(SongTable[SongListTable[1].SongIndex].Title, u"b");
  EXPECT_EQ(SongTable.Current().Title, u"a");
}

// The first song is older, so it comes first by date and last by the other keys. "Hits" and "hits"
// share one title record, which leaves the tracks to decide: 2 against 1 gives a positive result.
// A song compared with itself gives zero.
TEST_F(SongSort, CompareSongsMatchesTheSortForEachKey) {
  test::BuildLibrary({{u"A", u"Hits", u"beta", u"\\b.mp3", 2, kNoGenre, 50000},
                      {u"B", u"hits", u"Alpha", u"\\A.mp3", 1, kNoGenre, 90000}});
  EXPECT_LT(CompareSongs(kSortByDate, SongTable[0], SongTable[1]), 0);
  EXPECT_GT(CompareSongs(kSortByTitle, SongTable[0], SongTable[1]), 0);
  EXPECT_GT(CompareSongs(kSortByPath, SongTable[0], SongTable[1]), 0);
  EXPECT_GT(CompareSongs(kSortByAlbumAndTrack, SongTable[0], SongTable[1]), 0);
  EXPECT_EQ(CompareSongs(kSortByTitle, SongTable[0], SongTable[0]), 0);
}

}  // namespace
