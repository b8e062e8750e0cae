// The playlist writer on a real list view and real files in a temporary device root: the bytes
// of every format, repeat and shuffle, the question, the filler, the failures and their codes.

#include <algorithm>
#include <map>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "formats/playlist_types.h"
#include "library/tables.h"
#include "platform/file_system.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_list_view.h"
#include "platform/ui/ui_model.h"
#include "playlists/playlist_hooks.h"
#include "playlists/playlist_output.h"
#include "playlists/playlist_test_support.h"
#include "playlists/playlist_writer.h"
#include "resources/filler_ogg.h"
#include "preferences/preferences.h"
#include "text/text_helpers.h"

namespace {

using test::ReadDeviceFile;

// The last line gets its line break too, so an expected file ends in CR LF.
std::string Crlf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// A record has a fixed 524 bytes, the path followed by zeros: the 12 units of "\Music\c.mp3" take
// 24 bytes and 500 zeros follow. The resize would cut a path of more than 262 units, so expected
// paths must be shorter.
std::string PltRecord(std::u16string_view path) {
  std::string record = Utf16le(path);
  record.resize(524, '\0');
  return record;
}

// The count of songs goes in low byte first, so 300 (0x012C) is passed as 0x2C, 0x01. The 25 units
// of text take 50 bytes, which with the count and two zeros makes a header of 54.
std::string PltHeader(uint8_t low, uint8_t high) {
  std::string header = Utf16le(u"withMP3 Playlist File 1.1");
  header += static_cast<char>(low);
  header += static_cast<char>(high);
  header += std::string(2, '\0');
  return header;
}

// "é" in the path and the title, an ampersand in a folder name.
const std::u16string kCafe = u"\\Music\\Rock & Roll\\Caf\u00E9.mp3";
// The unchecked row's song; it must be missing from what a test writes with PlayCheckedRows.
const std::u16string kSecond = u"\\Music\\b.mp3";
const std::u16string kThird = u"\\Music\\c.mp3";

// Starts each test with three rows, two of them checked, which is why so many expected files hold
// kCafe and kThird alone. songs_ keeps the library indices so that a test can clear the list and
// build other rows from the same songs.
class WriterTest : public PlaylistTest {
 protected:
  // Rows: kCafe checked, kSecond unchecked, kThird checked.
  void SetUp() override {
    PlaylistTest::SetUp();
    songs_ = AddSongs({kCafe, kSecond, kThird});
    AppendRows({songs_[0]});
    AppendRows({songs_[1]}, 1);
    AppendRows({songs_[2]});
    test::MakeDeviceFolder(u"\\My Documents");
  }

  // Writes the checked rows as playlist type `type` to "\My Documents\<name><extension>".
  std::string Write(int32_t type, std::u16string_view name = u"Road & Trip \u00E9") {
    // The preference has to be set before the call, as the writer takes the format from it and not
    // from the extension passed here. A result other than 1 fails the test, but the file is still
    // read and returned. The default name holds an ampersand and an accented letter so that the
    // WPL title needs both kinds of escape.
    Preferences.playlistType = type;
    path_ = u"\\My Documents\\" + std::u16string(name) +
            std::u16string(PlaylistTypeOf(type).extension);
    EXPECT_EQ(WritePlaylist(path_, WriteMode::PlayCheckedRows), 1);
    return ReadDeviceFile(path_);
  }

