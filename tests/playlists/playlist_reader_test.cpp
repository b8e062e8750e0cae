// The playlist reader on real files in a temporary device root: our own files of all seven
// player types read back, files as other programs write them, the matching of entries to
// songs, every result and message, and bad input.

#include <filesystem>
#include <string>
#include <vector>

#include "formats/playlist_types.h"
#include "library/tables.h"
#include "platform/file_system.h"
#include "platform/network_share.h"
#include "platform/registry.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_model.h"
#include "playlists/playlist_entries.h"
#include "playlists/playlist_test_support.h"
#include "playlists/playlist_reader.h"
#include "playlists/playlist_writer.h"
#include "preferences/preferences.h"
#include "text/text_helpers.h"

namespace {

using namespace std::string_literals;
using test::WriteDeviceFile;

// Playlist files are written to a temporary device and read in two ways. ReadPlaylistPaths returns
// the entries a file holds, which ViewEntries makes printable, and ReadPlaylist matches entries to
// SongTable and adds a row for each song found. Rows and logged messages pile up over the calls of
// a test, so a test either clears them between files or expects the sum. The extension of the file
// name chooses the format, which is why the cases carry full device names.
std::vector<std::string> ViewEntries(std::u16string_view path, int expectedResult = 1) {
  std::vector<std::u16string> paths;
  EXPECT_EQ(ReadPlaylistPaths(path, paths), expectedResult) << test::Printable(path);
  return Printable(paths);
}

class ReaderTest : public PlaylistTest {};

// No reader is called here: the rows compared are those WritePlaylist leaves after a write in Save
// mode.
TEST_F(ReaderTest, EverySavedPlayerTypeReadsBackToTheSameSongs) {
  test::MakeDeviceFolder(u"\\Lists");
  test::MakeDeviceFolder(u"\\My Documents");  // the library folder, for the filler
  const std::vector<std::u16string> paths = {u"\\Music\\Rock & Roll\\Caf\u00E9.mp3",
                                             u"\\Music\\<odd> \"name\".ogg", u"\\Music\\b.wma",
                                             u"\\Music\\b.wma"};
  // Three songs serve four paths. The last one is put in the list twice below, and both rows must
  // survive the round trip.
  std::vector<int32_t> songs = AddSongs({paths[0], paths[1], paths[2]});
  for (int32_t type = 0; type < 7; ++type) {
    // Without this the rows of the previous type would stay in the list and be saved again.
    ClearRows();
    AppendRows({songs[0], songs[1], songs[2], songs[2]});
    Preferences.playlistType = type;
    std::u16string path = u"\\Lists\\round" + std::u16string(PlaylistTypeOf(type).extension);
    EXPECT_EQ(WritePlaylist(path, WriteMode::Save), 1) << type;
    EXPECT_EQ(Printable(RowPaths()), Printable(paths)) << "playlistType " << type;
  }
  // One song in a PDL: the filler is written but never read.
  ClearRows();
  AppendRows({songs[2]});
  Preferences.playlistType = 1;
  EXPECT_EQ(WritePlaylist(u"\\Lists\\one.pdl", WriteMode::Save), 1);
  EXPECT_EQ(Printable(RowPaths()), Printable({paths[2]}));
  EXPECT_TRUE(test::DeviceFileExists(u"\\My Documents\\PocketMVPFiller.ogg"));
  EXPECT_TRUE(test::LoggedMessages().empty());
}

// The bytes are what stands in the file, while the entries are expected in the UTF-8 form
// Printable gives.
struct ForeignCase {
  const char16_t* name;
  std::string bytes;
  std::vector<std::string> entries;
};

// Playlists as Windows Media Player, Winamp, foobar2000, VLC and others write them.
TEST_F(ReaderTest, ReadsPlaylistsOfOtherPrograms) {
  // The byte F6 in latin1.lst is not valid UTF-8 before an "r", so it is taken as a single-byte
  // character. In bom.pdl the s suffix keeps the zero bytes, where a plain literal would end after
  // three bytes, and the digit 3 is written \x33 because \0 followed by 3 would be read as one
  // octal escape.
  const std::vector<ForeignCase> cases = {
      {u"\\wmp.wpl",
       "<?wpl version=\"1.0\"?>\r\n<smil>\r\n    <head>\r\n        <title>Mix</title>\r\n"
       "    </head>\r\n    <body>\r\n        <seq>\r\n"
       "            <media src=\"\\Music\\Simon &amp; Garfunkel\\Cecilia.mp3\" "
       "cid=\"{6A7D41C4-0000-0000-0000-000000000000}\" tid=\"{3F2B0E5D-0000-0000-0000-000000000000}\"/>\r\n"
       "            <media src=\"\\Music\\Bj&#246;rk\\J&#xF3;ga.wma\" tid=\"{1}\" cid=\"{2}\"/>\r\n"
       "            <media src=\"\\Music\\Tom&apos;s Diner.mp3\" albumTitle=\"x\" trackTitle=\"y\" duration=\"5\"/>\r\n"
       "        </seq>\r\n    </body>\r\n</smil>\r\n",
       {"\\Music\\Simon & Garfunkel\\Cecilia.mp3", "\\Music\\Bj\xC3\xB6rk\\J\xC3\xB3ga.wma",
        "\\Music\\Tom's Diner.mp3"}},
      {u"\\lower.asx",
       "<asx version=\"3.0\">\n  <title>Mix</title>\n  <entry>\n    <title>One</title>\n"
       "    <ref href=\"\\Music\\R&amp;B\\One.mp3\"/>\n  </entry>\n"
       "  <entry><ref href='\\Music\\Two &lt;live&gt;.mp3' /></entry>\n"
       "  <Entry><Ref HREF = \"\\Music\\Three.mp3\" /></Entry>\n</asx>\n",
       {"\\Music\\R&B\\One.mp3", "\\Music\\Two <live>.mp3", "\\Music\\Three.mp3"}},
      {u"\\lf.m3u", "#EXTM3U\n#EXTINF:-1,One\n\\Music\\One.mp3\n\\Music\\Two.mp3\n",
       {"\\Music\\One.mp3", "\\Music\\Two.mp3"}},
      {u"\\bom.m3u", "\xEF\xBB\xBF\\Music\\One.mp3\r\n\\Music\\Two.mp3",
       {"\\Music\\One.mp3", "\\Music\\Two.mp3"}},
      {u"\\winamp.m3u",
       "#EXTM3U\r\n#EXTINF:245,Artist - One\r\n\\Music\\One.mp3\r\n#EXTINF:180,Artist - Two\r\n"
       "\\Music\\Two.mp3\r\n",
       {"\\Music\\One.mp3", "\\Music\\Two.mp3"}},
      {u"\\bom.m3u8", "\xEF\xBB\xBF#EXTM3U\n\\Music\\One.mp3\n", {"\\Music\\One.mp3"}},
      {u"\\latin1.lst", "\\Music\\Bj\xF6rk.mp3\r\n", {"\\Music\\Bj\xC3\xB6rk.mp3"}},
      // UTF-16 with its byte-order mark (FF FE) before the first path.
      {u"\\bom.pdl", "\xFF\xFE\\\0A\0\\\0o\0n\0e\0.\0m\0p\0\x33\0\r\0\n\0\\\0b\0.\0o\0g\0g\0\r\0\n\0"s,
       {"\\A\\one.mp3", "\\b.ogg"}},
  };
  for (const ForeignCase& c : cases) {
    WriteDeviceFile(c.name, c.bytes);
    EXPECT_EQ(ViewEntries(c.name), c.entries) << test::Printable(c.name);
  }
}

TEST_F(ReaderTest, SongListModeMatchesByPathThenByFileName) {
  // With warnings off, entries that match no song are passed over without a question.
  Preferences.showWarnings = false;
  // The order given here is the table order, which decides between the two songs named one.mp3.
  // The result holds each song's index in SongTable.
  std::vector<int32_t> songs = AddSongs({
      u"\\Removed\\gone.mp3",        // removed: never matched
      u"\\A\\one.mp3", u"\\B\\one.mp3",  // the same name twice: the first in table order
      u"\\A\\two.mp3", u"\\C\\three.mp3", u"\\A\\Case.mp3"});
  // The song stays in the table and is only marked, so the reader has to check the mark in its
  // search.
  SongTable[songs[0]].Removed = 1;
  WriteDeviceFile(u"\\list.lst",
                  "\\B\\one.mp3\r\n"        // exact: the second one.mp3
                  "\\Elsewhere\\one.mp3\r\n"  // by name: the first
                  "\\X\\07 two.mp3\r\n"     // three leading characters more
                  "\\X\\three.mp3\r\n"
                  "\\Removed\\gone.mp3\r\n" // only removed: skipped silently
                  "\\A\\case.mp3\r\n"       // case counts
                  "two.mp3\r\n");           // no folder: the whole line is the name
  EXPECT_EQ(ReadPlaylist(u"\\list.lst", 3), 1);
  // Seven lines give five rows, as the removed song and the one in the wrong case drop out. "07
  // two.mp3" finds two.mp3 once its first three characters are left off.
  EXPECT_EQ(Printable(RowPaths()), Printable({u"\\B\\one.mp3", u"\\A\\one.mp3", u"\\A\\two.mp3",
                                              u"\\C\\three.mp3", u"\\A\\two.mp3"}));
  // The second argument of ReadPlaylist is the image each new row gets.
  EXPECT_EQ(RowImages(), (std::vector<int>(5, 3)));
  EXPECT_TRUE(test::LoggedMessages().empty());
}

TEST_F(ReaderTest, MissingSongsAskWhenWarningsAreOn) {
  AddSongs({u"\\A\\one.mp3", u"\\A\\two.mp3"});
  WriteDeviceFile(u"\\ask.m3u", "\\A\\one.mp3\r\n\\Z\\none.mp3\r\n\\A\\two.mp3\r\n");
  // No answer is scripted for this read, so the box returns OK and the song after the missing one
  // is still added.
  EXPECT_EQ(ReadPlaylist(u"\\ask.m3u", 0), 1);  // OK goes on
  EXPECT_EQ(test::LoggedMessages(), std::vector<std::string>{"File Not In Library: Path:\\Z\\none.mp3"});
  EXPECT_EQ(platform::MessageLog()[0].style, platform::kMbOkCancel | platform::kMbIconInformation);
  EXPECT_EQ(RowPaths().size(), 2u);

  // The first read left two rows, which would hide that the cancelled read adds just one.
  ClearRows();
  // The answer must be scripted before the read that shows the box; it applies to a message
  // containing this text.
  platform::ScriptMessageAnswer(u"Path:", platform::kIdCancel);
  EXPECT_EQ(ReadPlaylist(u"\\ask.m3u", 0), 0);  // Cancel stops; what came before stays
  EXPECT_EQ(Printable(RowPaths()), Printable({u"\\A\\one.mp3"}));
}

// The rows are counted after a single read into an empty list.
struct ResultCase {
  const char16_t* path;
  std::string bytes;  // empty: no file
  int result;
  std::vector<std::string> messages;
  size_t rows;
};

TEST_F(ReaderTest, ResultsAndMessages) {
  AddSongs({u"\\A\\one.mp3"});
  // Result 1 does not mean that songs were found: an unknown extension and a bad header also give
  // 1 without rows. Result 0 can leave rows behind, as blank.m3u stops at its empty line with the
  // first song already added. In comment.m3u the #PLAYLIST line is no #EXTINF line, so it counts
  // as an entry and ends the read before the song. UPPER.LST shows that the case of the extension
  // does not matter.
  const std::vector<ResultCase> cases = {
      {u"\\missing.m3u", "", 0, {"Error 1061: \\missing.m3u does not exist!"}, 0},
      {u"\\noextension", "\\A\\one.mp3\r\n", 0, {}, 0},
      {u"\\notes.txt", "\\A\\one.mp3\r\n", 1, {}, 0},
      {u"\\Folder.v2\\list", "\\A\\one.mp3\r\n", 1, {}, 0},  // the "extension" is "v2\list"
      {u"\\UPPER.LST", "\\A\\one.mp3\r\n", 1, {}, 1},
      {u"\\blank.m3u", "\\A\\one.mp3\r\n\r\n\\A\\one.mp3\r\n", 0, {}, 1},
      {u"\\comment.m3u", "#EXTM3U\r\n#PLAYLIST:Mine\r\n\\A\\one.mp3\r\n", 0, {}, 0},
      {u"\\bad.plt", "not a withMP3 playlist at all, not at all, no no no", 1,
       {"Error 1069: Error Reading file header"}, 0},
      {u"\\short.plt", "w", 1, {"Error 1069: Error Reading file header"}, 0},
  };
  for (const ResultCase& c : cases) {
    // Rows and messages are both cleared so that each case is compared with its own output alone.
    ClearRows();
    platform::ClearMessageLog();
    // Empty bytes stand for a file that is not there, so nothing is written for that case.
    if (!c.bytes.empty()) WriteDeviceFile(c.path, c.bytes);
    EXPECT_EQ(ReadPlaylist(c.path, 0), c.result) << test::Printable(c.path);
    EXPECT_EQ(test::LoggedMessages(), c.messages) << test::Printable(c.path);
    EXPECT_EQ(RowPaths().size(), c.rows) << test::Printable(c.path);
  }
}

TEST_F(ReaderTest, FileFaultsAreReported) {
  AddSongs({u"\\A\\one.mp3"});
  WriteDeviceFile(u"\\faults.lst", "\\A\\one.mp3\r\n");
  // Each fault strikes once: the next read meets only the fault set for it, and the last read of
  // this test meets none.
  platform::InjectFileFault(platform::FileOperation::Read, platform::kErrorReadFault);
  EXPECT_EQ(ReadPlaylist(u"\\faults.lst", 0), 1);
  platform::InjectFileFault(platform::FileOperation::Close, platform::kErrorInvalidHandle);
  EXPECT_EQ(ReadPlaylist(u"\\faults.lst", 0), 0);
  platform::InjectFileFault(platform::FileOperation::Size, platform::kErrorReadFault);
  // Passing a text control asks for the file's text in that control instead of rows in the song
  // list.
  platform::WindowHandle text = platform::CreateControl(
      platform::ParentOf(list_), {1050, platform::ControlKind::Edit, u"", 0, 0, 100, 100});
  EXPECT_EQ(ReadPlaylist(u"\\faults.lst", 0, text), 1);  // goes on in Song List mode
  EXPECT_EQ(test::LoggedMessages(),
            (std::vector<std::string>{"Error 1064: Error Reading file!", "Error 1065: Error Closing file!",
                                      "Error 1062: \\faults.lst could not be read!"}));
  // The file names one song, so three reads could give three rows. The failed read adds none,
  // while the close and size faults still let the song in.
  EXPECT_EQ(RowPaths().size(), 2u);
  EXPECT_EQ(ReadPlaylist(u"\\faults.lst", 0, text), 1);
  EXPECT_EQ(test::Printable(platform::WindowText(text)), "\\A\\one.mp3\r\n");
  // This time the text went to the control, so the row count is the same as before.
  EXPECT_EQ(RowPaths().size(), 2u);
}

// Builds a PLT file: 25 UTF-16 units of header text and 4 zero bytes make 54 bytes, then each path
// fills a record of 524 bytes padded with zeros. Two paths give 54 + 2 * 524 = 1102 bytes. A path
// of more than 262 units would be cut by the resize.
std::string PltFile(const std::vector<std::u16string>& paths) {
  std::string bytes = Utf16le(u"WITHMP3 playlist file 1.1") + std::string(4, '\0');
  for (const std::u16string& path : paths) {
    std::string record = Utf16le(path);
    record.resize(524, '\0');
    bytes += record;
  }
  return bytes;
}

// Bad input gives entries or a message, never a crash, a hang or memory beyond the file.
TEST_F(ReaderTest, BadInput) {
  std::string garbage;
  // The factor 7919 is odd, so any 256 bytes in a row hold every byte value once. The sequence is
  // fixed, which makes a failure repeatable.
  for (int i = 0; i < 5000; ++i) garbage.push_back(static_cast<char>((i * 7919) % 256));
  std::string longLine(100000, 'x');
  std::string cutPlt = PltFile({u"\\A\\one.mp3", u"\\A\\two.mp3"});
  // 1102 - 524 + 10 leaves 588 bytes: the header, one full record and 10 bytes of the second,
  // which are the five units of "\A\tw".
  cutPlt.resize(cutPlt.size() - 524 + 10);  // the second record cut after 5 units
  // A line beyond kPlaylistLineLimit is cut there and its rest dropped, so the next line in
  // long2.m3u still reads correctly. In entities.wpl 1114112 is 0x110000, one past the last
  // Unicode character; it stays as text, as do zero and the surrogate D800. An unclosed quote in
  // ASX ends with its line, and a reference without a value gives an empty entry.
  const std::vector<ForeignCase> cases = {
      {u"\\long.lst", longLine, {std::string(kPlaylistLineLimit, 'x')}},
      {u"\\long2.m3u", longLine + "\r\n\\A\\b.mp3\r\n", {std::string(kPlaylistLineLimit, 'x'), "\\A\\b.mp3"}},
      {u"\\cut.plt", cutPlt, {"\\A\\one.mp3", "\\A\\tw"}},
      {u"\\odd.pdl", Utf16le(u"\\A\\one.mp3\r\n\\A\\two.mp3") + "\x41", {"\\A\\one.mp3", "\\A\\two.mp3"}},
      {u"\\lf.pdl", Utf16le(u"\\A\\one.mp3\n\\A\\PocketMVPFILLER.OGG\r\n"), {"\\A\\one.mp3"}},
      {u"\\entities.wpl",
       "<media src=\"\\A\\&#1114112;&#x110000;&#0;&#xD800;&amp &bogus; &#65;&#x42;&amp;.mp3\"/>\r\n",
       {"\\A\\&#1114112;&#x110000;&#0;&#xD800;&amp &bogus; AB&.mp3"}},
      {u"\\several.wpl",
       "<seq><media src=\"\\A\\one.mp3\" cid=\"1\"/><media src=\"\\A\\two.mp3\"/><media src=\"\\A\\3.mp3\" tid=\"2\"/></seq>",
       {"\\A\\one.mp3", "\\A\\two.mp3", "\\A\\3.mp3"}},
      {u"\\unclosed.asx", "<ref href=\"\\A\\one.mp3\r\n<ref href=\r\n<ref\r\n<<<ref href='x",
       {"\\A\\one.mp3", "", "x"}},
  };
  for (const ForeignCase& c : cases) {
    WriteDeviceFile(c.name, c.bytes);
    EXPECT_EQ(ViewEntries(c.name), c.entries) << test::Printable(c.name);
  }
  for (const char16_t* name : {u"\\garbage.asx", u"\\garbage.wpl", u"\\garbage.m3u", u"\\garbage.lst",
                               u"\\garbage.pdl", u"\\garbage.plt"}) {
    WriteDeviceFile(name, garbage);
    std::vector<std::u16string> paths;
    // The result is not compared, since for such bytes it depends on the format; what matters is
    // that the call returns.
    ReadPlaylistPaths(name, paths);
    size_t units = 0;
    for (const std::u16string& path : paths) units += path.size();
    // Each UTF-16 unit of an entry must come from at least one byte of the file, so more than 5000
    // units in total would mean text that was not in it.
    EXPECT_LE(units, garbage.size()) << test::Printable(name);
  }
}

// ASX and WPL entries in the forms other programs write them: no spaces around "=", single
// quotes, several entries on a line, the pattern far into its line, upper and lower case.
TEST_F(ReaderTest, AsxAndWplEntriesInOtherProgramsForms) {
  // Puts the pattern at offset 147 in far.asx (70 + 7 + 70) and at 140 in far.wpl, so a search
  // limited to the start of a line would miss it.
  const std::string farIn(70, ' ');
  // A value ends at the kind of quote that opened it, so the double quote in it"s.mp3 belongs to
  // the name. PARAM lines also hold quoted values but are no entries, and neither is the closing
  // Ref tag.
  const std::vector<ForeignCase> cases = {
      {u"\\tight.asx", "<ref href=\"\\A\\one.mp3\"/>\r\n", {"\\A\\one.mp3"}},
      {u"\\single.asx", "<REF HREF='\\A\\it\"s.mp3'/>\r\n", {"\\A\\it\"s.mp3"}},
      {u"\\oneline.asx",
       "<asx version=\"3.0\"><entry><ref href=\"\\A\\1.mp3\"/></entry><entry><ref href = '\\A\\2.mp3' />"
       "</entry><entry><Ref Href=\"\\A\\3.mp3\"></Ref></entry></asx>",
       {"\\A\\1.mp3", "\\A\\2.mp3", "\\A\\3.mp3"}},
      {u"\\far.asx", farIn + "<entry>" + farIn + "<REF HREF = \"\\A\\far.mp3\" />\r\n", {"\\A\\far.mp3"}},
      {u"\\params.asx",
       "<PARAM NAME = \"Repeat\" VALUE = \"1\" />\r\n<PARAM NAME = \"Shuffle\" VALUE = \"0\" />\r\n"
       "<ref href=\"\\A\\one.mp3\"/>\r\n",
       {"\\A\\one.mp3"}},
      {u"\\tight.wpl", "<media src=\"\\A\\one.mp3\"/>\r\n", {"\\A\\one.mp3"}},
      {u"\\single.wpl", "<MEDIA SRC='\\A\\R&amp;B.mp3' tid='{1}'/>\r\n", {"\\A\\R&B.mp3"}},
      {u"\\far.wpl", farIn + farIn + "<media\tsrc = \"\\A\\far.mp3\" />\r\n", {"\\A\\far.mp3"}},
  };
  for (const ForeignCase& c : cases) {
    WriteDeviceFile(c.name, c.bytes);
    EXPECT_EQ(ViewEntries(c.name), c.entries) << test::Printable(c.name);
  }
}

// Songs of the library with the same file names in two folders, so that only an entry taken
// as the right device path finds the second of each pair.
class HostEntriesTest : public ReaderTest {
 protected:
  void SetUp() override {
    // The base class comes first because it makes the device whose root is used below.
    ReaderTest::SetUp();
    Preferences.showWarnings = false;
    // The \Old songs stand first in the table, so a match by file name alone would return them. A
    // row with the \Music path therefore shows that the entry's folder was understood.
    AddSongs({u"\\Old\\b.mp3", u"\\Old\\Caf\u00E9 Bleu.mp3", u"\\Music\\b.mp3",
              u"\\Music\\Caf\u00E9 Bleu.mp3", u"\\Lists\\Sub\\local.ogg", u"\\NETWORK\\Net\\s.ogg"});
    base_ = device_.Root().parent_path().string();
    root_ = device_.Root().string();
    std::filesystem::create_directories(device_.Root().parent_path() / "share");
    // The share is a host folder beside the device root. Mapped as Net, it lets the host path
    // base_/share/s.ogg be taken as \NETWORK\Net\s.ogg.
    ASSERT_TRUE(platform::MapNetworkShare(u"Net", device_.Root().parent_path() / "share"));
    platform::CreateRegistryKey(platform::kRedirectorKey).WriteDword(platform::kRegisterFSRoot, 1);
  }
  // Host paths as text: base_ is the folder that contains both the device root root_ and the
  // share.
  std::string base_;
  std::string root_;
};

// M3U8 and PLS as VLC, foobar2000, Rhythmbox, Audacious and Windows programs write them.
TEST_F(HostEntriesTest, M3u8AndPlsEntriesAreTakenAsTheDevicePathsTheyName) {
  const std::string cafe = "\\Music\\Caf\xC3\xA9 Bleu.mp3";
  // Relative entries start at the playlist's folder: "..\Music\b.mp3" in \Lists becomes
  // \Music\b.mp3. In URIs %C3%A9 is the two-byte UTF-8 form of one letter, and localhost counts as
  // no host. A lone CR ends a line in mac.m3u8. File2 of device.pls lies outside the device and
  // gives no row, although \Old\b.mp3 has its file name: these two formats are not matched by name
  // alone. FileX has no number and is ignored.
  const std::vector<ForeignCase> cases = {
      {u"\\Lists\\vlc.m3u8",
       "#EXTM3U\n#EXTINF:200,Caf\xC3\xA9\nfile://" + root_ + "/Music/Caf%C3%A9%20Bleu.mp3\n"
       "#EXTINF:100,b\nfile://localhost" + root_ + "/Music/b.mp3\n",
       {cafe, "\\Music\\b.mp3"}},
      {u"\\Lists\\foobar.m3u8", "\xEF\xBB\xBF#EXTM3U\r\n..\\Music\\b.mp3\r\n\r\n  \r\nSub/local.ogg\r\n",
       {"\\Music\\b.mp3", "\\Lists\\Sub\\local.ogg"}},
      {u"\\Lists\\mac.m3u8", root_ + "/Music/b.mp3\r" + base_ + "/share/s.ogg\r#comment\r",
       {"\\Music\\b.mp3", "\\NETWORK\\Net\\s.ogg"}},
      {u"\\Lists\\audacious.pls",
       "[playlist]\r\nNumberOfEntries=2\r\nFile1=file://" + root_ + "/Music/Caf%C3%A9%20Bleu.mp3\r\n"
       "Title1=Caf\xC3\xA9\r\nLength1=200\r\nfile2=../Music/b.mp3\r\nVersion=2\r\n",
       {cafe, "\\Music\\b.mp3"}},
      {u"\\Lists\\device.pls",
       "\xEF\xBB\xBF[playlist]\nFile1=\\Music\\b.mp3\nFile2=" + base_ + "/elsewhere/b.mp3\nFileX=a.mp3\n"
       "File3=Sub\\local.ogg\n",
       {"\\Music\\b.mp3", "\\Lists\\Sub\\local.ogg"}},
  };
  for (const ForeignCase& c : cases) {
    SCOPED_TRACE(test::Printable(c.name));
    WriteDeviceFile(c.name, c.bytes);
    ClearRows();
    EXPECT_EQ(ReadPlaylist(c.name, 0), 1);
    EXPECT_EQ(Printable(RowPaths()), c.entries);
  }
  // View mode shows the device paths; one that names no place of the device as it stands.
  EXPECT_EQ(ViewEntries(u"\\Lists\\device.pls"),
            (std::vector<std::string>{"\\Music\\b.mp3", base_ + "/elsewhere/b.mp3",
                                      "\\Lists\\Sub\\local.ogg"}));
  EXPECT_TRUE(test::LoggedMessages().empty());
}

// In the six formats the two passes come first; only what they do not find is taken as a host
// path, file:// URI or relative path.
TEST_F(HostEntriesTest, TheSixFormatsTryHostFormsOnlyForEntriesNotFound) {
  // The entries with forward slashes contain no backslash, so the name pass compares the whole
  // line and finds nothing, which leaves them to the host forms. The last entry matches no song
  // and is skipped, as warnings are off.
  WriteDeviceFile(u"\\Lists\\linux.m3u",
                  "#EXTM3U\n"
                  "..\\Music\\b.mp3\n"               // the name pass finds \Old\b.mp3
                  "../Music/Caf\xC3\xA9 Bleu.mp3\n"  // found only relative to the playlist
                  "file://" + root_ + "/Music/b.mp3\n"
                  "../Nowhere/x.mp3\n");
  WriteDeviceFile(u"\\Lists\\host.asx", "<ref href=\"" + root_ + "/Music/b.mp3\"/>\r\n");
  EXPECT_EQ(ReadPlaylist(u"\\Lists\\linux.m3u", 0), 1);
  EXPECT_EQ(ReadPlaylist(u"\\Lists\\host.asx", 0), 1);
  // Three rows come from linux.m3u and the fourth from host.asx, as the second read adds to the
  // first.
  EXPECT_EQ(Printable(RowPaths()),
            Printable({u"\\Old\\b.mp3", u"\\Music\\Caf\u00E9 Bleu.mp3", u"\\Music\\b.mp3", u"\\Music\\b.mp3"}));
  // View mode shows the entries as the file holds them.
  EXPECT_EQ(ViewEntries(u"\\Lists\\host.asx"), std::vector<std::string>{root_ + "/Music/b.mp3"});
}

// Needs no device, so it is a plain test without the fixture.
TEST(DecodeXmlText, DecodesCompleteEntitiesOnly) {
  // 127925 is 0x1F3B5, above FFFF, so it becomes two UTF-16 units, D83C and DFB5. The number of
  // twenty nines does not fit in 64 bits and must stay as text instead of wrapping round to some
  // character. The last case mixes a UTF-8 letter with the single byte E9, and both must give the
  // same letter.
  const std::vector<std::pair<std::string, std::u16string>> cases = {
      {"Rock &amp; Roll", u"Rock & Roll"},
      {"&lt;&gt;&quot;&apos;", u"<>\"'"},
      {"&#233;&#xE9;&#XE9;", u"\u00E9\u00E9\u00E9"},
      {"&#127925;", u"\U0001F3B5"},
      {"Rock&lounge", u"Rock&lounge"},  // an "&" that starts no entity stays
      {"&amp", u"&amp"},
      {"&#233", u"&#233"},
      {"&;&#;&#x;", u"&;&#;&#x;"},
      {"&#99999999999999999999;", u"&#99999999999999999999;"},
      {"caf\xC3\xA9 &amp; caf\xE9", u"caf\u00E9 & caf\u00E9"},
  };
  for (const auto& [text, decoded] : cases) {
    EXPECT_EQ(test::Printable(DecodeXmlText(text)), test::Printable(decoded)) << text;
  }
}

}  // namespace
