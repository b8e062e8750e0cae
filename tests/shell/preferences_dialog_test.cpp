// The Preferences dialog, the advanced preferences, the Select dialog and the rebuild notice,
// driven through the headless dialogs with the file browser scripted, and read back from the
// registry file.

#include "shell/preferences_dialog.h"

#include <algorithm>
#include <array>
#include <fstream>

#include "preferences/preference_values.h"
#include "shell/advanced_preferences_dialog.h"
#include "shell/commands.h"
#include "shell/main_window.h"
#include "shell/select_dialog.h"
#include "shell/start_up.h"
#include "shell_test_support.h"
#include "support/browser_script.h"
#include "views/library_tree.h"

namespace {

using namespace shell_test;
using platform::ScriptAction;
using platform::WindowHandle;

// Checks the preference dialogs by what they show, what they put into Preferences and what reaches
// the registry, which are three separate things here. A test scripts the dialog, and any dialog
// opened from it, before choosing the menu command; the script captures the controls while the
// dialog is open, and the checks follow once it has closed. The id tables below tie the controls
// to preference values by position, so their order is part of the tests. The Select dialog, the
// rebuild notice and the preferences opened at the start of the program are run in the same way.
constexpr int kPreferences = 141;
constexpr int kAdvanced = 151;
constexpr int kBrowser = 143;
constexpr int kOk = 1005;
constexpr int kCancel = 1006;
constexpr int kDefaults = 1102;
constexpr int kBrowserOk = 1005;
constexpr int kBrowserCancel = 1006;
constexpr int kBrowserTitle = 1072;
constexpr int kBrowserName = 1016;
constexpr int kBrowserUp = 1084;
// The six switch boxes in the order of SwitchesOf.
constexpr std::array<int, 6> kSwitchBoxes{1061, 1048, 1046, 1047, 1011, 1139};
// The position is the `sortByDate` value: tapping the button at index 2, 1119, makes the
// preference 2.
constexpr std::array<int, 4> kSortButtons{1111, 1015, 1119, 1014};
constexpr int kNetSongs = 1113;
constexpr int kNetPlaylists = 1114;
// In order: the library file, the help file, the music folder and the playlist folder. Indexes
// into `Shown::paths` follow this order.
constexpr std::array<int, 4> kPathTexts{1057, 1099, 1105, 3};
// In order: the documents folder, the programs folder, then the withMP3, GSPlayer and WinamPAQ
// programs.
constexpr std::array<int, 5> kAdvancedEdits{1144, 1145, 1146, 1147, 1153};

// The order must match kSwitchBoxes, since tests compare the two by position: index 1 is tags with
// box 1048, index 2 is rebuild with box 1046.
std::vector<bool> SwitchesOf(const PreferencesRecord& p) {
  return {p.showWarnings, p.tags, p.rebuild, p.lastLib, p.useAction, p.autoReturn};
}

// What dialog 141 shows.
struct Shown {
  std::vector<bool> switches;
  // Stays -1 when no sort button is checked.
  int sortChecked = -1;  // the `sortByDate` value whose button is checked
  int sortCheckedCount = 0;
  bool netSongs = false, netPlaylists = false, netEnabled = false;
  std::vector<std::string> paths;
  // Starts as true, so a test expecting a disabled main window fails if nothing was captured.
  bool mainWindowEnabled = true;
};

// Builds the whole picture from the live controls, so it has to run inside a script while the
// dialog is open.
Shown Read(WindowHandle dialog) {
  Shown shown;
  for (int id : kSwitchBoxes) {
    shown.switches.push_back(platform::IsButtonChecked(platform::DialogItem(dialog, id)));
  }
  // Goes through all four buttons instead of stopping at the first checked one. If the buttons 0
  // and 2 were both checked, sortChecked would be 2 and the count 2, so the count is what shows
  // that just one is checked.
  for (int value = 0; value < 4; ++value) {
    if (!platform::IsButtonChecked(platform::DialogItem(dialog, kSortButtons[value]))) continue;
    shown.sortChecked = value;
    ++shown.sortCheckedCount;
  }
  shown.netSongs = platform::IsButtonChecked(platform::DialogItem(dialog, kNetSongs));
  shown.netPlaylists = platform::IsButtonChecked(platform::DialogItem(dialog, kNetPlaylists));
  // True only when both boxes are enabled; one disabled box is enough to make it false.
  shown.netEnabled = platform::IsWindowEnabled(platform::DialogItem(dialog, kNetSongs)) &&
                     platform::IsWindowEnabled(platform::DialogItem(dialog, kNetPlaylists));
  for (int id : kPathTexts) shown.paths.push_back(test::Printable(platform::ItemText(dialog, id)));
  shown.mainWindowEnabled = platform::IsWindowEnabled(platform::MainWindow());
  return shown;
}

// The action keeps a reference and fills it when the script reaches it, so the variable must
// outlive the dialog and holds nothing useful before that.
ScriptAction Capture(Shown& into) {
  return platform::RunAction([&into](WindowHandle dialog) { into = Read(dialog); });
}

// The captions of the messages since the log was last cleared, in the order they were shown.
std::vector<std::string> Captions() {
  std::vector<std::string> captions;
  for (const platform::LoggedMessage& message : platform::MessageLog()) {
    captions.push_back(test::Printable(message.caption));
  }
  return captions;
}

class PreferencesDialogTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_TRUE(StartUp());
    // Reset after the start, so that a true value later on comes from what the test did.
    LibraryChanged = false;
    platform::ClearMessageLog();
    platform::ClearUiEventLog();
  }
  // The script is registered before the menu command, because the command runs the dialog to its
  // end. On return the dialog is closed and the captured values can be read.
  static void OpenPreferences(std::vector<ScriptAction> actions) {
    platform::ScriptDialog(kPreferences, std::move(actions));
    ASSERT_TRUE(platform::UserChooseMenuItem(kCommandPreferences));
  }
  // Reads the registry, not Preferences, so a test can tell a stored value from one that is only
  // in memory. Without the key there is no value at all.
  static std::optional<std::u16string> StoredText(std::u16string_view name) {
    platform::RegistryKey key = platform::OpenRegistryKey(kPreferencesKey);
    return key ? key.ReadString(name) : std::nullopt;
  }
  static std::string ReadHostFile(const std::filesystem::path& path) {
    // Opened as binary so that the text is compared byte for byte; a file that cannot be opened
    // gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(PreferencesDialogTest, OkTakesEveryControlAndTheStoreGivesThemBack) {
  Preferences.defaultHelpPath = u"\\Docs\\help.htm";
  // A known start other than the button tapped below, so that the sort order really changes.
  Preferences.sortByDate = 0;
  Shown before;
  std::vector<ScriptAction> script{Capture(before)};
  // Every switch turned over (tags off and on again, so that its caution shows once).
  script.push_back(platform::CheckAction(1048, false));
  // The values are worked out now, from Preferences as they are before the dialog opens. Index 1,
  // tags, gets true whatever its preference, which checks the box that was unchecked just above;
  // the other five get the opposite of their preference.
  for (size_t i = 0; i < kSwitchBoxes.size(); ++i) {
    script.push_back(platform::CheckAction(kSwitchBoxes[i], !SwitchesOf(Preferences)[i] || i == 1));
  }
  script.push_back(platform::TapAction(kSortButtons[2]));
  script.push_back(platform::CheckAction(kNetSongs, true));
  script.push_back(platform::CheckAction(kNetPlaylists, true));
  Shown after;
  script.push_back(Capture(after));
  script.push_back(platform::TapAction(kOk));
  // Copied before the dialog opens, because OK overwrites Preferences.
  PreferencesRecord expected = Preferences;
  OpenPreferences(std::move(script));

  EXPECT_EQ(before.switches, SwitchesOf(expected));
  EXPECT_EQ(before.sortChecked, 0);
  EXPECT_EQ(before.sortCheckedCount, 1);
  EXPECT_TRUE(before.netEnabled);
  EXPECT_EQ(before.paths, (std::vector<std::string>{"\\My Documents\\Marrowtune.tsv",
                                                    "\\Docs\\help.htm", "\\", "\\"}));
  EXPECT_FALSE(before.mainWindowEnabled);
  EXPECT_EQ(after.sortChecked, 2);
  EXPECT_EQ(after.sortCheckedCount, 1) << "one sort button at a time";
  // The messages follow the order of the script: the tags box, the sort button, one for each
  // network box, and the last one at the end with OK.
  EXPECT_EQ(Captions(),
            (std::vector<std::string>{"Caution!!", "Sort Order Change", "Network Access",
                                      "Network Access", "Registry Changes"}))
      << "the caution only when tags become checked";
  EXPECT_TRUE(platform::IsWindowEnabled(platform::MainWindow()));

  // Tags is missing from these lines because it went off and on again and ends where it began.
  expected.showWarnings = !expected.showWarnings;
  expected.rebuild = !expected.rebuild;
  expected.lastLib = !expected.lastLib;
  expected.useAction = !expected.useAction;
  expected.autoReturn = !expected.autoReturn;
  expected.sortByDate = 2;
  expected.netSongs = expected.netPlaylists = true;
  EXPECT_EQ(SwitchesOf(Preferences), SwitchesOf(expected));
  EXPECT_FALSE(LibraryChanged) << "the library path did not change";

  // The registry file holds what OK took; a new run reads the same back.
  std::string stored = ReadHostFile(device_.RegistryPath());
  // Sought in the file's own text, so the names and the number format in the registry file are
  // checked as well as the values.
  EXPECT_NE(stored.find("\"sortByDate\"=dword:00000002"), std::string::npos) << stored;
  EXPECT_NE(stored.find("\"netSongs\"=dword:00000001"), std::string::npos) << stored;
  // Wiped first, so that what is compared next can come only from the registry and not from the
  // values OK left in memory.
  Preferences = PreferencesRecord{};
  LoadPreferences();
  EXPECT_EQ(SwitchesOf(Preferences), SwitchesOf(expected));
  EXPECT_EQ(Preferences.sortByDate, 2);
  EXPECT_TRUE(Preferences.netSongs && Preferences.netPlaylists);
  // The help path was set in memory only and not touched in the dialog, yet OK stored it along
  // with the rest.
  EXPECT_EQ(Preferences.defaultHelpPath, u"\\Docs\\help.htm");
}

