/*
 * Checks how the preferences record is filled from the registry, written back to it and reset, and
 * when the user is asked to let the network redirector be switched on. Values travel from the
 * registry through LoadPreferences into the global Preferences, and back through SavePreferences.
 * The tests look at both ends, so a value that is right in memory but wrong on disk is noticed.
 * IsPocketPC is a second global that steers the network part. It has to be set before the call
 * whose behaviour it changes.
 */
#include <fstream>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "platform/network_share.h"
#include "platform/registry.h"
#include "platform/ui/message_box.h"
#include "preferences/preferences.h"
#include "support/program_test.h"
#include "support/support.h"

namespace {

// Compared with the logged text as a whole, so the two spaces between the sentences count.
constexpr std::u16string_view kRedirectorQuestion =
    u"The registry needs to be updated to support networking.  Click OK and soft-reset the "
    u"PocketPC for the settings to take effect.";

// Gives each test a temporary device with a registry of its own, while the record and IsPocketPC
// are globals shared by all tests in the process. The static helpers open the registry keys
// directly, so they can prepare a value before a load or read one after a save without going
// through the code under test.
class PreferencesTest : public test::ProgramTest {
 protected:
  // Every field off its default, so that a value the load fails to set shows.
  void SetUp() override {
    IsPocketPC = true;
    PreferencesRecord& p = Preferences;
    // The loops take pointers to the fields, so one statement serves a whole type. A new field has
    // to be added here by hand: left out, it would keep its default, and a load that forgets it
    // would go unnoticed.
    for (std::u16string* text : {&p.defaultPath, &p.defaultHelpPath, &p.defaultSourcePath,
                                 &p.defaultPlaylistPath, &p.myDocuments, &p.programFiles,
                                 &p.withMP3, &p.GSPlayer, &p.WinamPAQ}) {
      *text = u"stale";
    }
    // 99 differs from the four defaults asserted below, which are 0, 2, 3 and 0.
    for (int32_t* number : {&p.repeatCount, &p.viewOrder, &p.sortByDate, &p.playlistType}) {
      *number = 99;
    }
    // The flags have mixed defaults, so each is inverted rather than set to one value. That works
    // only from a fresh record: inverting twice would give the default again, which is why
    // TearDown replaces the whole record.
    for (bool* flag : {&p.rebuild, &p.lastLib, &p.tags, &p.showWarnings, &p.useAction,
                       &p.autoReturn, &p.repeat, &p.hideHelpWarn, &p.hideRebuildMessage,
                       &p.shuffle, &p.netPlaylists, &p.netSongs}) {
      *flag = !*flag;
    }
  }
  // Both globals outlive the fixture. Without this a later test would inherit, for example, the
  // IsPocketPC of false that the network tests leave behind.
  void TearDown() override {
    IsPocketPC = true;
    Preferences = PreferencesRecord{};
  }
  // Writes DWORD values under the preferences key, as a saved registry would hold them. The key is
  // local to the call, so the load that follows opens its own.
  static void Store(std::initializer_list<std::pair<std::u16string_view, uint32_t>> values) {
    platform::RegistryKey key = platform::CreateRegistryKey(kPreferencesKey);
    for (auto [name, value] : values) key.WriteDword(name, value);
  }
  // Reads the registry and not Preferences, which separates what was saved from what is only in
  // memory. An absent value gives an empty optional, which is not the same as a stored 0.
  static std::optional<uint32_t> Stored(std::u16string_view name) {
    return platform::OpenRegistryKey(kPreferencesKey).ReadDword(name);
  }
  // Testing the plain result asks whether the value exists, since an optional holding 0 still
  // counts as true. Where 0 and absent should be treated alike, the caller adds value_or(0).
  static std::optional<uint32_t> RegisterFSRoot() {
    return platform::OpenRegistryKey(platform::kRedirectorKey).ReadDword(platform::kRegisterFSRoot);
  }
  // Binary mode keeps the \r\n line ends as they are on hosts that translate them in text mode. A
  // file that cannot be opened gives an empty string.
  static std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // As a member it is built before SetUp and destroyed after TearDown, so the registry is
  // available throughout a test.
  test::TempDevice device;
};

}  // namespace

