// The first start on an empty library: the offer to choose the music folder among this
// computer's folders, which becomes the storage card and is read at once.

#include <stdlib.h>

#include <filesystem>

#include "platform/storage_card.h"
#include "shell/main_window.h"
#include "shell/music_folder_offer.h"
#include "shell/shut_down.h"
#include "shell/start_up.h"
#include "shell_test_support.h"
#include "support/browser_script.h"

namespace {

using namespace shell_test;

// Each test scripts an answer to the offer, and where needed the steps in the folder browser,
// before it calls StartUp, because the offer is made and answered inside that call. The results
// are then read from the message log, the stored storage card and the card for the run. HOME
// points to a small folder tree beside the device root, so the browser starts among known folders.
// Tests that start the program several times use a new device and a reset user interface model for
// each case.
constexpr std::u16string_view kOffer = u"The library is empty.";
constexpr int kBrowserOk = 1005;

class MusicFolderOfferTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    home_ = device_.Root().parent_path() / "home";
    music_ = home_ / "Music";
    // The tree holds two songs, one in Music itself and one in its subfolder Rock, which gives the
    // count of 2 in the first test.
    std::filesystem::create_directories(music_ / "Rock");
    std::filesystem::copy_file(test::FixturePath("mp3/lame_id3v23.mp3"), music_ / "Rock" / "a.mp3");
    std::filesystem::copy_file(test::FixturePath("ogg/oggenc_tags.ogg"), music_ / "b.ogg");
    // The old value is read before it is replaced, because the environment belongs to the whole
    // process and TearDown has to put it back.
    if (const char* home = getenv("HOME")) savedHome_ = home;
    setenv("HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    setenv("HOME", savedHome_.c_str(), 1);
    ShellTest::TearDown();
  }
  size_t Offers() const {
    size_t count = 0;
    for (const platform::LoggedMessage& message : platform::MessageLog()) {
      // The comparison adds 1 for a message that begins with the offer's text, whatever follows
      // it, and 0 for another.
      count += message.text.starts_with(kOffer);
    }
    return count;
  }
  std::filesystem::path home_, music_;
  std::string savedHome_;
};

}  // namespace

TEST_F(MusicFolderOfferTest, TheChosenFolderBecomesTheCardAndIsReadAtOnce) {
  platform::ScriptMessageAnswer(kOffer, platform::kIdYes);
  // The browser starts in the home folder; the user goes into Music and takes it.
  platform::ScriptDialog(test::kFileBrowserDialog, {test::DoubleTapBrowserEntry(u"Music"),
                                                    platform::TapAction(kBrowserOk)});
  ASSERT_TRUE(StartUp({.offerMusicFolder = true}));
  EXPECT_EQ(Offers(), 1u);
  EXPECT_EQ(platform::StoredStorageCard(), music_);
  EXPECT_FALSE(platform::StorageCardForRun()) << "the host's folders were shown for the choice only";
  // The song table still counts removed records, so they are subtracted to get the songs in use:
  // b.ogg and Rock's a.mp3.
  EXPECT_EQ(SongTable.count - RemovedCount, 2);
  EXPECT_EQ(test::ListDevice(u"\\Storage Card\\*"), (std::vector<std::string>{"b.ogg", "Rock\\"}));
}

TEST_F(MusicFolderOfferTest, TheFolderTappedIsTheOneTakenNotTheOneAroundIt) {
  // A desktop user taps the folder and presses OK; the folder around it (the whole home) would
  // put every file of the account into the library.
  struct Case {
    const char* what;
    // The steps without the final OK, which the loop appends to each case.
    std::vector<platform::ScriptAction> steps;
    std::filesystem::path card;
  };
  // A tap selects a folder and a double tap enters it. OK takes the selected folder, or the folder
  // shown if none is selected. In the second case entering Music drops the earlier tap, so the
  // result is Music and not a Music inside it.
  const Case cases[] = {
      {"Music tapped", {test::TapBrowserEntry(u"Music")}, music_},
      {"Music tapped, then entered",
       {test::TapBrowserEntry(u"Music"), test::DoubleTapBrowserEntry(u"Music")},
       music_},
      {"Music entered, then Rock tapped in it",
       {test::DoubleTapBrowserEntry(u"Music"), test::TapBrowserEntry(u"Rock")},
       music_ / "Rock"},
  };
  for (const Case& c : cases) {
    // A card stored by one case would suppress the offer in the next, so each case gets its own
    // device. It lives to the end of the loop body, after ShutDown.
    test::TempDevice device;
    platform::ResetUiModel();
    platform::ScriptMessageAnswer(kOffer, platform::kIdYes);
    std::vector<platform::ScriptAction> steps = c.steps;
    steps.push_back(platform::TapAction(kBrowserOk));
    platform::ScriptDialog(test::kFileBrowserDialog, steps);
    ASSERT_TRUE(StartUp({.offerMusicFolder = true})) << c.what;
    EXPECT_EQ(platform::StoredStorageCard(), c.card) << c.what;
    ShutDown();
    platform::SetStorageCardForRun(std::nullopt);
    platform::ClearMessageLog();
  }
}

TEST_F(MusicFolderOfferTest, NoOfferWithSongsACardOrOnceAnswered) {
  struct Case {
    const char* what;
    // Prepares the new device before the start that is measured.
    std::function<void()> before;
    size_t offers;
  };
  const Case cases[] = {
      {"an empty library without a card", [] {}, 1},
      {"songs on the device", [] { test::CopyFixture("mp3/id3v22.mp3", u"\\Music\\x.mp3"); }, 0},
      {"a card for the run", [this] { platform::SetStorageCardForRun(home_); }, 0},
      {"the offer answered No before",
       [] {
         // This step makes a complete first start on the same device and answers No. Clearing the
         // log afterwards leaves only the second start's offers to be counted, and the expected
         // number is 0.
         platform::ScriptMessageAnswer(kOffer, platform::kIdNo);
         ASSERT_TRUE(StartUp({.offerMusicFolder = true}));
         ShutDown();
         platform::ResetUiModel();
         platform::ClearMessageLog();
       },
       0},
  };
  for (const Case& c : cases) {
    test::TempDevice device;
    platform::ResetUiModel();
    c.before();
    // Queued for every case, although only the first is expected to use it; an unexpected offer
    // would be answered No and still be counted.
    platform::ScriptMessageAnswer(kOffer, platform::kIdNo);
    ASSERT_TRUE(StartUp({.offerMusicFolder = true})) << c.what;
    EXPECT_EQ(Offers(), c.offers) << c.what;
    EXPECT_FALSE(platform::StoredStorageCard()) << c.what;
    ShutDown();
    platform::SetStorageCardForRun(std::nullopt);
    platform::ClearMessageLog();
  }
}
