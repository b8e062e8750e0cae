// The MP3 tag writer on copies of real song files: each edit is read back by our reader and,
// where they are installed, by mutagen and ffprobe; the audio between the ID3v2 tag and the
// ID3v1 record is compared byte for byte before and after.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/id3.h"
#include "platform/ui/ui_model.h"
#include "resources/program_resources.h"
#include "scan/mp3_tags.h"
#include "scan/tags_test_support.h"
#include "tags/mp3_tag_writer.h"
#include "tags/tag_writer_test_support.h"

namespace {

using tag_write_test::Bytes;
using tag_write_test::Edit;
using tag_write_test::TagWriterTest;

constexpr std::u16string_view kSong = u"\\Music\\song.mp3";

// Values beyond U+00FF in every text.
const Edit kEdit{"Ωmega Ünïcode 東京", "Кино", "Ágætis byrjun ☃", 17, 9};

// Where the ID3v2 tag of a file ends (0 without one).
uint64_t Id3v2End(const std::string& file) {
  const std::optional<Id3v2Header> header = ParseId3v2Header(Bytes(file));
  if (!header) return 0;
  return header->TagEnd() + ((header->flags & kId3Footer) && header->major == 4 ? 10 : 0);
}

bool HasId3v1(const std::string& file) {
  return file.size() >= kId3v1Size && IsId3v1Tag(Bytes(file).last(kId3v1Size));
}

// The audio: the bytes between the ID3v2 tag and the ID3v1 record.
std::string Audio(const std::string& file) {
  const uint64_t start = Id3v2End(file);
  const uint64_t end = file.size() - (HasId3v1(file) ? kId3v1Size : 0);
  return start <= end ? file.substr(start, end - start) : std::string();
}

std::optional<Id3v1Tag> Id3v1Of(const std::string& file) {
  if (file.size() < kId3v1Size) return std::nullopt;
  return ParseId3v1Tag(Bytes(file).last(kId3v1Size));
}

// The first frame `id` met by walking the file's tag: its header and content.
struct FoundFrame {
  Id3FrameHeader header;
  std::string content;
};
std::optional<FoundFrame> WalkToFrame(const std::string& file, std::string_view id) {
  const std::optional<Id3v2Header> header = ParseId3v2Header(Bytes(file));
  if (!header) return std::nullopt;
  ByteWindow window(Bytes(file));
  Id3FrameWalk walk(window, header->major, kId3v2HeaderSize, header->TagEnd());
  std::optional<Id3Frame> frame;
  while (walk.Next(frame) && frame) {
    if (frame->header.id == id) {
      const uint64_t start = frame->offset + Id3FrameHeaderSize(header->major);
      return FoundFrame{frame->header, file.substr(start, frame->end - start)};
    }
  }
  return std::nullopt;
}

// mutagen's reading of the five frames (it reads the genre "(17)Rock" as Rock), "TIT2=..." one a line in this order.
std::string MutagenFrames(const std::string& hostPath) {
  const std::string script =
      "import sys\nfrom mutagen.id3 import ID3\nt = ID3(sys.argv[1])\n"
      "for k in ('TIT2', 'TPE1', 'TALB', 'TCON', 'TRCK'):\n"
      "    print(k + '=' + (t[k].text[0] if k in t else ''))\n";
  return tag_write_test::RunPythonOn(script, hostPath);
}

std::string ExpectedMutagenFrames(const Edit& edit) {
  return "TIT2=" + edit.title + "\nTPE1=" + edit.artist + "\nTALB=" + edit.album +
         "\nTCON=Rock\nTRCK=" +
         (edit.track < 0 ? "" : std::to_string(edit.track)) + "\n";
}

std::string FfprobeTags(const std::string& hostPath) {
  return tag_write_test::RunTool(
             "ffprobe -v error -show_entries format_tags=title,artist,album,track "
             "-of default=noprint_wrappers=1 " +
             tag_write_test::Quoted(hostPath))
      .out;
}

// The ID3v1 text field for a UTF-8 text: cut within 30 bytes at a character boundary.
std::string Id3v1Text(const std::string& utf8) {
  size_t cut = std::min<size_t>(utf8.size(), kId3v1TextWidth);
  while (cut < utf8.size() && cut > 0 && (uint8_t(utf8[cut]) & 0xC0) == 0x80) --cut;
  return utf8.substr(0, cut);
}

class Mp3TagWriterTest : public TagWriterTest {
 protected:
  std::string EditFixture(const char* fixture, const Edit& edit) {
    return TagWriterTest::EditFixture(UpdateMp3Tags, fixture, edit, kSong);
  }

