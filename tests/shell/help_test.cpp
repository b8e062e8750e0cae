// Help and the notice before it (and before Rebuild Library): the document opened through a
// recording opener, the notice's box stored in its preference.

#include <stdlib.h>

#include <algorithm>

#include "shell/help.h"
#include "shell/main_window.h"
#include "shell/notice_dialog.h"
#include "shell/start_up.h"
#include "shell_test_support.h"

namespace {

using namespace shell_test;
using platform::WindowHandle;

// Scripts are queued first, because choosing Help or calling RunNoticeDialog runs the whole dialog
// before it returns. Each test then compares up to three results: the preference in memory, its
// stored value, and the record file written by the opener script. The opener runs as a separate
// process, so the tests wait for its record before they read or remove it.
class HelpTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_TRUE(StartUp());
    // The opener is named through an environment variable that takes a host path, so the device
    // path of the script is converted before it is set.
    test::WriteDeviceScript(u"\\Tools\\open.sh", test::RecordingScript(Record()));
    setenv("MARROWTUNE_OPEN", test::HostPath(u"\\Tools\\open.sh").c_str(), 1);
    test::WriteDeviceFile(Preferences.defaultHelpPath, "<html></html>");
  }
  std::filesystem::path Record() const { return device_.Root().parent_path() / "record.txt"; }

  // The notice answered with `button` after the box was tapped `taps` times; what it showed.
  struct Shown {
    std::u16string title, text;
    bool mainWindowEnabled = true;
  };
  // The result lives in one static object that is reset on each call, so a pointer from an earlier
  // call shows the newest notice. The recording action is queued first, while the dialog is still
  // open and the main window is still in its modal state.
  static Shown* ScriptNotice(int taps, int button) {
    static Shown shown;
    shown = {};
    std::vector<platform::ScriptAction> actions = {platform::RunAction([](WindowHandle dialog) {
      shown.title = platform::WindowText(dialog);
      shown.text = platform::ItemText(dialog, 1136);
      shown.mainWindowEnabled = platform::IsWindowEnabled(platform::MainWindow());
    })};
    // Each tap toggles the box, so one or three taps leave an unchecked box checked. The button
    // must come last because it ends the dialog.
    for (int i = 0; i < taps; ++i) actions.push_back(platform::TapAction(1046));
    actions.push_back(platform::TapAction(button));
    platform::ScriptDialog(149, actions);
    return &shown;
  }
};

TEST_F(HelpTest, OkOnTheNoticeOpensTheHelpDocument) {
  Shown* shown = ScriptNotice(0, platform::kIdOk);
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandHelp));
  EXPECT_EQ(test::Printable(shown->title), "Marrowtune Help");
  EXPECT_EQ(test::Printable(shown->text),
            "Help is provided as an HTML document that is viewed using Internet Explorer, which "
            "will automatically start.");
  // Read from inside the notice, so it shows the main window was disabled then; the next check
  // shows it was enabled again afterwards.
  EXPECT_FALSE(shown->mainWindowEnabled);
  EXPECT_TRUE(platform::IsWindowEnabled(platform::MainWindow()));
  std::string opened = test::WaitForHostFile(Record());
  EXPECT_TRUE(opened.ends_with("\n" + test::HostPath(Preferences.defaultHelpPath).string() + "\nend\n"))
      << opened;
}

TEST_F(HelpTest, TheSkipBoxIsStoredAtEachTapAndCancelSwitchesTheNoticeOnAgain) {
  ScriptNotice(1, platform::kIdCancel);
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandHelp));
  EXPECT_FALSE(Preferences.hideHelpWarn);
  EXPECT_EQ(StoredPreference(u"hideHelpWarn"), 0u);
  EXPECT_FALSE(std::filesystem::exists(Record())) << "Cancel opens nothing";

  // The same single tap now ends with OK, so the checked box stays in force: both values are 1,
  // where Cancel left them at 0.
  ScriptNotice(1, platform::kIdOk);
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandHelp));
  EXPECT_TRUE(Preferences.hideHelpWarn);
  EXPECT_EQ(StoredPreference(u"hideHelpWarn"), 1u);
  // Removing the record before the opener has finished could let a late write recreate it and
  // satisfy the wait at the end of the test.
  test::WaitForHostFile(Record());
  std::filesystem::remove(Record());

  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandHelp));
  // No script is queued for the third choice. The two dialogs counted are those of the Cancel and
  // OK runs above.
  std::vector<int> opened = platform::DialogsOpened();
  EXPECT_EQ(std::count(opened.begin(), opened.end(), 149), 2) << "no notice once it is skipped";
  test::WaitForHostFile(Record());
}

TEST_F(HelpTest, TheRebuildNoticeKeepsItsOwnPreference) {
  Shown* shown = ScriptNotice(3, platform::kIdOk);
  EXPECT_EQ(RunNoticeDialog(NoticeMode::Rebuild), 1);
  EXPECT_EQ(test::Printable(shown->title), "Rebuild Library");
  EXPECT_TRUE(Preferences.hideRebuildMessage) << "three taps leave the box checked";
  EXPECT_EQ(StoredPreference(u"hideRebuildMessage"), 1u);
  EXPECT_FALSE(Preferences.hideHelpWarn);

  // Closing the notice without a tap acts like Cancel: it returns 0 and clears the preference that
  // the first half had set.
  platform::ScriptDialog(149, {platform::CloseAction()});
  EXPECT_EQ(RunNoticeDialog(NoticeMode::Rebuild), 0);
  EXPECT_FALSE(Preferences.hideRebuildMessage);
}

TEST_F(HelpTest, AMissingHelpDocumentOrOpenerShowsNothing) {
  // With the notice skipped, the command goes straight to opening the document and needs no dialog
  // script.
  Preferences.hideHelpWarn = true;
  Preferences.defaultHelpPath = u"\\Nowhere\\help.htm";
  setenv("MARROWTUNE_OPEN", "/nonexistent/opener", 1);
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandHelp));
  Preferences.defaultHelpPath = u"\\Program Files\\Marrowtune\\Help\\marrowtune.htm";
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandHelp));
  EXPECT_TRUE(platform::MessageLog().empty());
}

}  // namespace