TEST_F(PreferencesDialogTest, CancelAndTheCloseBoxTakeNothing) {
  // Both ways out are tried after the same changes. The rebuild box and the sort button differ
  // from the preferences when the dialog closes, so a dialog that took them would be noticed.
  for (ScriptAction end : {platform::TapAction(kCancel), platform::CloseAction()}) {
    OpenPreferences(
        {platform::CheckAction(1046, false), platform::TapAction(kSortButtons[1]), std::move(end)});
    EXPECT_TRUE(Preferences.rebuild);
    EXPECT_EQ(Preferences.sortByDate, kSortByTrack);
    EXPECT_FALSE(StoredPreference(u"sortByDate") == 1u);
    EXPECT_TRUE(platform::IsWindowEnabled(platform::MainWindow()));
  }
}

TEST_F(PreferencesDialogTest, ALibraryFileEndingInXmlIsShownAndStoredAsTsv) {
  struct Case {
    std::u16string_view path, shown;
  };
  // The last three letters decide, in upper or lower case, and no dot is needed: "xml" alone
  // becomes "tsv". "songs.html" ends in "tml" and "songs.xm" in ".xm", so both stay, and "ml" is
  // too short to match.
  for (const Case& c : {Case{u"\\Lib\\Songs.XML", u"\\Lib\\Songs.tsv"},
                        Case{u"\\Lib\\songs.xMl", u"\\Lib\\songs.tsv"}, Case{u"xml", u"tsv"},
                        Case{u"\\Lib\\songs.xm", u"\\Lib\\songs.xm"},
                        Case{u"\\Lib\\songs.html", u"\\Lib\\songs.html"}, Case{u"ml", u"ml"}}) {
    EXPECT_EQ(test::Printable(ShownLibraryPath(c.path)), test::Printable(c.shown));
  }

  // The same rule through the dialog. Nothing is edited, yet OK takes the shown path, which
  // differs from the one before, and that counts as a new library path.
  Preferences.defaultPath = u"\\Lib\\Songs.XML";
  Shown shown;
  OpenPreferences({Capture(shown), platform::TapAction(kOk)});
  EXPECT_EQ(shown.paths[0], "\\Lib\\Songs.tsv");
  EXPECT_EQ(test::Printable(Preferences.defaultPath), "\\Lib\\Songs.tsv");
  EXPECT_EQ(StoredText(u"defaultPath"), u"\\Lib\\Songs.tsv");
  EXPECT_TRUE(LibraryChanged) << "a new library path offers the library for saving at exit";
}

