// The Ogg Vorbis comment writer on copies of real song files (oggenc, vorbiscomment, mutagen):
// each edit is read back by our reader and, where they are installed, by mutagen, ffprobe and
// ogginfo; the audio packets are compared byte for byte before and after, and every page's
// checksum and sequence number are checked.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/byte_order.h"
#include "formats/ogg.h"
#include "platform/ui/ui_model.h"
#include "resources/program_resources.h"
#include "scan/ogg_tags.h"
#include "scan/tags_test_support.h"
#include "tags/ogg_comment_writer.h"
#include "tags/tag_writer_test_support.h"

namespace {

using tag_write_test::Bytes;
using tag_write_test::Edit;
using tag_write_test::TagWriterTest;

constexpr std::u16string_view kSong = u"\\Music\\song.ogg";

// Longer than every fixture's values, with characters beyond U+00FF.
const Edit kLonger{"Ωmega Ünïcode 東京 — a title longer than before", "Кино и друзья",
                   "Ágætis byrjun ☃ (deluxe edition)", 17, 9};
// Shorter than every fixture's values.
const Edit kShorter{"Ω", "Кн", "Å", 17, 9};

struct Page {
  uint64_t offset = 0;
  OggPageHeader header;
  std::string bytes;
};

// The file's pages as far as they go.
std::vector<Page> PagesOf(const std::string& file) {
  std::vector<Page> pages;
  ByteWindow window(Bytes(file));
  std::optional<OggPage> page;
  for (uint64_t pos = 0; ReadOggPage(window, pos, page) && page && page->End() <= file.size();
       pos = page->End()) {
    pages.push_back({pos, page->header, file.substr(pos, page->End() - pos)});
  }
  return pages;
}

// Every packet of the file's (one) stream, each with the granule position of its page.
std::vector<std::pair<std::string, uint64_t>> PacketsOf(const std::string& file) {
  std::vector<std::pair<std::string, uint64_t>> packets;
  std::string current;
  for (const Page& page : PagesOf(file)) {
    size_t at = page.header.Size();
    for (const uint8_t value : page.header.lacing) {
      current += page.bytes.substr(at, value);
      at += value;
      if (value < 255) {
        packets.emplace_back(current, page.header.granulePosition);
        current.clear();
      }
    }
  }
  return packets;
}

// The audio: every packet after the three headers, with its page's granule position.
std::vector<std::pair<std::string, uint64_t>> AudioOf(const std::string& file) {
  auto packets = PacketsOf(file);
  packets.erase(packets.begin(), packets.begin() + std::min<size_t>(3, packets.size()));
  return packets;
}

std::vector<std::string> CommentsOf(const std::string& file) {
  const auto packets = PacketsOf(file);
  if (packets.size() < 2) return {};
  const std::optional<VorbisComments> comments = ParseVorbisComments(Bytes(packets[1].first));
  return comments ? comments->comments : std::vector<std::string>{};
}

// The whole file is pages with right checksums and consecutive sequence numbers, and the
// header pages end with the setup packet.
void ExpectSoundStream(const std::string& file) {
  const std::vector<Page> pages = PagesOf(file);
  uint64_t covered = 0;
  for (size_t i = 0; i < pages.size(); ++i) {
    EXPECT_EQ(OggPageChecksum(Bytes(pages[i].bytes)), pages[i].header.checksum) << "page " << i;
    EXPECT_EQ(pages[i].header.sequence, i) << "page " << i;
    covered += pages[i].bytes.size();
  }
  EXPECT_EQ(covered, file.size());
}

std::string MutagenValues(const std::string& hostPath) {
  // The title's trailing blanks are padding, as our reader takes them; a genre name matches
  // without regard to case.
  const std::string script =
      "import sys\nfrom mutagen.oggvorbis import OggVorbis\nt = OggVorbis(sys.argv[1])\n"
      "for k in ('title', 'artist', 'album', 'genre', 'tracknumber'):\n"
      "    v = t.get(k, [''])[0]\n"
      "    print(k + '=' + (v.rstrip(' ') if k == 'title' else v.lower() if k == 'genre' else v))\n";
  return tag_write_test::RunPythonOn(script, hostPath);
}

std::string ExpectedMutagenValues(const Edit& edit, const std::string& oldTrack) {
  return "title=" + edit.title + "\nartist=" + edit.artist + "\nalbum=" + edit.album +
         "\ngenre=rock\ntracknumber=" + (edit.track < 0 ? oldTrack : std::to_string(edit.track)) +
         "\n";
}

// ffprobe's reading of the stream's comments, "tag:name=value" a line, in lower
// case (it keeps the file's letter case).
std::string FfprobeTags(const std::string& hostPath) {
  std::string tags = tag_write_test::RunTool(
                         "ffprobe -v error -show_entries stream_tags -of "
                         "default=noprint_wrappers=1 " +
                         tag_write_test::Quoted(hostPath))
                         .out;
  for (size_t line = 0; line < tags.size(); line = tags.find('\n', line) + 1) {
    const size_t equals = std::min(tags.find('=', line), tags.find('\n', line));
    for (size_t i = line; i < equals && i < tags.size(); ++i) {
      tags[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(tags[i])));
    }
    if (tags.find('\n', line) == std::string::npos) break;
  }
  return tags;
}

