// The WMA tag writer on copies of real song files (ffmpeg's and mutagen's): each edit is read
// back by our reader and, where they are installed, by mutagen and ffprobe; the Data Object
// behind the header is compared byte for byte before and after.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/asf.h"
#include "formats/byte_order.h"
#include "formats/byte_window.h"
#include "formats/tag_text.h"
#include "library/scan_progress.h"
#include "platform/ui/ui_headless.h"
#include "platform/ui/ui_model.h"
#include "resources/program_resources.h"
#include "scan/tags_test_support.h"
#include "scan/wma_tags.h"
#include "tags/tag_writer_test_support.h"
#include "tags/wma_tag_writer.h"

namespace {

using tag_write_test::Bytes;
using tag_write_test::Edit;
using tag_write_test::TagWriterTest;

constexpr std::u16string_view kSong = u"\\Music\\song.wma";

// Values beyond U+00FF in every text.
const Edit kEdit{"Ωmega Ünïcode 東京", "Кино", "Ágætis byrjun ☃", 17, 9};

// ---- the file's header as the ASF module reads it ----

struct Layout {
  uint64_t headerSize = 0;
  uint32_t objectCount = 0;
  std::vector<AsfObject> objects;
  std::optional<AsfContentDescription> content;
  std::optional<std::vector<AsfDescriptor>> descriptors;
  std::optional<AsfHeaderExtension> extension;
  uint64_t paddingSize = 0;    // inside the Header Extension Object
  uint64_t storedFileSize = 0;  // in the File Properties Object
};

Layout LayoutOf(const std::string& file) {
  Layout layout;
  const auto bytes = Bytes(file);
  const std::optional<AsfHeaderObject> header = ParseAsfHeaderObject(bytes);
  if (!header) return layout;
  layout.headerSize = header->size;
  layout.objectCount = header->objectCount;
  ByteWindow window(bytes);
  AsfObjectWalk walk(window, kAsfHeaderObjectSize, header->size);
  std::optional<AsfObject> object;
  while (walk.Next(object) && object) {
    layout.objects.push_back(*object);
    const auto body = bytes.subspan(size_t(object->offset), size_t(object->end - object->offset));
    if (object->guid == kAsfContentDescription) layout.content = ParseAsfContentDescription(body);
    if (object->guid == kAsfExtendedContentDescription) {
      layout.descriptors = ParseAsfExtendedContentDescription(body);
    }
    if (object->guid == kAsfFileProperties) {
      layout.storedFileSize = LittleEndian64(body.subspan(40));
    }
    if (object->guid == kAsfHeaderExtension) {
      layout.extension = ParseAsfHeaderExtension(body);
      AsfObjectWalk inner(window, object->offset + kAsfHeaderExtensionSize, object->end);
      std::optional<AsfObject> nested;
      while (inner.Next(nested) && nested) {
        if (nested->guid == kAsfPadding) layout.paddingSize = nested->size;
      }
    }
  }
  return layout;
}

std::string ContentText(const Layout& layout, AsfContentField field) {
  if (!layout.content) return "<none>";
  return test::Printable(DecodeUtf16((*layout.content)[field], false));
}

const AsfDescriptor* Find(const Layout& layout, std::u16string_view name) {
  if (!layout.descriptors) return nullptr;
  for (const AsfDescriptor& d : *layout.descriptors) {
    if (d.name == name) return &d;
  }
  return nullptr;
}

// A descriptor's value as "text:12", "dword:12" or "-" when missing.
std::string ValueOf(const Layout& layout, std::u16string_view name) {
  const AsfDescriptor* d = Find(layout, name);
  if (d == nullptr) return "-";
  if (d->type == AsfValueType::String) {
    return "text:" + test::Printable(DecodeUtf16(d->value, false));
  }
  const std::optional<uint64_t> number = AsfNumberValue(d->type, d->value);
  return (d->type == AsfValueType::Dword ? "dword:" : "number:") +
         (number ? std::to_string(*number) : std::string("?"));
}

std::vector<std::string> NamesOf(const Layout& layout) {
  std::vector<std::string> names;
  if (layout.descriptors) {
    for (const AsfDescriptor& d : *layout.descriptors) names.push_back(test::Printable(d.name));
  }
  return names;
}

// Everything behind the header: the Data Object and any index.
std::string DataOf(const std::string& file) {
  return file.substr(std::min<size_t>(LayoutOf(file).headerSize, file.size()));
}

// ---- other programs ----

std::string MutagenTags(const std::string& hostPath) {
  const std::string script =
      "import sys\nfrom mutagen.asf import ASF\nt = ASF(sys.argv[1]).tags\n"
      "for k in ('Title', 'Author', 'WM/AlbumTitle', 'WM/Genre', 'WM/Track'):\n"
      "    print(k + '=' + (str(t[k][0]) if k in t else ''))\n";
  return tag_write_test::RunPythonOn(script, hostPath);
}

std::string ExpectedMutagenTags(const Edit& edit) {
  return "Title=" + edit.title + "\nAuthor=" + edit.artist + "\nWM/AlbumTitle=" + edit.album +
         "\nWM/Genre=Rock\nWM/Track=" + std::to_string(edit.track) + "\n";
}

std::string FfprobeTags(const std::string& hostPath) {
  return tag_write_test::RunTool(
             "ffprobe -v error -show_entries format_tags=title,artist,album,genre "
             "-of default=noprint_wrappers=1 " +
             tag_write_test::Quoted(hostPath))
      .out;
}

class WmaTagWriterTest : public TagWriterTest {
 protected:
  std::string EditFixture(const char* fixture, const Edit& edit) {
    return TagWriterTest::EditFixture(UpdateWmaTags, fixture, edit, kSong);
  }