TEST_F(PreferencesDialogTest, OffAPocketPcTheNetBoxesAreDisabledAndStoredOff) {
  IsPocketPC = false;
  // Both start as true, so the test shows that OK switches them off and does not just leave them
  // off.
  Preferences.netSongs = Preferences.netPlaylists = true;
  Shown shown;
  OpenPreferences({Capture(shown), platform::TapAction(kOk)});
  EXPECT_FALSE(shown.netEnabled);
  EXPECT_FALSE(Preferences.netSongs || Preferences.netPlaylists);
  EXPECT_EQ(StoredPreference(u"netSongs"), 0u);
  EXPECT_EQ(StoredPreference(u"netPlaylists"), 0u);
}

// Each "Change" button opens its file browser request where the Part's row says, and puts the
// chosen path into its text; only OK makes it a preference.
TEST_F(PreferencesDialogTest, ChangeButtonsBrowseAndOnlyOkKeepsWhatWasChosen) {
  // The library and help files need to exist with their folders, as the browser starts beside
  // them.
  test::WriteDeviceFile(u"\\Lib\\old.tsv", "x");
  test::WriteDeviceFile(u"\\Docs\\help.htm", "x");
  for (std::u16string_view folder : {u"\\Music", u"\\Lists", u"\\Card", u"\\Docs\\Manuals"}) {
    test::MakeDeviceFolder(folder);
  }
  // The starting paths decide where the browsers open and which file names they offer.
  Preferences.defaultPath = u"\\Lib\\old.tsv";
  Preferences.defaultHelpPath = u"\\Docs\\help.htm";
  // The state to compare with after each cancelled round.
  PreferencesRecord before = Preferences;

  struct Case {
    int change;
    size_t text;  // index into kPathTexts
    std::string title, startName;
    ScriptAction choose;
    std::string chosen, note;  // note: the caption that follows, "" for none
  };
  std::vector<Case> cases;
  // The two files are chosen by their folder: the name stays the one they had.
  cases.push_back({1059, 0, "Select Library Location:", "old.tsv",
                   platform::RunAction([](WindowHandle browser) {
                     // Starting in \Lib\, the script goes up to the root and enters Card. The name
                     // field still says old.tsv, so OK gives \Card\old.tsv.
                     platform::UserTap(platform::DialogItem(browser, kBrowserUp));
                     platform::UserDoubleTapTreeItem(platform::DialogItem(browser, 1091),
                                                     test::BrowserEntry(browser, u"Card"));
                   }),
                   "\\Card\\old.tsv", ""});
  // The browser starts in \Docs\, so Manuals can be entered directly and help.htm is kept as the
  // name.
  cases.push_back({1098, 1, "Help File Location:", "help.htm",
                   test::DoubleTapBrowserEntry(u"Manuals"), "\\Docs\\Manuals\\help.htm", ""});
  // A folder request offers no name, and its result ends with a backslash. Unlike the two file
  // requests it is followed by a note.
  cases.push_back({1104, 2, "Source Music Files:", "", test::DoubleTapBrowserEntry(u"Music"),
                   "\\Music\\", "Music File Location"});
  cases.push_back({1107, 3, "Source Playlist Files:", "", test::DoubleTapBrowserEntry(u"Lists"),
                   "\\Lists\\", "Playlist File Location"});
  for (Case& c : cases) {
    SCOPED_TRACE(c.title);
    platform::ClearMessageLog();
    std::string title, startName;
    // Registered before the Preferences dialog opens, because the Change button opens the browser
    // in the middle of the other script. The title and name are read before the choice can alter
    // them, and `choose` is copied, since it is needed again further down.
    platform::ScriptDialog(
        kBrowser, {platform::RunAction([&](WindowHandle browser) {
                     title = test::Printable(platform::ItemText(browser, kBrowserTitle));
                     startName = test::Printable(platform::ItemText(browser, kBrowserName));
                   }),
                   c.choose, platform::TapAction(kBrowserOk)});
    Shown shown;
    // The capture runs after the browser has closed and before Cancel, so it sees the new text in
    // the dialog while the preference is still the old one.
    OpenPreferences({platform::TapAction(c.change), Capture(shown), platform::TapAction(kCancel)});
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(startName, c.startName);
    EXPECT_EQ(shown.paths[c.text], c.chosen);
    EXPECT_FALSE(shown.mainWindowEnabled) << "the main window stays disabled after the browser";
    EXPECT_EQ(Captions(),
              c.note.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.note});
    // The chosen path was visible in the dialog but did not get past its Cancel.
    EXPECT_EQ(test::Printable(Preferences.defaultPath), test::Printable(before.defaultPath));
    EXPECT_EQ(test::Printable(Preferences.defaultSourcePath), "\\");
  }

  // A browser cancelled leaves the text and shows no note.
  platform::ClearMessageLog();
  // The start folder is a valid choice too, so it is the Cancel button that keeps the text and the
  // note away.
  platform::ScriptDialog(kBrowser, {platform::TapAction(kBrowserCancel)});
  Shown cancelled;
  OpenPreferences({platform::TapAction(1104), Capture(cancelled), platform::TapAction(kCancel)});
  EXPECT_EQ(cancelled.paths[2], "\\");
  EXPECT_TRUE(platform::MessageLog().empty());

  // All four changed, then OK.
  std::vector<ScriptAction> script;
  // Four browser scripts wait for the same dialog number, and each opening uses up one. They are
  // registered in the order in which the Change buttons are tapped; in another order a browser
  // would get the choice meant for a different path.
  for (Case& c : cases) {
    platform::ScriptDialog(kBrowser, {c.choose, platform::TapAction(kBrowserOk)});
    script.push_back(platform::TapAction(c.change));
  }
  script.push_back(platform::TapAction(kOk));
  OpenPreferences(std::move(script));
  EXPECT_EQ(test::Printable(Preferences.defaultPath), "\\Card\\old.tsv");
  EXPECT_EQ(test::Printable(Preferences.defaultHelpPath), "\\Docs\\Manuals\\help.htm");
  EXPECT_EQ(test::Printable(Preferences.defaultSourcePath), "\\Music\\");
  EXPECT_EQ(test::Printable(Preferences.defaultPlaylistPath), "\\Lists\\");
  EXPECT_EQ(StoredText(u"defaultPlaylistPath"), u"\\Lists\\");
  // The library path went from \Lib\old.tsv to \Card\old.tsv, and this is what sets the flag.
  EXPECT_TRUE(LibraryChanged);
}