bool HaveOgginfo() {
  static const bool have = tag_write_test::RunTool("command -v ogginfo").ok;
  return have;
}

class OggCommentWriterTest : public TagWriterTest {
 protected:
  std::string EditFixture(const char* fixture, const Edit& edit) {
    return TagWriterTest::EditFixture(UpdateOggComments, fixture, edit, kSong);
  }

  // A song without a track keeps the file's: `oldTrack`.
  void ExpectReadBack(const Edit& edit, int32_t oldTrack = -1) {
    TagWriterTest::ExpectReadBack(ReadOggTags, kSong, edit, edit.track < 0 ? oldTrack : edit.track);
  }

  void ExpectOthersAgree(const Edit& edit) {
    const std::string host = test::HostPath(kSong).string();
    if (HaveOgginfo()) {
      const tag_write_test::ToolOutput info =
          tag_write_test::RunTool("ogginfo " + tag_write_test::Quoted(host) + " 2>&1");
      EXPECT_TRUE(info.ok) << info.out;
      for (const char* word : {"WARNING", "Warning", "ERROR", "Error"}) {
        EXPECT_EQ(info.out.find(word), std::string::npos) << info.out;
      }
    }
    if (tag_write_test::HaveMutagen() && edit.track >= 0) {
      EXPECT_EQ(MutagenValues(host), ExpectedMutagenValues(edit, ""));
    }
    if (tag_write_test::HaveFfprobe()) {
      const std::string tags = FfprobeTags(host);
      // ffprobe joins the values of a name with ";".
      for (const std::string& line : {"tag:artist=" + edit.artist, "tag:album=" + edit.album}) {
        EXPECT_NE(tags.find(line), std::string::npos) << line << " in\n" << tags;
      }
      // A genre name that matches without regard to case is the same genre, kept as it is.
      std::string lower = tags;
      std::transform(lower.begin(), lower.end(), lower.begin(),
                     [](unsigned char c) { return char(std::tolower(c)); });
      EXPECT_NE(lower.find("tag:genre=rock"), std::string::npos) << tags;
    }
  }
};

struct PathCase {
  const char* fixture;
  const Edit* edit;
  bool grows;  // through a rewrite of the file, after the question
};

// Every way the comments are found and written: in place with blanks or a filler (one page,
// a packet over several pages, a filler of an earlier update used up), and grown: the page
// moved, the packet split over several pages or a cover picture laid out anew (the audio pages
// renumbered), a page whose 255 segments do not hold the growth, every comment missing.
const PathCase kPaths[] = {
    {"ogg/oggenc_tags.ogg", &kShorter, false},
    {"ogg/long_comment.ogg", &kShorter, false},
    {"ogg/comment_split_pages.ogg", &kShorter, false},
    {"ogg/writer_picture.ogg", &kShorter, false},
    {"ogg/writer_filler.ogg", &kShorter, false},
    {"ogg/oggenc_tags.ogg", &kLonger, true},
    {"ogg/vorbiscomment_case.ogg", &kLonger, true},
    {"ogg/vorbiscomment_empty.ogg", &kShorter, true},
    {"ogg/big_comment_pages.ogg", &kLonger, true},
    {"ogg/comment_split_pages.ogg", &kLonger, true},
    {"ogg/writer_noise.ogg", &kLonger, true},
    {"ogg/writer_picture.ogg", &kLonger, true},
    {"ogg/writer_full_page.ogg", &kLonger, true},
};

