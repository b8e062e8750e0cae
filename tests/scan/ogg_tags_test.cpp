// The Ogg Vorbis and Opus readers on hand-built pages: streams side by side, broken counts and lengths,
// files that are not Vorbis, read failures.

#include "scan/ogg_tags.h"

#include <string>
#include <vector>

#include "scan/tags_test_support.h"

namespace {

using namespace std::string_literals;
using tags_test::Le32;
using tags_test::Le64;
using tags_test::ReadBytes;

class OggTagsTest : public tags_test::TagReaderTest {};

constexpr uint8_t kFirstPage = 0x02;
constexpr uint8_t kContinued = 0x01;

// The lacing values of one whole packet of `n` bytes.
std::string Lacing(size_t n) { return std::string(n / 255, '\xFF') + char(n % 255); }

// A page (RFC 3533): "OggS", version 0, header type, granule position, serial number, sequence
// number, checksum (not checked by the reader, left 0), segment count, lacing values, body.
std::string Page(uint8_t type, uint32_t serial, uint32_t sequence, const std::string& lacing,
                 const std::string& body) {
  return "OggS\0"s + char(type) + Le64(0) + Le32(serial) + Le32(sequence) + Le32(0) +
         char(lacing.size()) + lacing + body;
}

// The identification header: packet type 1, "vorbis", then 23 bytes of stream parameters.
const std::string kIdentification = "\x01vorbis"s + std::string(23, '\0');

// The comment header: type 3, "vorbis", vendor length and vendor, comment count, the comments
// (32-bit length each), framing bit.
std::string Comments(const std::vector<std::string>& comments, uint32_t count = 0xFFFFFFFF) {
  std::string packet = "\x03vorbis"s + Le32(6) + "vendor" +
                       Le32(count != 0xFFFFFFFF ? count : static_cast<uint32_t>(comments.size()));
  for (const std::string& c : comments) packet += Le32(static_cast<uint32_t>(c.size())) + c;
  return packet + "\x01";
}

// A Vorbis stream: identification page, comment page, setup page and some audio.
std::string Vorbis(const std::string& commentPacket, uint32_t serial = 1) {
  const std::string setup = "\x05vorbis" + std::string(40, 's');
  return Page(kFirstPage, serial, 0, Lacing(kIdentification.size()), kIdentification) +
         Page(0, serial, 1, Lacing(commentPacket.size()), commentPacket) +
         Page(0, serial, 2, Lacing(setup.size()), setup) +
         Page(0, serial, 3, Lacing(1000), std::string(1000, 'a'));
}

TEST_F(OggTagsTest, CommentHeadersGiveWhatTheyHold) {
  const std::string artist = "ARTIST=Singer";
  // Two streams side by side: the Vorbis stream's comment page comes after a page of the other.
  const std::string other = "OtherHead" + std::string(20, 'o');
  const std::string comments = Comments({artist, "TITLE=Song"});
  const std::string sideBySide =
      Page(kFirstPage, 9, 0, Lacing(other.size()), other) +
      Page(kFirstPage, 1, 0, Lacing(kIdentification.size()), kIdentification) +
      Page(0, 9, 1, Lacing(other.size()), other) +
      Page(0, 1, 1, Lacing(comments.size()), comments) + std::string(1000, 'a');
  // One comment packet over two pages, split after 255 bytes, inside "TITLE=Across Pages".
  const size_t cut = 255;
  const std::string padded = Comments({"X=" + std::string(220, 'x'), "TITLE=Across Pages"});
  const std::string twoPages =
      Page(kFirstPage, 1, 0, Lacing(kIdentification.size()), kIdentification) +
      Page(0, 1, 1, "\xFF"s, padded.substr(0, cut)) +
      Page(kContinued, 1, 2, Lacing(padded.size() - cut), padded.substr(cut)) +
      std::string(1000, 'a');

  const tags_test::ByteCase cases[] = {
      {"keys in any case, the signature's letters too",
       Vorbis(
           "\x03VORBIS"s +
           Comments({"tItLe=Song", "Artist=Singer", "genre=jazz", "TrackNumber=03/10"}).substr(7)),
       {"Song", "Singer", "Unknown", "Jazz", 3}},
      {"a comment count of 4 billion with an empty list",
       Vorbis(Comments({}, 0xFFFFFFFF - 1)),
       {"f", "Unknown", "Unknown", "  None", -1}},
      {"a comment longer than the packet is cut at the packet's end",
       Vorbis(Comments({artist, "TITLE=x"}).substr(0, 7 + 4 + 6 + 4 + 4 + artist.size()) +
              Le32(0xFFFFFFF0) + "TITLE=Lost"),
       {"Lost", "Singer", "Unknown", "  None", -1}},
      {"a vendor length beyond the packet",
       Vorbis("\x03vorbis"s + Le32(0x7FFFFFFF) + "v"),
       {"f", "Unknown", "Unknown", "  None", -1}},
      {"comments that are not the five keys are passed over",
       Vorbis(Comments({"TITLEX=No", "TITLE", "TRACK=3", "=Nothing", "TITLE=Yes"})),
       {"Yes", "Unknown", "Unknown", "  None", -1}},
      {"an empty genre is no genre",
       Vorbis(Comments({"GENRE="})),
       {"f", "Unknown", "Unknown", "  None", -1}},
      {"the Vorbis stream is followed past another stream's pages",
       sideBySide,
       {"Song", "Singer", "Unknown", "  None", -1}},
      {"bytes ahead of the first page",
       std::string(100, 'j') + Vorbis(Comments({artist})),
       {"f", "Singer", "Unknown", "  None", -1}},
      {"a comment packet split across two pages",
       twoPages,
       {"Across Pages", "Unknown", "Unknown", "  None", -1}},
  };
  tags_test::ExpectByteCases(ReadOggTags, cases, u"\\f.ogg");
}

// The Opus identification header: "OpusHead", version, channels, pre-skip, rate, gain,
// mapping family.
const std::string kOpusHead = "OpusHead\x01\x01"s + std::string(9, '\0');

// An Opus stream: OpusHead on the first page, then the comment header's pages, some audio.
std::string Opus(const std::string& tags, uint32_t serial = 1) {
  return Page(kFirstPage, serial, 0, Lacing(kOpusHead.size()), kOpusHead) +
         Page(0, serial, 1, Lacing(tags.size()), tags) +
         Page(0, serial, 2, Lacing(1000), std::string(1000, 'a'));
}

// OpusTags: the signature, the comment list as Vorbis's, no framing bit; the padding after it.
std::string OpusTags(const std::vector<std::string>& comments, const std::string& after = "") {
  return "OpusTags" + Comments(comments).substr(7, Comments(comments).size() - 8) + after;
}

TEST_F(OggTagsTest, OpusTagsGiveWhatTheyHold) {
  const std::string tags = OpusTags({"title=Song", "ARTIST=Singer"});
  const tags_test::ByteCase cases[] = {
      {"keys in any case, the later of two values, padding after the list",
       Opus(OpusTags({"tItLe=Song", "Artist=First", "ARTIST=Second", "genre=jazz",
                      "TrackNumber=03/10", "ALBUM=Disc"},
                     std::string(200, '\0'))),
       {"Song", "Second", "Disc", "Jazz", 3}},
      {"no comments", Opus(OpusTags({})), {"f", "Unknown", "Unknown", "  None", -1}},
      {"a Vorbis stream beginning first, beside the Opus stream",
       Page(kFirstPage, 7, 0, Lacing(kIdentification.size()), kIdentification) + Opus(tags),
       {"Song", "Singer", "Unknown", "  None", -1}},
  };
  tags_test::ExpectByteCases(ReadOpusTags, cases, u"\\f.opus");
  // A file named ".ogg" holding Opus alone is read by the Ogg reader too; one with a Vorbis
  // stream is read as Vorbis only (above: its missing comment header gives no song).
  const tags_test::ByteCase inOgg[] = {
      {"Opus in a file named .ogg", Opus(tags), {"Song", "Singer", "Unknown", "  None", -1}},
      {"no comments", Opus(OpusTags({})), {"f", "Unknown", "Unknown", "  None", -1}},
  };
  tags_test::ExpectByteCases(ReadOggTags, inOgg, u"\\f.ogg");
  EXPECT_FALSE(ReadBytes(ReadOggTags, cases[2].bytes, u"\\f.ogg").yielded);
  // An Ogg Vorbis file is no Opus file.
  platform::ClearMessageLog();
  EXPECT_FALSE(ReadBytes(ReadOpusTags, Vorbis(Comments({"TITLE=x"})), u"\\f.opus").yielded);
  // The second packet must be the comment header, its signature letter for letter.
  EXPECT_FALSE(ReadBytes(ReadOpusTags, Opus("OPUSTAGS" + tags.substr(8)), u"\\f.opus").yielded);
  EXPECT_TRUE(platform::MessageLog().empty());
}

TEST_F(OggTagsTest, FilesWithoutAVorbisCommentHeaderYieldNoSongSilently) {
  const std::string opus = "OpusHead" + std::string(11, '\0');
  const std::string cases[] = {
      std::string(2000, 'g'),                                                      // no page at all
      Page(kFirstPage, 1, 0, Lacing(opus.size()), opus) + std::string(1100, 'a'),  // not Vorbis
      std::string(4100, 'g') + Vorbis(Comments({"TITLE=Late"})),  // first page past 4096 bytes
      Vorbis(Comments({"TITLE=x"})).substr(0, 60),                // cut before the comments
      Page(kFirstPage, 1, 0, Lacing(kIdentification.size()), kIdentification) +
          Page(0, 1, 1, Lacing(11), "\x01notcomment"),  // second packet not comments
  };
  for (const std::string& bytes : cases) {
    platform::ClearMessageLog();
    EXPECT_FALSE(ReadBytes(ReadOggTags, bytes, u"\\f.ogg").yielded);
    EXPECT_TRUE(platform::MessageLog().empty());
  }
}

TEST_F(OggTagsTest, AFileCutInsideTheCommentPacketKeepsWhatCameBefore) {
  const std::string whole = test::ReadFixture("ogg/big_comment_pages.ogg");
  const tags_test::ReadResult r = ReadBytes(ReadOggTags, whole.substr(0, 5000), u"\\f.ogg");
  EXPECT_TRUE(r.yielded);
  EXPECT_EQ(r.artist, "Unknown");
  EXPECT_TRUE(platform::MessageLog().empty());
}

TEST_F(OggTagsTest, ReadFailuresAreReportedAndYieldNoSong) {
  // The title lies past the first read, after a comment of 9000 bytes.
  test::WriteDeviceFile(u"\\b.ogg", Vorbis(Comments({"D=" + std::string(9000, 'd'), "TITLE=x"})));
  for (uint32_t skip : {0u, 1u}) {
    tags_test::ExpectReadFailure(ReadOggTags, u"\\b.ogg", platform::FileOperation::Read,
                                 platform::kErrorReadFault, skip,
                                 "Error 2001: Error Reading Ogg File!");
  }
}

}  // namespace