TEST_F(PreferencesDialogTest, DefaultsResetAtOnceAndCancelDoesNotUndoThem) {
  // Four values away from their defaults. The last three should be reset, while the documents
  // folder should stay and decide where the library file goes.
  Preferences.myDocuments = u"\\Card\\";
  Preferences.defaultSourcePath = u"\\Music\\";
  Preferences.rebuild = false;
  Preferences.sortByDate = 0;

  // The warning answered with Cancel changes nothing.
  platform::ScriptMessageAnswer(u"reset all preferences", platform::kIdCancel, u"Warning");
  Shown kept;
  // The capture follows the refused reset, so the music folder it shows is the one set above.
  OpenPreferences({platform::TapAction(kDefaults), Capture(kept), platform::TapAction(kCancel)});
  EXPECT_EQ(kept.paths[2], "\\Music\\");
  EXPECT_FALSE(Preferences.rebuild);

  Shown reset;
  // No answer is scripted now, so the warning lets the reset go on. The dialog is then left with
  // Cancel, which makes anything that changed the work of the Defaults button alone.
  OpenPreferences({platform::TapAction(kDefaults), Capture(reset), platform::TapAction(kCancel)});
  EXPECT_EQ(reset.paths, (std::vector<std::string>{
                             "\\Card\\Marrowtune.tsv",
                             "\\Program Files\\Marrowtune\\Help\\marrowtune.htm", "\\", "\\"}))
      << "the library file under the current documents folder";
  EXPECT_EQ(reset.sortChecked, kSortByTrack);
  // Changed in Preferences itself although the dialog was cancelled.
  EXPECT_TRUE(Preferences.rebuild);
  EXPECT_EQ(Preferences.defaultSourcePath, u"\\");
  EXPECT_EQ(Preferences.myDocuments, u"\\Card\\") << "the folders are the advanced dialog's";
  EXPECT_FALSE(StoredText(u"defaultSourcePath").has_value()) << "stored with the next save";
}