// Loads with nothing stored, changes one value, saves, and then compares the complete registry
// file.
TEST_F(PreferencesTest, FirstRunHasEveryDefaultAndTheFirstSaveWritesThemInOrder) {
  DetectPlatform();
  EXPECT_TRUE(IsPocketPC);
  LoadPreferences();
  const PreferencesRecord& p = Preferences;
  EXPECT_EQ(p.defaultPath, u"\\My Documents\\Marrowtune.tsv");
  EXPECT_EQ(p.defaultHelpPath, u"\\Program Files\\Marrowtune\\Help\\marrowtune.htm");
  EXPECT_EQ(p.defaultSourcePath, u"\\");
  EXPECT_EQ(p.defaultPlaylistPath, u"\\");
  EXPECT_EQ(p.myDocuments, u"\\My Documents\\");
  EXPECT_EQ(p.programFiles, u"\\Program Files\\");
  EXPECT_EQ(p.withMP3, u"\\Program Files\\withMP3\\withMP3.exe");
  EXPECT_EQ(p.GSPlayer, u"\\Program Files\\GSPlayer2.exe");
  EXPECT_EQ(p.WinamPAQ, u"\\Program Files\\WinamPAQ.exe");
  EXPECT_EQ(std::vector<int>({p.repeatCount, p.viewOrder, p.sortByDate, p.playlistType}),
            std::vector<int>({0, 2, 3, 0}));
  EXPECT_EQ(std::vector<bool>({p.rebuild, p.lastLib, p.tags, p.showWarnings, p.useAction,
                               p.autoReturn, p.repeat, p.hideHelpWarn, p.hideRebuildMessage,
                               p.shuffle, p.netPlaylists, p.netSongs}),
            std::vector<bool>({true, false, true, true, true, false, false, false, false, false,
                               false, false}));
  EXPECT_TRUE(platform::MessageLog().empty());
  // Loading alone must put nothing on disk; the file may appear only with the save below.
  EXPECT_FALSE(std::filesystem::exists(device.RegistryPath()));

  // Moved off its default of 0, so that the last line of the file, dword:00000006, shows that the
  // save writes the value in memory.
  Preferences.playlistType = 6;
  SavePreferences();
  // The comparison is byte for byte, so the order of the values is checked along with their
  // content. One backslash of a path is two in the file, which escapes it, and four in this
  // literal. Flags and numbers alike are DWORDs of eight hex digits.
  EXPECT_EQ(FileText(device.RegistryPath()),
            "Windows Registry Editor Version 5.00\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Vorn\\Marrowtune]\r\n"
            "\"defaultPath\"=\"\\\\My Documents\\\\Marrowtune.tsv\"\r\n"
            "\"defaultHelpPath\"=\"\\\\Program Files\\\\Marrowtune\\\\Help\\\\marrowtune.htm\"\r\n"
            "\"defaultSourcePath\"=\"\\\\\"\r\n"
            "\"defaultPlaylistPath\"=\"\\\\\"\r\n"
            "\"myDocuments\"=\"\\\\My Documents\\\\\"\r\n"
            "\"programFiles\"=\"\\\\Program Files\\\\\"\r\n"
            "\"withMP3\"=\"\\\\Program Files\\\\withMP3\\\\withMP3.exe\"\r\n"
            "\"GSPlayer\"=\"\\\\Program Files\\\\GSPlayer2.exe\"\r\n"
            "\"WinamPAQ\"=\"\\\\Program Files\\\\WinamPAQ.exe\"\r\n"
            "\"repeatCount\"=dword:00000000\r\n"
            "\"rebuild\"=dword:00000001\r\n"
            "\"viewOrder\"=dword:00000002\r\n"
            "\"lastLib\"=dword:00000000\r\n"
            "\"tags\"=dword:00000001\r\n"
            "\"showWarnings\"=dword:00000001\r\n"
            "\"useAction\"=dword:00000001\r\n"
            "\"autoReturn\"=dword:00000000\r\n"
            "\"sortByDate\"=dword:00000003\r\n"
            "\"repeat\"=dword:00000000\r\n"
            "\"hideHelpWarn\"=dword:00000000\r\n"
            "\"hideRebuildMessage\"=dword:00000000\r\n"
            "\"shuffle\"=dword:00000000\r\n"
            "\"netPlaylists\"=dword:00000000\r\n"
            "\"netSongs\"=dword:00000000\r\n"
            "\"playlistType\"=dword:00000006\r\n");
}

