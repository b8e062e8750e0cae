// A close request (the window's close box, Quit) that arrives while the program is busy reading
// the library file, scanning, or showing a dialog is held until that work ends: the tables are
// never freed under it, and the library file is never rewritten from a half-read library.

#include <functional>

#include "library/database_file.h"
#include "library/scan_progress.h"
#include "platform/file_system.h"
#include "shell/commands.h"
#include "shell/main_window.h"
#include "shell/main_window_proc.h"
#include "shell/preferences_dialog.h"
#include "shell/start_up.h"
#include "shell_test_support.h"
#include "views/library_tree.h"

namespace {

using namespace shell_test;

constexpr int32_t kSongs = 3000;
constexpr int32_t kArtists = 150;
// SaveLibrary and StartUp are given no path, so this must stay the place they use by default.
constexpr std::u16string_view kLibraryFile = u"\\My Documents\\Marrowtune.tsv";

void SendToMainWindow(platform::MessageKind kind, int id = 0) {
  platform::Message message;
  message.kind = kind;
  message.id = id;
  platform::SendWindowMessage(platform::MainWindow(), message);
}

// What the program looked like when the close came in.
struct AtClose {
  // Asserted first by the tests, because the other fields hold only their defaults if the
  // scheduled close never ran.
  bool seen = false;
  bool held = false;
  bool shutDown = false;
  int32_t songs = 0;
};

// Each test sets up the close and the scripted answer first, then makes one blocking call, StartUp
// or a menu choice, during which both take effect. Only afterwards does it let the posted messages
// run, through QuitPosted.
class CloseDuringWorkTest : public ShellTest {
 protected:
  // A library file of kSongs songs at the default place, read (not rebuilt) at start-up.
  void SetUp() override {
    ShellTest::SetUp();
    test::MakeDeviceFolder(u"\\My Documents");
    ASSERT_TRUE(ResetAllTables());
    ASSERT_TRUE(AllocateSongTable(kSongs));
    for (int32_t i = 0; i < kSongs; ++i) {
      SongInfo info;
      // Song 10 gets artist 10 and album 10, song 160 artist 10 and album 160: each of the 150
      // artists has two albums of ten songs.
      info.artist = u"Artist " + test::Wide(std::to_string(i % kArtists));
      info.album = u"Album " + test::Wide(std::to_string(i % (kArtists * 2)));
      info.title = u"Song " + test::Wide(std::to_string(i));
      info.fileType = u"mp3";
      info.path = u"\\Music\\song" + test::Wide(std::to_string(i)) + u".mp3";
      ASSERT_TRUE(AddSong(info));
    }
    Mp3Count = kSongs;
    SaveLibrary();
    // Emptied again, so that the songs found after StartUp can only have come from the file.
    ASSERT_TRUE(ResetAllTables());
    libraryBytes_ = test::ReadDeviceFile(kLibraryFile);
    StorePreference(u"rebuild", 0);
  }

  // Sends `close` to the main window `pollsIn` polls after the library file's reading began.
  void CloseWhileReading(int pollsIn, std::function<void()> close) {
    // Must be called before StartUp, which does not return until the read is over. The callback
    // looks once per poll and schedules itself again until the progress dialog exists; only then
    // does the count of pollsIn begin.
    platform::ScheduleAtPoll(1, [this, pollsIn, close = std::move(close)] {
      if (ProgressDialog == 0) return CloseWhileReading(pollsIn, close);
      platform::ScheduleAtPoll(pollsIn, [this, close] {
        close();
        // Recorded as soon as the close returns, with the read still under way; after StartUp
        // these values would no longer show whether the close was held.
        at_ = {true, CloseHeld(), ShutDownStarted(), SongTable.count};
      });
    });
  }

  // The exit sequence takes the menu bar down first.
  static bool ShutDownStarted() { return platform::CurrentMenuBar() == nullptr; }
  // Not a mere query: it dispatches the posted messages, which lets a held close go through.
  // Checks on the live tree therefore come before it.
  static bool QuitPosted() {
    platform::DispatchPostedMessages();
    return platform::QuitRequested();
  }

  // Counts the top-level items, one per artist; a missing tree view counts as 0.
  static size_t TreeRoots() {
    platform::WindowHandle tree = LibraryTreeView();
    return tree == 0 ? 0 : static_cast<size_t>(platform::TreeChildCount(tree, 0));
  }