TEST_F(PreferencesDialogTest, AdvancedPreferencesTakeTheFiveLocationsOnOk) {
  std::vector<std::string> shown;
  bool preferencesEnabled = true;
  // Runs before anything is typed, so it records the first values of the five edits. The parent of
  // this dialog is the Preferences dialog.
  std::vector<ScriptAction> advanced{platform::RunAction([&](WindowHandle dialog) {
    for (int id : kAdvancedEdits) shown.push_back(test::Printable(platform::ItemText(dialog, id)));
    preferencesEnabled = platform::IsWindowEnabled(platform::ParentOf(dialog));
  })};
  // In the order of kAdvancedEdits, so that typed[i] goes into the edit at the same position; the
  // checks below use these indexes too.
  const std::array<std::u16string, 5> typed{u"\\Card\\Docs\\", u"\\Card\\Programs\\",
                                            u"\\Card\\withMP3.exe", u"\\Card\\GSPlayer2.exe",
                                            u"\\Card\\WinamPAQ.exe"};
  for (size_t i = 0; i < typed.size(); ++i) {
    advanced.push_back(platform::SetTextAction(kAdvancedEdits[i], typed[i]));
  }
  advanced.push_back(platform::TapAction(platform::kIdOk));
  // Registered first, because the tap on 1143 opens this dialog from within the Preferences
  // script.
  platform::ScriptDialog(kAdvanced, std::move(advanced));
  // Taken and stored by the advanced dialog's OK, whatever the Preferences dialog does then.
  OpenPreferences({platform::TapAction(1143), platform::TapAction(kCancel)});

  EXPECT_EQ(shown,
            (std::vector<std::string>{
                "\\My Documents\\", "\\Program Files\\", "\\Program Files\\withMP3\\withMP3.exe",
                "\\Program Files\\GSPlayer2.exe", "\\Program Files\\WinamPAQ.exe"}));
  EXPECT_FALSE(preferencesEnabled) << "the Preferences dialog is disabled beneath";
  EXPECT_EQ(Preferences.myDocuments, typed[0]);
  EXPECT_EQ(Preferences.WinamPAQ, typed[4]);
  // The registry has the value even though the outer dialog ended with Cancel.
  EXPECT_EQ(StoredText(u"GSPlayer"), typed[3]);
  EXPECT_EQ(StoredText(u"programFiles"), typed[1]);

  // Through the label, "Defaults" with OK resets the five at once and raises the input
  // panel; Cancel then keeps the reset but takes nothing typed.
  std::vector<std::string> afterDefaults;
  platform::ScriptDialog(
      kAdvanced,
      {platform::TapAction(1148), platform::RunAction([&](WindowHandle dialog) {
         for (int id : kAdvancedEdits) {
           afterDefaults.push_back(test::Printable(platform::ItemText(dialog, id)));
         }
       }),
       platform::SetTextAction(1144, u"\\Typed\\"), platform::TapAction(platform::kIdCancel)});
  // This 1153 is the label in the Preferences dialog. The advanced dialog has an edit with the
  // same number; ids only need to be unique within one dialog.
  OpenPreferences({platform::TapAction(1153), platform::TapAction(kCancel)});
  // The first round stored other locations, so equal values here mean a reset to the defaults and
  // not a reading of what was stored.
  EXPECT_EQ(afterDefaults, shown);
  EXPECT_TRUE(platform::InputPanelUp());
  EXPECT_EQ(Preferences.myDocuments, u"\\My Documents\\");
  EXPECT_EQ(StoredText(u"myDocuments"), typed[0]) << "the reset is stored with the next save";
  EXPECT_EQ(
      test::LoggedMessages(),
      (std::vector<std::string>{
          "Warning: This option will reset these preferences to their initial default values."}));
}

