// The file browser dialog under the headless backend: a scripted user chooses, names and makes
// files and folders on a temporary device, for each of the program's requests.

#include "filedialog/file_browser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_headless.h"
#include "platform/ui/ui_model.h"
#include "platform/ui/ui_tree_view.h"
#include "resources/program_resources.h"
#include "support/browser_script.h"
#include "support/program_test.h"
#include "support/support.h"

using namespace platform;

namespace {

// Runs the file browser dialog from scripts and checks what it returns, shows and logs. A test
// queues its actions with ScriptDialog, and message box answers with ScriptMessageAnswer, before
// it starts the dialog through BrowseFor, or through PrepareBrowseRequest and Browse; the actions
// then run inside that call. Capture copies the controls into a Snapshot midway, so the test can
// compare them once the dialog has closed. FileBrowserRequest is shared and carries some values
// from one request to the next, so the order of calls matters within a test.
constexpr int kBrowser = 143;
constexpr int kNewFolder = 144;
constexpr int kTitle = 1072;
constexpr int kNameField = 1016;
constexpr int kNameLabel = 1088;
constexpr int kOk = 1005;
constexpr int kCancel = 1006;
constexpr int kNewFolderPicture = 1079;
constexpr int kUpPicture = 1084;
constexpr int kLookIn = 1086;
constexpr int kLookInLabel = 1087;
constexpr int kEntries = 1091;
// The same number as kNewFolderPicture, but in dialog 144 instead of 143. An id means something
// only together with its dialog, so the two constants must not be merged.
constexpr int kNewFolderName = 1079;

// What the dialog shows at one moment of a script.
struct Snapshot {
  std::vector<std::string> lookIn;   // the look-in items
  std::vector<std::string> entries;  // "name:image" in list order
  std::string name;                  // the file name field
  bool nameReadOnly = false;
  std::string title, lookInLabel, nameLabel, ok, cancel;
};

// Copies the texts by value, so the result stays usable after the dialog and its controls are
// gone.
Snapshot Take(WindowHandle dialog) {
  Snapshot shot;
  WindowHandle lookIn = DialogItem(dialog, kLookIn);
  for (int i = 0; i < ListCount(lookIn); ++i)
    shot.lookIn.push_back(test::Printable(ListText(lookIn, i)));
  WindowHandle tree = DialogItem(dialog, kEntries);
  // Parent 0 stands for the top level of the tree; the browser's list is flat, so nothing below
  // that level is read.
  for (int row = 0; row < TreeChildCount(tree, 0); ++row) {
    TreeItemHandle item = TreeChildAt(tree, 0, row);
    shot.entries.push_back(test::Printable(TreeItemText(tree, item)) + ":" +
                           std::to_string(TreeItemImage(tree, item)));
  }
  shot.name = test::Printable(ItemText(dialog, kNameField));
  // The found window is dereferenced without a check, so the dialog must have the name field.
  shot.nameReadOnly = FindWindow(DialogItem(dialog, kNameField))->readOnly;
  shot.title = test::Printable(ItemText(dialog, kTitle));
  shot.lookInLabel = test::Printable(ItemText(dialog, kLookInLabel));
  shot.nameLabel = test::Printable(ItemText(dialog, kNameLabel));
  shot.ok = test::Printable(ItemText(dialog, kOk));
  shot.cancel = test::Printable(ItemText(dialog, kCancel));
  return shot;
}

// The action keeps a reference and fills it only when the dialog runs, so the Snapshot must
// outlive the browse call that follows.
ScriptAction Capture(Snapshot& into) {
  return RunAction([&into](WindowHandle dialog) { into = Take(dialog); });
}

using test::DoubleTapBrowserEntry;
using test::TapBrowserEntry;

class FileBrowserTest : public test::ProgramTest {
 protected:
  void SetUp() override {
    InstallProgramResources();
    // The extensions are mixed on purpose: they cover the different list images, an upper-case
    // ending, and files that the .m3u filter must drop. With the folders below, the root ends up
    // with four entries.
    for (const char16_t* file : {u"\\Music\\party.m3u", u"\\Music\\song.mp3", u"\\Music\\b.WMA",
                                 u"\\Music\\c.ogg", u"\\Music\\notes.txt", u"\\Music\\list.asx",
                                 u"\\Music\\old.xml", u"\\My Documents\\Marrowtune.tsv"}) {
      test::WriteDeviceFile(file, "x");
    }
    test::MakeDeviceFolder(u"\\Music\\Live");
    // Four levels below the root, so that the look-in list has five items when the browser opens
    // here.
    test::MakeDeviceFolder(u"\\Storage Card\\Music\\Rock\\Old");
    test::MakeDeviceFolder(u"\\Empty");
  }
  // Built before SetUp runs, so the files written there land on this temporary device.
  test::TempDevice device_;
};

TEST_F(FileBrowserTest, SavedNamesGetTheDefaultExtensionAndBadNamesAreRefused) {
  struct Case {
    std::u16string_view typed;
    const char* path;  // nullptr: refused, the dialog stays open
  };
  // A short ending is replaced, even one of a single letter: "a.b" gives "a.m3u". The four-letter
  // ending of "data.json" counts as part of the name and gets the extension added. Only the last
  // ending changes, so "my.song.txt" keeps "my.song", and a matching extension keeps its typed
  // case.
  const Case cases[] = {
      {u"party.txt", "\\Storage Card\\party.m3u"},
      {u"party", "\\Storage Card\\party.m3u"},
      {u"party.m3u", "\\Storage Card\\party.m3u"},
      {u"Party.M3U", "\\Storage Card\\Party.M3U"},
      {u"my.song.txt", "\\Storage Card\\my.song.m3u"},
      {u"data.json", "\\Storage Card\\data.json.m3u"},
      {u"a.b", "\\Storage Card\\a.m3u"},
      {u".m3u", nullptr},
      {u"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(test::Printable(c.typed));
    ScriptDialog(kBrowser, {SetTextAction(kNameField, c.typed), TapAction(kOk)});
    // The folder holds no files, so no case can run into the question about replacing one.
    std::optional<std::u16string> chosen =
        BrowseFor(BrowseRequest::SavePlaylistFile, u"\\Storage Card\\", u"Untitled.m3u", u".m3u");
    if (c.path) {
      // Stops the test here, because the next line dereferences the result.
      ASSERT_TRUE(chosen);
      EXPECT_EQ(test::Printable(*chosen), c.path);
    } else {
      EXPECT_FALSE(chosen);
    }
  }
  // The library's extension the same way, through the title bar's OK.
  ScriptDialog(kBrowser, {SetTextAction(kNameField, u"backup.xml"), TapAction(kIdOk)});
  // No extension is passed; the library request brings its own, which turns "backup.xml" into
  // "backup.tsv".
  std::optional<std::u16string> library =
      BrowseFor(BrowseRequest::SaveLibraryFile, u"\\My Documents\\", u"Marrowtune.tsv");
  ASSERT_TRUE(library);
  EXPECT_EQ(test::Printable(*library), "\\My Documents\\backup.tsv");
  // Covers the refused names as well: they are turned down without a message box.
  EXPECT_TRUE(test::LoggedMessages().empty());
}

TEST_F(FileBrowserTest, ReplacingAFileIsAskedWithOnlyItsNameAndNoKeepsTheDialogOpen) {
  // OK: caption "Save As"; No keeps the dialog, Yes takes the file.
  ScriptMessageAnswer(u"already exists", kIdNo);
  // Answers are used up in the order they are queued, so the first OK tap gets No and the second
  // gets Yes. The second tap works only because the dialog is still open with the name in its
  // field.
  ScriptMessageAnswer(u"already exists", kIdYes);
  ScriptDialog(kBrowser, {SetTextAction(kNameField, u"party"), TapAction(kOk), TapAction(kOk)});
  std::optional<std::u16string> chosen =
      BrowseFor(BrowseRequest::SavePlaylistFile, u"\\Music\\", u"Untitled.m3u", u".m3u");
  ASSERT_TRUE(chosen);
  EXPECT_EQ(test::Printable(*chosen), "\\Music\\party.m3u");
  // The count constructor makes two equal strings, one for each OK tap. The question names the
  // final file, with the extension added to the typed "party".
  const std::vector<std::string> asked(
      2, "Save As: party.m3u already exists. Do you want to replace it?");
  EXPECT_EQ(test::LoggedMessages(), asked);
  // Must hold before the log is indexed below.
  ASSERT_EQ(MessageLog().size(), 2u);
  EXPECT_EQ(MessageLog()[0].style, kMbYesNo | kMbIconQuestion);

  // A double tap asks with the request's title; No, then Cancel.
  ClearMessageLog();
  ScriptMessageAnswer(u"already exists", kIdNo);
  // The Cancel tap is needed because No leaves the dialog open after the double tap.
  ScriptDialog(kBrowser, {DoubleTapBrowserEntry(u"party.m3u"), TapAction(kCancel)});
  EXPECT_FALSE(BrowseFor(BrowseRequest::SavePlaylistFile, u"\\Music\\", u"x.m3u", u".m3u"));
  // The double colon is right: the title itself ends in a colon, and the log puts another between
  // caption and text.
  EXPECT_EQ(test::LoggedMessages(),
            std::vector<std::string>{"Save Playlist File:: party.m3u already exists. Do you want "
                                     "to replace it?"});

  // Requests that open a file never ask.
  ClearMessageLog();
  // No message answer is queued here, since taking an existing file to open must not raise a
  // question.
  ScriptDialog(kBrowser, {DoubleTapBrowserEntry(u"party.m3u")});
  ASSERT_TRUE(BrowseFor(BrowseRequest::SelectPlaylistFile, u"\\Music\\"));
  EXPECT_EQ(test::Printable(FileBrowserRequest.path), "\\Music\\party.m3u");
  EXPECT_TRUE(test::LoggedMessages().empty());
}

TEST_F(FileBrowserTest, EntriesAreSortedWithTheirImagesAndTheFilterKeepsFolders) {
  Snapshot all;
  Snapshot filtered;
  ScriptDialog(kBrowser, {Capture(all), TapAction(kCancel)});
  // Scripts for the same dialog are used in the order they are queued: the first serves the Select
  // request below, the second the Save request.
  ScriptDialog(kBrowser, {Capture(filtered), TapAction(kCancel)});
  EXPECT_FALSE(BrowseFor(BrowseRequest::SelectPlaylistFile, u"\\Music\\"));
  EXPECT_FALSE(BrowseFor(BrowseRequest::SavePlaylistFile, u"\\Music\\", u"x.m3u", u".m3u"));
  // The order ignores case and mixes folders with files: "list.asx" comes before "Live", which a
  // comparison by character code would put first. Image 1 marks a folder, and image 4 is shared by
  // .txt and .m3u.
  EXPECT_EQ(all.entries,
            (std::vector<std::string>{"b.WMA:0", "c.ogg:0", "list.asx:3", "Live:1", "notes.txt:4",
                                      "old.xml:2", "party.m3u:4", "song.mp3:0"}));
  // Saving with the extension .m3u leaves one of the seven files, while the folder stays so that
  // the user can still enter it.
  EXPECT_EQ(filtered.entries, (std::vector<std::string>{"Live:1", "party.m3u:4"}));
  EXPECT_EQ(all.lookIn, (std::vector<std::string>{"\\", "Music"}));

  // An empty folder lists nothing; a missing starting folder falls back to the root.
  Snapshot empty;
  Snapshot missing;
  ScriptDialog(kBrowser, {Capture(empty), TapAction(kCancel)});
  ScriptDialog(kBrowser, {Capture(missing), TapAction(kCancel)});
  // The results are dropped because both scripts end in Cancel; only the snapshots matter here.
  BrowseFor(BrowseRequest::SelectPlaylistFile, u"\\Empty\\");
  BrowseFor(BrowseRequest::SelectPlaylistFile, u"\\Gone\\Away\\");
  EXPECT_TRUE(empty.entries.empty());
  EXPECT_EQ(empty.lookIn, (std::vector<std::string>{"\\", "Empty"}));
  EXPECT_EQ(missing.lookIn, std::vector<std::string>{"\\"});
  // The complete root listing shows that the fallback really lists the root and does not merely
  // change the look-in text.
  EXPECT_EQ(missing.entries,
            (std::vector<std::string>{"Empty:1", "Music:1", "My Documents:1", "Storage Card:1"}));
  EXPECT_TRUE(test::LoggedMessages().empty());
}

TEST_F(FileBrowserTest, NavigatesByDoubleTapUpOneLevelAndTheLookInList) {
  // One snapshot for each stop, since the dialog is closed by the time the checks run.
  Snapshot inLive, atRoot, upAgain, deep, chosen;
  // The first tap on the picture goes from Live to Music and the second to the root; the third has
  // nowhere left to go.
  ScriptDialog(kBrowser, {DoubleTapBrowserEntry(u"Live"), Capture(inLive), TapAction(kUpPicture),
                          TapAction(kUpPicture), Capture(atRoot), TapAction(kUpPicture),
                          Capture(upAgain), TapAction(kCancel)});
  EXPECT_FALSE(BrowseFor(BrowseRequest::SelectPlaylistFile, u"\\Music\\"));
  EXPECT_EQ(inLive.lookIn, (std::vector<std::string>{"\\", "Music", "Live"}));
  EXPECT_TRUE(inLive.entries.empty());
  EXPECT_EQ(atRoot.lookIn, std::vector<std::string>{"\\"});
  // The four folders made in SetUp: Empty, Music, My Documents and Storage Card.
  EXPECT_EQ(atRoot.entries.size(), 4u);
  // Up one level at the root does nothing.
  EXPECT_EQ(upAgain.lookIn, atRoot.lookIn);
  EXPECT_EQ(upAgain.entries, atRoot.entries);

  // Five items shown, the second chosen: two are left and that folder is listed; in folder
  // mode OK with an empty name gives the folder with a final backslash.
  ScriptDialog(kBrowser,
               {Capture(deep), ChooseItemAction(kLookIn, 1), Capture(chosen), TapAction(kOk)});
  // Opens at the deepest folder. Item indexes start at 0, so choosing item 1 of the five means
  // "Storage Card", three levels up.
  std::optional<std::u16string> folder =
      BrowseFor(BrowseRequest::SourceMusicFiles, u"\\Storage Card\\Music\\Rock\\Old\\");
  ASSERT_TRUE(folder);
  EXPECT_EQ(test::Printable(*folder), "\\Storage Card\\");
  EXPECT_EQ(deep.lookIn, (std::vector<std::string>{"\\", "Storage Card", "Music", "Rock", "Old"}));
  EXPECT_EQ(chosen.lookIn, (std::vector<std::string>{"\\", "Storage Card"}));
  EXPECT_EQ(chosen.entries, std::vector<std::string>{"Music:1"});
}

TEST_F(FileBrowserTest, TapsFillTheNameExceptInFolderMode) {
  Snapshot afterFile, afterFolder, folderMode;
  // The folder is tapped after the file to show that it does not overwrite the name, so OK still
  // takes song.mp3.
  ScriptDialog(kBrowser, {TapBrowserEntry(u"song.mp3"), Capture(afterFile),
                          TapBrowserEntry(u"Live"), Capture(afterFolder), TapAction(kOk)});
  ASSERT_TRUE(BrowseFor(BrowseRequest::SelectPlaylistFile, u"\\Music\\"));
  EXPECT_EQ(afterFile.name, "song.mp3");
  EXPECT_EQ(afterFolder.name, "song.mp3");
  // The chosen path is also left in the shared request, where it can be read after the dialog
  // closes.
  EXPECT_EQ(test::Printable(FileBrowserRequest.path), "\\Music\\song.mp3");

  // Folder mode: a tap leaves the (empty) name, a double tap on a file does nothing, and OK
  // takes the folder.
  ScriptDialog(kBrowser, {TapBrowserEntry(u"song.mp3"), DoubleTapBrowserEntry(u"song.mp3"),
                          Capture(folderMode), TapAction(kOk)});
  ASSERT_TRUE(BrowseFor(BrowseRequest::SourcePlaylistFiles, u"\\Music\\"));
  EXPECT_EQ(folderMode.name, "");
  EXPECT_EQ(test::Printable(FileBrowserRequest.path), "\\Music\\");
}

TEST_F(FileBrowserTest, NewFolderIsMadeListedAndEnteredOrReported) {
  Snapshot made;
  std::string shownPath;
  // Queued before the browser's own script although it opens later: scripts are matched by dialog
  // number, and the new folder dialog opens from inside the browser's script.
  ScriptDialog(kNewFolder, {RunAction([&shownPath](WindowHandle dialog) {
                              shownPath = test::Printable(ItemText(dialog, 1080));
                            }),
                            SetTextAction(kNewFolderName, u"Mixes"), TapAction(kOk)});
  // The tap on the picture runs dialog 144 to its end before Capture is reached, so the snapshot
  // already shows the new folder entered.
  ScriptDialog(kBrowser, {TapAction(kNewFolderPicture), Capture(made),
                          SetTextAction(kNameField, u"x"), TapAction(kOk)});
  std::optional<std::u16string> chosen =
      BrowseFor(BrowseRequest::SavePlaylistFile, u"\\Storage Card\\", u"Untitled.m3u", u".m3u");
  EXPECT_EQ(shownPath, "\\Storage Card\\");
  // Looks at the host's disk, so a folder that exists only in the dialog's list would not pass.
  EXPECT_TRUE(std::filesystem::is_directory(device_.Host(u"\\Storage Card\\Mixes")));
  EXPECT_EQ(made.lookIn, (std::vector<std::string>{"\\", "Storage Card", "Mixes"}));
  EXPECT_TRUE(made.entries.empty());
  ASSERT_TRUE(chosen);
  // The name typed afterwards is saved inside Mixes, not in the starting folder.
  EXPECT_EQ(test::Printable(*chosen), "\\Storage Card\\Mixes\\x.m3u");

  // A folder that exists cannot be made again; Cancel in dialog 144 makes nothing.
  Snapshot after;
  // The two scripts serve the two taps on the picture in turn: the first attempt fails on the
  // existing name, the second is cancelled.
  ScriptDialog(kNewFolder, {SetTextAction(kNewFolderName, u"Live"), TapAction(kOk)});
  ScriptDialog(kNewFolder, {SetTextAction(kNewFolderName, u"Other"), TapAction(kCancel)});
  ScriptDialog(kBrowser, {TapAction(kNewFolderPicture), TapAction(kNewFolderPicture),
                          Capture(after), TapAction(kCancel)});
  EXPECT_FALSE(BrowseFor(BrowseRequest::SelectPlaylistFile, u"\\Music\\"));
  EXPECT_EQ(test::LoggedMessages(),
            std::vector<std::string>{"New Directory: Couldn't create \\Music\\Live!"});
  EXPECT_EQ(MessageLog()[0].style, kMbIconWarning);
  // Neither the failure nor the cancel moves the browser, which would otherwise have entered the
  // folder as it did with Mixes.
  EXPECT_EQ(after.lookIn, (std::vector<std::string>{"\\", "Music"}));
  EXPECT_FALSE(test::DeviceFileExists(u"\\Music\\Other"));
  // The list covers the whole test: one new folder dialog in the first part, two in the second.
  EXPECT_EQ(DialogsOpened(),
            (std::vector<int>{kBrowser, kNewFolder, kBrowser, kNewFolder, kNewFolder}));
}

TEST_F(FileBrowserTest, EachRequestShowsItsTextsAndKeepsWhatItLeavesAlone) {
  struct Case {
    BrowseRequest kind;
    const char* title;
    const char* lookInLabel;
    const char* nameLabel;
    const char* ok;
    const char* cancel;
    bool readOnly;
    const char* name;  // the file name field at opening
  };
  // The two folder requests come last. LibraryFileNotFound leaves folderMode as it finds it, so
  // placed after them it would open with the flag still set.
  const Case cases[] = {
      {BrowseRequest::SelectPlaylistFile, "Select Playlist File:", "Look in:", "Playlist:", "OK",
       "Cancel", true, ""},
      {BrowseRequest::SavePlaylistFile, "Save Playlist File:", "Save in:", "Playlist:", "OK",
       "Cancel", false, "name.m3u"},
      {BrowseRequest::SaveLibraryFile, "Save Library File:", "Save in:", "Library:", "OK", "Cancel",
       false, "name.m3u"},
      {BrowseRequest::LibraryFileNotFound, "Library File Not Found",
       "Look in:", "Library:", "Select", "Rebuild", false, "name.m3u"},
      {BrowseRequest::SelectLibraryFile, "Select Library File:", "Look in:", "Library:", "Select",
       "Rebuild", false, "name.m3u"},
      {BrowseRequest::SelectLibraryLocation,
       "Select Library Location:", "Look in:", "Library:", "OK", "Cancel", true, "name.m3u"},
      {BrowseRequest::HelpFileLocation, "Help File Location:", "Look in:", "Help File:", "OK",
       "Cancel", true, "name.m3u"},
      {BrowseRequest::SourceMusicFiles, "Source Music Files:", "Look in:", "", "OK", "Cancel", true,
       ""},
      {BrowseRequest::SourcePlaylistFiles, "Source Playlist Files:", "Look in:", "", "OK", "Cancel",
       true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Snapshot shown;
    ScriptDialog(kBrowser, {Capture(shown), TapAction(kCancel)});
    // Every row passes the same name, so an empty name field comes from the request's kind and not
    // from a missing argument.
    EXPECT_FALSE(BrowseFor(c.kind, u"\\Music\\", u"name.m3u", u".m3u"));
    EXPECT_EQ(shown.title, c.title);
    EXPECT_EQ(shown.lookInLabel, c.lookInLabel);
    EXPECT_EQ(shown.nameLabel, c.nameLabel);
    EXPECT_EQ(shown.ok, c.ok);
    EXPECT_EQ(shown.cancel, c.cancel);
    EXPECT_EQ(shown.nameReadOnly, c.readOnly);
    EXPECT_EQ(shown.name, c.name);
  }

  // Fields a request leaves alone keep the previous request's values.
  PrepareBrowseRequest(BrowseRequest::SavePlaylistFile, u"\\Music\\", u"a.plt", u".plt");
  PrepareBrowseRequest(BrowseRequest::SelectPlaylistFile, u"\\");
  // The request stores the extension backwards: ".plt" reads "tlp.". Code that uses this field has
  // to allow for that.
  EXPECT_EQ(test::Printable(FileBrowserRequest.defaultExtension), "tlp.");
  // The name stays in the request even though SelectPlaylistFile opens with an empty name field.
  EXPECT_EQ(test::Printable(FileBrowserRequest.initialName), "a.plt");
  PrepareBrowseRequest(BrowseRequest::SourceMusicFiles, u"\\");
  PrepareBrowseRequest(BrowseRequest::LibraryFileNotFound, u"\\", u"lib.tsv");
  // Still set from SourceMusicFiles, because LibraryFileNotFound does not touch it.
  EXPECT_TRUE(FileBrowserRequest.folderMode);
  PrepareBrowseRequest(BrowseRequest::SelectLibraryFile, u"\\", u"lib.tsv");
  // SelectLibraryFile, unlike LibraryFileNotFound, does clear the flag.
  EXPECT_FALSE(FileBrowserRequest.folderMode);
  EXPECT_EQ(test::Printable(FileBrowserRequest.defaultExtension), "vst.");
}

TEST_F(FileBrowserTest, TheMainWindowIsDisabledWhileOpenAndTheInputPanelFallsAtTheEnd) {
  WindowHandle main = CreateMainWindow(u"Marrowtune", FullScreenRect(),
                                       [](WindowHandle, const Message&) { return false; });
  // Starts as true, so the check below fails if the scripted action never runs.
  bool enabledMeanwhile = true;
  ScriptDialog(kBrowser, {RunAction([&](WindowHandle) {
                            enabledMeanwhile = IsWindowEnabled(main);
                            // Raised while the dialog is open, so that finding it down afterwards
                            // shows that closing the browser lowered it.
                            SetInputPanelUp(true);
                          }),
                          TapAction(kCancel)});
  // Prepared once for both Browse calls below, which reuse the same request.
  PrepareBrowseRequest(BrowseRequest::SavePlaylistFile, u"\\Music\\", u"x.m3u", u".m3u");
  EXPECT_EQ(Browse(), 0);
  EXPECT_FALSE(enabledMeanwhile);
  EXPECT_TRUE(IsWindowEnabled(main));
  EXPECT_FALSE(InputPanelUp());
  // Closing counts as Cancel and leaves the starting folder in the request.
  EXPECT_EQ(Browse(), 0);
  EXPECT_EQ(test::Printable(FileBrowserRequest.path), "\\Music\\");
}

TEST_F(FileBrowserTest, TheLayoutFollowsTheInputPanelAnyNumberOfTimes) {
  Rect listDown, listUp, okDown, okUp, listAgain;
  // Sets the panel's state first and then sends the dialog the notice, so the new state is in
  // place when the dialog handles it.
  auto panel = [](WindowHandle dialog, bool up) {
    SetInputPanelUp(up);
    Message change;
    change.kind = MessageKind::SettingChange;
    change.code = kSettingInputPanel;
    SendWindowMessage(dialog, change);
  };
  ScriptDialog(kBrowser, {RunAction([&](WindowHandle dialog) {
                            // Gives a known starting layout, whatever state the panel was in when
                            // the dialog opened.
                            panel(dialog, false);
                            listDown = WindowRect(DialogItem(dialog, kEntries));
                            okDown = WindowRect(DialogItem(dialog, kOk));
                            panel(dialog, true);
                            // Repeated on purpose: a layout that moved with each notice would
                            // shift by 52 here and not by 26.
                            panel(dialog, true);
                            listUp = WindowRect(DialogItem(dialog, kEntries));
                            okUp = WindowRect(DialogItem(dialog, kOk));
                            panel(dialog, false);
                            listAgain = WindowRect(DialogItem(dialog, kEntries));
                          }),
                          TapAction(kCancel)});
  BrowseFor(BrowseRequest::SavePlaylistFile, u"\\Music\\", u"x.m3u", u".m3u");
  EXPECT_EQ(listUp.height, listDown.height - 26);
  EXPECT_EQ(okUp.y, okDown.y - 26);
  // Compares the whole rectangle, so any drift left over from going up and down shows.
  EXPECT_EQ(listAgain, listDown);
}

}  // namespace