TEST_F(OggCommentWriterTest, EveryPathTakesTheEditAndKeepsTheAudio) {
  for (const PathCase& c : kPaths) {
    SCOPED_TRACE(std::string(c.fixture) + (c.grows ? " grown" : " in place"));
    platform::ClearMessageLog();
    const std::string before = test::ReadFixture(c.fixture);
    const std::string after = EditFixture(c.fixture, *c.edit);

    EXPECT_EQ(AskedToRewrite(), c.grows);
    EXPECT_EQ(after.size() > before.size(), c.grows);
    if (!c.grows) {
      EXPECT_EQ(after.size(), before.size());
    }
    EXPECT_TRUE(AudioOf(after) == AudioOf(before));
    EXPECT_TRUE(PacketsOf(after).at(2) == PacketsOf(before).at(2));  // the setup header
    ExpectSoundStream(after);
    ExpectReadBack(*c.edit);
    ExpectOthersAgree(*c.edit);
  }
}

// A packet that shrank keeps its size: fewer than 12 freed bytes go into blanks after the
// title, more into a "FILLER=" comment that fills them exactly. Only the comment page changes.
TEST_F(OggCommentWriterTest, AShorterPacketIsPaddedBackToItsSize) {
  struct Case {
    const char* title;  // instead of "Vorbis Title", the other values kept
    size_t titleBlanks;
    size_t fillerBlanks;  // 0: no filler
  };
  const Case cases[] = {{"Vorbis Title", 0, 0}, {"Vorbis", 6, 0}, {"V", 11, 0}, {"", 0, 1}};
  const std::string before = test::ReadFixture("ogg/oggenc_tags.ogg");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const std::string after =
        EditFixture("ogg/oggenc_tags.ogg", {c.title, "Vorbis Artist", "Vorbis Album", 17, 4});
    ASSERT_EQ(after.size(), before.size());
    const std::vector<std::string> comments = CommentsOf(after);
    ASSERT_FALSE(comments.empty());
    EXPECT_EQ(comments[0], "title=" + std::string(c.title) + std::string(c.titleBlanks, ' '));
    const std::string filler = "FILLER=" + std::string(c.fillerBlanks, ' ');
    EXPECT_EQ(comments.back() == filler, c.fillerBlanks > 0);
    EXPECT_EQ(comments.size(), c.fillerBlanks > 0 ? 6u : 5u);
    const std::vector<Page> oldPages = PagesOf(before);
    const std::vector<Page> newPages = PagesOf(after);
    ASSERT_EQ(newPages.size(), oldPages.size());
    for (size_t i = 0; i < newPages.size(); ++i) {
      if (i != 1) {
        EXPECT_TRUE(newPages[i].bytes == oldPages[i].bytes) << "page " << i;
      }
    }
    ExpectSoundStream(after);
  }
}

// An earlier filler's bytes are used before the file must grow: longer values that fit in it
// keep the file's length, and the rest of it becomes a smaller filler.
TEST_F(OggCommentWriterTest, AnEarlierFillerIsUsedUpFirst) {
  const std::string before = test::ReadFixture("ogg/writer_filler.ogg");
  const Edit edit{"Filled", "Filler Artist 2", "Filler Album", 17, 9};
  const std::string after = EditFixture("ogg/writer_filler.ogg", edit);
  EXPECT_FALSE(AskedToRewrite());
  EXPECT_EQ(after.size(), before.size());
  // The values in their places (both artists), GENRE= and TRACKNUMBER= appended, and the 16
  // bytes left of the old filler's 51 a new filler.
  const std::vector<std::string> comments = CommentsOf(after);
  EXPECT_EQ(comments, (std::vector<std::string>{"title=Filled", "ARTIST=Filler Artist 2",
                                                "ALBUM=Filler Album", "Artist=Filler Artist 2",
                                                "GENRE=Rock", "TRACKNUMBER=9",
                                                "FILLER=" + std::string(5, ' ')}));
  ExpectReadBack(edit);
}