  void ExpectReadBack(const Edit& edit) {
    TagWriterTest::ExpectReadBack(ReadMp3Tags, kSong, edit, edit.track);
  }

  void ExpectOthersAgree(const Edit& edit, bool withId3v2) {
    const std::string host = test::HostPath(kSong).string();
    if (withId3v2 && tag_write_test::HaveMutagen()) {
      EXPECT_EQ(MutagenFrames(host), ExpectedMutagenFrames(edit));
    }
    if (tag_write_test::HaveFfprobe()) {
      const std::string tags = FfprobeTags(host);
      for (const std::string& line :
           {"TAG:title=" + (withId3v2 ? edit.title : Id3v1Text(edit.title)),
            "TAG:artist=" + (withId3v2 ? edit.artist : Id3v1Text(edit.artist))}) {
        EXPECT_NE(tags.find(line), std::string::npos) << line << " in\n" << tags;
      }
    }
  }
};

struct PathCase {
  const char* fixture;
  bool grows;  // the tag grows through a rewrite of the file
};

// Every way a tag is found: in place in padding (encodings 0 to 3), a missing frame appended,
// a tag without (enough) padding enlarged, ID3v2.2, unsynchronisation, an extended header,
// plain ID3v2.4 sizes, a picture ahead of the text frames, ID3v1 only, no tag at all.
const PathCase kPaths[] = {
    {"mp3/mutagen_id3v23_latin1.mp3", false},     {"mp3/mutagen_id3v23_utf16.mp3", false},
    {"mp3/mutagen_id3v24_utf16be.mp3", false},
    {"mp3/mutagen_id3v24_utf8.mp3", false},       {"mp3/mutagen_custom_genre_v1_album.mp3", false},
    {"mp3/lame_padded_v1_comment.mp3", false},    {"mp3/ext_header_v23.mp3", false},
    {"mp3/lame_id3v23.mp3", true},                {"mp3/lame_id3v23_utf16.mp3", true},
    {"mp3/lame_both_no_track.mp3", true},         {"mp3/id3v22.mp3", true},
    {"mp3/unsync_v23.mp3", true},                 {"mp3/id3v24_plain_sizes.mp3", true},
    {"mp3/apic_first.mp3", true},                 {"mp3/frame300.mp3", true},
    {"mp3/utf16_bigendian_bom.mp3", true},        {"mp3/lame_id3v1.mp3", false},
    {"mp3/lame_notag.mp3", false},
};

TEST_F(Mp3TagWriterTest, EveryPathTakesTheEditAndKeepsTheAudio) {
  for (const PathCase& c : kPaths) {
    SCOPED_TRACE(c.fixture);
    platform::ClearMessageLog();
    const std::string before = test::ReadFixture(c.fixture);
    const std::string after = EditFixture(c.fixture, kEdit);

    EXPECT_EQ(AskedToRewrite(), c.grows);
    EXPECT_EQ(Audio(after), Audio(before));
    const uint64_t growth = Id3v2End(after) - Id3v2End(before);
    EXPECT_EQ(growth % kId3TagGrowthStep, 0u);
    EXPECT_EQ(growth > 0, c.grows);
    EXPECT_EQ(after.size(), before.size() + growth + (HasId3v1(before) ? 0 : kId3v1Size));
    ExpectReadBack(kEdit);

    const std::optional<Id3v1Tag> v1 = Id3v1Of(after);
    ASSERT_TRUE(v1);
    EXPECT_EQ(v1->title, Id3v1Text(kEdit.title));
    EXPECT_EQ(v1->artist, Id3v1Text(kEdit.artist));
    EXPECT_EQ(v1->album, Id3v1Text(kEdit.album));
    EXPECT_EQ(v1->genre, kEdit.genre);
    EXPECT_EQ(v1->track, kEdit.track);
    const std::optional<Id3v1Tag> old = Id3v1Of(before);
    EXPECT_EQ(v1->year, old ? old->year : "");
    EXPECT_EQ(v1->comment, old ? old->comment : "");

    const std::optional<Id3v2Header> header = ParseId3v2Header(Bytes(after));
    if (header) {
      EXPECT_EQ(header->flags & (kId3Unsynchronised | kId3ExtendedHeader), 0);
    }
    ExpectOthersAgree(kEdit, header.has_value());
  }
}

TEST_F(Mp3TagWriterTest, YearAndCommentOfTheOldId3v1RecordAreKept) {
  const std::string after = EditFixture("mp3/lame_padded_v1_comment.mp3", kEdit);
  const std::optional<Id3v1Tag> v1 = Id3v1Of(after);
  ASSERT_TRUE(v1);
  EXPECT_EQ(v1->year, "1999");
  EXPECT_EQ(v1->comment, "Kept comment");
}

// Encoding 0 holds ISO-8859-1 bytes; a text beyond it (or one whose bytes would read as
// another text) makes the frame UTF-16; found frames of other encodings keep theirs.
TEST_F(Mp3TagWriterTest, FramesKeepOrChangeTheirEncodingByTheText) {
  struct Case {
    const char* fixture;
    const char* title;
    uint8_t encoding;
    std::string content;  // after the encoding byte
  };
  const Case cases[] = {
      {"mp3/mutagen_id3v23_latin1.mp3", "Björk", 0, "Bj\xF6rk"},
      {"mp3/mutagen_id3v23_latin1.mp3", "Ωmega", 1,
       std::string("\xFF\xFE\xA9\x03m\0e\0g\0a\0\0\0", 14)},
      {"mp3/mutagen_id3v23_latin1.mp3", "Ã¶", 1, std::string("\xFF\xFE\xC3\0\xB6\0\0\0", 8)},
      {"mp3/lame_id3v23.mp3", "Björk", 1, std::string("\xFF\xFE" "B\0j\0\xF6\0r\0k\0", 12)},
      {"mp3/mutagen_id3v24_utf8.mp3", "Ωmega", 3, "\xCE\xA9mega"},
      {"mp3/mutagen_id3v24_utf16be.mp3", "Ωmega", 2, std::string("\x03\xA9\0m\0e\0g\0a\0\0", 12)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " " + c.title);
    Edit edit = kEdit;
    edit.title = c.title;
    const std::string after = EditFixture(c.fixture, edit);
    ExpectReadBack(edit);
    const std::optional<FoundFrame> frame = WalkToFrame(after, "TIT2");
    ASSERT_TRUE(frame);
    ASSERT_FALSE(frame->content.empty());
    EXPECT_EQ(uint8_t(frame->content[0]), c.encoding);
    // A text shorter than the old one keeps the frame's size: zero bytes follow it.
    std::string text = frame->content.substr(1);
    text.erase(text.find_last_not_of('\0') + 1);
    std::string expected = c.content;
    expected.erase(expected.find_last_not_of('\0') + 1);
    EXPECT_EQ(text, expected);
  }
}

// A shorter text is written where the old one stood, the frame keeping its size: only the
// frame's bytes change, the file's length does not.
TEST_F(Mp3TagWriterTest, AShorterTextChangesOnlyItsFrame) {
  const std::string before = test::ReadFixture("mp3/mutagen_id3v23_utf16.mp3");
  Edit edit = kEdit;
  edit.title = "Z";
  const auto oldTitle = WalkToFrame(before, "TIT2");
  // Everything but the title stays: the old values of the fixture.
  test::CopyFixture("mp3/mutagen_id3v23_utf16.mp3", kSong);
  SongRecord song = SongOf(edit, kSong);
  song.ArtistIndex = FindOrAddArtist(u"Ünïcode");
  song.AlbumIndex = FindOrAddAlbum(u"Λ Album", song.ArtistIndex);
  song.GenreIndex = FindOrAddGenre(u"Shoegaze Revival");
  song.TrackNumber = 11;
  song.TrackText = u"11";
  const auto run = RunUpdate(UpdateMp3Tags, song);
  EXPECT_TRUE(run.flags.UpdateOk && run.flags.IoOk);
  const std::string after = test::ReadDeviceFile(kSong);
  ASSERT_EQ(after.size(), before.size() + kId3v1Size);
  const auto newTitle = WalkToFrame(after, "TIT2");
  ASSERT_TRUE(oldTitle && newTitle);
  EXPECT_EQ(newTitle->header.size, oldTitle->header.size);
  EXPECT_EQ(newTitle->content.substr(0, 7), std::string("\x01\xFF\xFEZ\0\0\0", 7));
  // The bytes that differ lie inside the title frame (and the genre frame, whose text gains
  // its number).
  size_t first = 0;
  while (first < before.size() && before[first] == after[first]) ++first;
  EXPECT_EQ(first, before.find("TIT2") + 10 + 5);
  EXPECT_EQ(after.substr(Id3v2End(after), before.size() - Id3v2End(before)),
            before.substr(Id3v2End(before)));
}

// Frames that need more room than one step grow the tag by as many steps as they need, and
// the whole texts are kept.
TEST_F(Mp3TagWriterTest, LongTextsGrowTheTagBySeveralSteps) {
  std::string longText;
  for (int i = 0; i < 127; ++i) longText += "Ж";
  const Edit edit{longText, longText, longText, 17, 9};
  const std::string before = test::ReadFixture("mp3/lame_id3v23.mp3");
  const std::string after = EditFixture("mp3/lame_id3v23.mp3", edit);
  EXPECT_EQ(Id3v2End(after) - Id3v2End(before), 2 * kId3TagGrowthStep);
  EXPECT_EQ(Audio(after), Audio(before));
  ExpectReadBack(edit);
  ExpectOthersAgree(edit, true);
  // ID3v1: 15 two-byte characters fill the 30 bytes exactly.
  EXPECT_EQ(Id3v1Of(after)->title, longText.substr(0, 30));
}

TEST_F(Mp3TagWriterTest, Id3v1TextsAreCutAtACharacterBoundary) {
  Edit edit = kEdit;
  edit.title = "a";
  for (int i = 0; i < 15; ++i) edit.title += "東";
  const std::string after = EditFixture("mp3/lame_id3v1.mp3", edit);
  const std::string record = after.substr(after.size() - kId3v1Size);
  EXPECT_EQ(record.substr(3, 30), "a東東東東東東東東東" + std::string(2, '\0'));
}

// Without a track nothing of it is written or looked for: the old TRCK frame and the old
// ID3v1 track byte stay; an appended ID3v1 record gets a blank there.
TEST_F(Mp3TagWriterTest, ASongWithoutTrackLeavesTheTrackAlone) {
  struct Case {
    const char* fixture;
    const char* oldTrackFrame;  // nullptr: none expected
    uint8_t trackByte;
  };
  const Case cases[] = {
      {"mp3/lame_id3v23.mp3", "7/12", 0x20},
      {"mp3/lame_padded_v1_comment.mp3", "4", 4},
      {"mp3/lame_notag.mp3", nullptr, 0x20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    Edit edit = kEdit;
    edit.track = -1;
    const std::string after = EditFixture(c.fixture, edit);
    const auto frame = WalkToFrame(after, "TRCK");
    EXPECT_EQ(frame.has_value(), c.oldTrackFrame != nullptr);
    if (frame && c.oldTrackFrame) {
      const auto text = DecodeId3Text(uint8_t(frame->content[0]), Bytes(frame->content).subspan(1));
      EXPECT_EQ(test::Printable(text.value_or(u"")), c.oldTrackFrame);
    }
    EXPECT_EQ(uint8_t(after[after.size() - 2]), c.trackByte);
  }
}

TEST_F(Mp3TagWriterTest, CancelAtTheRewriteQuestionLeavesTheFileAndClosesIt) {
  ExpectCancelLeavesTheFile(UpdateMp3Tags, "mp3/lame_id3v23.mp3", kEdit, kSong);
}

TEST_F(Mp3TagWriterTest, WithoutTheAskFlagTheTagGrowsUnasked) {
  test::CopyFixture("mp3/lame_id3v23.mp3", kSong);
  const auto run = RunUpdate(UpdateMp3Tags, SongOf(kEdit, kSong), false);
  EXPECT_TRUE(run.flags.UpdateOk && run.flags.IoOk);
  EXPECT_TRUE(platform::MessageLog().empty());
  ExpectReadBack(kEdit);
}

// The progress dialog shows each step; an enlargement shows the progress bar.
TEST_F(Mp3TagWriterTest, TheStatusLineFollowsTheSteps) {
  InstallProgramResources();
  test::CopyFixture("mp3/lame_id3v23.mp3", kSong);
  CreateTagProgressDialog(u"Second Song");
  ASSERT_NE(TagProgressDialog, 0u);
  RunUpdate(UpdateMp3Tags, SongOf(kEdit, kSong), false);
  EXPECT_EQ(platform::ItemText(TagProgressDialog, 1117), u"Writing ID2v1 Tags");
  EXPECT_TRUE(platform::IsWindowVisible(platform::DialogItem(TagProgressDialog, 1118)));
  EXPECT_EQ(platform::ProgressPosition(platform::DialogItem(TagProgressDialog, 1118)), 100);
}

// A fault at any step of the rewrite (creating the temporary file, each write, each read of
// the original, the flush to disk, the replace) leaves the original byte for byte, no temporary file behind,
// and the library its old values (both flags cleared).
TEST_F(Mp3TagWriterTest, AFailedRewriteLeavesTheOriginalAsItWas) {
  const std::string original = test::ReadFixture("mp3/lame_id3v23.mp3");
  struct Fault {
    platform::FileOperation operation;
    uint32_t error;
    const char* message;
  };
  const Fault faults[] = {
      {platform::FileOperation::Write, platform::kErrorDiskFull, "Error 5005: Error Writing file!"},
      {platform::FileOperation::Read, platform::kErrorReadFault, "Error 5006: Error Reading MP3 File!"},
      {platform::FileOperation::Flush, platform::kErrorDiskFull, "Error 5007: Error Writing file!"},
      {platform::FileOperation::Replace, platform::kErrorAccessDenied, "Error 5007: Error Writing file!"},
  };
  for (const Fault& fault : faults) {
    // Every occurrence of the operation in turn, until the update runs past the rewrite.
    for (uint32_t skip = 0;; ++skip) {
      SCOPED_TRACE(testing::Message() << fault.message << " at " << skip);
      const tag_write_test::FaultedRun run =
          RunWithFault(UpdateMp3Tags, "mp3/lame_id3v23.mp3", kEdit, kSong, true, fault.operation,
                       fault.error, skip);
      const std::vector<std::string>& messages = run.messages;
      const bool failed = std::find(messages.begin(), messages.end(), fault.message) != messages.end();
      if (!failed) {
        // The fault struck outside the rewrite (a read of the tag, or none at all).
        if (messages.size() == 1) break;  // only the question: the update ran to its end
        continue;
      }
      EXPECT_FALSE(run.flags.UpdateOk || run.flags.IoOk);
      EXPECT_EQ(test::ReadDeviceFile(kSong), original);
      EXPECT_EQ(test::ListDevice(u"\\Music\\*"), std::vector<std::string>{"song.mp3"});
      ASSERT_LT(skip, 100u);
    }
  }
  // Creating the temporary file: the open after the song's own.
  const tag_write_test::FaultedRun run =
      RunWithFault(UpdateMp3Tags, "mp3/lame_id3v23.mp3", kEdit, kSong, false,
                   platform::FileOperation::Open, platform::kErrorAccessDenied);
  EXPECT_EQ(run.messages, std::vector<std::string>{"Error 5003: Error Writing file!"});
  EXPECT_EQ(test::ReadDeviceFile(kSong), original);
}

// An edit is written in place only when every byte it changes lies in one aligned 4 KiB block
// of the file; one that reaches two blocks (the ID3v2 frames and the ID3v1 record of a larger
// file), shifts bytes (a grown frame ahead of a cover) or appends the record goes through a
// copy of the file.
TEST_F(Mp3TagWriterTest, OnlyAChangeInsideOneBlockIsWrittenInPlace) {
  struct Case {
    const char* fixture;
    const char* title;
    bool throughCopy;
  };
  const Case cases[] = {
      {"mp3/lame_padded_v1_comment.mp3", "Short", false},  // 1850 bytes: one block
      {"mp3/mutagen_v23_cover_v1.mp3", "Old Title", true},  // tag in one block, record in another
      {"mp3/mutagen_v23_cover_v1.mp3", "New Title Much Longer", true},  // the cover shifts
      {"mp3/mutagen_id3v23_latin1.mp3", "Short", true},  // the record is appended
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " " + c.title);
    Edit edit = kEdit;
    edit.title = c.title;
    std::string after;
    EXPECT_EQ(EditedThroughCopy(UpdateMp3Tags, c.fixture, edit, kSong, after), c.throughCopy);
    EXPECT_EQ(Audio(after), Audio(test::ReadFixture(c.fixture)));
    ExpectReadBack(edit);
    ExpectOthersAgree(edit, true);
  }
}

// A fault at any step leaves the old file or the new one, never a part of the edit, and no
// temporary file: a growth, a shift inside the padding, an ID3v1 record appended on a full disk.
TEST_F(Mp3TagWriterTest, EveryWriteIsAllOrNothingUnderFaults) {
  for (const char* fixture : {"mp3/lame_id3v23.mp3", "mp3/mutagen_v23_cover_v1.mp3",
                              "mp3/mutagen_id3v23_latin1.mp3"}) {
    ExpectAllOrNothingUnderFaults(UpdateMp3Tags, fixture, kEdit, kSong);
  }
}

// mutagen's reading of the five frames with every value of each: "TIT2=['T']" a line.
std::string MutagenValueLists(const std::string& hostPath) {
  const std::string script =
      "import sys\nfrom mutagen.id3 import ID3\nt = ID3(sys.argv[1])\n"
      "for k in ('TIT2', 'TPE1', 'TALB', 'TCON', 'TRCK'):\n"
      "    print(k + '=' + repr([str(v) for v in t[k].text] if k in t else []))\n";
  return tag_write_test::RunPythonOn(script, hostPath);
}

// The whole frame `id` (header and content) as the file holds it.
std::string FrameBytes(const std::string& file, std::string_view id) {
  const std::optional<FoundFrame> frame = WalkToFrame(file, id);
  if (!frame) return "<none>";
  const size_t at = file.find(frame->content) - Id3FrameHeaderSize(file[3]);
  return file.substr(at, Id3FrameHeaderSize(file[3]) + frame->content.size());
}

// The size of a text frame holding an ASCII text alone: the encoding byte, then the text (UTF-16
// with its byte-order mark and terminator).
uint32_t TextFrameSize(uint8_t encoding, const std::string& ascii) {
  const auto size = static_cast<uint32_t>(ascii.size());
  return encoding == kId3Utf16 ? 3 + 2 * (size + 1) : 1 + size;
}

// An edit changes what it changes and nothing else: the fields whose values stay (a track
// total in TRCK, a genre by name) keep their frames byte for byte, and so does every other
// frame; a shortened ID3v2.4 text frame takes its new size (readers split v2.4 texts at zero
// bytes), the padding taking the difference; v2.3 keeps the frame's size with zero bytes,
// which its readers drop. Judged by mutagen and TagLib, the audio by ffmpeg.
TEST_F(Mp3TagWriterTest, AnEditChangesOnlyWhatItChanges) {
  // The fixtures' values, but for the title.
  const Edit longer{"A New Title Much Longer", "Old Artist", "Old Album", 17, 1};
  const Edit shorter{"T", "Old Artist", "Old Album", 17, 1};
  struct Case {
    const char* fixture;
    const Edit* edit;
    std::vector<std::string> kept;  // frames left byte for byte
    std::string mutagen;            // its lines for TIT2 and TRCK
    const char* taglibTitle;
  };
  const std::vector<std::string> allButTitle{"TPE1", "TALB", "TCON", "TRCK", "COMM", "APIC"};
  const Case cases[] = {
      {"mp3/mutagen_v23_cover_v1.mp3", &longer, allButTitle,
       "TIT2=['A New Title Much Longer']", "['A New Title Much Longer']"},
      {"mp3/mutagen_v23_cover_v1.mp3", &shorter, allButTitle, "TIT2=['T']", "['T']"},
      {"mp3/mutagen_v24_cover_v1.mp3", &longer, allButTitle,
       "TIT2=['A New Title Much Longer']", "['A New Title Much Longer']"},
      {"mp3/mutagen_v24_cover_v1.mp3", &shorter, allButTitle, "TIT2=['T']", "['T']"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " " + c.edit->title);
    const std::string before = test::ReadFixture(c.fixture);
    const std::string after = EditFixture(c.fixture, *c.edit);
    for (const std::string& id : c.kept) {
      EXPECT_EQ(FrameBytes(after, id), FrameBytes(before, id)) << id;
    }
    const auto title = WalkToFrame(after, "TIT2");
    ASSERT_TRUE(title);
    const bool v24 = before[3] == 4;
    if (v24 || c.edit == &longer) {
      EXPECT_EQ(title->header.size, TextFrameSize(uint8_t(title->content[0]), c.edit->title));
    } else {
      EXPECT_EQ(title->header.size, WalkToFrame(before, "TIT2")->header.size);
    }
    // The tag keeps its size: the padding takes what the title gives up or needs.
    EXPECT_EQ(Id3v2End(after), Id3v2End(before));
    EXPECT_EQ(Audio(after), Audio(before));
    ExpectReadBack(*c.edit);
    const std::string host = test::HostPath(kSong).string();
    if (tag_write_test::HaveMutagen()) {
      const std::string lines = MutagenValueLists(host);
      for (const std::string& line : {c.mutagen, std::string("TRCK=['1/5']"),
                                      std::string("TCON=['Rock']")}) {
        EXPECT_NE(lines.find(line + "\n"), std::string::npos) << line << " in\n" << lines;
      }
    }
    if (tag_write_test::HaveTaglib()) {
      const std::string lines = tag_write_test::TaglibTags(host);
      EXPECT_NE(lines.find(std::string("TITLE=") + c.taglibTitle), std::string::npos) << lines;
      EXPECT_NE(lines.find("TRACKNUMBER=['1/5']"), std::string::npos) << lines;
    }
    tag_write_test::ExpectSameAudioStream(before, kSong);
  }
}

// ID3v1 readers find a track byte where byte 125 is zero and byte 126 is not: a song without a
// track gets blanks there (none for mutagen, TagLib, ffprobe), track 32 its own byte. Our own
// reader reads each back as it was written.
TEST_F(Mp3TagWriterTest, Id3v1TrackAsOtherReadersSeeIt) {
  struct Case {
    int32_t track;
    const char* mutagen;  // its TRCK of the ID3v1 record
    const char* ffprobeTrack;
  };
  const Case cases[] = {{-1, "[]", ""}, {32, "['32']", "32"}, {9, "['9']", "9"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.track);
    Edit edit = kEdit;
    edit.track = c.track;
    const std::string after = EditFixture("mp3/lame_notag.mp3", edit);
    const std::string record = after.substr(after.size() - kId3v1Size);
    if (c.track < 0) {
      EXPECT_EQ(record.substr(125, 2), "  ");
    } else {
      EXPECT_EQ(record.substr(125, 2), std::string(1, '\0') + char(c.track));
    }
    EXPECT_EQ(tags_test::ReadDeviceSong(ReadMp3Tags, kSong).song.trackNumber, c.track);
    const std::string host = test::HostPath(kSong).string();
    if (tag_write_test::HaveMutagen()) {
      EXPECT_NE(MutagenValueLists(host).find(std::string("TRCK=") + c.mutagen + "\n"),
                std::string::npos)
          << MutagenValueLists(host);
    }
    if (tag_write_test::HaveTaglib()) {
      const std::string taglib = tag_write_test::TaglibTags(host);
      EXPECT_NE(taglib.find(std::string("TRACKNUMBER=") +
                            (c.track < 0 ? "[]" : "['" + std::to_string(c.track) + "']")),
                std::string::npos)
          << taglib;
    }
    if (tag_write_test::HaveFfprobe()) {
      const std::string tags = FfprobeTags(host);
      const size_t at = tags.find("TAG:track=");
      EXPECT_EQ(at == std::string::npos ? "" : tags.substr(at + 10, tags.find('\n', at) - at - 10),
                c.ffprobeTrack)
          << tags;
    }
  }
}

std::string WithByte(std::string bytes, size_t at, char value) {
  bytes[at] = value;
  return bytes;
}

std::string WithBytes(std::string bytes, size_t at, std::string_view value) {
  bytes.replace(at, value.size(), value);
  return bytes;
}

// Broken or unwritable files: the error box, the file as it was, no crash.
TEST_F(Mp3TagWriterTest, BadFilesAreLeftAsTheyWere) {
  const std::string v23 = test::ReadFixture("mp3/lame_id3v23.mp3");
  const size_t title = v23.find("TIT2");
  const std::string padded = test::ReadFixture("mp3/lame_padded_v1_comment.mp3");
  const std::string extended = test::ReadFixture("mp3/ext_header_v23.mp3");
  const std::string v24 = test::ReadFixture("mp3/mutagen_v24_cover_v1.mp3");
  // An ID3v2.4 tag with bytes behind its one frame that are neither padding nor a frame.
  const std::string v24Body = std::string("TIT2\0\0\0\x06\0\0\x03Plain", 16) +
                              std::string(10, '\xFF') + std::string(100, '\0');
  const std::string v24Garbage = std::string("ID3\x04\0\0\0\0\0", 9) +
                                 char(v24Body.size()) + v24Body +
                                 test::ReadFixture("mp3/lame_notag.mp3");
  struct Case {
    const char* what;
    std::string bytes;
    platform::Access access;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"a frame size past the tag", WithByte(v23, title + 4, '\x7F'),
       platform::Access::ReadWrite, {"Error 2001: Error Reading MP3 File!"}},
      {"a tag size past the file", WithByte(v23, 6, '\x7F'), platform::Access::ReadWrite,
       {"Error 2001: Error Reading MP3 File!"}},
      {"a file cut inside its tag", v23.substr(0, 100), platform::Access::ReadWrite,
       {"Error 2001: Error Reading MP3 File!"}},
      {"an ID3v2.4 tag with other bytes behind its frames", v24Garbage,
       platform::Access::ReadWrite, {"Error 2001: Error Reading MP3 File!"}},
      {"an ID3v2.3 extended header past the tag", WithBytes(extended, 10, "\xFF\xFF\xFF\xF0"),
       platform::Access::ReadWrite, {"Error 2001: Error Reading MP3 File!"}},
      {"an ID3v2.4 extended header past the tag",
       WithBytes(WithByte(v24, 5, char(v24[5] | kId3ExtendedHeader)), 10, "\x7F\x7F\x7F\x7F"),
       platform::Access::ReadWrite, {"Error 2001: Error Reading MP3 File!"}},
      // Tag and record lie in one block, so they are written in place, in one write.
      {"a file that cannot be written", padded, platform::Access::Read,
       {"Error 1094: Error Writing file!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ClearMessageLog();
    test::WriteDeviceFile(kSong, c.bytes);
    const auto run = RunUpdate(UpdateMp3Tags, SongOf(kEdit, kSong), true, c.access);
    EXPECT_EQ(run.result, FormatUpdateResult::Continue);
    EXPECT_FALSE(run.flags.UpdateOk || run.flags.IoOk);
    EXPECT_EQ(test::LoggedMessages(), c.messages);
    EXPECT_EQ(test::ReadDeviceFile(kSong), c.bytes);
  }
}

// Tiny files are no tag: the record is appended.
TEST_F(Mp3TagWriterTest, AFileShorterThanARecordGetsItAppended) {
  test::WriteDeviceFile(kSong, "ID3\x03");
  const auto run = RunUpdate(UpdateMp3Tags, SongOf(kEdit, kSong));
  EXPECT_TRUE(run.flags.UpdateOk && run.flags.IoOk);
  const std::string after = test::ReadDeviceFile(kSong);
  ASSERT_EQ(after.size(), 4 + kId3v1Size);
  EXPECT_EQ(after.substr(0, 4), "ID3\x03");
  EXPECT_EQ(Id3v1Of(after)->title, Id3v1Text(kEdit.title));
}

}  // namespace