  std::vector<int32_t> songs_;
  std::u16string path_;
};

const std::string kCafeUtf8 = "\\Music\\Rock & Roll\\Caf\xC3\xA9.mp3";
// In a path the ampersand is escaped but the accented letter stays as its two UTF-8 bytes, unlike
// in the WPL title, where it becomes "&#233;".
const std::string kCafeXml = "\\Music\\Rock &amp; Roll\\Caf\xC3\xA9.mp3";

TEST_F(WriterTest, WritesEveryFormatByteForByte) {
  const std::string asx = Crlf({
      "<ASX version = \"3.0\">",
      "        <PARAM NAME = \"Last Entry\" VALUE = \"-1\" />",
      "        <PARAM NAME = \"Last Entry Time\" VALUE = \"0\" />",
      "        <PARAM NAME = \"Custom Playlist Version\" VALUE = \"V1.0 WMP8 for CE\" />",
      "    <ENTRY>",
      "        <ref href = \"" + kCafeXml + "\" />",
      "    </ENTRY>",
      "    <ENTRY>",
      "        <ref href = \"\\Music\\c.mp3\" />",
      "    </ENTRY>",
      "</ASX>"});
  const std::string wpl = Crlf({
      "<?wpl version=\"1.0\"?>",
      "<smil>",
      "    <head>",
      "        <meta name=\"Generator\" content=\"Microsoft Windows Media Player -- 9.0.0.3075\"/>",
      "        <author/>",
      "        <title>Road &amp; Trip &#233;</title>",
      "    </head>",
      "    <body>",
      "        <seq>",
      "        <media src=\"" + kCafeXml + "\"/>",
      "        <media src=\"\\Music\\c.mp3\"/>",
      "        </seq>",
      "    </body>",
      "</smil>"});
  // The title after "#EXTINF:-1," is the song's title from the library, which AddSongs took from
  // the file name.
  const std::string m3u = Crlf({"#EXTM3U", "#EXTINF:-1,Caf\xC3\xA9", kCafeUtf8, "#EXTINF:-1,c",
                                "\\Music\\c.mp3"});
  const std::string lst = Crlf({kCafeUtf8, "\\Music\\c.mp3"});
  // PDL is plain UTF-16 without a byte order mark. With two songs there is no filler line;
  // OneSongPdlGetsTheFillerLine covers the single song.
  const std::string pdl = Utf16le(kCafe + u"\r\n" + kThird + u"\r\n");
  const std::string plt = PltHeader(2, 0) + PltRecord(kCafe) + PltRecord(kThird);
  // Types 2 and 5 must give the same bytes. The seven writes share one set of rows, which works
  // because playing, unlike saving, doesn't read the file back into the Song List.
  const std::map<int32_t, std::string> expected = {
      {0, asx}, {1, pdl}, {2, m3u}, {3, plt}, {4, lst}, {5, m3u}, {6, wpl}};
  for (const auto& [type, bytes] : expected) {
    EXPECT_EQ(Write(type), bytes) << "playlistType " << type;
  }
  EXPECT_TRUE(test::LoggedMessages().empty());
}

TEST_F(WriterTest, WplTitleIsTheFileNameWithoutExtensionEscaped) {
  // Markup characters become named entities and letters beyond ASCII become decimal references:
  // U+041A is 1050, so it is written as "&#1050;".
  const std::vector<std::pair<std::u16string, std::string>> cases = {
      {u"Road Trip", "Road Trip"},
      {u"Tom's <Best>", "Tom&apos;s &lt;Best&gt;"},
      {u"\u041A\u0418\u041D\u041E", "&#1050;&#1048;&#1053;&#1054;"},
  };
  for (const auto& [name, title] : cases) {
    std::string bytes = Write(6, name);
    EXPECT_NE(bytes.find("        <title>" + title + "</title>\r\n"), std::string::npos) << title;
  }
}

TEST_F(WriterTest, RepeatWritesTheListAgainAndEachPassIsShuffledAnew) {
  Preferences.repeat = true;
  // The count is of extra passes: 2 gives three passes over the two checked songs, so six lines.
  Preferences.repeatCount = 2;
  std::string lst = Write(4);
  EXPECT_EQ(lst, Crlf({kCafeUtf8, "\\Music\\c.mp3", kCafeUtf8, "\\Music\\c.mp3", kCafeUtf8,
                       "\\Music\\c.mp3"}));

  // Ten checked songs, four passes: every pass is a permutation of the ten; over several
  // saves the passes differ (a fixed order would repeat).
  std::vector<std::u16string> paths;
  for (int i = 0; i < 10; ++i) paths.push_back(u"\\Many\\" + DecimalText(i) + u".mp3");
  ClearRows();
  // AddSongs keeps the earlier records, so songs_[1] still names kSecond in the next line.
  AppendRows(AddSongs(paths));
  AppendRows({songs_[1]}, 1);  // unchecked: shuffled with the others, never written
  Preferences.repeatCount = 3;
  Preferences.shuffle = true;
  std::vector<std::string> sortedPaths = Printable(paths);
  std::sort(sortedPaths.begin(), sortedPaths.end());
  // Collects the distinct orders of 12 passes, three saves of four. One order per save would give
  // at most 3, and the same four orders in each save at most 4, so asking for more than 6 catches
  // both. With ten songs there are over three million orders, so chance repeats hardly matter.
  std::set<std::vector<std::string>> orders;
  for (int save = 0; save < 3; ++save) {
    std::string bytes = Write(4, u"many");
    std::vector<std::string> lines;
    // Moves past each CR LF in turn; text after the last one would not be collected, and the count
    // of 40 lines checks the rest.
    for (size_t at = 0, end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2) {
      lines.push_back(bytes.substr(at, end - at));
    }
    ASSERT_EQ(lines.size(), 40u);
    for (int pass = 0; pass < 4; ++pass) {
      std::vector<std::string> order(lines.begin() + pass * 10, lines.begin() + pass * 10 + 10);
      // The order goes into the set before it is sorted; sorted first, all passes would look
      // alike.
      orders.insert(order);
      std::sort(order.begin(), order.end());
      EXPECT_EQ(order, sortedPaths);
    }
    // The Song List keeps the order of the last pass, renumbered from the top.
    std::vector<std::u16string> rows = RowPaths();
    std::vector<std::string> lastPass(lines.end() - 10, lines.end());
    // The unchecked song has a row but no line in the file, so it is taken out before the two
    // orders are compared.
    rows.erase(std::remove(rows.begin(), rows.end(), kSecond), rows.end());
    EXPECT_EQ(Printable(rows), lastPass);
    for (int row = 0; row < platform::ListRowCount(list_); ++row) {
      // Checks the work of the renumberSongList hook: the parameter still names the entry the row
      // was made with, while Position must follow the row's new place.
      EXPECT_EQ(SongListTable[static_cast<int32_t>(platform::ListRowParam(list_, row))].Position, row);
    }
  }
  EXPECT_GT(orders.size(), 6u);
}

struct QuestionCase {
  int answer;
  int result;
  size_t entries;  // LST lines written; 0: the old file stays
};

// Two checked songs and one extra pass give 4 lines when the flags apply and 2 when they don't.
// Cancel returns 0 and leaves the file alone.
TEST_F(WriterTest, SaveAsksWhetherRepeatAndShuffleApply) {
  const std::vector<QuestionCase> cases = {
      {platform::kIdYes, 1, 4}, {platform::kIdNo, 1, 2}, {platform::kIdCancel, 0, 0}};
  Preferences.playlistType = 4;
  Preferences.repeat = true;
  Preferences.repeatCount = 1;
  auto twoCheckedRows = [this] {
    ClearRows();
    AppendRows({songs_[0], songs_[2]});
  };
  for (const QuestionCase& c : cases) {
    twoCheckedRows();  // a save reads the file back into the Song List
    platform::ClearMessageLog();
    const std::u16string path = u"\\Lists\\asked.lst";
    // The old content shows whether the file was touched: it must survive Cancel and be gone after
    // the other two answers.
    test::WriteDeviceFile(path, "old\r\n");
    // The answer has to be scripted before the call, since the question is asked and answered
    // inside WritePlaylist.
    platform::ScriptMessageAnswer(u"Repeat Flag", c.answer);
    EXPECT_EQ(WritePlaylist(path, WriteMode::Save), c.result);
    ASSERT_FALSE(platform::MessageLog().empty());
    const platform::LoggedMessage& asked = platform::MessageLog()[0];
    EXPECT_EQ(test::Printable(asked.caption), "Use Repeat/Shuffle?");
    EXPECT_EQ(test::Printable(asked.text),
              "Repeat Flag (1X) is ON.\r\nShuffle Flag is OFF.\r\n\r\nSelect:\r\n"
              "Yes - Apply to file\r\nNo - Save file as-is\r\nCancel - Skip save of file");
    EXPECT_EQ(asked.style, platform::kMbYesNoCancel | platform::kMbIconQuestion);
    std::string bytes = ReadDeviceFile(path);
    if (c.entries == 0) {
      EXPECT_EQ(bytes, "old\r\n");
    } else {
      EXPECT_EQ(static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')), c.entries);
    }
  }
  // Playing applies the flags without asking.
  twoCheckedRows();
  // The questions of the loop are cleared away so that the empty log speaks for this call alone.
  platform::ClearMessageLog();
  EXPECT_EQ(WritePlaylist(u"\\Lists\\play.lst", WriteMode::PlayCheckedRows), 1);
  EXPECT_TRUE(platform::MessageLog().empty());
  EXPECT_EQ(ReadDeviceFile(u"\\Lists\\play.lst"),
            Crlf({kCafeUtf8, "\\Music\\c.mp3", kCafeUtf8, "\\Music\\c.mp3"}));
}

TEST_F(WriterTest, ModesChooseTheRowsAndTheResult) {
  Preferences.playlistType = 4;
  // Image 3 marks a temporary row. kSecond now has two rows, with images 1 and 3, and its single
  // line in the file shows that the image chooses the row, not the song.
  AppendRows({songs_[1]}, 3);
  EXPECT_EQ(WritePlaylist(u"\\t.lst", WriteMode::PlayTemporaryRows), 1);
  EXPECT_EQ(ReadDeviceFile(u"\\t.lst"), Crlf({"\\Music\\b.mp3"}));
  // An empty path gives 0 without a message; the log isn't cleared before the check for the one
  // 1071 error below, so a message from here would show up there.
  EXPECT_EQ(WritePlaylist(u"", WriteMode::PlayCheckedRows), 0);

  // No checked row: the header and footer alone, result 2; PLT refuses and keeps the old file.
  for (int row = 0; row < platform::ListRowCount(list_); ++row) platform::ListSetRowImage(list_, row, 1);
  Preferences.playlistType = 0;
  EXPECT_EQ(WritePlaylist(u"\\none.asx", WriteMode::PlayCheckedRows), 2);
  EXPECT_EQ(ReadDeviceFile(u"\\none.asx").find("<ENTRY>"), std::string::npos);
  EXPECT_NE(ReadDeviceFile(u"\\none.asx").find("</ASX>"), std::string::npos);
  Preferences.playlistType = 3;
  test::WriteDeviceFile(u"\\none.plt", "previous");
  EXPECT_EQ(WritePlaylist(u"\\none.plt", WriteMode::PlayCheckedRows), 0);
  EXPECT_EQ(test::LoggedMessages(), std::vector<std::string>{"Error 1071: No Files Selected!"});
  EXPECT_EQ(ReadDeviceFile(u"\\none.plt"), "previous");
  // The full listing also proves that neither the empty path nor the refused PLT left a stray file
  // behind.
  EXPECT_EQ(test::ListDevice(u"\\*.*"), (std::vector<std::string>{"My Documents\\", "none.asx", "none.plt", "t.lst"}));
}

TEST_F(WriterTest, PltCountBytesAreTheCheckedRowsOnce) {
  // Both counts need the high byte: 256 is 00 01 and 300 is 2C 01, low byte first.
  const std::vector<std::tuple<int, uint8_t, uint8_t>> cases = {{256, 0x00, 0x01}, {300, 0x2C, 0x01}};
  Preferences.repeat = true;
  Preferences.repeatCount = 1;
  for (const auto& [count, low, high] : cases) {
    ClearRows();
    std::vector<std::u16string> paths;
    for (int i = 0; i < count; ++i) paths.push_back(u"\\P\\" + DecimalText(i) + u".mp3");
    AppendRows(AddSongs(paths));
    std::string bytes = Write(3, u"count");
    // The header counts the rows once but the records follow for both passes: 300 songs give 54 +
    // 600 * 524 = 314454 bytes. The size is asserted first because the substr calls below need
    // those bytes to exist.
    ASSERT_EQ(bytes.size(), 54u + 2u * count * 524u);
    EXPECT_EQ(bytes.substr(0, 54), PltHeader(low, high)) << count;
    // Record count - 1 is the last one of the first pass, so it must hold the last path.
    EXPECT_EQ(bytes.substr(54 + 524 * (count - 1), 524), PltRecord(paths.back()));
  }
}

// A record holds 261 units and the ending zero; a longer path would be cut into a name that
// reads back as nothing, so it stops the save and the previous file stays.
TEST_F(WriterTest, APltPathBeyondItsRecordStopsTheSaveAndKeepsTheOldFile) {
  const std::u16string folder = u"\\" + std::u16string(200, u'F') + u"\\";
  // The folder takes 202 units and ".mp3" four, so 55 letters reach 261 and 56 reach 262. At 261
  // units the path fills 522 of the 524 bytes, which leaves room for exactly one zero unit.
  const std::u16string fits = folder + std::u16string(261 - folder.size() - 4, u'n') + u".mp3";
  const std::u16string tooLong = folder + std::u16string(262 - folder.size() - 4, u'n') + u".mp3";
  ASSERT_EQ(fits.size(), 261u);
  ClearRows();
  AppendRows(AddSongs({fits}));
  std::string bytes = Write(3, u"fits");
  // The 261 units, one zero unit, and the record's last byte pair.
  EXPECT_EQ(bytes, PltHeader(1, 0) + Utf16le(fits) + std::string(2, '\0'));

  Preferences.playlistType = 3;
  const std::u16string path = u"\\My Documents\\kept.plt";
  const std::string previous = PltHeader(1, 0) + PltRecord(kThird);
  test::WriteDeviceFile(path, previous);
  ClearRows();
  std::vector<int32_t> songs = AddSongs({tooLong});
  // A title unlike the file name shows that the message takes the title from the library and the
  // path from the song.
  SongTable[songs[0]].Title = u"Long One";
  // The song that fits comes first, so the save fails after a good record and must still leave the
  // old file whole.
  AppendRows({songs_[0], songs[0]});
  EXPECT_EQ(WritePlaylist(path, WriteMode::Save), 0);
  EXPECT_EQ(test::LoggedMessages(),
            std::vector<std::string>{"Error 1077: Couldn't save \"Long One\": a withMP3 playlist holds "
                                     "paths of up to 261 characters.\r\n" + test::Printable(tooLong)});
  EXPECT_EQ(ReadDeviceFile(path), previous);
  EXPECT_TRUE(test::ListDevice(u"\\My Documents\\*.tmp").empty());
  EXPECT_EQ(RowPaths().size(), 2u);  // the Song List is not replaced by a read-back
}

TEST_F(WriterTest, OneSongPdlGetsTheFillerLine) {
  platform::ListSetRowImage(list_, 2, 1);  // one checked row left: kCafe
  const std::u16string filler = u"\\My Documents\\PocketMVPFiller.ogg";
  // The default library path lies in "\My Documents", and the filler is expected beside it. A PDL
  // with one song gets the filler as its second line.
  EXPECT_EQ(Write(1), Utf16le(kCafe + u"\r\n" + filler + u"\r\n"));
  std::string ogg = ReadDeviceFile(filler);
  std::span<const uint8_t> expected = FillerOggBytes();
  ASSERT_EQ(ogg.size(), 2384u);
  // The size is asserted before this because std::equal reads as many bytes from ogg as expected
  // has. The cast is needed where char is signed: 0xFF would otherwise compare as -1 with 255.
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), ogg.begin(),
                         [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); }));

  // Repeated, the song comes once per pass and the filler once at the end.
  Preferences.repeat = true;
  // Two extra passes write the song three times, yet this still counts as a one-song list and gets
  // its filler.
  Preferences.repeatCount = 2;
  EXPECT_EQ(Write(1), Utf16le(kCafe + u"\r\n" + kCafe + u"\r\n" + kCafe + u"\r\n" + filler + u"\r\n"));

  // Without the library's folder there is no filler: the error, and the list without it.
  Preferences.repeat = false;
  // The filler's folder comes from this path, and "\Gone" doesn't exist. Write still expects a
  // result of 1: a missing filler is reported but doesn't fail the playlist.
  Preferences.defaultPath = u"\\Gone\\Marrowtune.tsv";
  platform::ClearMessageLog();
  EXPECT_EQ(Write(1), Utf16le(kCafe + u"\r\n"));
  EXPECT_EQ(test::LoggedMessages(),
            std::vector<std::string>{"Error 3066: Couldn't create Dummy Ogg file!\r\nError Code 3"});
}