// Names keep their letter case, every comment of a name is changed, other comments stay in
// their order, a song without a track leaves the track comments alone, and a genre whose
// name matches without regard to case is the same genre, left as it is.
TEST_F(OggCommentWriterTest, CommentsKeepTheirNamesAndOrder) {
  test::WriteDeviceFile(kSong, test::ReadFixture("ogg/vorbiscomment_case.ogg"));
  const std::vector<std::string> old = CommentsOf(test::ReadDeviceFile(kSong));
  ASSERT_EQ(old, (std::vector<std::string>{"artist=Mixed Case Artist", "Title=Trailing Blanks  ",
                                           "ALBUM=Ålbum 東京", "TRACKNUMBER=7/12",
                                           "genre=rock"}));
  Edit edit = kLonger;
  edit.track = -1;
  const std::string after = EditFixture("ogg/vorbiscomment_case.ogg", edit);
  EXPECT_EQ(CommentsOf(after),
            (std::vector<std::string>{"artist=" + edit.artist, "Title=" + edit.title,
                                      "ALBUM=" + edit.album, "TRACKNUMBER=7/12", "genre=rock"}));
  ExpectReadBack(edit, 7);
}

TEST_F(OggCommentWriterTest, CancelAtTheQuestionLeavesTheFileAndClosesIt) {
  ExpectCancelLeavesTheFile(UpdateOggComments, "ogg/oggenc_tags.ogg", kLonger, kSong);
}

TEST_F(OggCommentWriterTest, WithoutTheAskFlagThePacketGrowsUnasked) {
  test::CopyFixture("ogg/writer_noise.ogg", kSong);
  const auto run = RunUpdate(UpdateOggComments, SongOf(kLonger, kSong), false);
  EXPECT_EQ(run.result, FormatUpdateResult::Continue);
  EXPECT_TRUE(platform::MessageLog().empty());
  ExpectReadBack(kLonger);
}

// A growth shows the progress bar, which ends full; the status line is blanked.
TEST_F(OggCommentWriterTest, AGrowthShowsTheProgressBar) {
  InstallProgramResources();
  for (const char* fixture : {"ogg/writer_noise.ogg", "ogg/writer_picture.ogg"}) {
    SCOPED_TRACE(fixture);
    test::CopyFixture(fixture, kSong);
    CreateTagProgressDialog(u"Old Title");
    ASSERT_NE(TagProgressDialog, 0u);
    RunUpdate(UpdateOggComments, SongOf(kLonger, kSong), false);
    EXPECT_EQ(platform::ItemText(TagProgressDialog, 1117), u" ");
    const platform::WindowHandle bar = platform::DialogItem(TagProgressDialog, 1118);
    EXPECT_TRUE(platform::IsWindowVisible(bar));
    EXPECT_EQ(platform::ProgressPosition(bar), 100);
    DestroyTagProgressDialog();
  }
}

// A fault at any step of a rewrite (each read of the original, each write, creating the
// temporary file, its flush to disk, the replace) leaves the original byte for byte, no
// temporary file behind, the file closed and the result Aborted.
TEST_F(OggCommentWriterTest, AFailedRewriteLeavesTheOriginalAsItWas) {
  struct Fault {
    platform::FileOperation operation;
    uint32_t error;
    const char* message;
  };
  const Fault faults[] = {
      {platform::FileOperation::Write, platform::kErrorDiskFull, "Error 1494: Error Writing file!"},
      {platform::FileOperation::Read, platform::kErrorReadFault,
       "Error 2331: Error Reading Ogg File!"},
      {platform::FileOperation::Seek, platform::kErrorReadFault,
       "Error 2331: Error Reading Ogg File!"},
      {platform::FileOperation::Open, platform::kErrorAccessDenied,
       "Error 1495: Error Writing file!"},
      {platform::FileOperation::Flush, platform::kErrorDiskFull, "Error 1496: Error Writing file!"},
      {platform::FileOperation::Replace, platform::kErrorAccessDenied,
       "Error 1496: Error Writing file!"},
  };
  // A move of the later pages, and a header laid out anew with the audio pages renumbered.
  for (const char* fixture : {"ogg/writer_noise.ogg", "ogg/writer_picture.ogg"}) {
    const std::string original = test::ReadFixture(fixture);
    for (const Fault& fault : faults) {
      bool struck = false;
      // Every occurrence of the operation in turn, until the update runs past all of them.
      for (uint32_t skip = 0; skip < 200; ++skip) {
        SCOPED_TRACE(testing::Message() << fixture << " " << fault.message << " at " << skip);
        const tag_write_test::FaultedRun run =
            RunWithFault(UpdateOggComments, fixture, kLonger, kSong, true, fault.operation,
                         fault.error, skip);
        const std::vector<std::string>& messages = run.messages;
        if (run.result == FormatUpdateResult::Continue) {
          EXPECT_EQ(messages.size(), 1u);  // only the question: the fault struck nowhere
          break;
        }
        EXPECT_FALSE(run.leftOpen);
        // A fault before the rewrite (reading the header pages) has its own message.
        if (messages.size() >= 2 && messages[1] == fault.message) struck = true;
        EXPECT_TRUE(test::ReadDeviceFile(kSong) == original);
        EXPECT_EQ(test::ListDevice(u"\\Music\\*"), std::vector<std::string>{"song.ogg"});
      }
      EXPECT_TRUE(struck) << fixture << " " << fault.message;
    }
  }
}

