/*
 * Exercises the global tables of songs, artists, albums, album titles and genres through their
 * find-or-add, add, reorder, grow and reset operations. Albums point at title records and songs
 * point at artists, albums and genres, all by index, so much of what is checked is that indices
 * stay put while names are respelt or tables grow. The tables outlive a single test, so the
 * fixture resets them first, and literal indices such as 0 or 149 count on that fresh state.
 * Allocation failures are injected just before the call that should meet them, and the message log
 * then shows which error number was reported.
 */
#include "library/tables.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "library/genre_list.h"
#include "library/library_hooks.h"
#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/ui/message_box.h"
#include "support/program_test.h"
#include "support/support.h"
#include "text/text_helpers.h"

namespace {

using test::Printable;

class TablesTest : public test::ProgramTest {
 protected:
  void SetUp() override {
    // A failure still pending from elsewhere would strike inside ResetAllTables, so it is dropped
    // before the reset rather than after it.
    ClearAllocationFailures();
    ASSERT_TRUE(ResetAllTables());
    // Several tests compare the whole log with a single expected message, so it has to start out
    // empty.
    platform::ClearMessageLog();
  }
  // An injected failure that no allocation used up would otherwise hit whatever allocates next, in
  // another test.
  void TearDown() override { ClearAllocationFailures(); }

  static std::u16string ArtistName(int32_t i) { return ArtistTable[i].Name; }
  // An album record holds no title of its own, only the index of a title record, so the text takes
  // two lookups. The album index must be a valid one.
  static std::u16string AlbumTitleOf(int32_t album) {
    return AlbumTitleTable[AlbumTable[album].TitleIndex].Title;
  }