// A filler that cannot be written leaves the playlist complete without its line.
TEST_F(WriterTest, AFailedFillerIsReportedAndLeftOut) {
  using platform::FileOperation;
  // The skip values aim the fault at the filler and not at the playlist. The song's line is the
  // first write, so one write is let through; the filler's file is finished before the playlist's,
  // so its SetEnd and Close are the first calls of their kind.
  const std::vector<std::tuple<FileOperation, uint32_t, int>> cases = {
      {FileOperation::Write, 1, 3069}, {FileOperation::SetEnd, 0, 3078}, {FileOperation::Close, 0, 3079}};
  platform::ListSetRowImage(list_, 2, 1);
  // One line per write, so that the song's line has gone out before the filler's first write. With
  // larger chunks the count of skipped writes would no longer match.
  SetPlaylistOutputChunk(1);
  for (const auto& [operation, skip, code] : cases) {
    platform::ClearMessageLog();
    platform::InjectFileFault(operation, platform::kErrorDiskFull, skip);
    EXPECT_EQ(Write(1), Utf16le(kCafe + u"\r\n")) << code;
    platform::ClearFileFaults();
    ASSERT_EQ(platform::MessageLog().size(), 1u) << code;
    EXPECT_EQ(test::Printable(platform::MessageLog()[0].caption), "Error " + std::to_string(code));
  }
}

