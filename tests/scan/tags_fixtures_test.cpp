// The readers on the song fixtures made by real encoders and taggers (tests/fixtures).

#include <string>

#include "library/database_file.h"
#include "scan/flac_tags.h"
#include "scan/mp3_tags.h"
#include "scan/ogg_tags.h"
#include "scan/tags_test_support.h"
#include "scan/wma_tags.h"

namespace {

using tags_test::ReadDeviceSong;

struct FixtureCase {
  const char* fixture;
  const char* artist;
  const char* album;
  const char* title;
  const char* genre;
  int track;
};

const std::string kLongTitle = [] {
  std::string text;
  for (int i = 0; i < 127; ++i) text += static_cast<char>('A' + i % 26);
  return text;
}();

const std::string kPlainTitle = [] {
  std::string text;
  while (text.size() < 127) text += "Plain ";
  return text.substr(0, 127);
}();

const FixtureCase kFixtures[] = {
    // ID3v1.1 only: the track byte and the genre number.
    {"mp3/lame_id3v1.mp3", "Lame Artist", "Lame Album", "Quiet Title", "Rock", 3},
    // Track 32 is a blank behind the zero byte; the same blank ending a 30-byte comment is none.
    {"mp3/lame_id3v1_track32.mp3", "Lame Artist", "Lame Album", "Track 32", "Rock", 32},
    {"mp3/lame_id3v1_comment30.mp3", "Lame Artist", "Lame Album", "Long Comment", "Rock", -1},
    {"mp3/lame_id3v23.mp3", "Lame Artist", "Lame Album", "Second Song", "Jazz", 7},
    // UTF-16 with a byte-order mark; no album and no ID3v1 tag.
    {"mp3/lame_id3v23_utf16.mp3", "Björk", "Unknown", "Кино", "Pop", 2},
    // Four values in ID3v2: the ID3v1 tag (track byte 0) is not read, the track stays -1.
    {"mp3/lame_both_no_track.mp3", "Lame Artist", "Lame Album", "No Track", "Blues", -1},
    {"mp3/lame_notag.mp3", "Unknown", "Unknown", "lame_notag", "  None", -1},
    // ID3v2.4, UTF-8 beyond Latin-1, a genre of digits alone, "5/12".
    {"mp3/mutagen_id3v24_utf8.mp3", "Sigur Rós", "Ágætis byrjun", "東京 Night", "Rock", 5},
    // Encoding 2 (UTF-16 big-endian) in every frame, the genre included.
    {"mp3/mutagen_id3v24_utf16be.mp3", "Big Endian", "Album Ω", "Ωmega", "Jazz", 9},
    {"mp3/mutagen_id3v23_utf16.mp3", "Ünïcode", "Λ Album", "Zoë", "Shoegaze Revival", 11},
    // The album and track from ID3v1; its genre 0 does not replace the appended ID3v2 genre.
    {"mp3/mutagen_custom_genre_v1_album.mp3", "V2 Artist", "V1 Album", "Mixed Tags",
     "Shoegaze Revival", 4},
    {"mp3/id3v1_genre255.mp3", "Old Artist", "Old Album", "Old Title", "Genre ID:255", 0},
    {"mp3/id3v22.mp3", "Version Two", "Old Album", "Two Two", "Jazz", 6},
    // A 300-byte frame is read whole and cut to the field; the frames after it are found.
    {"mp3/frame300.mp3", "After Long", "Long Album", kLongTitle.c_str(), "Rock", 1},
    {"mp3/utf16_bigendian_bom.mp3", "BOM Artist", "BOM Album", "Big Ωnd", "Genre ID:200", 12},
    // The fake TIT2 inside the picture is not taken.
    {"mp3/apic_first.mp3", "Picture Artist", "Cover", "After Picture", "Rock", 8},
    {"mp3/unsync_v23.mp3", "Sync Artist", "Sync Album", "Ünsync", "Pop", 3},
    {"mp3/id3v24_plain_sizes.mp3", "Plain Sizes", "Plain", kPlainTitle.c_str(), "Pop", 10},

    // WM/TrackNumber gives no track.
    {"wma/ffmpeg_tags.wma", "FFmpeg Artist", "FFmpeg Album", "FFmpeg Title", "Rock", -1},
    // WM/Track as a number; WM/Genre wins over WM/GenreID; a title beyond U+00FF.
    {"wma/mutagen_track_dword.wma", "Mutagen Artist", "ASF Album", "Ωmega 東京", "Jazz", 5},
    {"wma/mutagen_track_text.wma", "Mutagen Artist", "ASF Album", "Text Track",
     "Synthwave Deluxe", 12},
    {"wma/mutagen_genreid_only.wma", "Unknown", "Genre By Number", "mutagen_genreid_only",
     "Rock", -1},
    {"wma/mutagen_picture_first.wma", "Picture Artist", "Picture Album", "Behind Picture", "Pop",
     2},
    // The unterminated title is not used; title, track and genre from the embedded frames.
    {"wma/unterminated_title.wma", "Terminated Author", "Unknown", "Embedded Title", "Rock", 9},

    {"ogg/oggenc_tags.ogg", "Vorbis Artist", "Vorbis Album", "Vorbis Title", "Rock", 4},
    // Keys in any case; the title loses its trailing blanks; "rock" is the preset "Rock".
    {"ogg/vorbiscomment_case.ogg", "Mixed Case Artist", "Ålbum 東京", "Trailing Blanks", "Rock",
     7},
    {"ogg/vorbiscomment_empty.ogg", "Unknown", "Unknown", "vorbiscomment_empty", "  None", -1},
    {"ogg/long_comment.ogg", "After Long", "Long", "Long Comment", "Jazz", 2},
    // The values lie past the first 4096 bytes, on the comment packet's later pages.
    {"ogg/big_comment_pages.ogg", "Far Artist", "Far Album", "Far Title", "Pop", 6},
    {"ogg/comment_split_pages.ogg", "Split Artist", "Split Album", "Split Title", "Blues", 1},

    // Keys in lower case beside an upper-case TRACKNUMBER.
    {"flac/ffmpeg_tags.flac", "FLAC Artist", "FLAC Album", "FLAC Title", "Jazz", 5},
    // Mixed-case keys; of two artists the later counts, as in Ogg.
    {"flac/flac_case.flac", "Second Artist", "Ålbum 東京", "Case Title", "Rock", 7},
    // A 32 KB PICTURE block ahead of the comments; replay gain comments among them.
    {"flac/mutagen_picture.flac", "Picture Artist", "Unknown", "Picture Title", "  None", -1},
    // No VORBIS_COMMENT block: a song with the defaults, titled by its file name.
    {"flac/no_comments.flac", "Unknown", "Unknown", "no_comments", "  None", -1},
    // An ID3v2 tag ahead of the marker is stepped over; its title is not taken.
    {"flac/id3_before.flac", "FLAC Artist", "FLAC Album", "FLAC Title", "Jazz", 5},

    {"opus/ffmpeg_tags.opus", "Opus Artist", "Opus Album", "Opus Title", "Blues", 9},
    {"opus/opusenc_case.opus", "Second Artist", "Ålbum 東京", "Case Title", "Pop", 3},
    // The picture comment comes first and spans many pages.
    {"opus/mutagen_picture.opus", "Opus Artist", "Opus Album", "Opus Title", "Blues", 9},
    {"opus/no_comments.opus", "Unknown", "Unknown", "no_comments", "  None", -1},
    // Opus audio in a file named ".ogg" is read by the Ogg reader.
    {"opus/ffmpeg_opus_named.ogg", "Opus Artist", "Opus Album", "Named Ogg", "Blues", 4},
};

tags_test::Reader ReaderFor(std::string_view fixture) {
  if (fixture.ends_with(".mp3")) return ReadMp3Tags;
  if (fixture.ends_with(".wma")) return ReadWmaTags;
  if (fixture.ends_with(".flac")) return ReadFlacTags;
  if (fixture.ends_with(".opus")) return ReadOpusTags;
  return ReadOggTags;
}

std::u16string DevicePathFor(std::string_view fixture) {
  return u"\\Music\\" + test::Wide(fixture.substr(fixture.find('/') + 1));
}

class TagFixturesTest : public tags_test::TagReaderTest,
                        public ::testing::WithParamInterface<FixtureCase> {};

TEST_P(TagFixturesTest, ReadsTheFiveValues) {
  const FixtureCase& c = GetParam();
  test::CopyFixture(c.fixture, DevicePathFor(c.fixture));
  const tags_test::ReadResult r = ReadDeviceSong(ReaderFor(c.fixture), DevicePathFor(c.fixture));
  // A well-formed file is read without a word.
  tags_test::ExpectSong(r, {c.title, c.artist, c.album, c.genre, c.track});
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TagFixturesTest, ::testing::ValuesIn(kFixtures),
                         [](const testing::TestParamInfo<FixtureCase>& info) {
                           std::string name = info.param.fixture;
                           for (char& ch : name) {
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

class TagReadersTest : public tags_test::TagReaderTest {};

// The found-flags tell the intake which values came from the tags and which are defaults.
TEST_F(TagReadersTest, FoundFlagsMarkOnlyWhatTheTagsGave) {
  test::CopyFixture("wma/mutagen_genreid_only.wma", u"\\a.wma");
  const tags_test::ReadResult r = ReadDeviceSong(ReadWmaTags, u"\\a.wma");
  EXPECT_FALSE(r.found.title);
  EXPECT_FALSE(r.found.artist);
  EXPECT_TRUE(r.found.album);
  EXPECT_TRUE(r.found.genre);
  EXPECT_FALSE(r.found.track);

  test::CopyFixture("ogg/oggenc_tags.ogg", u"\\b.ogg");
  EXPECT_TRUE(ReadDeviceSong(ReadOggTags, u"\\b.ogg").found.All());
}

// A reader leaves the rest of SongInfo alone: the intake fills path, type, size and time.
TEST_F(TagReadersTest, ReadersTouchOnlyTheFiveValues) {
  test::CopyFixture("mp3/lame_id3v1.mp3", u"\\a.mp3");
  platform::File file = platform::CreateFile(u"\\a.mp3", platform::Access::Read,
                                             platform::Share::None,
                                             platform::Disposition::OpenExisting);
  SongInfo song;
  song.path = u"\\a.mp3";
  song.fileSize = 1234;
  song.sortOrder = 7;
  ASSERT_TRUE(ReadMp3Tags(file, song));
  EXPECT_EQ(song.path, u"\\a.mp3");
  EXPECT_EQ(song.fileSize, 1234u);
  EXPECT_EQ(song.sortOrder, 7);
}

// The library file that seeds the fuzzing of its reader reads as a sound library.
TEST_F(TagReadersTest, TheLibraryFileSeedReadsWithoutError) {
  test::CopyFixture("library/Marrowtune.tsv", u"\\Marrowtune.tsv");
  platform::File file = platform::CreateFile(u"\\Marrowtune.tsv", platform::Access::Read,
                                             platform::Share::None,
                                             platform::Disposition::OpenExisting);
  ASSERT_TRUE(file.IsOpen());
  EXPECT_FALSE(ReadLibraryFile(file));
  EXPECT_EQ(SongTable.count, 3);
  EXPECT_TRUE(platform::MessageLog().empty()) << testing::PrintToString(test::LoggedMessages());
}

}  // namespace
