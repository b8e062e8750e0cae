// Each playlist format's writer and reader on byte strings, without a device: what the writer
// makes its own reader gives back, and the player types' table the menus, the preferences and
// the command line are made from holds one distinct row per type.

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "library/tables.h"
#include "platform/ui/dialog_template.h"
#include "playlists/formats/playlist_codecs.h"
#include "playlists/playlist_output.h"
#include "playlists/playlist_test_support.h"
#include "resources/player_types.h"
#include "resources/program_resources.h"
#include "support/program_test.h"
#include "text/text_helpers.h"

namespace {

// Each format's writer fills a string and its finder reads that string back through a callback, so
// neither needs a file. WriteWith runs header, entries, footer and flush in that order, and
// Entries hands the bytes back in pieces of a chosen size. The round trip covers the formats named
// in kPlaylistTypes, while handwritten byte strings test the readers on input the writers would
// not make. The last two tests check that table and the Player menu.
class PlaylistCodecTest : public test::ProgramTest {};

std::string WriteWith(const PlaylistFormatWriter& writer, const std::vector<SongRecord>& songs) {
  std::string bytes;
  PlaylistOutput out(bytes);
  EXPECT_TRUE(writer.header(out, u"\\Lists\\party.wpl", static_cast<int32_t>(songs.size())));
  for (const SongRecord& song : songs) EXPECT_TRUE(writer.entry(out, song));
  EXPECT_TRUE(writer.footer(out));
  EXPECT_TRUE(out.Flush());
  return bytes;
}

// The entries the format's finder gives for `bytes`, read in pieces of `piece` bytes.
std::vector<std::string> Entries(PlaylistFormat format, const std::string& bytes, size_t piece,
                                 EntriesEnd& end) {
  size_t offset = 0;
  // Returning true with `got` 0 is how the end of the data is told, as opposed to a failed read.
  // For 10 bytes in pieces of 7, a large enough buffer gets 7, then 3, then 0.
  ReadBytes read = [&](void* buffer, uint32_t count, uint32_t& got) {
    got = static_cast<uint32_t>(
        std::min({static_cast<size_t>(count), bytes.size() - offset, piece}));
    std::copy_n(bytes.data() + offset, got, static_cast<char*>(buffer));
    offset += got;
    return true;
  };
  std::vector<std::u16string> paths;
  // The view is copied into a string of its own, so the collected paths do not depend on how long
  // the finder keeps its buffer.
  end = PlaylistCodecOf(format).find(read, [&](std::u16string_view path) {
    paths.emplace_back(path);
    return true;
  });
  return Printable(paths);
}

const char* FormatName(PlaylistFormat format) {
  // Indexed by the enumerator's value, so the names must stand in the order of PlaylistFormat; a
  // format added without a name here would index past the end.
  static constexpr const char* kNames[] = {"asx", "pdl", "m3u", "plt", "lst", "wpl", "m3u8", "pls"};
  return kNames[static_cast<size_t>(format)];
}

TEST_F(PlaylistCodecTest, EachWrittenFormatReadsBackItsOwnBytes) {
  std::vector<SongRecord> songs(3);
  // The paths hold what XML must escape (&, <, > and both quotes) and a letter outside ASCII. The
  // line break in the title must not turn into an extra entry in a format that writes titles on a
  // line.
  songs[0].Path = u"\\Music\\Rock & Roll\\Caf\u00E9 <1>.mp3";
  songs[0].Title = u"Caf\u00E9\r\nsecond line";
  songs[1].Path = u"\\Storage Card\\\"quoted\" 'name'.ogg";
  songs[1].Title = u"q";
  songs[2].Path = u"\\b.wma";
  const std::vector<std::string> expected = {"\\Music\\Rock & Roll\\Caf\xC3\xA9 <1>.mp3",
                                             "\\Storage Card\\\"quoted\" 'name'.ogg", "\\b.wma"};
  for (const PlaylistTypeInfo& type : kPlaylistTypes) {
    const PlaylistCodec& codec = PlaylistCodecOf(type.format);
    ASSERT_NE(codec.writer, nullptr) << FormatName(type.format);
    std::string bytes = WriteWith(*codec.writer, songs);
    // One byte at a time splits every UTF-16 unit and multi-byte character, 7 is odd and so drifts
    // against UTF-16 units, and the full size offers everything at once.
    for (size_t piece : {size_t{1}, size_t{7}, bytes.size()}) {
      EntriesEnd end = EntriesEnd::ReadFailed;
      EXPECT_EQ(Entries(type.format, bytes, piece, end), expected)
          << FormatName(type.format) << " in pieces of " << piece;
      EXPECT_EQ(end, EntriesEnd::Done) << FormatName(type.format);
    }
  }
  EXPECT_TRUE(test::LoggedMessages().empty());
}

TEST_F(PlaylistCodecTest, ReadersOnByteStrings) {
  struct Case {
    PlaylistFormat format;
    std::string bytes;
    std::vector<std::string> entries;
    EntriesEnd end = EntriesEnd::Done;
  };
  const std::string filler = Utf16le(u"\\My Documents\\PocketMVPFiller.ogg\r\n");
  // In M3U only the line right after the first #EXTINF counts as its entry, so a second #EXTINF
  // there is returned as a path. LST keeps a blank line as an empty entry, while M3U8 skips it.
  // PDL drops the filler song and the odd last byte, and PLT accepts a last record cut short.
  const std::vector<Case> cases = {
      {PlaylistFormat::Asx, "<asx><Entry><REF HREF='\\a.mp3'/></Entry>\n<ref\thref=\\b.mp3>",
       {"\\a.mp3", "\\b.mp3"}},
      {PlaylistFormat::Wpl, "<media src=\"\\a &amp; b.mp3\"/><media src=\"\\c&#x41;.mp3\"/>",
       {"\\a & b.mp3", "\\cA.mp3"}},
      {PlaylistFormat::M3u, "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:1,t\r\n#EXTINF:2,u\r\n\\a.mp3",
       {"#EXTINF:2,u", "\\a.mp3"}},
      {PlaylistFormat::Lst, "\\a.mp3\r\n\r\n\\b.mp3\n", {"\\a.mp3", "", "\\b.mp3"}},
      {PlaylistFormat::Pdl, Utf16le(u"\uFEFF\\a.mp3\r\n") + filler + "x", {"\\a.mp3"}},
      {PlaylistFormat::Plt, Utf16le(u"WITHMP3 playlist file 1.1") + std::string(4, '\0') +
                                Utf16le(u"\\a.mp3") + std::string(3, '\0'),
       {"\\a.mp3"}},
      {PlaylistFormat::Plt, Utf16le(u"other"), {}, EntriesEnd::BadHeader},
      {PlaylistFormat::M3u8, "#EXTM3U\r  \n\\a.mp3\r\\b.mp3\r\n#c\n", {"\\a.mp3", "\\b.mp3"}},
      {PlaylistFormat::Pls, "[playlist]\nfile1=\\a.mp3\r\nTitle1=x\n File22=\\b.mp3\nFileX=c",
       {"\\a.mp3", "\\b.mp3"}},
  };
  for (const Case& c : cases) {
    EntriesEnd end = EntriesEnd::ReadFailed;
    // Pieces of 5 end inside a UTF-16 unit: the first holds two units and half of the third.
    EXPECT_EQ(Entries(c.format, c.bytes, 5, end), c.entries)
        << FormatName(c.format) << " " << c.bytes;
    EXPECT_EQ(end, c.end) << FormatName(c.format);
  }
}

TEST_F(PlaylistCodecTest, EveryPlayerTypeHasItsOwnCommandNameAndMenuPlace) {
  std::set<int> commands;
  std::set<std::string_view> cliNames;
  // The second member of insert's result is false for a duplicate. Extensions are not tested this
  // way, because two types share m3u.
  for (const PlaylistTypeInfo& type : kPlaylistTypes) {
    EXPECT_TRUE(commands.insert(type.menuCommand).second) << type.cliName;
    EXPECT_TRUE(cliNames.insert(type.cliName).second) << type.cliName;
    EXPECT_TRUE(type.extension.starts_with(u'.')) << type.cliName;
    EXPECT_TRUE(type.playSelectionName.ends_with(type.extension)) << type.cliName;
  }
  // Sorted, the menu order must read 0, 1, 2 and so on. A type listed twice or left out shifts the
  // values, as 0, 1, 1, 3 fails at 2.
  std::vector<int32_t> places(kPlayerMenuOrder.begin(), kPlayerMenuOrder.end());
  std::sort(places.begin(), places.end());
  for (int32_t type = 0; type < kPlaylistTypeCount; ++type) {
    EXPECT_EQ(places[static_cast<size_t>(type)], type);
  }
}

// The Player menu is made from the table: its items in their order, type 0 checked.
TEST_F(PlaylistCodecTest, ThePlayerMenuListsTheTypesInItsOrder) {
  InstallProgramResources();
  const platform::MenuTemplate* menu = platform::FindMenuTemplate(102);
  ASSERT_NE(menu, nullptr);
  // Points into the menu's own template and owns nothing. The Player menu is a submenu, so it is
  // looked for among the items of each popup.
  const platform::PopupTemplate* player = nullptr;
  for (const platform::PopupTemplate& popup : menu->popups) {
    for (const platform::MenuItemTemplate& item : popup.items) {
      if (item.subMenu && item.text == u"Player") player = item.subMenu;
    }
  }
  ASSERT_NE(player, nullptr);
  const std::vector<std::pair<int, std::string>> expected = {
      {40052, "Windows Media (asx)"}, {40055, "withMP3 (plt)"},       {40054, "PocketMVP (pdl)"},
      {40053, "PocketMusic (m3u)"},   {40057, "WinamPAQ (lst)"},      {40058, "GSPlayer2 (m3u)"},
      {40060, "Windows Media (wpl)"}};
  std::vector<std::pair<int, std::string>> items;
  for (const platform::MenuItemTemplate& item : player->items) {
    items.emplace_back(item.command, test::Printable(item.text));
    EXPECT_EQ((item.flags & platform::kMfChecked) != 0, item.command == 40052) << item.command;
  }
  EXPECT_EQ(items, expected);
}

}  // namespace