// Checks the embedded bytes with an outside decoder tool, so it needs no playlist fixture, just
// its own device root. Without the tool the test is skipped, not failed.
TEST(FillerOgg, IsAValidMonoVorbisFileForOgginfo) {
  if (!HaveProgram("ogginfo")) GTEST_SKIP() << "ogginfo (vorbis-tools) is not installed";
  test::TempDevice device;
  std::span<const uint8_t> bytes = FillerOggBytes();
  test::WriteDeviceFile(u"\\filler.ogg", std::string(bytes.begin(), bytes.end()));
  std::string report;
  // Standard error is joined to the output so that warnings printed there also reach the search
  // for "WARNING" below.
  EXPECT_TRUE(RunCommand("ogginfo '" + test::HostPath(u"\\filler.ogg").string() + "' 2>&1", report))
      << report;
  EXPECT_NE(report.find("Channels: 1"), std::string::npos) << report;
  EXPECT_NE(report.find("Rate: 8000"), std::string::npos) << report;
  EXPECT_NE(report.find("Nominal bitrate: 8.000000 kb/s"), std::string::npos) << report;
  EXPECT_NE(report.find("Playback length: 0m:00.500s"), std::string::npos) << report;
  EXPECT_EQ(report.find("WARNING"), std::string::npos) << report;
}