// Each row stores its values, loads, and compares a single field. The flags follow two rules:
// rebuild goes off for 0 and a stored 5 leaves it on, while lastLib goes on for 1 and a stored 5
// leaves it off. A number outside its range gives way to the default and is not moved to the
// nearest limit, so viewOrder 9 becomes 2.
TEST_F(PreferencesTest, StoredValuesAreTakenOverByTheirRules) {
  // `hideHelpWarn` is stored in every row but the marked ones, so that `sortByDate` is kept.
  struct Case {
    const char* what;
    std::vector<std::pair<std::u16string_view, uint32_t>> stored;
    // False where the value has to be absent or is stored by the row itself. Its presence, not its
    // content, decides whether a stored sortByDate counts: 0 stays 0 with it and becomes 3 without
    // it.
    bool withHideHelpWarn;
    // Flags are returned as int too, so flag and number rows share one type for the expected
    // value.
    std::function<int(const PreferencesRecord&)> field;
    int expected;
  };
  auto rebuild = [](const PreferencesRecord& p) { return int(p.rebuild); };
  auto tags = [](const PreferencesRecord& p) { return int(p.tags); };
  auto lastLib = [](const PreferencesRecord& p) { return int(p.lastLib); };
  auto shuffle = [](const PreferencesRecord& p) { return int(p.shuffle); };
  auto hideHelpWarn = [](const PreferencesRecord& p) { return int(p.hideHelpWarn); };
  auto viewOrder = [](const PreferencesRecord& p) { return p.viewOrder; };
  auto sortByDate = [](const PreferencesRecord& p) { return p.sortByDate; };
  auto playlistType = [](const PreferencesRecord& p) { return p.playlistType; };
  auto repeatCount = [](const PreferencesRecord& p) { return p.repeatCount; };
  // Two rows test the step from an unsigned DWORD to a signed field. 0xFFFFFFFF read as int32_t is
  // -1, and 4000000000 is above the largest int32_t, 2147483647, and would read as -294967296.
  // Both must end as the default.
  const Case cases[] = {
      {"rebuild 0 turns it off", {{u"rebuild", 0}}, true, rebuild, 0},
      {"rebuild 5 stays on", {{u"rebuild", 5}}, true, rebuild, 1},
      {"tags 0 turns it off", {{u"tags", 0}}, true, tags, 0},
      {"tags 1 stays on", {{u"tags", 1}}, true, tags, 1},
      {"lastLib 1 turns it on", {{u"lastLib", 1}}, true, lastLib, 1},
      {"lastLib 5 stays off", {{u"lastLib", 5}}, true, lastLib, 0},
      {"shuffle 1 turns it on", {{u"shuffle", 1}}, true, shuffle, 1},
      {"hideHelpWarn 2 stays off", {{u"hideHelpWarn", 2}}, false, hideHelpWarn, 0},
      {"viewOrder 6 kept", {{u"viewOrder", 6}}, true, viewOrder, 6},
      {"viewOrder 9 out of range", {{u"viewOrder", 9}}, true, viewOrder, 2},
      {"viewOrder -1 out of range", {{u"viewOrder", 0xFFFFFFFF}}, true, viewOrder, 2},
      {"sortByDate 0 kept", {{u"sortByDate", 0}}, true, sortByDate, 0},
      {"sortByDate 4 out of range", {{u"sortByDate", 4}}, true, sortByDate, 3},
      {"no hideHelpWarn: sortByDate 3", {{u"sortByDate", 0}}, false, sortByDate, 3},
      {"hideHelpWarn 0 present: sortByDate kept", {{u"sortByDate", 1}, {u"hideHelpWarn", 0}},
       false, sortByDate, 1},
      {"playlistType 5 kept", {{u"playlistType", 5}}, true, playlistType, 5},
      {"playlistType 7 out of range", {{u"playlistType", 7}}, true, playlistType, 0},
      {"repeatCount 25 kept", {{u"repeatCount", 25}}, true, repeatCount, 25},
      {"repeatCount huge replaced", {{u"repeatCount", 4000000000u}}, true, repeatCount, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A device per row keeps the values of earlier rows out. Otherwise hideHelpWarn, once stored,
    // would still be there for the rows that need it absent.
    test::TempDevice fresh;
    if (c.withHideHelpWarn) Store({{u"hideHelpWarn", 0}});
    platform::RegistryKey key = platform::CreateRegistryKey(kPreferencesKey);
    for (auto [name, value] : c.stored) key.WriteDword(name, value);
    key.Close();
    // The record still holds what the previous row loaded, so the load has to set the field again
    // even when it falls back to the default.
    LoadPreferences();
    EXPECT_EQ(c.field(Preferences), c.expected);
  }
}

// Text that is too long is cut and not refused: of 300 characters in programFiles 259 are kept,
// and of 600 in defaultSourcePath 511. Each input is longer than its limit, so the resulting size
// shows the limit itself.
TEST_F(PreferencesTest, TextValuesAreTakenOverAndCutToTheirFields) {
  platform::RegistryKey key = platform::CreateRegistryKey(kPreferencesKey);
  // The Cyrillic letters check that text beyond ASCII comes through the registry unchanged.
  key.WriteString(u"defaultPath", u"\\Storage Card\\Музыка.tsv");
  key.WriteString(u"myDocuments", u"\\Docs\\");
  key.WriteString(u"programFiles", std::u16string(300, u'p'));
  key.WriteString(u"defaultSourcePath", std::u16string(600, u's'));
  key.WriteDword(u"GSPlayer", 1);  // the wrong type: the default stays
  key.Close();
  LoadPreferences();
  EXPECT_EQ(Preferences.defaultPath, u"\\Storage Card\\Музыка.tsv");
  EXPECT_EQ(Preferences.myDocuments, u"\\Docs\\");
  EXPECT_EQ(Preferences.programFiles.size(), 259u);
  EXPECT_EQ(Preferences.defaultSourcePath.size(), 511u);
  EXPECT_EQ(Preferences.GSPlayer, u"\\Program Files\\GSPlayer2.exe");
  // The derived defaults come from the default folders, not the stored ones.
  EXPECT_EQ(Preferences.defaultHelpPath, u"\\Program Files\\Marrowtune\\Help\\marrowtune.htm");
}

// The two resets cover different fields. ResetPreferences builds the library and help paths from
// the folders now in the record and leaves the program locations alone. ResetProgramLocations puts
// back the folders and programs but not defaultPath, which goes on naming the old folder. Calling
// them in the other order would therefore give another defaultPath.
TEST_F(PreferencesTest, ResetsFollowTheCurrentFolders) {
  LoadPreferences();
  Preferences.myDocuments = u"\\Storage Card\\";
  Preferences.programFiles = u"\\Storage Card\\Programs\\";
  Preferences.GSPlayer = u"\\elsewhere.exe";
  Preferences.viewOrder = 5;
  Preferences.tags = false;
  ResetPreferences();
  EXPECT_EQ(Preferences.defaultPath, u"\\Storage Card\\Marrowtune.tsv");
  EXPECT_EQ(Preferences.defaultHelpPath,
            u"\\Storage Card\\Programs\\Marrowtune\\Help\\marrowtune.htm");
  EXPECT_EQ(Preferences.GSPlayer, u"\\elsewhere.exe");  // a program location: untouched
  EXPECT_EQ(Preferences.viewOrder, 2);
  EXPECT_TRUE(Preferences.tags);
  // Comes after the checks of the first reset, because it replaces the folders they rely on.
  ResetProgramLocations();
  EXPECT_EQ(Preferences.myDocuments, u"\\My Documents\\");
  EXPECT_EQ(Preferences.programFiles, u"\\Program Files\\");
  EXPECT_EQ(Preferences.withMP3, u"\\Program Files\\withMP3\\withMP3.exe");
  EXPECT_EQ(Preferences.GSPlayer, u"\\Program Files\\GSPlayer2.exe");
  EXPECT_EQ(Preferences.WinamPAQ, u"\\Program Files\\WinamPAQ.exe");
  EXPECT_EQ(Preferences.defaultPath, u"\\Storage Card\\Marrowtune.tsv");
  EXPECT_FALSE(std::filesystem::exists(device.RegistryPath()));  // memory only
}

// Off a Pocket PC the stored switches of 1 are loaded as false, and the next save writes that over
// them, so the registry ends with 0 for both.
TEST_F(PreferencesTest, NetworkSwitchesOnlyOnAPocketPC) {
  Store({{u"netSongs", 1}, {u"netPlaylists", 1}, {u"hideHelpWarn", 0}});
  IsPocketPC = false;
  LoadPreferences();
  EXPECT_FALSE(Preferences.netSongs);
  EXPECT_FALSE(Preferences.netPlaylists);
  EXPECT_TRUE(platform::MessageLog().empty());
  SavePreferences();
  EXPECT_EQ(Stored(u"netSongs"), 0u);
  EXPECT_EQ(Stored(u"netPlaylists"), 0u);
  EXPECT_FALSE(RegisterFSRoot());
}

// A load and a save can each put the question while a network switch is on and the redirector
// value is missing or 0. The length of the message log tracks this: 1 after the first load, 2
// after the first save, and still 2 once the value is 1.
TEST_F(PreferencesTest, TheRedirectorQuestionSetsTheValueOnlyOnOk) {
  Store({{u"netSongs", 1}, {u"hideHelpWarn", 0}});
  // Answers are scripted before the call that asks, and a part of the text is enough to match the
  // question.
  platform::ScriptMessageAnswer(u"registry needs to be updated", platform::kIdCancel);
  LoadPreferences();
  // Cancel refuses the registry change only; the switch the user stored stays on.
  EXPECT_TRUE(Preferences.netSongs);
  ASSERT_EQ(platform::MessageLog().size(), 1u);
  const platform::LoggedMessage& asked = platform::MessageLog()[0];
  EXPECT_EQ(asked.text, kRedirectorQuestion);
  EXPECT_EQ(asked.caption, u"Registry Changes");
  EXPECT_EQ(asked.style, platform::kMbIconWarning | platform::kMbOkCancel);
  EXPECT_FALSE(RegisterFSRoot().value_or(0));
  EXPECT_FALSE(platform::NetworkRootPresent());

  // Present but 0 counts as missing; OK writes 1 and the question is not asked again.
  platform::CreateRegistryKey(platform::kRedirectorKey).WriteDword(platform::kRegisterFSRoot, 0);
  platform::ScriptMessageAnswer(u"registry needs to be updated", platform::kIdOk);
  SavePreferences();
  EXPECT_EQ(platform::MessageLog().size(), 2u);
  EXPECT_EQ(RegisterFSRoot(), 1u);
  EXPECT_TRUE(platform::NetworkRootPresent());
  SavePreferences();
  LoadPreferences();
  EXPECT_EQ(platform::MessageLog().size(), 2u);

  // The value survives on disk.
  platform::LoadRegistry(device.RegistryPath());
  EXPECT_EQ(RegisterFSRoot(), 1u);
}

// Two reasons to stay silent, one after the other: both switches off on a Pocket PC, and no Pocket
// PC at all. Neither may ask or write, so a single check at the end serves both.
TEST_F(PreferencesTest, NoQuestionWithoutANetworkSwitchOrOffAPocketPC) {
  LoadPreferences();
  SavePreferences();
  IsPocketPC = false;
  EnsureNetworkRedirector();
  EXPECT_TRUE(platform::MessageLog().empty());
  EXPECT_FALSE(RegisterFSRoot());
}