  test::TempDevice device;
};

// The song table starts without any room and gets it from AllocateSongTable, while the others
// start with one growth step free. For genres that step comes on top of the 149 presets: 149 + 10
// = 159.
TEST_F(TablesTest, ResetAllTablesMakesEmptyTablesWithPresetGenres) {
  struct Expected {
    int32_t count, capacity, step;
  };
  auto check = [](const auto& table, Expected e, const char* name) {
    EXPECT_EQ(table.count, e.count) << name;
    EXPECT_EQ(table.capacity, e.capacity) << name;
    EXPECT_EQ(table.growthStep, e.step) << name;
    EXPECT_EQ(table.records.size(), static_cast<size_t>(e.capacity)) << name;
  };
  check(SongTable, {0, 0, 0}, "songs");
  check(ArtistTable, {0, 10, 10}, "artists");
  check(AlbumTitleTable, {0, 15, 15}, "album titles");
  check(AlbumTable, {0, 15, 15}, "albums");
  check(GenreTable, {149, 159, 10}, "genres");
  check(SongListTable, {0, 25, 25}, "song list");
  check(PlaylistIndexTable, {0, 10, 10}, "playlist index");
  EXPECT_EQ(GenreTable[17].Name, u"Rock");
  EXPECT_EQ(GenreTable[147].Name, u"Synthpop");
  EXPECT_EQ(GenreTable[148].Name, u"  None");
  for (int32_t i = 0; i < GenreTable.count; ++i) EXPECT_EQ(GenreTable[i].SongCount, 0);
}

// The capacity beyond the count holds records too, but none of the table's.
TEST_F(TablesTest, HoldsTheIndicesBelowTheCountOnly) {
  ASSERT_GT(GenreTable.capacity, GenreTable.count);
  // These are the edges a range check can get wrong: below zero, the first index past the last
  // record, the end of the allocated room, and 2 to the power 32, which would turn into the valid
  // index 0 if it were cut to 32 bits.
  for (int64_t index : {int64_t{-1}, int64_t{GenreTable.count}, int64_t{GenreTable.capacity},
                        int64_t{1} << 32}) {
    EXPECT_FALSE(GenreTable.Holds(index)) << index;
  }
  EXPECT_TRUE(GenreTable.Holds(0));
  EXPECT_TRUE(GenreTable.Holds(GenreTable.count - 1));
  EXPECT_FALSE(SongTable.Holds(0));
}

using NamesMatchTest = test::ProgramTest;

// Names match when they are equal apart from case, or when one of them is exactly 30 units long
// and the other begins with it, again apart from case. At 29 or 31 units a shared beginning counts
// for nothing, which is why the cases sit on both sides of 30.
TEST_F(NamesMatchTest, ThirtyCharacterRuleExactly) {
  const std::u16string p30 = u"Abcdefghijklmnopqrstuvwxyz0123";  // 30 units
  ASSERT_EQ(p30.size(), 30u);
  struct Case {
    std::u16string newName, storedName;
    bool match;
  };
  const std::vector<Case> cases = {
      {u"The Beatles", u"the beatles", true},
      {u"the beatles anthology", u"The Beatles", false},
      {u"Bj\u00F6rk", u"BJ\u00D6RK", true},
      {u"\u041A\u0438\u043D\u043E", u"\u041A\u0418\u041D\u041E", true},
      {p30, p30 + u" and more", true},                        // new name of exactly 30
      {p30 + u" and more", p30, true},                        // stored name of exactly 30
      {u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", p30 + u"x", true},  // case aside
      {p30 + u"1", p30 + u"1 and more", false},               // 31 and longer
      {p30.substr(0, 29), p30, false},
      {p30, p30.substr(0, 29), false},
      {p30.substr(0, 29) + u"X", p30, false},
      {u"", u"", true},
      {u"", u"a", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NamesMatch(c.newName, c.storedName), c.match)
        << Printable(c.newName) << " / " << Printable(c.storedName);
  }
}

// A match replaces the stored spelling only when the new name is longer. "the beatles" has the
// same length as "The Beatles", so the first spelling stays, while the 44-unit name takes the
// place of the 30-unit one without a change of index.
TEST_F(TablesTest, FindOrAddArtistKeepsFirstOrLongerSpelling) {
  EXPECT_EQ(FindOrAddArtist(u"The Beatles"), 0);
  EXPECT_EQ(FindOrAddArtist(u"the beatles"), 0);
  EXPECT_EQ(ArtistName(0), u"The Beatles");
  EXPECT_EQ(FindOrAddArtist(u"the beatles anthology"), 1);

  const std::u16string p30 = u"The Thirty Character Band Name";
  const std::u16string long45 = u"THE THIRTY CHARACTER BAND NAME and the Horns";
  ASSERT_EQ(p30.size(), 30u);
  ASSERT_EQ(long45.size(), 44u);
  EXPECT_EQ(FindOrAddArtist(p30), 2);
  EXPECT_EQ(FindOrAddArtist(long45), 2);
  EXPECT_EQ(ArtistName(2), long45);
  // Once respelt the record is no longer 30 units long: a different long name is new.
  EXPECT_EQ(FindOrAddArtist(p30 + u" Orchestra"), 3);
  // A 30-unit name now finds the first of the two that begin with it.
  EXPECT_EQ(FindOrAddArtist(p30), 2);
  // The search with 30 units found the longer record but did not shorten it.
  EXPECT_EQ(ArtistName(2), long45);
  EXPECT_EQ(ArtistTable.count, 4);
}

TEST_F(TablesTest, FindOrAddArtistLongNameFirstKeepsLongSpelling) {
  const std::u16string p30 = u"The Thirty Character Band Name";
  // The stored name has 30 + 15 = 45 units. The 30-unit name that follows matches it by its
  // beginning and, being shorter, leaves the spelling alone.
  EXPECT_EQ(FindOrAddArtist(p30 + u" and the Horns!"), 0);
  EXPECT_EQ(FindOrAddArtist(u"the thirty character band name"), 0);
  EXPECT_EQ(ArtistName(0), p30 + u" and the Horns!");
  // 31 and 45 units that agree on 31 are different artists.
  const std::u16string p31 = p30 + u"!";
  EXPECT_EQ(FindOrAddArtist(p31), 1);
  EXPECT_EQ(FindOrAddArtist(p31 + u" extended name"), 2);
}

// An album is a pair of title and artist, so the same title under two artists gives two album
// records that share one title record. Respelling the title through one album therefore shows in
// the other as well.
TEST_F(TablesTest, AlbumsShareTitleRecordsAndRespellTogether) {
  const std::u16string p30 = u"Greatest Hits of the Seventies";
  ASSERT_EQ(p30.size(), 30u);
  int32_t a = FindOrAddArtist(u"Artist A");
  int32_t b = FindOrAddArtist(u"Artist B");
  int32_t albumA = FindOrAddAlbum(p30, a);
  int32_t albumB = FindOrAddAlbum(u"greatest hits of the seventies", b);
  EXPECT_NE(albumA, albumB);
  EXPECT_EQ(AlbumTable[albumA].TitleIndex, AlbumTable[albumB].TitleIndex);
  EXPECT_EQ(AlbumTitleTable.count, 1);
  // The longer title is looked up for artist b, finds that artist's album, and lengthens the
  // shared title record. No new album or title is added.
  EXPECT_EQ(FindOrAddAlbum(p30 + u" Volume 2", b), albumB);
  EXPECT_EQ(AlbumTitleOf(albumA), p30 + u" Volume 2");
  EXPECT_EQ(AlbumTable[albumA].ArtistIndex, a);
  // Albums 0 and 1 exist by now, so this one gets index 2. AlbumsOfArtist then has to skip album
  // 1, which belongs to b, and give 0 and 2 in table order.
  EXPECT_EQ(FindOrAddAlbum(u"Other", a), 2);
  EXPECT_EQ(std::vector<int32_t>(AlbumsOfArtist(a).begin(), AlbumsOfArtist(a).end()),
            (std::vector<int32_t>{albumA, 2}));
  // Selecting an album also moves the current index of the title table to the title it uses.
  SelectAlbum(albumB);
  EXPECT_EQ(AlbumTitleTable.currentIndex, AlbumTable[albumB].TitleIndex);
}

// The two long titles differ from each other and neither is 30 units long, so they make separate
// albums. The bare 30-unit title matches both, and the lower index wins. For another artist it
// matches no album, so a third record, index 2, is added.
TEST_F(TablesTest, ThirtyUnitAlbumTitleFindsFirstAlbumInTableOrder) {
  const std::u16string p30 = u"Greatest Hits of the Seventies";
  int32_t a = FindOrAddArtist(u"A");
  int32_t first = FindOrAddAlbum(p30 + u" Part Two", a);
  int32_t second = FindOrAddAlbum(p30 + u" Part One", a);
  EXPECT_NE(first, second);
  EXPECT_EQ(FindOrAddAlbum(p30, a), first);
  EXPECT_EQ(FindOrAddAlbum(p30, FindOrAddArtist(u"B")), 2);
}

// The find-or-add operations use indexes; they must give exactly what walking the table in order
// gives. This reference walks the table as the rule is written.
struct ReferenceNames {
  std::vector<std::u16string> names;
  int32_t FindOrAdd(const std::u16string& name) {
    for (size_t i = 0; i < names.size(); ++i) {
      if (NamesMatch(name, names[i])) {
        // Strictly longer, so that two spellings of equal length keep the one that came first. The
        // name is replaced in place because its position is the index handed out earlier.
        if (name.size() > names[i].size()) names[i] = name;
        return static_cast<int32_t>(i);
      }
    }
    names.push_back(name);
    return static_cast<int32_t>(names.size() - 1);
  }
};

TEST_F(TablesTest, IndexedFindOrAddAgreesWithTableWalk) {
  // The seed is fixed and the raw numbers are reduced with remainders instead of library
  // distributions, whose results differ between implementations. The same names thus come up on
  // every run, and a failing step can be repeated.
  std::mt19937 random(12345);
  const std::u16string stem = u"Prefix Shared By Many Names Ab";  // 30 units
  auto randomName = [&] {
    std::u16string name;
    switch (random() % 4) {
      case 0: name = stem; break;
      // The length asked for runs from 25 to 34, but substr stops at the end of the 30-unit stem,
      // so the result has 25 to 30 units. With up to three letters added below, many names land
      // just under, on or just over 30, where the matching rule changes.
      case 1: name = stem.substr(0, 25 + random() % 10); break;
      case 2: name = u"prefix shared by many names ab"; break;
      // Lengths from 0 to 30, so the empty name turns up too when no letters are added.
      default: name = stem.substr(0, random() % 31); break;
    }
    int extra = static_cast<int>(random() % 4);
    for (int i = 0; i < extra; ++i) name += static_cast<char16_t>(random() % 2 ? u'x' : u'X');
    return name;
  };
  ReferenceNames artists, titles;
  struct Album {
    int32_t title, artist;
  };
  std::vector<Album> albums;
  std::u16string artistName, title;
  for (int step = 0; step < 3000; ++step) {
    // Names often come again straight away, as the songs of one folder do.
    if (step == 0 || random() % 2) artistName = randomName();
    int32_t artist = FindOrAddArtist(artistName);
    ASSERT_EQ(artist, artists.FindOrAdd(artistName)) << Printable(artistName);
    if (step == 0 || random() % 2) title = randomName();
    int32_t expectedAlbum = -1;
    // Albums are searched before titles, and the first one in table order with this artist and a
    // matching title wins. The condition on expectedAlbum ends the walk at that first hit.
    for (size_t i = 0; i < albums.size() && expectedAlbum < 0; ++i) {
      if (albums[i].artist == artist && NamesMatch(title, titles.names[albums[i].title])) {
        expectedAlbum = static_cast<int32_t>(i);
        // The title respelt is the one the found album points to. It need not be the first
        // matching record of the title table, so going through titles.FindOrAdd here could change
        // a different record.
        if (title.size() > titles.names[albums[i].title].size()) {
          titles.names[albums[i].title] = title;
        }
      }
    }
    if (expectedAlbum < 0) {
      // The title table is searched only once no album fits. The new album may still reuse a title
      // record made for another artist.
      albums.push_back({titles.FindOrAdd(title), artist});
      expectedAlbum = static_cast<int32_t>(albums.size() - 1);
    }
    ASSERT_EQ(FindOrAddAlbum(title, artist), expectedAlbum) << Printable(title);
  }
  // Equal indices during the run do not prove equal spellings, so the stored names are compared at
  // the end. The counts are asserted first because the loops index the reference lists by the
  // table's count.
  ASSERT_EQ(ArtistTable.count, static_cast<int32_t>(artists.names.size()));
  for (int32_t i = 0; i < ArtistTable.count; ++i) EXPECT_EQ(ArtistTable[i].Name, artists.names[i]);
  ASSERT_EQ(AlbumTitleTable.count, static_cast<int32_t>(titles.names.size()));
  for (int32_t i = 0; i < AlbumTitleTable.count; ++i) {
    EXPECT_EQ(AlbumTitleTable[i].Title, titles.names[i]);
  }
}

// Genres ignore case but, unlike artists and titles, never take over a new spelling. The first
// name that is not a preset gets index 149, right after the presets 0 to 148.
TEST_F(TablesTest, FindOrAddGenreIgnoresCaseWithoutRespelling) {
  EXPECT_EQ(FindOrAddGenre(u"rock"), 17);
  EXPECT_EQ(GenreTable[17].Name, u"Rock");
  EXPECT_EQ(FindOrAddGenre(u"Gangsta"), 149);
  EXPECT_EQ(FindOrAddGenre(u"GANGSTA"), 149);
  // The two leading blanks belong to the name of the preset at index 148 and are needed to find
  // it.
  EXPECT_EQ(FindOrAddGenre(u"  none"), kNoGenre);
  // A name longer than the field maps to the same record every time.
  const std::u16string longName = u"A Very Long Genre Name Beyond The Field";
  // The record keeps only kGenreNameWidth - 1 units of this name, so a later search with the full
  // name has to allow for the cut. If it did not, each call would add another record.
  int32_t genre = FindOrAddGenre(longName);
  EXPECT_EQ(FindOrAddGenre(longName), genre);
  EXPECT_EQ(GenreTable[genre].Name.size(), kGenreNameWidth - 1);
}

// Numbers up to 148 are table indices themselves. A higher number gets a record named after it in
// the next free place, so number and index can differ: 255 lands at index 150. Asking for 149
// again returns its existing record, which leaves 149 + 2 = 151 genres.
TEST_F(TablesTest, GenreNumbersMapToPresetsOrNamedGenres) {
  EXPECT_EQ(GenreIndexOfNumber(0), 0);
  EXPECT_EQ(GenreIndexOfNumber(148), kNoGenre);
  EXPECT_EQ(GenreIndexOfNumber(149), 149);
  EXPECT_EQ(GenreTable[149].Name, u"Genre ID:149");
  EXPECT_EQ(GenreIndexOfNumber(255), 150);
  EXPECT_EQ(GenreIndexOfNumber(149), 149);
  EXPECT_EQ(GenreTable.count, 151);
}

using FormatSizeTextTest = test::ProgramTest;

// The expected texts come from whole divisions: megabytes are the size over 1048576, and the part
// after the point is the remainder over 10485. For 5767168 that is 5 and 524288 / 10485 = 50. For
// 2097151 it is 1 and 1048575 / 10485 = 100, hence three digits. Size 0 gives "NA" instead of a
// number.
TEST_F(FormatSizeTextTest, FormatsMegabytesWithTheOriginalDivisor) {
  const std::vector<std::pair<uint32_t, std::u16string>> cases = {
      {0, u"NA"},          {1, u"0.00MB"},          {1048576, u"1.00MB"},
      {5767168, u"5.50MB"}, {2097151, u"1.100MB"},   {4294967295u, u"4095.100MB"},
      {1048576 + 10485, u"1.01MB"},
  };
  for (const auto& [size, text] : cases) EXPECT_EQ(FormatSizeText(size), text) << size;
}

using TrimTrailingBlanksTest = test::ProgramTest;

TEST_F(TrimTrailingBlanksTest, RemovesOnlyTrailingBlanks) {
  const std::vector<std::pair<std::u16string, std::u16string>> cases = {
      {u"ABBA ", u"ABBA"}, {u"  ABBA  ", u"  ABBA"}, {u"   ", u""}, {u"A\t", u"A\t"}, {u"", u""}};
  // The pair is copied rather than bound by reference, because TrimTrailingBlanks changes its
  // argument in place and the list is const.
  for (auto [text, trimmed] : cases) {
    TrimTrailingBlanks(text);
    EXPECT_EQ(text, trimmed);
  }
}

// Builds a song whose path follows from its title. The path is made from info.title because the
// parameter has already been moved from. Fields not set here keep the defaults of SongInfo, and
// tests overwrite those they care about.
SongInfo Song(std::u16string artist, std::u16string album, std::u16string title) {
  SongInfo info;
  info.artist = std::move(artist);
  info.album = std::move(album);
  info.title = std::move(title);
  info.fileType = u"mp3";
  info.path = u"\\Music\\" + info.title + u".mp3";
  info.fileSize = 5767168;
  return info;
}

TEST_F(TablesTest, AddSongFillsTheRecord) {
  // Room for exactly three songs, so that a fourth AddSong at the end of the test finds the table
  // full.
  ASSERT_TRUE(AllocateSongTable(3));
  platform::SystemTime time{2004, 3, 0, 21, 9, 5, 59, 123};
  platform::FileTime fileTime = 0;
  ASSERT_TRUE(platform::SystemTimeToFileTime(time, fileTime));
  SongInfo info = Song(u"ABBA ", u"Gold ", u"Waterloo ");
  info.fileTime = fileTime + 4567;  // below a millisecond
  info.genreIndex = 13;
  info.trackNumber = 7;
  info.sortOrder = 1;
  ASSERT_TRUE(AddSong(info));
  SongInfo second = Song(u"ABBA", u"Gold", u"SOS");
  second.genreIndex = 13;
  ASSERT_TRUE(AddSong(second));

  EXPECT_EQ(SongTable.count, 2);
  // The current index follows the song added last.
  EXPECT_EQ(SongTable.currentIndex, 1);
  const SongRecord& song = SongTable[0];
  // "ABBA " and "ABBA" give one artist, and "Gold " and "Gold" one album: trailing blanks are
  // removed before the lookup. The song's own title keeps its blank, and so does the path.
  EXPECT_EQ(ArtistTable.count, 1);
  EXPECT_EQ(ArtistTable[song.ArtistIndex].Name, u"ABBA");
  EXPECT_EQ(AlbumTitleOf(song.AlbumIndex), u"Gold");
  EXPECT_EQ(SongTable[1].AlbumIndex, song.AlbumIndex);
  EXPECT_EQ(song.Title, u"Waterloo ");
  EXPECT_EQ(song.FileType, u"mp3");
  EXPECT_EQ(song.Path, u"\\Music\\Waterloo .mp3");
  EXPECT_EQ(song.FileSize, 5767168u);
  EXPECT_EQ(song.SizeText, u"5.50MB");
  // The 4567 extra units are gone: the record keeps the time down to the millisecond only.
  EXPECT_EQ(song.FileTime, fileTime);
  EXPECT_EQ(song.DateText, u"03/21/2004  09:05");
  EXPECT_EQ(song.TrackText, u"7");
  EXPECT_EQ(song.SortOrderText, u"1");
  EXPECT_EQ(song.GenreIndex, 13);
  // AddSong counts each song in its genre, so the two songs with genre 13 give 2.
  EXPECT_EQ(GenreTable[13].SongCount, 2);
  EXPECT_EQ(song.Removed, 0);
  EXPECT_EQ(song.TreeItem, 0u);

  SongInfo unknownTrack = Song(u"X", u"Y", u"Z");
  // A track number of -1 stands for an unknown track and becomes the text "na".
  unknownTrack.trackNumber = -1;
  platform::SystemTime farFuture{12345, 6, 0, 7, 8, 9, 0, 0};  // a year of five digits
  ASSERT_TRUE(platform::SystemTimeToFileTime(farFuture, unknownTrack.fileTime));
  ASSERT_TRUE(AddSong(unknownTrack));
  EXPECT_EQ(SongTable[2].TrackText, u"na");
  EXPECT_EQ(SongTable[2].DateText, u"06/07/12345  08:09");
  // The table is not grown by AddSong.
  EXPECT_FALSE(AddSong(unknownTrack));
  EXPECT_EQ(SongTable.count, 3);
}

// Each text is cut to one unit less than the width of its field. A long text does not make AddSong
// fail.
TEST_F(TablesTest, AddSongCutsLongTextsToTheirFields) {
  ASSERT_TRUE(AllocateSongTable(1));
  SongInfo info = Song(std::u16string(200, u'a'), std::u16string(200, u'b'),
                       std::u16string(200, u'c'));
  info.path = std::u16string(600, u'p');
  info.fileType = u"mpeg3";
  ASSERT_TRUE(AddSong(info));
  EXPECT_EQ(ArtistTable[0].Name.size(), kNameWidth - 1);
  EXPECT_EQ(AlbumTitleTable[0].Title.size(), kNameWidth - 1);
  EXPECT_EQ(SongTable[0].Title.size(), kNameWidth - 1);
  EXPECT_EQ(SongTable[0].Path.size(), kPathWidth - 1);
  EXPECT_EQ(SongTable[0].FileType, u"mpeg");  // four units: "FLAC" and "OPUS" fit
}

TEST_F(TablesTest, ReorderSongTableMovesEveryRecordToItsPlace) {
  // A cycle of four, a swap, a record that stays, and a record past the order left alone.
  const std::vector<int32_t> order = {3, 0, 1, 2, 5, 4, 6};
  ASSERT_TRUE(AllocateSongTable(8));
  for (int i = 0; i < 8; ++i) {
    SongInfo info = Song(u"Artist", u"Album", u"Song " + DecimalText(i));
    // Record i gets a size of i + 1 megabytes, so the size text tells which record it is, just as
    // the title and path do. A record moved only in part would show up.
    info.fileSize = static_cast<uint32_t>(i + 1) << 20;
    ASSERT_TRUE(AddSong(info));
  }
  // order[place] is the old index of the record that ends up at that place: place 0 receives
  // record 3, and record 0 goes to place 1.
  ReorderSongTable(order);
  for (int32_t place = 0; place < 8; ++place) {
    // The order has seven entries, so place 7 is outside it and must still hold its own record.
    int32_t from = place < 7 ? order[static_cast<size_t>(place)] : place;
    EXPECT_EQ(SongTable[place].Title, u"Song " + DecimalText(from)) << place;
    EXPECT_EQ(SongTable[place].Path, u"\\Music\\Song " + DecimalText(from) + u".mp3") << place;
    EXPECT_EQ(SongTable[place].SizeText, DecimalText(from + 1) + u".00MB") << place;
  }
}

// Artists go from 10 to 20 to 30 to hold 25 records. The genres have 10 free places after the
// presets, so the eleventh new one raises the capacity from 159 to 169, and 149 + 16 = 165 are in
// use at the end.
TEST_F(TablesTest, TablesGrowByTheirStepKeepingIndices) {
  for (int i = 0; i < 25; ++i) EXPECT_EQ(FindOrAddArtist(u"Artist " + DecimalText(i)), i);
  EXPECT_EQ(ArtistTable.capacity, 30);
  EXPECT_EQ(ArtistTable[3].Name, u"Artist 3");
  for (int i = 0; i < 16; ++i) FindOrAddGenre(u"New genre " + DecimalText(i));
  EXPECT_EQ(GenreTable.capacity, 169);
  EXPECT_EQ(GenreTable.count, 165);
  EXPECT_TRUE(platform::MessageLog().empty());
}

struct GrowthCase {
  const char* table;
  int code;
  int32_t (*fill)(int i);  // adds the i-th record of the table; returns its index
};

// A failed add returns the unchanged count, which is one past the last record: 10 for a full
// artist table. The retry returns the same number, this time for a real record, so the index alone
// does not tell failure from success. Whether the table holds it does.
TEST_F(TablesTest, FailedGrowthReportsTheTableCodeAndLeavesItUnchanged) {
  const std::vector<GrowthCase> cases = {
      {"artists", 1057, [](int i) { return FindOrAddArtist(u"Artist " + DecimalText(i)); }},
      {"albums", 1058,
       [](int i) { return FindOrAddAlbum(u"Title", FindOrAddArtist(u"A" + DecimalText(i))); }},
      {"album titles", 2058, [](int i) { return FindOrAddAlbumTitle(u"T" + DecimalText(i)); }},
      {"genres", 2057, [](int i) { return FindOrAddGenre(u"G" + DecimalText(i)); }},
  };
  // The tables and the log are cleared for each case, as records left from the one before would
  // change when a table is full.
  for (const GrowthCase& c : cases) {
    ASSERT_TRUE(ResetAllTables());
    platform::ClearMessageLog();
    int i = 0;
    int32_t last = 0;
    // Fill the table up to its capacity without growing it.
    auto full = [&] {
      if (std::string(c.table) == "artists") return ArtistTable.count == ArtistTable.capacity;
      if (std::string(c.table) == "albums") return AlbumTable.count == AlbumTable.capacity;
      if (std::string(c.table) == "album titles") {
        return AlbumTitleTable.count == AlbumTitleTable.capacity;
      }
      return GenreTable.count == GenreTable.capacity;
    };
    while (!full()) last = c.fill(i++);
    InjectAllocationFailure();
    // The artist is added beforehand so that the fill finds it and only the album table has to
    // grow. Filling 15 albums has already taken the artist table from 10 to 20 places, so this
    // sixteenth artist needs no allocation and the injected failure is left for the albums.
    if (std::string(c.table) == "albums") FindOrAddArtist(u"A" + DecimalText(i));
    int32_t result = c.fill(i);
    EXPECT_GT(result, last) << c.table;  // the count: no record
    ASSERT_EQ(test::LoggedMessages().size(), 1u) << c.table;
    EXPECT_EQ(test::LoggedMessages()[0],
              "Error " + std::to_string(c.code) + ": Error Reallocating Memory!");
    // The next attempt grows the table.
    EXPECT_EQ(c.fill(i), result) << c.table;
  }
}

// The song table has 20 places, so the refusal comes from the artist table, whose 10 places are
// taken. The eleventh artist needs growth, growth fails, and AddSong gives up without counting a
// song.
TEST_F(TablesTest, AddSongWithoutRoomForItsArtistAddsNothing) {
  ASSERT_TRUE(AllocateSongTable(20));
  for (int i = 0; i < 10; ++i) {
    SongInfo info = Song(u"A" + DecimalText(i), u"B", u"C");
    ASSERT_TRUE(AddSong(info));
  }
  InjectAllocationFailure();
  SongInfo eleventh = Song(u"Eleventh", u"B", u"C");
  EXPECT_FALSE(AddSong(eleventh));
  EXPECT_EQ(SongTable.count, 10);
  EXPECT_EQ(test::LoggedMessages(), std::vector<std::string>{"Error 1057: Error Reallocating Memory!"});
}

TEST_F(TablesTest, ResetAllTablesFailureNamesTheTable) {
  // The codes follow the order in which ResetAllTables allocates. Skipping n allocations lets the
  // first n succeed and fails the next, so skip 2 reports 1003. A change in that order must be
  // repeated here.
  const int codes[] = {1601, 1002, 1003, 1004, 2004, 3004, 4004};
  for (uint32_t skip = 0; skip < 7; ++skip) {
    platform::ClearMessageLog();
    InjectAllocationFailure(skip);
    EXPECT_FALSE(ResetAllTables());
    ASSERT_EQ(test::LoggedMessages().size(), 1u);
    EXPECT_EQ(test::LoggedMessages()[0],
              "Error " + std::to_string(codes[skip]) + ": Couldn't allocate memory!");
    // Both capacities are zero whichever allocation failed, so tables already allocated in the
    // same call are given up as well.
    EXPECT_EQ(GenreTable.capacity, 0);
    EXPECT_EQ(ArtistTable.capacity, 0);
  }
  // A failed reset must not block a later one: the presets are back, and "Rock" is found at its
  // usual index.
  EXPECT_TRUE(ResetAllTables());
  EXPECT_EQ(FindOrAddGenre(u"Rock"), 17);
}

// ResetArtistsAndAlbums empties the artists and albums and sets the genre song counts to zero, but
// title records and added genre names stay. An album added afterwards can therefore point to a
// title from before the reset.
TEST_F(TablesTest, PartialResetsKeepTitlesAndGenreNames) {
  ASSERT_TRUE(AllocateSongTable(1));
  SongInfo info = Song(u"A", u"Album", u"T");
  info.genreIndex = FindOrAddGenre(u"Newgenre");
  ASSERT_TRUE(AddSong(info));
  ASSERT_TRUE(ResetArtistsAndAlbums());
  EXPECT_EQ(ArtistTable.count, 0);
  EXPECT_EQ(ArtistTable.capacity, 10);
  EXPECT_EQ(AlbumTable.count, 0);
  EXPECT_EQ(AlbumTitleTable.count, 1);
  EXPECT_EQ(GenreTable[149].SongCount, 0);
  EXPECT_EQ(FindOrAddArtist(u"B"), 0);
  EXPECT_EQ(FindOrAddAlbum(u"ALBUM", 0), 0);
  EXPECT_EQ(AlbumTable[0].TitleIndex, 0);  // the stale title is reused
  EXPECT_EQ(FindOrAddGenre(u"newgenre"), 149);

  struct Case {
    uint32_t skip;
    bool (*reset)();
    std::string message;
  };
  // The skip picks the first or second allocation of the reset. Both resets report 1018 for their
  // first one, so the message does not tell which of them failed.
  const std::vector<Case> failures = {
      {0, ResetArtistsAndAlbums, "Error 1018: Error Reallocating Memory!"},
      {1, ResetArtistsAndAlbums, "Error 1019: Error Reallocating Memory!"},
      {0, ResetSongList, "Error 1018: Error Reallocating Memory!"},
  };
  for (const Case& c : failures) {
    platform::ClearMessageLog();
    InjectAllocationFailure(c.skip);
    EXPECT_FALSE(c.reset());
    EXPECT_EQ(test::LoggedMessages(), std::vector<std::string>{c.message});
  }
}

TEST_F(TablesTest, ResetSongListRunsTheSongListHookAndGrowthRules) {
  int hookRuns = 0;
  LibraryHooks hooks;
  hooks.resetSongListRows = [&] { ++hookRuns; };
  InstallLibraryHooks(std::move(hooks));
  // The count is set by hand to the capacity, which is enough to make the table look full without
  // adding 25 rows. Growth adds one step, 25 + 25 = 50, and the reset brings the capacity back to
  // 25.
  SongListTable.count = 25;
  ASSERT_TRUE(GrowTableIfFull(SongListTable, 1255));
  EXPECT_EQ(SongListTable.capacity, 50);
  ASSERT_TRUE(ResetSongList());
  // The hook refers to the local hookRuns, so it is taken out before that variable goes out of
  // scope.
  InstallLibraryHooks({});
  EXPECT_EQ(hookRuns, 1);
  EXPECT_EQ(SongListTable.count, 0);
  EXPECT_EQ(SongListTable.capacity, 25);

  PlaylistIndexTable.count = 10;
  // The code passed to GrowTableIfFull is the number printed in the message, and the capacity
  // stays as it was when growth fails.
  InjectAllocationFailure();
  EXPECT_FALSE(GrowTableIfFull(PlaylistIndexTable, 1060));
  EXPECT_EQ(PlaylistIndexTable.capacity, 10);
  EXPECT_EQ(test::LoggedMessages(), std::vector<std::string>{"Error 1060: Error Reallocating Memory!"});
}

}  // namespace