TEST_F(PreferencesDialogTest, SelectDialogAnswersSelectAllClearAllOrCancel) {
  struct Case {
    std::vector<ScriptAction> script;
    SelectChoice choice;
  };
  std::vector<Case> cases;
  // OK without touching a button gives SelectAll, so that is the choice the dialog opens with.
  cases.push_back({{platform::TapAction(platform::kIdOk)}, SelectChoice::SelectAll});
  cases.push_back(
      {{platform::TapAction(1015), platform::TapAction(platform::kIdOk)}, SelectChoice::ClearAll});
  // The last button tapped counts: 1015 and then 1014 ends as SelectAll.
  cases.push_back(
      {{platform::TapAction(1015), platform::TapAction(1014), platform::TapAction(platform::kIdOk)},
       SelectChoice::SelectAll});
  cases.push_back({{platform::TapAction(platform::kIdCancel)}, SelectChoice::Cancel});
  // The close box gives the same answer as the Cancel button.
  cases.push_back({{platform::CloseAction()}, SelectChoice::Cancel});
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    // Starts as true and is set from inside the dialog, so the check for false also proves that
    // the script ran.
    bool mainEnabled = true;
    int checkedCount = 0;
    std::vector<ScriptAction> script{platform::RunAction([&](WindowHandle dialog) {
      mainEnabled = platform::IsWindowEnabled(platform::MainWindow());
      // Adds the two button states as 0 or 1; the sum is 1 when just one is checked.
      checkedCount = platform::IsButtonChecked(platform::DialogItem(dialog, 1014)) +
                     platform::IsButtonChecked(platform::DialogItem(dialog, 1015));
    })};
    // Moves the actions out of the case behind the check of the first state, so each case can run
    // once; its expected choice stays readable.
    for (ScriptAction& action : cases[i].script) script.push_back(std::move(action));
    platform::ScriptDialog(130, std::move(script));
    EXPECT_EQ(RunSelectDialog(platform::CurrentPage()), cases[i].choice);
    EXPECT_FALSE(mainEnabled);
    EXPECT_EQ(checkedCount, 1);
    EXPECT_TRUE(platform::IsWindowEnabled(platform::MainWindow()));
  }
}

