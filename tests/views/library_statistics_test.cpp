/*
 * Checks the library totals by filling the global tables through test::BuildLibrary, altering
 * single records by hand, and reading back what CountLibrary returns. The playlist count is the
 * caller's argument; the other totals come from the tables. Genre rows are compared as joined
 * text, so name, padding and order are checked together.
 */
#include "views/library_statistics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/tables.h"
#include "support/program_test.h"
#include "support/support.h"
#include "views/library_builder.h"

namespace {

using LibraryStatisticsTest = test::ProgramTest;

// Indices into GenreTable. Rows follow this order, so Blues (0) precedes Pop (13) and Rock (17)
// whatever order the songs have.
constexpr int32_t kBlues = 0;
constexpr int32_t kPop = 13;
constexpr int32_t kRock = 17;

std::vector<std::string> GenreRows(const LibraryStatistics& statistics) {
  std::vector<std::string> rows;
  for (const GenreTotalRow& row : statistics.genres) {
    rows.push_back(test::Printable(row.name) + "|" + test::Printable(row.songs));
  }
  return rows;
}

TEST_F(LibraryStatisticsTest, AnEmptyLibraryCountsNothingAndHasNoGenreRows) {
  LibraryStatistics statistics = CountLibrary(0);
  for (const StatisticsNumber& number : StatisticsNumbers(statistics)) {
    EXPECT_EQ(number.value, 0) << test::Printable(number.label);
  }
  EXPECT_TRUE(statistics.genres.empty());
}

TEST_F(LibraryStatisticsTest, AlbumTitlesCountOnceAndOnlyWithASongLeft) {
  test::BuildLibrary({{u"Queen", u"Greatest Hits", u"Q1", {}, 1, kRock},
                      {u"ABBA", u"Greatest Hits", u"A1", {}, 1, kPop},
                      {u"ABBA", u"Arrival", u"Gone", {}, 1, kPop},
                      {u"Cream", u"Fresh Cream", u"Toad", {}, 1, kBlues}});
  ASSERT_EQ(AlbumTitleTable.count, 3);
  // Removal only sets a flag: the record still counts in totalFiles (4), but Arrival no longer
  // counts as an album.
  SongTable[2].Removed = 1;  // Arrival's only song
  LibraryStatistics statistics = CountLibrary(4);
  EXPECT_EQ(statistics.albums, 2);
  EXPECT_EQ(statistics.totalFiles, 4);
  EXPECT_EQ(statistics.artists, 3);
  EXPECT_EQ(statistics.playlists, 4);
  // A genre keeps the count of a removed song until the library is read again.
  EXPECT_EQ(GenreRows(statistics), (std::vector<std::string>{"Blues:|   1", "Pop:|   2",
                                                             "Rock:|   1"}));
}

TEST_F(LibraryStatisticsTest, GenreRowsKeepTableOrderAndWidenPastFourDigits) {
  test::BuildLibrary({{u"A", u"X", u"1", {}, 1, kRock}, {u"A", u"X", u"2", {}, 1, kBlues}});
  int32_t added = FindOrAddGenre(u"Zydeco");
  // Counts are padded to four places, so 1 becomes "   1", while 12345 takes five and is not cut.
  GenreTable[added].SongCount = 12345;
  GenreTable[kPop].SongCount = 0;
  EXPECT_EQ(GenreRows(CountLibrary(0)),
            (std::vector<std::string>{"Blues:|   1", "Rock:|   1", "Zydeco:|12345"}));
}

TEST_F(LibraryStatisticsTest, NumbersShowUnsigned) {
  EXPECT_EQ(UnsignedText(412), u"412");
  EXPECT_EQ(UnsignedText(0), u"0");
  // -1 is read as 32 unsigned bits: 2^32 - 1 = 4294967295.
  EXPECT_EQ(UnsignedText(-1), u"4294967295");
}

}  // namespace