// A title edit changes the title comment alone: the others, whose values stay (a track total
// "7/12", a genre "rock" in another letter case), keep their bytes. Judged by mutagen, TagLib
// and ffprobe, the audio by ffmpeg.
TEST_F(OggCommentWriterTest, ATitleEditChangesOnlyTheTitle) {
  const Edit edit{"New", "Mixed Case Artist", "Ålbum 東京", 17, 7};
  const std::string before = test::ReadFixture("ogg/vorbiscomment_case.ogg");
  const std::string after = EditFixture("ogg/vorbiscomment_case.ogg", edit);
  std::vector<std::string> comments = CommentsOf(after);
  ASSERT_GE(comments.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(comments.begin(), comments.begin() + 5),
            (std::vector<std::string>{"artist=Mixed Case Artist", "Title=New", "ALBUM=Ålbum 東京",
                                      "TRACKNUMBER=7/12", "genre=rock"}));
  EXPECT_TRUE(AudioOf(after) == AudioOf(before));
  ExpectSoundStream(after);
  const std::string host = test::HostPath(kSong).string();
  if (tag_write_test::HaveMutagen()) {
    const std::string script =
        "import sys\nfrom mutagen.oggvorbis import OggVorbis\nt = OggVorbis(sys.argv[1])\n"
        "print(t['title'][0].rstrip(' '), t['tracknumber'][0], t['genre'][0])\n";
    EXPECT_EQ(tag_write_test::RunPythonOn(script, host), "New 7/12 rock\n");
  }
  if (tag_write_test::HaveTaglib()) {
    const std::string taglib = tag_write_test::TaglibTags(host);
    EXPECT_NE(taglib.find("TRACKNUMBER=['7/12']"), std::string::npos) << taglib;
  }
  if (tag_write_test::HaveFfprobe()) {
    EXPECT_NE(FfprobeTags(host).find("tag:track=7/12"), std::string::npos) << FfprobeTags(host);
  }
  tag_write_test::ExpectSameAudioStream(before, kSong);
}

