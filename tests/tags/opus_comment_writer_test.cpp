// The Opus comment writer on copies of real song files (ffmpeg's libopus, opusenc, mutagen):
// each edit is read back by our reader and, where they are installed, by mutagen, ffprobe and
// opusinfo; the OpusHead packet and the audio packets are compared before and after (and by
// ffmpeg's checksum of the audio), every page's checksum and sequence number checked.

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formats/ogg.h"
#include "scan/ogg_tags.h"
#include "scan/tags_test_support.h"
#include "tags/ogg_comment_writer.h"
#include "tags/tag_writer_test_support.h"

namespace {

using tag_write_test::Bytes;
using tag_write_test::Edit;
using tag_write_test::TagWriterTest;

constexpr std::u16string_view kSong = u"\\Music\\song.opus";

const Edit& kLonger = tag_write_test::kLongerValues;
const Edit& kShorter = tag_write_test::kShorterValues;

// The file's packets, each with the granule position of the page it ends on, checking on the
// way that the pages cover the file with right checksums and consecutive sequence numbers.
std::vector<std::pair<std::string, uint64_t>> SoundPacketsOf(const std::string& file) {
  std::vector<std::pair<std::string, uint64_t>> packets;
  ByteWindow window(Bytes(file));
  std::optional<OggPage> page;
  std::string open;
  uint32_t sequence = 0;
  uint64_t pos = 0;
  for (; ReadOggPage(window, pos, page) && page && page->End() <= file.size(); pos = page->End()) {
    const std::string bytes = file.substr(pos, page->End() - pos);
    EXPECT_EQ(OggPageChecksum(Bytes(bytes)), page->header.checksum) << "page " << sequence;
    EXPECT_EQ(page->header.sequence, sequence++);
    size_t at = page->header.Size();
    for (const uint8_t value : page->header.lacing) {
      open += bytes.substr(at, value);
      at += value;
      if (value == 255) continue;
      packets.emplace_back(std::move(open), page->header.granulePosition);
      open.clear();
    }
  }
  EXPECT_EQ(pos, file.size());
  return packets;
}

std::vector<std::string> CommentsOf(const std::string& file) {
  const auto packets = SoundPacketsOf(file);
  if (packets.size() < 2) return {};
  const std::optional<VorbisComments> comments = ParseOpusTags(Bytes(packets[1].first));
  return comments ? comments->comments : std::vector<std::string>{};
}

std::string MutagenValues(const std::string& hostPath) {
  // The title's trailing blanks are padding, as our reader takes them.
  const std::string script =
      "import sys\nfrom mutagen.oggopus import OggOpus\nt = OggOpus(sys.argv[1])\n"
      "for k in ('title', 'artist', 'album', 'genre', 'tracknumber'):\n"
      "    v = t.get(k, [''])[0]\n"
      "    print(k + '=' + (v.rstrip(' ') if k == 'title' else v))\n";
  return tag_write_test::RunPythonOn(script, hostPath);
}

bool HaveOpusinfo() {
  static const bool have = tag_write_test::RunTool("command -v opusinfo").ok;
  return have;
}

class OpusCommentWriterTest : public TagWriterTest {
 protected:
  void ExpectOthersAgree(const char* fixture, const Edit& edit) {
    const std::string host = test::HostPath(kSong).string();
    if (HaveOpusinfo()) {
      const tag_write_test::ToolOutput info =
          tag_write_test::RunTool("opusinfo " + tag_write_test::Quoted(host) + " 2>&1");
      EXPECT_TRUE(info.ok) << info.out;
      for (const char* word : {"WARNING", "Warning", "ERROR", "Error"}) {
        EXPECT_EQ(info.out.find(word), std::string::npos) << info.out;
      }
    }
    if (tag_write_test::HaveMutagen()) {
      EXPECT_EQ(MutagenValues(host), tag_write_test::MutagenLines(edit));
    }
    tag_write_test::ExpectAudioAndTagsJudged(host, fixture, "stream_tags", edit);
  }
};

struct PathCase {
  const char* fixture;
  const Edit* edit;
  bool grows;  // through a rewrite of the file, after the question
};

// In place: shorter values (the freed bytes become padding), longer ones in the padding
// opusenc and mutagen leave, the packet on one page or on many (a picture ahead of the values);
// grown through the copy where there is no padding: ffmpeg's, and no comments at all.
const PathCase kPaths[] = {
    {"opus/ffmpeg_tags.opus", &kShorter, false},
    {"opus/mutagen_picture.opus", &kShorter, false},
    {"opus/opusenc_case.opus", &kLonger, false},
    {"opus/mutagen_picture.opus", &kLonger, false},
    {"opus/ffmpeg_tags.opus", &kLonger, true},
    {"opus/no_comments.opus", &kShorter, true},
};

TEST_F(OpusCommentWriterTest, EveryPathTakesTheEditAndKeepsTheAudio) {
  for (const PathCase& c : kPaths) {
    SCOPED_TRACE(std::string(c.fixture) + (c.grows ? " grown" : " in place"));
    platform::ClearMessageLog();
    const std::string before = test::ReadFixture(c.fixture);
    const std::string after = EditFixture(UpdateOpusComments, c.fixture, *c.edit, kSong);

    EXPECT_EQ(AskedToRewrite(), c.grows);
    // A grown packet laid out anew may take fewer pages than the tagger's layout did, so only
    // a packet written in place tells the file's size.
    if (!c.grows) {
      EXPECT_EQ(after.size(), before.size());
    }
    auto oldPackets = SoundPacketsOf(before);
    auto newPackets = SoundPacketsOf(after);
    ASSERT_GE(oldPackets.size(), 2u);
    ASSERT_EQ(newPackets.size(), oldPackets.size());
    EXPECT_TRUE(newPackets[0] == oldPackets[0]);  // OpusHead
    oldPackets.erase(oldPackets.begin(), oldPackets.begin() + 2);
    newPackets.erase(newPackets.begin(), newPackets.begin() + 2);
    EXPECT_TRUE(newPackets == oldPackets);  // the audio, with its granule positions
    ExpectReadBack(ReadOpusTags, kSong, *c.edit, c.edit->track);
    ExpectOthersAgree(c.fixture, *c.edit);
  }
}

// Names keep their letter case, other comments (the encoder, the picture, the gain) stay in
// their order; of the bytes after the list (opusenc's padding) none is lost.
TEST_F(OpusCommentWriterTest, CommentsKeepTheirNamesAndOrder) {
  Edit edit = kLonger;
  edit.track = -1;
  const std::vector<std::string> old = CommentsOf(test::ReadFixture("opus/opusenc_case.opus"));
  const std::string after = EditFixture(UpdateOpusComments, "opus/opusenc_case.opus", edit, kSong);
  std::vector<std::string> expected = old;
  for (std::string& comment : expected) {
    const std::string name = comment.substr(0, comment.find('='));
    if (name == "title") comment = "title=" + edit.title;
    if (name == "Artist" || name == "ARTIST") comment = name + "=" + edit.artist;
    if (name == "album") comment = "album=" + edit.album;
    if (name == "GENRE") comment = "GENRE=Rock";
  }
  EXPECT_EQ(CommentsOf(after), expected);
  ExpectReadBack(ReadOpusTags, kSong, edit, 3);
}

// The comment header keeps its size through the padding after the list: the bytes shorter
// values free are zeros there (no filler comment), and longer values take their room from it.
TEST_F(OpusCommentWriterTest, PaddingAfterTheCommentsTakesUpTheDifference) {
  struct Case {
    const char* fixture;
    const Edit* edit;
  };
  const Case cases[] = {{"opus/ffmpeg_tags.opus", &kShorter}, {"opus/opusenc_case.opus", &kLonger}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string header = SoundPacketsOf(test::ReadFixture(c.fixture)).at(1).first;
    const std::string after = EditFixture(UpdateOpusComments, c.fixture, *c.edit, kSong);
    const std::string edited = SoundPacketsOf(after).at(1).first;
    ASSERT_EQ(edited.size(), header.size());
    size_t listEnd = kOpusSignatureSize;
    const std::optional<VorbisComments> comments =
        ParseVorbisCommentList(Bytes(edited), listEnd);
    ASSERT_TRUE(comments);
    for (const std::string& comment : comments->comments) {
      EXPECT_NE(comment.substr(0, 7), "FILLER=");
    }
    EXPECT_LT(listEnd, edited.size());
    EXPECT_EQ(edited.find_first_not_of('\0', listEnd), std::string::npos);
  }
}

TEST_F(OpusCommentWriterTest, CancelAtTheQuestionLeavesTheFileAndClosesIt) {
  ExpectCancelLeavesTheFile(UpdateOpusComments, "opus/ffmpeg_tags.opus", kLonger, kSong);
}

// Opus in a file named ".ogg" (as many encoders name it) is read as an Ogg song, and the Ogg
// update edits its Opus stream: the audio kept, the edit read back by us and by mutagen.
TEST_F(OpusCommentWriterTest, TheOggUpdateEditsOpusInAFileNamedOgg) {
  constexpr std::u16string_view kNamedOgg = u"\\Music\\song.ogg";
  const char* fixture = "opus/ffmpeg_opus_named.ogg";
  const std::string before = test::ReadFixture(fixture);
  const std::string after = EditFixture(UpdateOggComments, fixture, kLonger, kNamedOgg);
  auto oldPackets = SoundPacketsOf(before);
  auto newPackets = SoundPacketsOf(after);
  ASSERT_GE(oldPackets.size(), 2u);
  ASSERT_EQ(newPackets.size(), oldPackets.size());
  EXPECT_TRUE(newPackets[0] == oldPackets[0]);  // OpusHead
  EXPECT_TRUE(std::equal(newPackets.begin() + 2, newPackets.end(), oldPackets.begin() + 2));
  ExpectReadBack(ReadOggTags, kNamedOgg, kLonger, kLonger.track);
  if (tag_write_test::HaveMutagen()) {
    EXPECT_EQ(MutagenValues(test::HostPath(kNamedOgg).string()),
              tag_write_test::MutagenLines(kLonger));
  }
}

// An Ogg Vorbis file is no Opus file: refused, and left as it was.
TEST_F(OpusCommentWriterTest, AVorbisFileIsRefused) {
  test::CopyFixture("ogg/oggenc_tags.ogg", kSong);
  const auto run = RunUpdate(UpdateOpusComments, SongOf(kLonger, kSong));
  EXPECT_EQ(run.result, FormatUpdateResult::Aborted);
  EXPECT_TRUE(test::ReadDeviceFile(kSong) == test::ReadFixture("ogg/oggenc_tags.ogg"));
  EXPECT_EQ(test::LoggedMessages(),
            std::vector<std::string>{"Error 2053: Error - No Vorbis Comment Header in Ogg File!"});
}

}  // namespace
