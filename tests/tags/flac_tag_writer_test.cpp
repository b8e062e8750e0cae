// The FLAC tag writer on copies of real song files (ffmpeg, flac, mutagen): each edit is read
// back by our reader and, where they are installed, by mutagen, ffprobe and `flac --test`; the
// audio frames are compared byte for byte and by ffmpeg's checksum of the audio packets, and
// an edit written in place is checked to change bytes of one aligned 4 KiB block only.

#include "tags/flac_tag_writer.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "formats/byte_order.h"
#include "formats/flac.h"
#include "formats/ogg.h"
#include "scan/flac_tags.h"
#include "scan/tags_test_support.h"
#include "tags/tag_writer_test_support.h"

namespace {

using tag_write_test::Bytes;
using tag_write_test::Edit;
using tag_write_test::TagWriterTest;

constexpr std::u16string_view kSong = u"\\Music\\song.flac";

const Edit& kLonger = tag_write_test::kLongerValues;
const Edit& kShorter = tag_write_test::kShorterValues;

struct Layout {
  uint64_t marker = 0;
  std::vector<std::pair<FlacBlockType, std::string>> blocks;
  uint64_t audio = 0;
};

Layout LayoutOf(const std::string& file) {
  Layout layout;
  ByteWindow window(Bytes(file));
  std::optional<uint64_t> marker;
  FlacMetadata metadata;
  EXPECT_TRUE(FindFlacMarker(window, marker) && marker);
  if (!marker) return layout;
  EXPECT_TRUE(ReadFlacMetadata(window, *marker, metadata) && metadata.complete);
  layout.marker = *marker;
  for (const FlacBlock& block : metadata.blocks) {
    layout.blocks.emplace_back(block.header.type, file.substr(block.BodyStart(), block.header.length));
  }
  layout.audio = metadata.AudioStart();
  return layout;
}

std::vector<std::string> CommentsOf(const std::string& file) {
  for (const auto& [type, body] : LayoutOf(file).blocks) {
    if (type != FlacBlockType::VorbisComment) continue;
    size_t pos = 0;
    const std::optional<VorbisComments> comments = ParseVorbisCommentList(Bytes(body), pos);
    return comments ? comments->comments : std::vector<std::string>{};
  }
  return {};
}

// The comments that are none of the five values, in their order.
std::vector<std::string> OtherComments(const std::string& file) {
  std::vector<std::string> others;
  for (const std::string& comment : CommentsOf(file)) {
    const std::string name = comment.substr(0, comment.find('='));
    bool ours = false;
    for (const char* five : {"TITLE", "ARTIST", "ALBUM", "GENRE", "TRACKNUMBER"}) {
      ours = ours || VorbisNameIs(Bytes(name), five);
    }
    if (!ours) others.push_back(comment);
  }
  return others;
}

// The blocks that are neither comments nor padding, in their order.
std::vector<std::pair<FlacBlockType, std::string>> OtherBlocks(const std::string& file) {
  std::vector<std::pair<FlacBlockType, std::string>> others;
  for (const auto& block : LayoutOf(file).blocks) {
    if (block.first != FlacBlockType::VorbisComment && block.first != FlacBlockType::Padding) {
      others.push_back(block);
    }
  }
  return others;
}

bool HaveFlac() {
  static const bool have = tag_write_test::RunTool("flac --version").ok;
  return have;
}

std::string MutagenValues(const std::string& hostPath) {
  const std::string script =
      "import sys\nfrom mutagen.flac import FLAC\nt = FLAC(sys.argv[1])\n"
      "for k in ('title', 'artist', 'album', 'genre', 'tracknumber'):\n"
      "    print(k + '=' + t.get(k, [''])[0])\n"
      "print('pictures=%d' % len(t.pictures))\n";
  return tag_write_test::RunPythonOn(script, hostPath);
}

class FlacTagWriterTest : public TagWriterTest {
 protected:
  void ExpectOthersAgree(const std::string& fixture, const Edit& edit, size_t pictures,
                         const std::string& genre = "Rock") {
    const std::string host = test::HostPath(kSong).string();
    if (HaveFlac()) {
      const tag_write_test::ToolOutput check =
          tag_write_test::RunTool("flac --test --silent " + tag_write_test::Quoted(host) + " 2>&1");
      EXPECT_TRUE(check.ok) << check.out;
    }
    if (tag_write_test::HaveMutagen()) {
      EXPECT_EQ(MutagenValues(host), tag_write_test::MutagenLines(edit, genre) + "pictures=" +
                                         std::to_string(pictures) + "\n");
    }
    tag_write_test::ExpectAudioAndTagsJudged(host, fixture, "format_tags", edit);
  }
};

enum class Way { InPlace, Copied, CopiedAfterQuestion };

struct PathCase {
  const char* fixture;
  const Edit* edit;
  Way way;
  size_t pictures;
  const char* genre = "Rock";  // as the file spells the edit's genre afterwards
};

// Longer and shorter values in the padding's room, behind an ID3v2 tag and a big picture, and
// a file without comments or padding, which grows through the temporary copy.
const PathCase kPaths[] = {
    {"flac/ffmpeg_tags.flac", &kLonger, Way::InPlace, 0},
    {"flac/ffmpeg_tags.flac", &kShorter, Way::InPlace, 0},
    {"flac/flac_case.flac", &kLonger, Way::InPlace, 0, "rock"},  // its genre kept as spelled
    {"flac/id3_before.flac", &kLonger, Way::InPlace, 0},
    {"flac/mutagen_picture.flac", &kLonger, Way::InPlace, 1},
    {"flac/no_comments.flac", &kShorter, Way::CopiedAfterQuestion, 0},
};

TEST_F(FlacTagWriterTest, EveryPathTakesTheEditAndKeepsTheAudio) {
  for (const PathCase& c : kPaths) {
    SCOPED_TRACE(std::string(c.fixture) + " " + c.edit->title);
    platform::ClearMessageLog();
    const std::string before = test::ReadFixture(c.fixture);
    test::CopyFixture(c.fixture, kSong);
    const uint64_t inode = InodeOf(kSong);
    const std::string after = TagWriterTest::EditFixture(UpdateFlacTags, c.fixture, *c.edit, kSong);

    EXPECT_EQ(AskedToRewrite(), c.way == Way::CopiedAfterQuestion);
    const Layout old = LayoutOf(before);
    const Layout now = LayoutOf(after);
    EXPECT_TRUE(after.substr(0, now.marker + 4) == before.substr(0, old.marker + 4));
    EXPECT_TRUE(after.substr(now.audio) == before.substr(old.audio));  // the audio frames
    EXPECT_TRUE(OtherBlocks(after) == OtherBlocks(before));
    EXPECT_EQ(OtherComments(after), OtherComments(before));
    if (c.way == Way::InPlace) {
      EXPECT_EQ(InodeOf(kSong), inode);
      ASSERT_EQ(after.size(), before.size());
      const size_t first = static_cast<size_t>(
          std::mismatch(before.begin(), before.end(), after.begin()).first - before.begin());
      const size_t last = before.size() - 1 - static_cast<size_t>(
          std::mismatch(before.rbegin(), before.rend(), after.rbegin()).first - before.rbegin());
      EXPECT_EQ(first / 4096, last / 4096) << first << " to " << last;
    } else {
      EXPECT_NE(InodeOf(kSong), inode);
      // Room for later edits after the comments.
      const auto& blocks = now.blocks;
      const auto padding = std::find_if(blocks.begin(), blocks.end(), [](const auto& b) {
        return b.first == FlacBlockType::Padding;
      });
      ASSERT_NE(padding, blocks.end());
      EXPECT_EQ(padding->second.size(), kFlacRewritePadding);
      EXPECT_EQ((padding - 1)->first, FlacBlockType::VorbisComment);
    }
    ExpectReadBack(ReadFlacTags, kSong, *c.edit, c.edit->track);
    ExpectOthersAgree(c.fixture, *c.edit, c.pictures, c.genre);
  }
}

// Names keep their letter case, every comment of a name is changed, the others stay in their
// order, a genre the file already names stays as it is spelled, and a song without a track
// leaves the track comment alone.
TEST_F(FlacTagWriterTest, CommentsKeepTheirNamesAndOrder) {
  Edit edit = kLonger;
  edit.track = -1;
  const std::string after = EditFixture(UpdateFlacTags, "flac/flac_case.flac", edit, kSong);
  EXPECT_EQ(CommentsOf(after),
            (std::vector<std::string>{"Title=" + edit.title, "artist=" + edit.artist,
                                      "ARTIST=" + edit.artist, "aLbUm=" + edit.album,
                                      "TrackNumber=7/12", "genre=rock"}));
  ExpectReadBack(ReadFlacTags, kSong, edit, 7);
}

// The values the file holds already: nothing is written.
TEST_F(FlacTagWriterTest, AnEditOfTheSameValuesLeavesTheFile) {
  const std::string after = EditFixture(UpdateFlacTags, "flac/ffmpeg_tags.flac",
                                        {"FLAC Title", "FLAC Artist", "FLAC Album", 8, 5}, kSong);
  // GENRE "Jazz" is preset 8, its name written as the list spells it, as the file does.
  EXPECT_TRUE(after == test::ReadFixture("flac/ffmpeg_tags.flac"));
}

// A change that reaches over a 4 KiB boundary goes through the temporary copy, though the
// padding gives it room and the audio keeps its place.
TEST_F(FlacTagWriterTest, AChangeAcrossTwoDiskBlocksGoesThroughTheCopy) {
  const std::string fixture = test::ReadFixture("flac/ffmpeg_tags.flac");
  const Layout layout = LayoutOf(fixture);
  // An APPLICATION block after STREAMINFO puts the comment block's start 20 bytes before 4096.
  const size_t streamInfoEnd = layout.marker + 4 + 4 + 34;
  const size_t application = 4096 - 20 - streamInfoEnd - 4;
  std::string file = fixture.substr(0, streamInfoEnd) + std::string(1, '\x02') +
                     char(application >> 16) + char((application >> 8) & 0xFF) +
                     char(application & 0xFF) + "test" + std::string(application - 4, 'a') +
                     fixture.substr(streamInfoEnd);
  test::WriteDeviceFile(kSong, file);
  const uint64_t inode = InodeOf(kSong);
  const auto run = RunUpdate(UpdateFlacTags, SongOf(kLonger, kSong));
  EXPECT_EQ(run.result, FormatUpdateResult::Continue);
  EXPECT_TRUE(platform::MessageLog().empty());
  const std::string after = test::ReadDeviceFile(kSong);
  EXPECT_NE(InodeOf(kSong), inode);
  EXPECT_EQ(after.size(), file.size());
  EXPECT_TRUE(after.substr(LayoutOf(after).audio) == file.substr(LayoutOf(file).audio));
  ExpectReadBack(ReadFlacTags, kSong, kLonger, kLonger.track);
}

TEST_F(FlacTagWriterTest, CancelAtTheQuestionLeavesTheFileAndClosesIt) {
  ExpectCancelLeavesTheFile(UpdateFlacTags, "flac/no_comments.flac", kLonger, kSong);
}

// A fault at any step of a rewrite (each read of the original, each write, creating the
// temporary file, its flush to disk, the replace) leaves the original as it was.
TEST_F(FlacTagWriterTest, AFailedRewriteLeavesTheOriginalAsItWas) {
  const tag_write_test::RewriteFault faults[] = {
      {platform::FileOperation::Write, platform::kErrorDiskFull, "Error 1494: Error Writing file!"},
      {platform::FileOperation::Read, platform::kErrorReadFault,
       "Error 2331: Error Reading FLAC File!"},
      {platform::FileOperation::Open, platform::kErrorAccessDenied,
       "Error 1495: Error Writing file!"},
      {platform::FileOperation::Flush, platform::kErrorDiskFull, "Error 1496: Error Writing file!"},
      {platform::FileOperation::Replace, platform::kErrorAccessDenied,
       "Error 1496: Error Writing file!"},
  };
  ExpectFailedRewritesLeaveTheOriginal(UpdateFlacTags, "flac/no_comments.flac", kSong, faults,
                                       u"\\Music\\*", "song.flac");
}

// Broken files: the error box, the file closed and as it was, no crash.
TEST_F(FlacTagWriterTest, BadFilesAreRefusedAndLeftAsTheyWere) {
  const std::string flac = test::ReadFixture("flac/ffmpeg_tags.flac");
  const size_t comment = 4 + 4 + 34;  // the comment block's header
  std::string notLast = flac;
  for (size_t at = 4; at < LayoutOf(flac).audio;) {  // no block marked last
    notLast[at] = static_cast<char>(notLast[at] & 0x7F);
    at += 4 + BigEndian24(Bytes(notLast).subspan(at + 1));
  }
  std::string firstNotStreamInfo = flac;
  firstNotStreamInfo[4] = '\x02';
  std::string vendorTooLong = flac;
  vendorTooLong.replace(comment + 4, 4, "\xFF\xFF\x00\x00");
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  const Case cases[] = {
      {"no marker", "fLaX" + flac.substr(4), "Error 2153: Error - No FLAC Stream in File!"},
      {"no block marked last", notLast, "Error 2152: Error - Damaged FLAC Metadata!"},
      {"no STREAMINFO first", firstNotStreamInfo, "Error 2152: Error - Damaged FLAC Metadata!"},
      {"a vendor length beyond the block", vendorTooLong,
       "Error 2152: Error - Damaged FLAC Metadata!"},
      {"cut inside the blocks", flac.substr(0, 1100), "Error 2152: Error - Damaged FLAC Metadata!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ClearMessageLog();
    test::WriteDeviceFile(kSong, c.bytes);
    platform::File file = OpenSong(kSong);
    uint64_t size = 0;
    ASSERT_TRUE(file.Size(size));
    TagUpdateFlags flags;
    EXPECT_EQ(UpdateFlacTags(file, size, SongOf(kLonger, kSong), true, flags),
              FormatUpdateResult::Aborted);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(test::ReadDeviceFile(kSong) == c.bytes);
    EXPECT_EQ(test::LoggedMessages(), std::vector<std::string>{c.message});
  }
}

}  // namespace
