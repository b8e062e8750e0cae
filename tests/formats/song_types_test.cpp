// The song type table: which texts and file names name a song type, and what a song of any
// other type text counts as.

#include "formats/song_types.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/program_test.h"

namespace {

class SongTypesTest : public test::ProgramTest {};

TEST_F(SongTypesTest, TypeTextsAndFileNamesFindTheirRowWithoutRegardToCase) {
  struct Case {
    std::u16string_view fileName;
    std::optional<SongType> type;  // nullopt: no song type
  };
  const Case cases[] = {
      {u"a.mp3", SongType::Mp3},       {u"A.MP3", SongType::Mp3},
      {u"live.set.Wma", SongType::Wma}, {u"b.oGg", SongType::Ogg},
      {u".ogg", SongType::Ogg},        {u"mp3", std::nullopt},
      {u"a.mp3.txt", std::nullopt},     {u"a.mp", std::nullopt},
      {u"a.mp3 ", std::nullopt},        {u"a.", std::nullopt},
      {u"a.aac", std::nullopt},       {u"Live.FLAC", SongType::Flac},
      {u"b.opus", SongType::Opus},    {u"b.fla", std::nullopt},
      {u"b.ogg.opus", SongType::Opus},
  };
  for (const Case& c : cases) {
    const SongTypeRow* row = SongTypeOfFileName(c.fileName);
    ASSERT_EQ(row != nullptr, c.type.has_value()) << std::string(c.fileName.begin(), c.fileName.end());
    if (row == nullptr) continue;
    EXPECT_EQ(row->type, *c.type);
    EXPECT_EQ(FindSongType(c.fileName.substr(c.fileName.rfind(u'.') + 1)), row);
  }
}

TEST_F(SongTypesTest, ARecordOfAnyOtherTypeTextCountsAsMp3) {
  EXPECT_EQ(CountedSongType(u"wma"), SongType::Wma);
  EXPECT_EQ(CountedSongType(u"OGG"), SongType::Ogg);
  for (std::u16string_view text : {u"", u"aac", u"mpe", u"og", u"ogg "}) {
    EXPECT_EQ(CountedSongType(text), SongType::Mp3) << std::string(text.begin(), text.end());
  }
}

TEST_F(SongTypesTest, TheOriginalTypesAreAlwaysCountedAndInTotalsLineOrder) {
  ASSERT_GE(kSongTypeCount, 3u);
  EXPECT_EQ(kSongTypes[0].typeText, u"MP3");
  EXPECT_EQ(kSongTypes[1].typeText, u"WMA");
  EXPECT_EQ(kSongTypes[2].typeText, u"OGG");
  std::array<int32_t, kSongTypeCount> counts{};
  EXPECT_EQ(CountersWritten(counts), AlwaysCountedSongTypes());
  EXPECT_GE(AlwaysCountedSongTypes(), 3u);
  for (const SongTypeRow& row : kSongTypes) {
    EXPECT_EQ(SongTypeShown(row.type, counts), row.alwaysCounted);
  }
  // One song of the last type brings every counter into the totals line.
  counts.back() = 1;
  EXPECT_EQ(CountersWritten(counts), kSongTypeCount);
  for (const SongTypeRow& row : kSongTypes) EXPECT_TRUE(SongTypeShown(row.type, counts));
}

// FLAC and Opus are counted and shown only together, once either holds a song.
TEST_F(SongTypesTest, FlacAndOpusAreShownTogetherOnceEitherHoldsASong) {
  for (const SongType type : {SongType::Flac, SongType::Opus}) {
    std::array<int32_t, kSongTypeCount> counts{};
    counts[SongTypeIndex(SongType::Mp3)] = 4;
    EXPECT_FALSE(SongTypeShown(SongType::Flac, counts));
    EXPECT_EQ(CountersWritten(counts), 3u);
    counts[SongTypeIndex(type)] = 1;
    EXPECT_TRUE(SongTypeShown(SongType::Flac, counts));
    EXPECT_TRUE(SongTypeShown(SongType::Opus, counts));
    EXPECT_EQ(CountersWritten(counts), 5u);
  }
}

}  // namespace
