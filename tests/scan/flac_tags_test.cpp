// The FLAC reader on hand-built metadata: the marker behind ID3v2 tags, blocks of every kind
// ahead of the comments, broken lengths, files that are no FLAC stream, read failures.

#include "scan/flac_tags.h"

#include <string>
#include <vector>

#include "scan/tags_test_support.h"

namespace {

using namespace std::string_literals;
using tags_test::Le32;
using tags_test::ReadBytes;

class FlacTagsTest : public tags_test::TagReaderTest {};

constexpr char kStreamInfo = 0, kPadding = 1, kApplication = 2, kComment = 4, kPicture = 6;
constexpr char kLast = '\x80';

std::string Be24(uint32_t v) { return {char(v >> 16), char((v >> 8) & 0xFF), char(v & 0xFF)}; }

// A metadata block: the last-block flag and the type in one byte, the body's length in three
// (big-endian), the body.
std::string Block(char type, const std::string& body, bool last = false) {
  return std::string(1, char(type | (last ? kLast : 0))) + Be24(uint32_t(body.size())) + body;
}

// A VORBIS_COMMENT body: vendor length and vendor, comment count, comments with their 32-bit
// lengths (little-endian); no framing bit.
std::string Comments(const std::vector<std::string>& comments) {
  std::string body = Le32(6) + "vendor" + Le32(uint32_t(comments.size()));
  for (const std::string& c : comments) body += Le32(uint32_t(c.size())) + c;
  return body;
}

const std::string kStreamInfoBlock = Block(kStreamInfo, std::string(34, '\x11'));
const std::string kFrames = "\xFF\xF8" + std::string(1200, 'a');  // a frame sync, then audio

// "fLaC", STREAMINFO, the blocks given (the last marked last), audio frames.
std::string Flac(const std::vector<std::string>& blocks) {
  std::string out = "fLaC" + kStreamInfoBlock;
  for (const std::string& b : blocks) out += b;
  if (!blocks.empty()) out[out.size() - blocks.back().size()] |= kLast;
  return out + kFrames;
}

// An ID3v2.3 tag of `size` bytes after its header (syncsafe size), or ID3v2.4 with a footer.
std::string Id3(uint32_t size, bool footer = false) {
  const std::string sizeBytes = {char(size >> 21 & 0x7F), char(size >> 14 & 0x7F),
                                 char(size >> 7 & 0x7F), char(size & 0x7F)};
  const std::string header = "ID3"s + (footer ? "\x04\x00\x10"s : "\x03\x00\x00"s) + sizeBytes;
  return header + std::string(size, '\0') + (footer ? "3DI\x04\x00\x10"s + sizeBytes : "");
}

TEST_F(FlacTagsTest, CommentBlocksGiveWhatTheyHold) {
  const std::string values =
      Block(kComment, Comments({"tItLe=Song", "Artist=First", "ARTIST=Second", "genre=jazz",
                                "TrackNumber=03/10", "ALBUM=Disc"}));
  const std::string cutBlock = Block(kComment, Le32(6) + "vendor" + Le32(2) + Le32(13) +
                                                   "ARTIST=Singer" + Le32(0xFFFFFFF0) +
                                                   "TITLE=Lost");
  // The comment block's length (its top byte 0x7F) says more than the file holds.
  std::string longerThanFile = "fLaC" + kStreamInfoBlock + Block(kComment, Comments({"TITLE=Cut"}));
  longerThanFile[longerThanFile.size() - Comments({"TITLE=Cut"}).size() - 3] = '\x7F';
  longerThanFile += std::string(1200, '\0');
  const std::string twoBlocks = Flac({Block(kComment, Comments({"ARTIST=One"})),
                                      Block(kComment, Comments({"ARTIST=Two"}))});
  const tags_test::ByteCase cases[] = {
      {"keys in any case, the later of two artists, after blocks of other kinds",
       Flac({Block(kPadding, std::string(100, '\0')), Block(kApplication, "abcdTITLE=No"),
             Block(kPicture, std::string(9000, 'p')), values}),
       {"Song", "Second", "Disc", "Jazz", 3}},
      {"an ID3v2 tag in front", Id3(300) + Flac({values}), {"Song", "Second", "Disc", "Jazz", 3}},
      {"two ID3v2 tags in front, the first with a footer",
       Id3(20, true) + Id3(0) + Flac({values}),
       {"Song", "Second", "Disc", "Jazz", 3}},
      {"no comment block: the defaults", Flac({Block(kPadding, std::string(10, '\0'))}),
       {"f", "Unknown", "Unknown", "  None", -1}},
      {"no blocks after STREAMINFO", "fLaC"s + char(kStreamInfo | kLast) + Be24(34) +
                                         std::string(34, '\x11') + kFrames,
       {"f", "Unknown", "Unknown", "  None", -1}},
      {"a comment longer than its block is cut at the block's end; the next block is not read",
       Flac({cutBlock, Block(kPadding, "TITLE=Not")}),
       {"Lost", "Singer", "Unknown", "  None", -1}},
      {"the first comment block counts", twoBlocks, {"f", "One", "Unknown", "  None", -1}},
      {"a block of the invalid type 127 ends the walk",
       Flac({Block(127, std::string(10, 'x')), values}),
       {"f", "Unknown", "Unknown", "  None", -1}},
      {"a comment block longer than the file", longerThanFile,
       {"Cut", "Unknown", "Unknown", "  None", -1}},
  };
  tags_test::ExpectByteCases(ReadFlacTags, cases, u"\\f.flac");
}

TEST_F(FlacTagsTest, FilesWithoutTheMarkerYieldNoSongSilently) {
  const std::string cases[] = {
      std::string(2000, 'g'),                                  // nothing of FLAC
      std::string(100, '\0') + Flac({}),                       // the marker not at the start
      Id3(300) + std::string(10, '\0') + Flac({}),             // not right after the tag
      "fLa",                                                   // cut inside the marker
      Id3(5000).substr(0, 2000),                               // the file ends inside the tag
      "fLAC" + kStreamInfoBlock + kFrames,                     // the marker in another case
  };
  for (const std::string& bytes : cases) {
    platform::ClearMessageLog();
    EXPECT_FALSE(ReadBytes(ReadFlacTags, bytes, u"\\f.flac").yielded);
    EXPECT_TRUE(platform::MessageLog().empty());
  }
}

TEST_F(FlacTagsTest, ReadFailuresAreReportedAndYieldNoSong) {
  // The comments lie past the first read, behind a picture of 9000 bytes.
  test::WriteDeviceFile(u"\\b.flac", Flac({Block(kPicture, std::string(9000, 'p')),
                                           Block(kComment, Comments({"TITLE=x"}))}));
  for (uint32_t skip : {0u, 1u}) {
    tags_test::ExpectReadFailure(ReadFlacTags, u"\\b.flac", platform::FileOperation::Read,
                                 platform::kErrorReadFault, skip,
                                 "Error 2101: Error Reading FLAC File!");
  }
}

}  // namespace