// A packet that keeps its size is written in place only when every byte that changes lies in
// one aligned 4 KiB block; a shrunk packet over several pages (a cover's) goes through a copy.
TEST_F(OggCommentWriterTest, OnlyAChangeInsideOneBlockIsWrittenInPlace) {
  struct Case {
    const char* fixture;
    bool throughCopy;
  };
  const Case cases[] = {
      {"ogg/oggenc_tags.ogg", false},
      {"ogg/writer_picture.ogg", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    std::string after;
    EXPECT_EQ(EditedThroughCopy(UpdateOggComments, c.fixture, kShorter, kSong, after),
              c.throughCopy);
    const std::string before = test::ReadFixture(c.fixture);
    EXPECT_EQ(after.size(), before.size());
    EXPECT_TRUE(AudioOf(after) == AudioOf(before));
    ExpectSoundStream(after);
    ExpectReadBack(kShorter);
    ExpectOthersAgree(kShorter);
  }
}

// A fault at any step leaves the old file or the new one and no temporary file: a shrunk
// packet over several pages, the later pages moved, the header laid out anew.
TEST_F(OggCommentWriterTest, EveryWriteIsAllOrNothingUnderFaults) {
  ExpectAllOrNothingUnderFaults(UpdateOggComments, "ogg/writer_picture.ogg", kShorter, kSong);
  ExpectAllOrNothingUnderFaults(UpdateOggComments, "ogg/writer_noise.ogg", kLonger, kSong);
  ExpectAllOrNothingUnderFaults(UpdateOggComments, "ogg/writer_picture.ogg", kLonger, kSong);
}

std::string WithBytes(std::string bytes, size_t at, std::string_view value) {
  bytes.replace(at, value.size(), value);
  return bytes;
}

std::string WithLittleEndian32(const std::string& bytes, size_t at, uint32_t value) {
  std::string le(4, '\0');
  PutLittleEndian(std::span(reinterpret_cast<uint8_t*>(le.data()), 4), value, 4);
  return WithBytes(bytes, at, le);
}

// A page with its checksum made right again after a change.
std::string Restamped(std::string file, size_t pageOffset) {
  const std::vector<Page> pages = PagesOf(file);
  for (const Page& page : pages) {
    if (page.offset != pageOffset) continue;
    std::vector<uint8_t> bytes(page.bytes.begin(), page.bytes.end());
    StampOggPageChecksum(bytes);
    file.replace(pageOffset, bytes.size(), std::string(bytes.begin(), bytes.end()));
  }
  return file;
}

// The file with a comment of `bytes` bytes added to its comment packet, the header pages laid
// out anew and the audio pages renumbered after them.
std::string WithLongComment(const std::string& file, size_t bytes) {
  const std::vector<Page> pages = PagesOf(file);
  const auto packets = PacketsOf(file);
  VorbisComments comments = *ParseVorbisComments(Bytes(packets[1].first));
  comments.comments.push_back("COMMENT=" + std::string(bytes, 'c'));
  const std::vector<std::vector<uint8_t>> headers{
      RenderVorbisComments(comments),
      std::vector<uint8_t>(packets[2].first.begin(), packets[2].first.end())};
  std::string out = pages[0].bytes;
  uint32_t sequence = 1;
  for (const std::vector<uint8_t>& page : PaginateOggPackets(headers, pages[1].header)) {
    out.append(page.begin(), page.end());
    ++sequence;
  }
  for (size_t i = 2; i < pages.size(); ++i) {
    std::vector<uint8_t> page(pages[i].bytes.begin(), pages[i].bytes.end());
    RenumberOggPage(page, sequence++);
    out.append(page.begin(), page.end());
  }
  return out;
}

// Broken or unwritable files: the error box, the file closed and as it was, no crash.
TEST_F(OggCommentWriterTest, BadFilesAreRefusedAndLeftAsTheyWere) {
  const std::string ogg = test::ReadFixture("ogg/oggenc_tags.ogg");
  const std::vector<Page> pages = PagesOf(ogg);
  const size_t commentPage = pages[1].offset;
  const size_t packet = commentPage + pages[1].header.Size();  // the comment packet
  const size_t vendorLength = LittleEndian32(Bytes(ogg).subspan(packet + 7));
  const size_t count = packet + 11 + vendorLength;
  struct Case {
    const char* what;
    std::string bytes;
    const Edit* edit;
    platform::Access access;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"a comment page whose checksum is wrong", WithBytes(ogg, commentPage + 22, "\x01"),
       &kShorter, platform::Access::ReadWrite,
       {"Error 2050: Error - Damaged Ogg Page (Checksum Mismatch)!"}},
      {"a lacing that runs past the file", WithBytes(ogg, commentPage + 26, "\xFF"), &kShorter,
       platform::Access::ReadWrite, {"Error 2049: Error Reading Ogg File!"}},
      {"a page that goes on with no packet left open",
       Restamped(WithBytes(ogg, commentPage + 5, "\x01"), commentPage), &kShorter,
       platform::Access::ReadWrite, {"Error 2052: Error - Damaged Vorbis Comment Header!"}},
      {"a comment count of 4 billion", Restamped(WithLittleEndian32(ogg, count, 4000000000u),
                                                  commentPage),
       &kShorter, platform::Access::ReadWrite,
       {"Error 2014: Too Many Comments contained in Ogg File!"}},
      {"a comment length past the packet",
       Restamped(WithLittleEndian32(ogg, count + 4, 0x7FFFFFFF), commentPage), &kShorter,
       platform::Access::ReadWrite, {"Error 2052: Error - Damaged Vorbis Comment Header!"}},
      {"a comment header beyond what is edited in memory",
       WithLongComment(ogg, kMaxOggHeaderBytes), &kShorter, platform::Access::ReadWrite,
       {"Error 2013: Couldn't Allocate Page Buffer!"}},
      {"50 comments", test::ReadFixture("ogg/writer_50_comments.ogg"), &kShorter,
       platform::Access::ReadWrite, {"Error 2014: Too Many Comments contained in Ogg File!"}},
      {"a file cut inside its comment page", ogg.substr(0, packet + 100), &kShorter,
       platform::Access::ReadWrite, {"Error 2049: Error Reading Ogg File!"}},
      {"a file cut after its identification page", ogg.substr(0, commentPage), &kShorter,
       platform::Access::ReadWrite, {"Error 2053: Error - No Vorbis Comment Header in Ogg File!"}},
      {"no Ogg file at all", std::string(5000, 'x'), &kShorter, platform::Access::ReadWrite,
       {"Error 2053: Error - No Vorbis Comment Header in Ogg File!"}},
      {"a file that cannot be written", ogg, &kShorter, platform::Access::Read,
       {"Error 1094: Error Writing file!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ClearMessageLog();
    platform::ScriptMessageAnswer(tag_write_test::kRewriteQuestion, platform::kIdOk);
    test::WriteDeviceFile(kSong, c.bytes);
    platform::File file = OpenSong(kSong, c.access);
    ASSERT_TRUE(file.IsOpen());
    TagUpdateFlags flags;
    EXPECT_EQ(UpdateOggComments(file, c.bytes.size(), SongOf(*c.edit, kSong), true, flags),
              FormatUpdateResult::Aborted);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(test::LoggedMessages(), c.messages);
    EXPECT_TRUE(test::ReadDeviceFile(kSong) == c.bytes);
    EXPECT_EQ(test::ListDevice(u"\\Music\\*"), std::vector<std::string>{"song.ogg"});
  }
}

// A damaged audio page after a header laid out anew is renumbered with its checksum as wrong
// as it was: the edit goes through, and the damage stays for a reader to see.
TEST_F(OggCommentWriterTest, ADamagedLaterPageStaysDamagedWhenRenumbered) {
  std::string picture = test::ReadFixture("ogg/writer_picture.ogg");
  const size_t lastAudio = PagesOf(picture).back().offset;
  picture[lastAudio + 100] ^= 0x55;
  test::WriteDeviceFile(kSong, picture);
  const auto run = RunUpdate(UpdateOggComments, SongOf(kLonger, kSong), false);
  EXPECT_EQ(run.result, FormatUpdateResult::Continue);
  ExpectReadBack(kLonger);
  const std::vector<Page> pages = PagesOf(test::ReadDeviceFile(kSong));
  ASSERT_EQ(pages.size(), 4u);  // three header pages became one
  EXPECT_EQ(pages[2].header.sequence, 2u);
  EXPECT_EQ(OggPageChecksum(Bytes(pages[2].bytes)), pages[2].header.checksum);
  EXPECT_EQ(pages[3].header.sequence, 3u);
  EXPECT_NE(OggPageChecksum(Bytes(pages[3].bytes)), pages[3].header.checksum);
}

// The file shrank since it was sized: the writer goes by its size now.
TEST_F(OggCommentWriterTest, AFileThatShrankSinceItWasSizedIsRefused) {
  const std::string noise = test::ReadFixture("ogg/writer_noise.ogg");
  const std::string cut = noise.substr(0, PagesOf(noise)[1].offset + 50);
  test::WriteDeviceFile(kSong, cut);
  platform::File file = OpenSong(kSong);
  TagUpdateFlags flags;
  EXPECT_EQ(UpdateOggComments(file, noise.size(), SongOf(kLonger, kSong), true, flags),
            FormatUpdateResult::Aborted);
  EXPECT_EQ(test::LoggedMessages(), std::vector<std::string>{"Error 2049: Error Reading Ogg File!"});
  EXPECT_TRUE(test::ReadDeviceFile(kSong) == cut);
}

}  // namespace