// One injected fault and the error it must lead to. skip picks the line that fails, so it has to
// be worked out from the format's line order.
struct FaultCase {
  int32_t type;
  platform::FileOperation operation;
  uint32_t skip;  // calls of the operation that succeed first
  int code;
};

// Every line written on its own, so that the n-th write is the n-th line.
TEST_F(WriterTest, AFailedWriteReportsItsLineAndKeepsThePreviousPlaylist) {
  using platform::FileOperation;
  // The ASX file has 11 lines: write 0 is the opening tag, 1 to 3 the parameters, 4 to 6 the first
  // entry, 7 to 9 the second and 10 the closing tag, which gives 1077. Adding a header line to a
  // format shifts the numbers after it. SetEnd, Close and Replace come after the writes; a failed
  // Replace shares code 1066 with a failed Open.
  const std::vector<FaultCase> cases = {
      {0, FileOperation::Open, 0, 1066},  {0, FileOperation::Write, 0, 1067},
      {0, FileOperation::Write, 1, 1068}, {0, FileOperation::Write, 2, 1069},
      {0, FileOperation::Write, 3, 1070}, {0, FileOperation::Write, 4, 1074},
      {0, FileOperation::Write, 5, 1075}, {0, FileOperation::Write, 6, 1076},
      {0, FileOperation::Write, 10, 1077}, {6, FileOperation::Write, 0, 1067},
      {6, FileOperation::Write, 1, 1068}, {6, FileOperation::Write, 5, 1069},
      {6, FileOperation::Write, 9, 1075}, {6, FileOperation::Write, 11, 1077},
      {2, FileOperation::Write, 0, 1071}, {2, FileOperation::Write, 2, 1075},
      {4, FileOperation::Write, 1, 1075}, {1, FileOperation::Write, 0, 1077},
      {3, FileOperation::Write, 0, 1071}, {3, FileOperation::Write, 1, 1077},
      {4, FileOperation::SetEnd, 0, 1078}, {4, FileOperation::Close, 0, 1079},
      {4, FileOperation::Replace, 0, 1066},
  };
  SetPlaylistOutputChunk(1);
  for (const FaultCase& c : cases) {
    Preferences.playlistType = c.type;
    const std::u16string path = u"\\Lists\\kept" + std::u16string(PlaylistTypeOf(c.type).extension);
    test::WriteDeviceFile(path, "previous playlist");
    platform::ClearMessageLog();
    // Set after the old file is in place, so that the test's own write isn't counted or made to
    // fail.
    platform::InjectFileFault(c.operation, platform::kErrorDiskFull, c.skip);
    EXPECT_EQ(WritePlaylist(path, WriteMode::PlayCheckedRows), 0) << c.code;
    // Cleared before the next case, whose setup writes a file again and must not meet a fault left
    // over from this one.
    platform::ClearFileFaults();
    ASSERT_EQ(platform::MessageLog().size(), 1u) << c.code;
    EXPECT_EQ(test::Printable(platform::MessageLog()[0].caption), "Error " + std::to_string(c.code));
    EXPECT_EQ(ReadDeviceFile(path), "previous playlist") << c.code;
    EXPECT_TRUE(test::ListDevice(u"\\Lists\\*.tmp").empty()) << "a temporary file was left";
  }
  // The log is cleared for each case, so this is the message of the last one, the failed Replace;
  // 112 is the disk-full code that was injected.
  EXPECT_EQ(test::LoggedMessages().back(), "Error 1066: Couldn't open \\Lists\\kept.lst!\r\nError Code 112");
}