TEST_F(PreferencesDialogTest, RebuildAsksFirstUnlessTheNoticeIsSkipped) {
  PutSongsOnDevice();
  // Dialog 149 is the notice that asks before a rebuild.
  platform::ScriptDialog(149, {platform::TapAction(platform::kIdCancel)});
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandRebuildLibrary));
  EXPECT_EQ(SongTable.count, 0) << "Cancel ends the command before any scan";
  EXPECT_EQ(DialogsAfterPages(), std::vector<int>{149});

  Preferences.hideRebuildMessage = true;
  // The notice of the cancelled first try is in the log and would be counted below without this.
  platform::ClearUiEventLog();
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandRebuildLibrary));
  EXPECT_EQ(SongTable.count, static_cast<int32_t>(std::size(kDeviceSongs)));
  std::vector<int> opened = DialogsAfterPages();
  // Only the absence of 149 is checked, because a full rebuild may open other dialogs.
  EXPECT_EQ(std::count(opened.begin(), opened.end(), 149), 0) << "no notice once it is skipped";
}

// Built on ShellTest directly: the fixture above starts the program in its SetUp, while this test
// has to script the question and hold the key before the start.
class PreferencesAtStartTest : public ShellTest {};

TEST_F(PreferencesAtStartTest, TheDownKeyOpensThePreferencesBeforeTheLibraryWork) {
  platform::ScriptMessageAnswer(u"Open Preferences?", platform::kIdYes);
  // The button is picked by the sort value itself, as the table's positions are the values.
  platform::ScriptDialog(kPreferences,
                         {platform::TapAction(kSortButtons[kSortAlpha]), platform::TapAction(kOk)});
  // The key is held during the start only, and released afterwards so that nothing later sees it
  // as pressed.
  platform::SetKeyHeld(platform::kKeyDown, true);
  ASSERT_TRUE(StartUp());
  platform::SetKeyHeld(platform::kKeyDown, false);
  std::vector<int> opened = DialogsAfterPages();
  // An ASSERT, because front() must not be called on an empty vector.
  ASSERT_FALSE(opened.empty());
  EXPECT_EQ(opened.front(), kPreferences) << "before the playlist search";
  // The order used in this run matches the dialog's choice, so the preference was taken before the
  // library work read it.
  EXPECT_EQ(SongSortKey, kSortAlpha) << "the song order of this run comes from the dialog";
  EXPECT_EQ(StoredPreference(u"sortByDate"), static_cast<uint32_t>(kSortAlpha));
}

}  // namespace