  void ExpectReadBack(const Edit& edit) {
    TagWriterTest::ExpectReadBack(ReadWmaTags, kSong, edit, edit.track);
  }

  void ExpectOthersAgree(const Edit& edit) {
    const std::string host = test::HostPath(kSong).string();
    if (tag_write_test::HaveMutagen()) {
      EXPECT_EQ(MutagenTags(host), ExpectedMutagenTags(edit));
    }
    if (tag_write_test::HaveFfprobe()) {
      const std::string tags = FfprobeTags(host);
      for (const std::string& line : {"TAG:title=" + edit.title, "TAG:artist=" + edit.artist,
                                      "TAG:album=" + edit.album, std::string("TAG:genre=Rock")}) {
        EXPECT_NE(tags.find(line), std::string::npos) << line << " in\n" << tags;
      }
    }
  }
};

enum class Path { InPlace, IntoPadding, Rewrite };

struct PathCase {
  const char* fixture;
  Path path;
  bool genreKept = false;  // the file names the edit's genre already (by its WM/GenreID)
};

// Every way the header takes the edit: the padding inside the Header Extension Object ahead
// of the description objects and behind them; no padding there (ffmpeg's header, mutagen's
// top-level padding), description objects missing altogether, a large picture ahead of the
// texts, a title without its terminator.
const PathCase kPaths[] = {
    {"wma/padded_extension_first.wma", Path::IntoPadding},
    {"wma/padded_extension_last.wma", Path::IntoPadding},
    {"wma/ffmpeg_tags.wma", Path::Rewrite},
    {"wma/ffmpeg_no_tags.wma", Path::Rewrite},
    {"wma/mutagen_track_dword.wma", Path::Rewrite},
    {"wma/mutagen_track_text.wma", Path::Rewrite},
    {"wma/mutagen_genreid_only.wma", Path::Rewrite, true},
    {"wma/mutagen_picture_first.wma", Path::Rewrite},
    {"wma/unterminated_title.wma", Path::Rewrite},
};

TEST_F(WmaTagWriterTest, EveryPathTakesTheEditAndKeepsTheAudio) {
  for (const PathCase& c : kPaths) {
    SCOPED_TRACE(c.fixture);
    platform::ClearMessageLog();
    const std::string before = test::ReadFixture(c.fixture);
    const std::string after = EditFixture(c.fixture, kEdit);
    const Layout old = LayoutOf(before);
    const Layout now = LayoutOf(after);

    EXPECT_EQ(AskedToRewrite(), c.path == Path::Rewrite);
    EXPECT_EQ(DataOf(after), DataOf(before));
    EXPECT_EQ(now.objectCount, now.objects.size());
    EXPECT_EQ(now.objectCount, old.objectCount + (old.content ? 0 : 1) + (old.descriptors ? 0 : 1));
    ASSERT_TRUE(now.content && now.descriptors);
    EXPECT_EQ(ContentText(now, AsfContentField::Title), kEdit.title);
    EXPECT_EQ(ContentText(now, AsfContentField::Author), kEdit.artist);
    EXPECT_EQ(ValueOf(now, u"WM/Genre"), c.genreKept ? "-" : "text:Rock");
    EXPECT_EQ(ValueOf(now, u"WM/AlbumTitle"), "text:" + kEdit.album);
    EXPECT_EQ(Find(now, u"WM/GenreID") != nullptr, c.genreKept);
    // The file's size as stored follows the file where it did before.
    if (old.storedFileSize == before.size()) {
      EXPECT_EQ(now.storedFileSize, after.size());
    }

    const uint64_t growth = after.size() - before.size();
    if (c.path == Path::Rewrite) {
      EXPECT_GT(growth, 0u);
      EXPECT_EQ(now.headerSize, old.headerSize + growth);
    } else {
      EXPECT_EQ(growth, 0u);
      EXPECT_EQ(now.headerSize, old.headerSize);
      // The padding gave up exactly what the two objects grew by.
      const uint64_t objectsGrowth = old.extension->size - now.extension->size;
      EXPECT_GT(objectsGrowth, 0u);
      EXPECT_EQ(old.paddingSize - now.paddingSize, objectsGrowth);
      EXPECT_EQ(old.extension->dataSize - now.extension->dataSize, objectsGrowth);
      EXPECT_EQ(now.extension->dataSize, now.extension->size - kAsfHeaderExtensionSize);
    }
    ExpectReadBack(kEdit);
    if (!c.genreKept) ExpectOthersAgree(kEdit);
  }
}


// Values no longer than the old ones are written where the old ones stand: the file keeps its
// length, a shorter title keeps the title's length with zero bytes behind it, and only bytes
// of the two description objects change.
TEST_F(WmaTagWriterTest, AnEditThatFitsChangesOnlyTheDescriptionObjects) {
  const std::string before = test::ReadFixture("wma/mutagen_track_dword.wma");
  const Edit edit{"Ω", "Mu", "A", 17, 7};
  const std::string after = EditFixture("wma/mutagen_track_dword.wma", edit);
  EXPECT_FALSE(AskedToRewrite());
  ASSERT_EQ(after.size(), before.size());
  const Layout old = LayoutOf(before);
  const Layout now = LayoutOf(after);
  const auto& title = (*now.content)[AsfContentField::Title];
  EXPECT_EQ(title.size(), (*old.content)[AsfContentField::Title].size());
  EXPECT_EQ(std::string(title.begin(), title.end()),
            "\xA9\x03" + std::string(title.size() - 2, '\0'));
  EXPECT_EQ(ValueOf(now, u"WM/Track"), "dword:7");
  EXPECT_EQ(NamesOf(now), (std::vector<std::string>{"WM/AlbumTitle", "WM/Genre", "WM/NotUsed",
                                                     "WM/Track"}));
  size_t first = 0;
  while (before[first] == after[first]) ++first;
  size_t last = before.size();
  while (before[last - 1] == after[last - 1]) --last;
  const auto isDescription = [](const AsfObject& o) {
    return o.guid == kAsfContentDescription || o.guid == kAsfExtendedContentDescription;
  };
  const auto firstObject = std::find_if(old.objects.begin(), old.objects.end(), isDescription);
  const auto lastObject = std::find_if(old.objects.rbegin(), old.objects.rend(), isDescription);
  ASSERT_NE(firstObject, old.objects.end());
  EXPECT_GE(first, firstObject->offset);
  EXPECT_LE(last, lastObject->end);
  ExpectReadBack(edit);
  ExpectOthersAgree(edit);
}

// WM/Track keeps its type (a 32-bit number stays one, a text gets the new text); an existing
// WM/TrackNumber takes a new track too, and a track that stays leaves both as they are (the
// desktop player's files count WM/Track from 0, WM/TrackNumber from 1); a file without
// WM/Track gets a text one appended; without a track every track descriptor stays as it was.
// Where the genre changes, a WM/GenreID is renamed WM/NotUsed and a missing WM/Genre
// appended; a WM/GenreID that names the genre already stays.
TEST_F(WmaTagWriterTest, TrackAndGenreDescriptorsAfterTheEdit) {
  struct Case {
    const char* fixture;
    int32_t track;
    const char* wmTrack;
    const char* wmTrackNumber;
    std::vector<std::string> names;
    int32_t genre = 17;
  };
  const Case cases[] = {
      {"wma/mutagen_track_dword.wma", 9, "dword:9", "-",
       {"WM/AlbumTitle", "WM/Genre", "WM/NotUsed", "WM/Track"}},
      {"wma/mutagen_track_text.wma", 9, "text:9", "text:9",
       {"WM/AlbumTitle", "WM/Genre", "WM/Track", "WM/TrackNumber"}},
      {"wma/mutagen_genreid_only.wma", 9, "text:9", "dword:9",
       {"WM/AlbumTitle", "WM/GenreID", "WM/TrackNumber", "WM/Track"}},
      {"wma/mutagen_genreid_only.wma", 9, "text:9", "dword:9",
       {"WM/AlbumTitle", "WM/NotUsed", "WM/TrackNumber", "WM/Genre", "WM/Track"}, 8},
      {"wma/mutagen_track_both.wma", 4, "dword:4", "dword:5",
       {"WM/AlbumTitle", "WM/Genre", "WM/Track", "WM/TrackNumber"}},
      {"wma/mutagen_track_both.wma", 7, "dword:7", "dword:7",
       {"WM/AlbumTitle", "WM/Genre", "WM/Track", "WM/TrackNumber"}},
      {"wma/ffmpeg_tags.wma", 9, "text:9", "text:9",
       {"WM/TrackNumber", "title", "Author", "WM/AlbumTitle", "WM/Genre", "WM/Track"}},
      {"wma/padded_extension_first.wma", 21, "text:21", "dword:21",
       {"WM/AlbumTitle", "WM/Genre", "WM/NotUsed", "WM/Track", "WM/TrackNumber"}},
      {"wma/mutagen_track_text.wma", -1, "text:12", "text:13",
       {"WM/AlbumTitle", "WM/Genre", "WM/Track", "WM/TrackNumber"}},
      {"wma/ffmpeg_no_tags.wma", -1, "-", "-", {"WM/Genre", "WM/AlbumTitle"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fixture << " track " << c.track);
    Edit edit = kEdit;
    edit.track = c.track;
    edit.genre = c.genre;
    const Layout now = LayoutOf(EditFixture(c.fixture, edit));
    EXPECT_EQ(ValueOf(now, u"WM/Track"), c.wmTrack);
    EXPECT_EQ(ValueOf(now, u"WM/TrackNumber"), c.wmTrackNumber);
    EXPECT_EQ(NamesOf(now), c.names);
  }
}

// The raw bytes of a descriptor (name, type, value), "-" when missing.
std::string DescriptorBytes(const std::string& file, std::u16string_view name) {
  const Layout layout = LayoutOf(file);
  const AsfDescriptor* d = Find(layout, name);
  if (d == nullptr) return "-";
  return test::Printable(d->name) + "|" + std::to_string(int(d->type)) + "|" +
         std::string(d->value.begin(), d->value.end());
}

// A title edit of a file tagged the desktop player's way (WM/Track 4 counted from 0,
// WM/TrackNumber 5 from 1) changes the title alone: every other value stays byte for byte,
// and TagLib and ffprobe still show track 5. Judged by mutagen, TagLib and ffprobe, the audio
// by ffmpeg.
TEST_F(WmaTagWriterTest, ATitleEditChangesOnlyTheTitle) {
  const Edit edit{"A New Title", "Old Artist", "Old Album", 17, 4};
  const std::string before = test::ReadFixture("wma/mutagen_track_both.wma");
  const std::string after = EditFixture("wma/mutagen_track_both.wma", edit);
  for (const std::u16string_view name : {u"WM/AlbumTitle", u"WM/Genre", u"WM/Track",
                                         u"WM/TrackNumber"}) {
    EXPECT_EQ(DescriptorBytes(after, name), DescriptorBytes(before, name)) << test::Printable(name);
  }
  EXPECT_EQ((*LayoutOf(after).content)[AsfContentField::Author],
            (*LayoutOf(before).content)[AsfContentField::Author]);
  EXPECT_EQ(ContentText(LayoutOf(after), AsfContentField::Title), edit.title);
  EXPECT_EQ(DataOf(after), DataOf(before));
  ExpectReadBack(edit);
  const std::string host = test::HostPath(kSong).string();
  if (tag_write_test::HaveMutagen()) {
    const std::string script =
        "import sys\nfrom mutagen.asf import ASF\nt = ASF(sys.argv[1]).tags\n"
        "print(t['Title'][0], t['WM/Track'][0], t['WM/TrackNumber'][0])\n";
    EXPECT_EQ(tag_write_test::RunPythonOn(script, host), "A New Title 4 5\n");
  }
  if (tag_write_test::HaveTaglib()) {
    const std::string taglib = tag_write_test::TaglibTags(host);
    EXPECT_NE(taglib.find("TITLE=['A New Title']"), std::string::npos) << taglib;
    EXPECT_NE(taglib.find("TRACKNUMBER=['5']"), std::string::npos) << taglib;
  }
  if (tag_write_test::HaveFfprobe()) {
    const std::string tags = tag_write_test::RunTool(
        "ffprobe -v error -show_entries format_tags=title,track -of default=noprint_wrappers=1 " +
        tag_write_test::Quoted(host)).out;
    EXPECT_NE(tags.find("TAG:track=5\n"), std::string::npos) << tags;
  }
  tag_write_test::ExpectSameAudioStream(before, kSong);
}

TEST_F(WmaTagWriterTest, CancelAtTheRewriteQuestionLeavesTheFileAndClosesIt) {
  ExpectCancelLeavesTheFile(UpdateWmaTags, "wma/ffmpeg_tags.wma", kEdit, kSong);
}

// A tap during the rewrite asks whether to stop: Yes ends it with the original as it was and
// the file closed; No lets it run to its end.
// A header that keeps its size is written in place only when every byte that changes lies in
// one aligned 4 KiB block: values on both sides of a 10 KB picture go through a copy.
TEST_F(WmaTagWriterTest, OnlyAChangeInsideOneBlockIsWrittenInPlace) {
  // Shorter texts; the genre (Pop) and the track as long as the picture file's.
  const Edit shorter{"Ω", "Кн", "Å", 13, 2};
  const Edit noTrack{"Ω", "Кн", "Å", 17, -1};
  struct Case {
    const char* fixture;
    const Edit* edit;
    bool throughCopy;
  };
  const Case cases[] = {
      {"wma/ffmpeg_tags.wma", &noTrack, false},
      {"wma/padded_extension_first.wma", &kEdit, false},
      {"wma/mutagen_picture_first.wma", &shorter, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    std::string after;
    EXPECT_EQ(EditedThroughCopy(UpdateWmaTags, c.fixture, *c.edit, kSong, after), c.throughCopy);
    EXPECT_EQ(after.size(), test::ReadFixture(c.fixture).size());
    EXPECT_EQ(DataOf(after), DataOf(test::ReadFixture(c.fixture)));
    ExpectReadBack(*c.edit);
  }
}

// A fault at any step leaves the old file or the new one and no temporary file: a header
// grown, and one of the same size changed on both sides of a picture.
TEST_F(WmaTagWriterTest, EveryWriteIsAllOrNothingUnderFaults) {
  ExpectAllOrNothingUnderFaults(UpdateWmaTags, "wma/ffmpeg_no_tags.wma", kEdit, kSong);
  ExpectAllOrNothingUnderFaults(UpdateWmaTags, "wma/mutagen_picture_first.wma",
                                Edit{"Ω", "Кн", "Å", 13, 2}, kSong);
}

TEST_F(WmaTagWriterTest, TheStopQuestionDuringARewrite) {
  for (const int answer : {platform::kIdYes, platform::kIdNo}) {
    SCOPED_TRACE(answer);
    platform::ClearMessageLog();
    test::CopyFixture("wma/ffmpeg_tags.wma", kSong);
    platform::ScriptMessageAnswer(u"Stop Updating File Tags?", answer);
    platform::ScheduleTap(1);
    platform::File file = OpenSong(kSong);
    uint64_t size = 0;
    ASSERT_TRUE(file.Size(size));
    TagUpdateFlags flags;
    const FormatUpdateResult result = UpdateWmaTags(file, size, SongOf(kEdit, kSong), false, flags);
    EXPECT_EQ(test::LoggedMessages(),
              std::vector<std::string>{"Updating Song File Tags: Stop Updating File Tags?"});
    if (answer == platform::kIdYes) {
      EXPECT_EQ(result, FormatUpdateResult::Aborted);
      EXPECT_FALSE(file.IsOpen());
      EXPECT_EQ(test::ReadDeviceFile(kSong), test::ReadFixture("wma/ffmpeg_tags.wma"));
    } else {
      EXPECT_EQ(result, FormatUpdateResult::Continue);
      EXPECT_TRUE(flags.UpdateOk && flags.IoOk);
      file.Close();
      ExpectReadBack(kEdit);
    }
    EXPECT_EQ(test::ListDevice(u"\\Music\\*"), std::vector<std::string>{"song.wma"});
    StopFlag = false;
  }
}

// The progress dialog shows each step; a rewrite shows the progress bar, an edit in place
// does not.
TEST_F(WmaTagWriterTest, TheStatusLineFollowsTheSteps) {
  InstallProgramResources();
  for (const char* fixture : {"wma/padded_extension_first.wma", "wma/ffmpeg_tags.wma"}) {
    SCOPED_TRACE(fixture);
    const bool rewrite = std::string(fixture) == "wma/ffmpeg_tags.wma";
    test::CopyFixture(fixture, kSong);
    CreateTagProgressDialog(u"Second Song");
    ASSERT_NE(TagProgressDialog, 0u);
    RunUpdate(UpdateWmaTags, SongOf(kEdit, kSong), false);
    const platform::WindowHandle bar = platform::DialogItem(TagProgressDialog, 1118);
    EXPECT_EQ(platform::ItemText(TagProgressDialog, 1117),
              rewrite ? u" " : u"Writing Track,Genre,Album");
    EXPECT_EQ(platform::IsWindowVisible(bar), rewrite);
    if (rewrite) {
      EXPECT_EQ(platform::ProgressPosition(bar), 100);
    }
    DestroyTagProgressDialog();
  }
}

// A fault at any step of the rewrite (creating the temporary file, each write, each read of
// the original, its flush, the replace) leaves the original byte for byte, no temporary file
// behind, and the library its old values (both flags cleared).
TEST_F(WmaTagWriterTest, AFailedRewriteLeavesTheOriginalAsItWas) {
  const std::string original = test::ReadFixture("wma/ffmpeg_tags.wma");
  struct Fault {
    platform::FileOperation operation;
    uint32_t error;
    std::vector<std::string> messages;  // any of them
  };
  const Fault faults[] = {
      {platform::FileOperation::Open, platform::kErrorAccessDenied,
       {"Error 1085: Error Writing file!"}},
      {platform::FileOperation::Write, platform::kErrorDiskFull,
       {"Error 1085: Error Writing file!", "Error 1089: Error Writing file!"}},
      {platform::FileOperation::Read, platform::kErrorReadFault,
       {"Error 1086: Error Reading file!", "Error 2001: Error Reading WMA File!",
        "Error 1084: Error Reading WMA File Header:\\Music\\song.wma!"}},
      {platform::FileOperation::Flush, platform::kErrorDiskFull,
       {"Error 1087: Error Writing file!", "Error 1089: Error Writing file!"}},
      {platform::FileOperation::Replace, platform::kErrorAccessDenied,
       {"Error 1087: Error Writing file!"}},
  };
  for (const Fault& fault : faults) {
    // Every occurrence of the operation in turn, until the update runs past the rewrite.
    for (uint32_t skip = 0;; ++skip) {
      SCOPED_TRACE(testing::Message() << fault.messages[0] << " at " << skip);
      ASSERT_LT(skip, 100u);
      const tag_write_test::FaultedRun run =
          RunWithFault(UpdateWmaTags, "wma/ffmpeg_tags.wma", kEdit, kSong, false,
                       fault.operation, fault.error, skip);
      const std::vector<std::string>& messages = run.messages;
      if (messages.empty()) break;  // the fault struck nothing the update does: it ran through
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_NE(std::find(fault.messages.begin(), fault.messages.end(), messages[0]),
                fault.messages.end())
          << messages[0];
      // Only a failed read of the header lets the library take the edit, as for a file that
      // is no ASF file; every other failure keeps the old values.
      EXPECT_FALSE(run.flags.IoOk);
      EXPECT_EQ(run.flags.UpdateOk, messages[0] == "Error 2001: Error Reading WMA File!");
      EXPECT_EQ(test::ReadDeviceFile(kSong), original);
      EXPECT_EQ(test::ListDevice(u"\\Music\\*"), std::vector<std::string>{"song.wma"});
    }
  }
}

std::string WithBytes(std::string bytes, size_t at, uint64_t value, size_t width) {
  for (size_t i = 0; i < width; ++i) bytes[at + i] = char((value >> (8 * i)) & 0xFF);
  return bytes;
}

// Broken or unwritable files: the error box, the file as it was, no crash; where the header
// cannot be rebuilt the library keeps the old values.
TEST_F(WmaTagWriterTest, BadFilesAreLeftAsTheyWere) {
  const std::string ffmpeg = test::ReadFixture("wma/ffmpeg_tags.wma");
  const Layout layout = LayoutOf(ffmpeg);
  uint64_t content = 0;
  uint64_t extended = 0;
  for (const AsfObject& o : layout.objects) {
    if (o.guid == kAsfContentDescription) content = o.offset;
    if (o.guid == kAsfExtendedContentDescription) extended = o.offset;
  }
  ASSERT_TRUE(content != 0 && extended != 0);
  const std::string broken = "Error 2001: Error Reading WMA File!";
  struct Case {
    const char* what;
    std::string bytes;
    platform::Access access;
    std::vector<std::string> messages;
    bool libraryTakesTheEdit;
  };
  const Case cases[] = {
      {"an object of size zero", WithBytes(ffmpeg, content + 16, 0, 8),
       platform::Access::ReadWrite, {broken}, false},
      {"an object past the header", WithBytes(ffmpeg, content + 16, 0x10000, 8),
       platform::Access::ReadWrite, {broken}, false},
      {"a header past the file", WithBytes(ffmpeg, 16, ffmpeg.size() + 1, 8),
       platform::Access::ReadWrite, {broken}, false},
      {"a file that shrank into its header", ffmpeg.substr(0, 500), platform::Access::ReadWrite,
       {broken}, false},
      {"more descriptors counted than stored", WithBytes(ffmpeg, extended + 24, 9, 2),
       platform::Access::ReadWrite, {broken}, false},
      {"a title past its object", WithBytes(ffmpeg, content + 24, 0xFFFF, 2),
       platform::Access::ReadWrite, {broken}, false},
      {"a file that cannot be written", test::ReadFixture("wma/padded_extension_first.wma"),
       platform::Access::Read, {"Error 1094: Error Writing file!"}, false},
      {"not an ASF file", "RIFF0000WAVEfmt " + std::string(100, '\0'),
       platform::Access::ReadWrite, {}, true},
      {"an empty file", "", platform::Access::ReadWrite, {}, true},
      {"a file cut inside the Header Object's fields", ffmpeg.substr(0, 20),
       platform::Access::ReadWrite, {broken}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ClearMessageLog();
    test::WriteDeviceFile(kSong, c.bytes);
    const auto run = RunUpdate(UpdateWmaTags, SongOf(kEdit, kSong), true, c.access);
    EXPECT_EQ(run.result, FormatUpdateResult::Continue);
    EXPECT_EQ(run.flags.UpdateOk || run.flags.IoOk, c.libraryTakesTheEdit);
    EXPECT_EQ(test::LoggedMessages(), c.messages);
    EXPECT_EQ(test::ReadDeviceFile(kSong), c.bytes);
  }
}

// A Content Description Object larger than the writer holds in memory (its five strings and
// over a megabyte behind them) is refused: the file is closed and left, the update Failed.
TEST_F(WmaTagWriterTest, AContentDescriptionTooLargeToHoldIsRefused) {
  const std::string ffmpeg = test::ReadFixture("wma/ffmpeg_tags.wma");
  const Layout layout = LayoutOf(ffmpeg);
  std::string content(kAsfContentDescriptionSize + (2u << 20), '\0');
  const auto guid = std::string(kAsfContentDescription.begin(), kAsfContentDescription.end());
  content = WithBytes(guid + content.substr(16), 16, content.size(), 8);
  std::string header(ffmpeg.substr(0, kAsfHeaderObjectSize));
  header = WithBytes(header, 16, kAsfHeaderObjectSize + content.size(), 8);
  header = WithBytes(header, 24, 1, 4);
  const std::string bytes = header + content + ffmpeg.substr(size_t(layout.headerSize));
  test::WriteDeviceFile(kSong, bytes);
  platform::File file = OpenSong(kSong);
  uint64_t size = 0;
  ASSERT_TRUE(file.Size(size));
  TagUpdateFlags flags;
  EXPECT_EQ(UpdateWmaTags(file, size, SongOf(kEdit, kSong), true, flags),
            FormatUpdateResult::Failed);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(test::LoggedMessages(),
            std::vector<std::string>{"Error 2428: Can't allocate memory (" +
                                     std::to_string(content.size()) + ") for WMA CB!"});
  EXPECT_EQ(test::ReadDeviceFile(kSong), bytes);
}

}  // namespace