TEST_F(WriterTest, AnUnreadableRowIsReportedAndSkipped) {
  Preferences.playlistType = 4;
  // The list has three entries, so 99 is out of range. One bad row must not fail the save: the
  // result stays 1 and the other checked song is written.
  platform::ListSetRowParam(list_, 0, 99);  // names no entry
  EXPECT_EQ(WritePlaylist(u"\\skip.lst", WriteMode::PlayCheckedRows), 1);
  EXPECT_EQ(ReadDeviceFile(u"\\skip.lst"), Crlf({"\\Music\\c.mp3"}));
  EXPECT_EQ(test::LoggedMessages(), std::vector<std::string>{"Error 1073: Error Getting Item!"});
}

TEST_F(WriterTest, SaveIndexesTheFileAndReadsItBack) {
  Preferences.playlistType = 2;
  const std::u16string path = u"\\My Documents\\Mix.m3u";
  EXPECT_EQ(WritePlaylist(path, WriteMode::Save), 1);
  // The list began with three rows; the unchecked song is gone because the rows now come from the
  // file, which never held it.
  EXPECT_EQ(Printable(RowPaths()), Printable({kCafe, kThird}));
  EXPECT_EQ(RowImages(), (std::vector<int>{0, 0}));
  EXPECT_EQ(test::Printable(songListName_), test::Printable(path));
  EXPECT_EQ(treeMarkRefreshes_, 1);
  ASSERT_EQ(PlaylistIndexTable.count, 1);
  EXPECT_EQ(test::Printable(PlaylistIndexTable[0].Path), test::Printable(path));
  // The index keeps the full path and, as the name, the file name without its extension.
  EXPECT_EQ(test::Printable(PlaylistIndexTable[0].Name), "Mix");
  // Saved again, it is already listed.
  EXPECT_EQ(WritePlaylist(path, WriteMode::Save), 1);
  EXPECT_EQ(PlaylistIndexTable.count, 1);
  EXPECT_TRUE(test::LoggedMessages().empty());

  // With a Playlists list shown, its rows are what counts; a row naming no record is passed over.
  platform::WindowHandle playlists = platform::CreateControl(
      platform::ParentOf(list_), {1005, platform::ControlKind::ListView, u"", 0, 21, 240, 205});
  // Parameter 99 names no playlist record. The walk reports it, goes on and finds no row for the
  // path.
  platform::ListInsertRow(playlists, 0, 0, 99);
  // Starts from a copy of the installed hooks so that the Song List keeps working and just the
  // Playlists hooks change.
  PlaylistHooks hooks = CurrentPlaylistHooks();
  int sorts = 0;
  hooks.playlistsView = [playlists] { return playlists; };
  hooks.playlistListed = nullptr;  // a list of the test's own: its rows are walked
  hooks.sortPlaylistsByName = [&sorts] { ++sorts; };
  SetPlaylistHooks(hooks);
  EXPECT_EQ(WritePlaylist(path, WriteMode::Save), 1);
  EXPECT_EQ(test::LoggedMessages(), std::vector<std::string>{"Error 1080: Error Getting Item!"});
  // The table already held this path, but no row showed it, so it is added a second time and the
  // list is sorted once.
  EXPECT_EQ(PlaylistIndexTable.count, 2);
  EXPECT_EQ(sorts, 1);
}

}  // namespace
