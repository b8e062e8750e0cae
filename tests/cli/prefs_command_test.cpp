// prefs and prefs set, run as the real command line on a temporary device and registry file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/program_test.h"
#include "support/support.h"

namespace {

// The listing on a device with no stored preferences, which must match in order and in every byte.
// DefaultsWith also uses it as a template. The default repeatCount is 0, although prefs set takes
// only 1 to 25.
constexpr std::string_view kDefaults =
    "defaultPath=\\My Documents\\Marrowtune.tsv\n"
    "defaultHelpPath=\\Program Files\\Marrowtune\\Help\\marrowtune.htm\n"
    "defaultSourcePath=\\\n"
    "defaultPlaylistPath=\\\n"
    "myDocuments=\\My Documents\\\n"
    "programFiles=\\Program Files\\\n"
    "withMP3=\\Program Files\\withMP3\\withMP3.exe\n"
    "GSPlayer=\\Program Files\\GSPlayer2.exe\n"
    "WinamPAQ=\\Program Files\\WinamPAQ.exe\n"
    "repeatCount=0\n"
    "rebuild=1\n"
    "viewOrder=2\n"
    "lastLib=0\n"
    "tags=1\n"
    "showWarnings=1\n"
    "useAction=1\n"
    "autoReturn=0\n"
    "sortByDate=3\n"
    "repeat=0\n"
    "hideHelpWarn=0\n"
    "hideRebuildMessage=0\n"
    "shuffle=0\n"
    "netPlaylists=0\n"
    "netSongs=0\n"
    "playlistType=0\n";

// The commands share one registry file through Run, so a value set in one run is checked by
// listing it in the next.
class CliPrefs : public test::ProgramTest {
 protected:
  test::CliResult Run(const std::vector<std::string>& arguments) {
    return test::RunCli(arguments, device_.Root(), device_.RegistryPath());
  }
  std::string RegistryFile() const {
    // A file that does not exist reads as an empty string, so a caller that needs content has to
    // check for it.
    std::ifstream in(device_.RegistryPath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The listing with the line of `name` replaced by name=value.
  static std::string DefaultsWith(const std::string& name, const std::string& value) {
    std::string text(kDefaults);
    // The "=" keeps repeat from matching the repeatCount line. For viewOrder and 6 the text
    // "viewOrder=2" is replaced and its line end stays. The name must be spelled as in the
    // listing: if it is not found, replace throws std::out_of_range.
    size_t start = text.find(name + "=");
    size_t end = text.find('\n', start);
    return text.replace(start, end - start, name + "=" + value);
  }
  test::TempDevice device_;
};

TEST_F(CliPrefs, ListsEveryPreferenceInTheStoresOrder) {
  test::CliResult listed = Run({"prefs"});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out, kDefaults);
  EXPECT_EQ(listed.err, "");
  // The defaults must come from the program itself, and merely listing them must not create the
  // file.
  EXPECT_FALSE(std::filesystem::exists(device_.RegistryPath())) << "listing writes nothing";
}

TEST_F(CliPrefs, SetChecksTheValueAsTheProgramWouldThenSavesIt) {
  struct Case {
    std::string name, value;
    std::string stored;  // the value listed afterwards
  };
  // The stored column differs where the value is normalised: "006" is kept as 6, and the extension
  // of \Lib\Songs.XML becomes .tsv. An empty path is accepted, and the text with an umlaut has to
  // come back unchanged.
  const Case cases[] = {
      {"sortByDate", "1", "1"},
      {"rebuild", "0", "0"},
      {"repeatCount", "25", "25"},
      {"viewOrder", "006", "6"},
      {"playlistType", "6", "6"},
      {"defaultSourcePath", "\\Storage Card\\Music\\", "\\Storage Card\\Music\\"},
      // The library file as the Preferences dialog shows and stores it.
      {"defaultPath", "\\Lib\\Songs.XML", "\\Lib\\Songs.tsv"},
      {"GSPlayer", "\\Programme\\GSPlayer2.exe", "\\Programme\\GSPlayer2.exe"},
      {"myDocuments", "\\Eigene Dateien\\Björk\\", "\\Eigene Dateien\\Björk\\"},
      {"defaultHelpPath", "", ""},
      // Registry value names ignore case.
      {"SHUFFLE", "1", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + c.value);
    // Starting from no registry file makes the listing differ from the defaults in this case's
    // line alone. On the first pass there is nothing to remove, and remove then just returns
    // false.
    std::filesystem::remove(device_.RegistryPath());
    test::CliResult set = Run({"prefs", "set", c.name, c.value});
    ASSERT_EQ(set.status, 0) << set.err;
    // The name is printed as the store spells it, not as it was typed.
    std::string name = c.name == "SHUFFLE" ? "shuffle" : c.name;
    EXPECT_EQ(set.out, name + "=" + c.stored + "\n");
    // A new run lists the value, which shows that it was saved and not merely echoed.
    EXPECT_EQ(Run({"prefs"}).out, DefaultsWith(name, c.stored));
  }
}

TEST_F(CliPrefs, AnUnknownNameOrABadValueExitsTwoAndWritesNothing) {
  // One accepted value makes sure that a file exists. Without it a missing file and an emptied one
  // would both read as empty, and the comparison at the end could not tell them apart.
  ASSERT_EQ(Run({"prefs", "set", "repeatCount", "3"}).status, 0);
  const std::string before = RegistryFile();
  ASSERT_FALSE(before.empty());
  struct Case {
    std::vector<std::string> arguments;
    std::string complaint;
  };
  // Most numbers lie one step outside the range: 4 for 0 to 3, 7 for 0 to 6, and 0 and 26 for 1 to
  // 25. 99999999999 does not fit in 32 bits and must be refused, not wrapped into range. The
  // lengths 512 and 260 are one more than the limits of 511 and 259, which the end of the test
  // shows to be accepted.
  const Case cases[] = {
      {{"prefs", "set", "colour", "red"}, "there is no preference \"colour\""},
      {{"prefs", "set", "sortByDate", "4"}, "sortByDate must be a whole number from 0 to 3"},
      {{"prefs", "set", "viewOrder", "-1"}, "viewOrder must be a whole number from 0 to 6"},
      {{"prefs", "set", "playlistType", "7"}, "from 0 to 6"},
      {{"prefs", "set", "repeatCount", "0"}, "repeatCount must be a whole number from 1 to 25"},
      {{"prefs", "set", "repeatCount", "26"}, "from 1 to 25"},
      {{"prefs", "set", "repeatCount", "99999999999"}, "from 1 to 25"},
      {{"prefs", "set", "tags", "2"}, "tags must be 0 or 1"},
      {{"prefs", "set", "tags", "yes"}, "tags must be 0 or 1"},
      {{"prefs", "set", "rebuild", ""}, "rebuild must be 0 or 1"},
      {{"prefs", "set", "defaultPath", std::string(512, 'a')}, "longer than 511 characters"},
      {{"prefs", "set", "withMP3", std::string(260, 'a')}, "longer than 259 characters"},
      {{"prefs", "set", "defaultPath", "\\a\nb.tsv"}, "holds a control character"},
      {{"prefs", "set", "tags"}, "set expects a name and a value"},
      {{"prefs", "set", "tags", "1", "2"}, "set expects a name and a value"},
      {{"prefs", "tags"}, "takes no arguments, or set NAME VALUE"},
  };
  for (const Case& c : cases) {
    test::CliResult result = Run(c.arguments);
    EXPECT_EQ(result.status, 2) << c.complaint;
    EXPECT_NE(result.err.find(c.complaint), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
  }
  // One comparison after the loop covers the whole table: the file must still be what the accepted
  // repeatCount left.
  EXPECT_EQ(RegistryFile(), before);
  // The longest values that fit are taken.
  EXPECT_EQ(Run({"prefs", "set", "defaultPath", std::string(511, 'a')}).status, 0);
  EXPECT_EQ(Run({"prefs", "set", "withMP3", std::string(259, 'a')}).status, 0);
}

TEST_F(CliPrefs, ANetworkSwitchSetOnAsksForTheRedirectorAsTheWindowDoes) {
  // Switching netSongs on also sets RegisterFSRoot. The notice goes to standard error, so standard
  // output stays the plain name=value line.
  test::CliResult set = Run({"prefs", "set", "netSongs", "1"});
  EXPECT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(set.out, "netSongs=1\n");
  EXPECT_NE(set.err.find("Registry Changes: The registry needs to be updated"), std::string::npos)
      << set.err;
  std::string stored = RegistryFile();
  // The registry file holds numbers as eight hexadecimal digits, so 1 is written as 00000001.
  EXPECT_NE(stored.find("\"netSongs\"=dword:00000001"), std::string::npos) << stored;
  EXPECT_NE(stored.find("\"RegisterFSRoot\"=dword:00000001"), std::string::npos) << stored;
}

}  // namespace
