// A real playlist parser judges our files: totem-pl-parser, the library GNOME's players use,
// through its GObject bindings. It must find our entries, in our order, in the host M3U8 copy
// of a device playlist and in our ASX, WPL and M3U files (with host paths as their entries), and
// the same songs as our reader in other programs' M3U8 and PLS files.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/playlist_types.h"
#include "platform/code_page.h"
#include "platform/host_paths.h"
#include "playlists/playlist_export.h"
#include "playlists/playlist_reader.h"
#include "playlists/playlist_test_support.h"
#include "playlists/playlist_writer.h"
#include "preferences/preferences.h"

namespace {

constexpr char kParserScript[] = R"(
import sys
import gi
gi.require_version('TotemPlParser', '1.0')
from gi.repository import Gio, TotemPlParser
parser = TotemPlParser.Parser()
entries = []
parser.connect('entry-parsed', lambda parser, uri, metadata: entries.append(uri))
result = parser.parse(Gio.File.new_for_path(sys.argv[1]).get_uri(), False)
if result != TotemPlParser.ParserResult.SUCCESS:
    sys.exit('not parsed: %s' % result)
for uri in entries:
    # Local paths of M3U files come as they stand, the rest as URIs.
    print(uri if uri.startswith('/') else Gio.File.new_for_uri(uri).get_path())
)";

// A Python with the totem-pl-parser bindings, or empty.
std::string PythonWithParser() {
  for (const char* python : {"python3", "/usr/bin/python3"}) {
    std::string ignored;
    if (RunCommand(std::string(python) +
                       " -c \"import gi; gi.require_version('TotemPlParser', '1.0')\" 2>/dev/null",
                   ignored)) {
      return python;
    }
  }
  return {};
}

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

class PeerTest : public PlaylistTest {
 protected:
  void SetUp() override {
    PlaylistTest::SetUp();
    python_ = PythonWithParser();
    if (python_.empty()) GTEST_SKIP() << "totem-pl-parser bindings (gir1.2-totemplparser-1.0) are missing";
    script_ = device_.Root().parent_path() / "parse_playlist.py";
    std::ofstream(script_) << kParserScript;
  }

  // The entries the parser finds in the host file, as host paths.
  std::vector<std::string> Parse(const std::filesystem::path& playlist) {
    std::string output;
    EXPECT_TRUE(RunCommand(python_ + " " + Quoted(script_.string()) + " " +
                               Quoted(playlist.string()) + " 2>&1",
                           output))
        << output;
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = output.find('\n', at)) != std::string::npos; at = end + 1) {
      lines.push_back(output.substr(at, end - at));
    }
    return lines;
  }

  // Song files on the device, named to need escaping in XML and in URIs.
  std::vector<std::u16string> MakeSongFiles() {
    const std::vector<std::u16string> songs = {u"\\Music\\Rock & Roll\\Caf\u00E9 #1.mp3",
                                               u"\\Music\\<Live> \"Set\".ogg",
                                               u"\\Music\\100% Pure.wma"};
    for (const std::u16string& song : songs) test::WriteDeviceFile(song, "song");
    return songs;
  }

  std::string python_;
  std::filesystem::path script_;
};

TEST_F(PeerTest, ReadsTheHostCopyOfADevicePlaylist) {
  std::vector<std::u16string> songs = MakeSongFiles();
  AppendRows(AddSongs(songs));
  Preferences.playlistType = 6;
  test::MakeDeviceFolder(u"\\Lists");
  ASSERT_EQ(WritePlaylist(u"\\Lists\\Mix.wpl", WriteMode::PlayCheckedRows), 1);
  const std::filesystem::path copy = device_.Root().parent_path() / "Mix.m3u8";
  PlaylistExport exported = ExportHostPlaylist(u"\\Lists\\Mix.wpl", copy);
  ASSERT_TRUE(exported.done);
  EXPECT_EQ(exported.entries, 3);
  std::vector<std::string> expected;
  for (const std::u16string& song : songs) expected.push_back(test::HostPath(song).string());
  EXPECT_EQ(Parse(copy), expected);
}

TEST_F(PeerTest, ReadsOurAsxWplAndM3uFiles) {
  std::vector<std::u16string> songs = MakeSongFiles();
  // The songs' paths made host paths, as a player of the host needs them.
  std::vector<std::u16string> hostPaths;
  std::vector<std::string> expected;
  for (const std::u16string& song : songs) {
    expected.push_back(test::HostPath(song).string());
    hostPaths.push_back(platform::NarrowToWide(expected.back()));
  }
  AppendRows(AddSongs(hostPaths));
  test::MakeDeviceFolder(u"\\Lists");
  for (int32_t type : {0, 2, 5, 6}) {
    Preferences.playlistType = type;
    const std::u16string path = u"\\Lists\\Ours" + std::u16string(PlaylistTypeOf(type).extension);
    ASSERT_EQ(WritePlaylist(path, WriteMode::PlayCheckedRows), 1);
    EXPECT_EQ(Parse(test::HostPath(path)), expected) << "playlistType " << type;
  }
}

// Other programs' M3U8 and PLS files: the parser and our reader must find the same songs, in
// the same order (the parser's host paths taken as device paths). No byte-order mark here: the
// parser takes one as part of the first line.
TEST_F(PeerTest, FindsTheSongsOurReaderFindsInM3u8AndPlsFiles) {
  std::vector<std::u16string> songs = MakeSongFiles();
  test::MakeDeviceFolder(u"\\Lists\\Road");
  const std::string root = device_.Root().string();
  const std::string cafe = "Rock%20%26%20Roll/Caf%C3%A9%20%231.mp3";
  const std::vector<std::pair<std::u16string, std::string>> files = {
      {u"\\Lists\\Road\\vlc.m3u8",
       "#EXTM3U\n#EXTINF:10,Caf\xC3\xA9\nfile://" + root + "/Music/" + cafe + "\n#EXTINF:5,Live\n"
       "file://" + root + "/Music/%3CLive%3E%20%22Set%22.ogg\nfile://" + root + "/Music/100%25%20Pure.wma\n"},
      {u"\\Lists\\Road\\relative.m3u8",
       "#EXTM3U\r\n../../Music/Rock & Roll/Caf\xC3\xA9 #1.mp3\r\n\r\n"
       "../../Music/<Live> \"Set\".ogg\r\n" + root + "/Music/100% Pure.wma\r\n"},
      {u"\\Lists\\Road\\audacious.pls",
       "[playlist]\r\nNumberOfEntries=3\r\nFile1=file://" + root + "/Music/" + cafe + "\r\nTitle1=Caf\xC3\xA9\r\n"
       "Length1=10\r\nFile2=../../Music/<Live> \"Set\".ogg\r\nFile3=" + root + "/Music/100% Pure.wma\r\n"
       "Version=2\r\n"},
  };
  for (const auto& [file, bytes] : files) {
    SCOPED_TRACE(test::Printable(file));
    test::WriteDeviceFile(file, bytes);
    std::vector<std::u16string> ours;
    ASSERT_EQ(ReadPlaylistPaths(file, ours), 1);
    EXPECT_EQ(Printable(ours), Printable(songs));
    std::vector<std::string> theirs;
    for (const std::string& host : Parse(test::HostPath(file))) {
      std::optional<std::u16string> device = platform::DevicePathForHostPath(host);
      theirs.push_back(device ? test::Printable(*device) : "not on the device: " + host);
    }
    EXPECT_EQ(theirs, Printable(songs));
  }
}

}  // namespace