  std::string libraryBytes_;
  AtClose at_;
};

TEST_F(CloseDuringWorkTest, ACloseDuringTheReadWaitsForItsEnd) {
  CloseWhileReading(50, [] { SendToMainWindow(platform::MessageKind::Close); });
  platform::ScriptMessageAnswer(u"Stop Building Library?", platform::kIdNo);
  ASSERT_TRUE(StartUp());

  ASSERT_TRUE(at_.seen);
  EXPECT_TRUE(at_.held);
  EXPECT_FALSE(at_.shutDown);
  // Shows that the close came after the read had begun to fill the table.
  EXPECT_GT(at_.songs, 0);
  EXPECT_EQ(test::LoggedMessages(),
            std::vector<std::string>{"Build Library: Stop Building Library?"})
      << "the close asks whether to stop; no corrupt warning, no rescan, no error";
  EXPECT_EQ(TreeRoots(), static_cast<size_t>(kArtists)) << "the whole library was read";
  EXPECT_TRUE(QuitPosted()) << "the close is acted on once start-up is done";
  EXPECT_FALSE(CloseHeld());
  EXPECT_EQ(test::ReadDeviceFile(kLibraryFile), libraryBytes_);
}

TEST_F(CloseDuringWorkTest, ACloseTakenAsAStopKeepsTheLibraryFileAsItWas) {
  CloseWhileReading(50, [] { SendToMainWindow(platform::MessageKind::Close); });
  platform::ScriptMessageAnswer(u"Stop Building Library?", platform::kIdYes);
  ASSERT_TRUE(StartUp());

  ASSERT_TRUE(at_.seen);
  EXPECT_TRUE(at_.held);
  EXPECT_EQ(test::LoggedMessages(),
            std::vector<std::string>{"Build Library: Stop Building Library?"});
  // Fewer than 150 roots shows that the answer Yes cut the read short.
  EXPECT_LT(TreeRoots(), static_cast<size_t>(kArtists));
  EXPECT_TRUE(QuitPosted());
  EXPECT_EQ(test::ReadDeviceFile(kLibraryFile), libraryBytes_)
      << "a half-read library is never saved over the file";
}

TEST_F(CloseDuringWorkTest, QuitDuringARebuildWaitsForTheScan) {
  ASSERT_TRUE(StartUp());
  ASSERT_EQ(TreeRoots(), static_cast<size_t>(kArtists));
  // Put there after start-up, so the library in memory still holds the 3000 songs of the file and
  // the rebuild has something different to find.
  PutSongsOnDevice();
  Preferences.hideRebuildMessage = true;
  platform::ClearMessageLog();
  // Starts false so that the test fails if the callback never runs.
  bool heldDuringScan = false;
  platform::ScheduleAtPoll(2, [&heldDuringScan] {
    SendToMainWindow(platform::MessageKind::Command, kCommandQuit);
    heldDuringScan = CloseHeld() && !ShutDownStarted();
  });
  platform::ScriptMessageAnswer(u"Stop", platform::kIdNo);
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandRebuildLibrary));

  EXPECT_TRUE(heldDuringScan);
  ASSERT_EQ(platform::MessageLog().size(), 1u) << test::LoggedMessages().front();
  EXPECT_TRUE(QuitPosted());
  // The scan ran to its end over live tables: the rebuilt library was saved whole.
  ASSERT_TRUE(ResetAllTables());
  platform::File file =
      platform::CreateFile(kLibraryFile, platform::Access::Read, platform::Share::None,
                           platform::Disposition::OpenExisting);
  // A total of 3000 here would mean that the file from before the rebuild was still in place.
  EXPECT_EQ(ReadLibraryHeader(file).total, static_cast<int32_t>(std::size(kDeviceSongs)));
}

TEST_F(CloseDuringWorkTest, ACloseWhileADialogIsUpWaitsForTheDialog) {
  ASSERT_TRUE(StartUp());
  // Starts true so that the test fails if the dialog's first action never runs.
  bool quitWhileUp = true;
  // The actions run in order, so both taps reach the dialog after the close request has come in.
  platform::ScriptDialog(141, {platform::RunAction([&quitWhileUp](platform::WindowHandle) {
                                 SendToMainWindow(platform::MessageKind::Close);
                                 quitWhileUp = ShutDownStarted();
                               }),
                               platform::TapAction(1011), platform::TapAction(1005)});
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandPreferences));
  EXPECT_FALSE(quitWhileUp);
  EXPECT_FALSE(Preferences.useAction) << "the dialog's OK still counts";
  EXPECT_TRUE(QuitPosted());
  // Read after the quit, so it checks that the changed setting was also stored.
  EXPECT_EQ(StoredPreference(u"useAction"), 0u);
}

}  // namespace
