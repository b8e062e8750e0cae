// The song tag editor (dialog 136) and its Add New Artist (139) and Add Album (140) dialogs,
// played by scripted users over a library scanned from real songs.

#include <optional>

#include "platform/code_page.h"
#include "tag_test_support.h"
#include "tags/tag_editor.h"
#include "tags/tag_update.h"
#include "text/text_helpers.h"

namespace {

using namespace tags_test;
using platform::WindowHandle;

// Reads the rows in list order, so comparing the vector with an expected one checks the sorting as
// well as the content. A list without rows gives an empty vector.
std::vector<std::u16string> ListTexts(WindowHandle dialog, int id) {
  WindowHandle list = platform::DialogItem(dialog, id);
  std::vector<std::u16string> texts;
  for (int i = 0; i < platform::ListCount(list); ++i) texts.push_back(platform::ListText(list, i));
  return texts;
}

// Needs a selected row, since the selection index goes straight into ListText. Tests that expect
// no rows use ListTexts instead.
std::u16string ChosenText(WindowHandle dialog, int id) {
  WindowHandle list = platform::DialogItem(dialog, id);
  return platform::ListText(list, platform::ListSelection(list));
}

// The comparison is exact, so a name stored in another case is not found. Returns -1 when the name
// is absent, without failing the test, which lets a caller check for presence with a plain
// comparison against 0.
int32_t ArtistNamed(std::u16string_view name) {
  for (int32_t i = 0; i < ArtistTable.count; ++i) {
    if (ArtistTable[i].Name == name) return i;
  }
  return -1;
}

// An album record holds only an index into the title table, so reaching the text takes two
// lookups. The album must be a valid index.
std::u16string AlbumTitle(int32_t album) {
  return AlbumTitleTable[AlbumTable[album].TitleIndex].Title;
}

class TagEditorTest : public TagEditTest {
 protected:
  // The order matters: the library has to be scanned before SongAt can find the record, and
  // EditedSong is copied from that record.
  void SetUp() override {
    StartWith({kLameSong, kVersionTwoSong, kOggSong});
    song_ = SongAt(kLameSong.path);
    EditedSong = SongTable[song_];  // as the driver prepares it
  }
  // Runs the editor with the given user; returns its result.
  int RunEditor(std::vector<platform::ScriptAction> actions) {
    // The script is queued first because RunSongTagEditor returns only when the dialog has ended.
    // It must finish with a tap that closes the editor: a taken OK gives 1 and Cancel gives 0.
    // Scripts for the Add dialogs have to be queued before this call too.
    platform::ScriptDialog(kTagEditorDialog, std::move(actions));
    return RunSongTagEditor(song_);
  }
  // The callback runs at its place in the script, while the dialog is open. Control contents have
  // to be checked there or copied out to locals, as the dialog is gone once RunEditor returns.
  static platform::ScriptAction Inspect(std::function<void(WindowHandle)> inspect) {
    return platform::RunAction(std::move(inspect));
  }
  int32_t song_ = 0;
};

TEST_F(TagEditorTest, OpensWithTheSongsValuesInSortedListsAndCancelChangesNothing) {
  // Guards against a silent pass: if the callback never ran, none of the expectations inside it
  // would be checked.
  bool inspected = false;
  // A copy, not a reference, so that a change made by the editor would show up in the comparison
  // at the end.
  SongRecord before = SongTable[song_];
  int result = RunEditor({Inspect([&](WindowHandle dialog) {
                            inspected = true;
                            EXPECT_EQ(platform::ItemText(dialog, kEditorPathLine1),
                                      u"\\Music\\lame.mp3");
                            EXPECT_EQ(platform::ItemText(dialog, kEditorPathLine2), u"");
                            EXPECT_EQ(platform::ItemText(dialog, kEditorTitle), u"Second Song");
                            EXPECT_EQ(ListTexts(dialog, kEditorArtistList),
                                      (std::vector<std::u16string>{u"Lame Artist", u"Version Two",
                                                                   u"Vorbis Artist"}));
                            // The library holds three albums, but only the one of the song's
                            // artist is offered.
                            EXPECT_EQ(ListTexts(dialog, kEditorAlbumList),
                                      std::vector<std::u16string>{u"Lame Album"});
                            std::vector<std::u16string> genres =
                                ListTexts(dialog, kEditorGenreList);
                            // Stops the callback before front() is used on a list of the wrong
                            // size. It returns from the lambda only, so the rest of the test still
                            // runs.
                            ASSERT_EQ(genres.size(), static_cast<size_t>(GenreTable.count));
                            // The two leading spaces sort this entry ahead of names that begin
                            // with a letter.
                            EXPECT_EQ(genres.front(), u"  None");
                            // Both sides are put in upper case, so the expected order ignores
                            // case, unlike a plain comparison of the strings.
                            EXPECT_TRUE(std::is_sorted(
                                genres.begin(), genres.end(), [](const auto& a, const auto& b) {
                                  return platform::UpperCase(a) < platform::UpperCase(b);
                                }));
                            EXPECT_EQ(ChosenText(dialog, kEditorArtistList), u"Lame Artist");
                            EXPECT_EQ(ChosenText(dialog, kEditorAlbumList), u"Lame Album");
                            EXPECT_EQ(ChosenText(dialog, kEditorGenreList), u"Jazz");
                            EXPECT_EQ(platform::ItemText(dialog, kEditorTrack), u"7");
                            // The editor is modal: the main window is disabled while it is open
                            // and must be enabled again after Cancel, which is checked below.
                            EXPECT_FALSE(platform::IsWindowEnabled(platform::MainWindow()));
                          }),
                          platform::TapAction(platform::kIdCancel)});
  EXPECT_TRUE(inspected);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(platform::IsWindowEnabled(platform::MainWindow()));
  EXPECT_EQ(SongTable[song_].Title, before.Title);
  EXPECT_EQ(SongTable[song_].ArtistIndex, before.ArtistIndex);
}

// A number outside 0 to 32 opens as an empty field, yet an untouched field keeps what was stored:
// 40 shows nothing and stays 40. Typed text is taken only when it is in range: "007" becomes 7
// with the text "7", while "33" leaves 5 in place. An emptied field also keeps the old number, and
// "99999999999", too large for 32 bits, must not wrap into a valid one.
TEST_F(TagEditorTest, TrackFieldOpensAndIsTakenOnlyFromZeroToThirtyTwo) {
  struct Case {
    int32_t stored;
    std::optional<std::u16string> typed;  // nullopt: the field is left as it opened
    std::u16string shown;
    int32_t track;
    std::u16string trackText;
  };
  const Case cases[] = {
      {-1, std::nullopt, u"", -1, u""},  {40, std::nullopt, u"", 40, u"40"},
      {7, u"", u"7", 7, u"7"},           {7, u"40", u"7", 7, u"7"},
      {7, u"0", u"7", 0, u"0"},          {5, u"32", u"5", 32, u"32"},
      {5, u"33", u"5", 5, u"5"},         {5, u"007", u"5", 7, u"7"},
      {5, u"99999999999", u"5", 5, u"5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    SCOPED_TRACE(test::Printable(c.typed.value_or(u"(untouched)")));
    // Number and text are set together, as the record keeps both; a negative number goes with an
    // empty text. EditedSong is then copied afresh, because the round before may have changed it.
    SongTable[song_].TrackNumber = c.stored;
    SongTable[song_].TrackText = c.stored < 0 ? u"" : DecimalText(c.stored);
    EditedSong = SongTable[song_];
    // Captured before any typing, so it holds what the field opened with and not what the user put
    // there.
    std::u16string shown;
    std::vector<platform::ScriptAction> user = {
        Inspect([&](WindowHandle dialog) { shown = platform::ItemText(dialog, kEditorTrack); })};
    // Setting an empty text is not the same case as leaving the field alone, so the action is
    // added only when there is something to set.
    if (c.typed) user.push_back(platform::SetTextAction(kEditorTrack, *c.typed));
    user.push_back(platform::TapAction(platform::kIdOk));
    ASSERT_EQ(RunEditor(std::move(user)), 1);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(EditedSong.TrackNumber, c.track);
    EXPECT_EQ(EditedSong.TrackText, c.trackText);
  }
}

// The script never picks an album. Choosing another artist has to refill the album list and select
// a row in it, and OK then hands back that album along with the artist.
TEST_F(TagEditorTest, ChangingTheArtistRefillsTheAlbumsAndOkHandsBackTheChoices) {
  std::vector<std::u16string> albums;
  std::u16string chosenAlbum;
  int result = RunEditor({platform::ChooseItemAction(kEditorArtistList, u"Version Two"),
                          Inspect([&](WindowHandle dialog) {
                            albums = ListTexts(dialog, kEditorAlbumList);
                            chosenAlbum = ChosenText(dialog, kEditorAlbumList);
                          }),
                          platform::ChooseItemAction(kEditorGenreList, u"Rock"),
                          platform::SetTextAction(kEditorTitle, u"Новое имя"),
                          platform::TapAction(platform::kIdOk)});
  ASSERT_EQ(result, 1);
  EXPECT_EQ(albums, std::vector<std::u16string>{u"Old Album"});
  EXPECT_EQ(chosenAlbum, u"Old Album");
  EXPECT_EQ(EditedSong.Title, u"Новое имя");
  EXPECT_EQ(EditedSong.ArtistIndex, ArtistNamed(u"Version Two"));
  EXPECT_EQ(AlbumTitle(EditedSong.AlbumIndex), u"Old Album");
  // Checks the link as well as the title: the album record itself has to point at the chosen
  // artist.
  EXPECT_EQ(AlbumTable[EditedSong.AlbumIndex].ArtistIndex, ArtistNamed(u"Version Two"));
  EXPECT_EQ(EditedSong.GenreIndex, GenreNamed(u"Rock"));
  EXPECT_EQ(SongTable[song_].Title, u"Second Song") << "the editor leaves the record alone";
}

// The first OK meets an artist without albums, so it shows a message and leaves the editor open.
// The user then adds an album, and the second OK is taken.
TEST_F(TagEditorTest, ANewArtistNeedsAnAlbumBeforeOkIsTaken) {
  int32_t artistsBefore = ArtistTable.count;
  std::u16string carriedArtist;
  // Both Add scripts are queued before the editor starts, because its buttons open these dialogs
  // in the middle of its own script.
  platform::ScriptDialog(kAddArtistDialog,
                         {platform::SetTextAction(kAddNameEdit, u"Fresh Artist"),
                          platform::TapAction(kAddOkButton)});
  platform::ScriptDialog(kAddAlbumDialog,
                         {Inspect([&](WindowHandle dialog) {
                            // The Add Album dialog opens with the artist chosen in the editor,
                            // here the one added a moment earlier, which has no titles to list
                            // yet.
                            carriedArtist = ChosenText(dialog, kAddAlbumArtistList);
                            EXPECT_TRUE(ListTexts(dialog, kAddNameList).empty());
                          }),
                          platform::SetTextAction(kAddNameEdit, u"Fresh Album"),
                          platform::TapAction(kAddOkButton)});
  bool stayedOpen = false;
  int result = RunEditor(
      {platform::TapAction(kEditorArtistButton),
       Inspect([](WindowHandle dialog) {
         EXPECT_EQ(ChosenText(dialog, kEditorArtistList), u"Fresh Artist");
         EXPECT_TRUE(ListTexts(dialog, kEditorAlbumList).empty());
         // The editor must be usable again after the nested dialog has closed.
         EXPECT_TRUE(platform::IsWindowEnabled(dialog));
       }),
       platform::TapAction(platform::kIdOk),
       Inspect([&](WindowHandle dialog) { stayedOpen = platform::IsWindowEnabled(dialog); }),
       platform::TapAction(kEditorAlbumButton),
       Inspect([](WindowHandle dialog) {
         EXPECT_EQ(ChosenText(dialog, kEditorAlbumList), u"Fresh Album");
       }),
       platform::TapAction(platform::kIdOk)});
  ASSERT_EQ(result, 1);
  EXPECT_TRUE(stayedOpen);
  // Exactly one message is expected, so the second OK must pass without a complaint.
  EXPECT_EQ(test::LoggedMessages(),
            std::vector<std::string>{"Album Title Required: This artist does not have any "
                                     "associated albums.  Please pick another artist or add an "
                                     "album."});
  EXPECT_EQ(platform::MessageLog().front().style, platform::kMbIconInformation);
  EXPECT_EQ(carriedArtist, u"Fresh Artist");
  EXPECT_EQ(ArtistTable.count, artistsBefore + 1);
  EXPECT_EQ(EditedSong.ArtistIndex, ArtistNamed(u"Fresh Artist"));
  EXPECT_EQ(AlbumTitle(EditedSong.AlbumIndex), u"Fresh Album");
  EXPECT_EQ(AlbumTable[EditedSong.AlbumIndex].ArtistIndex, EditedSong.ArtistIndex);
}

// Names are looked up without regard to case: "VERSION TWO" and "old album" find the stored
// records, and both table counts stay the same.
TEST_F(TagEditorTest, AddingNamesTheLibraryHasFindsThemAndAddsNothing) {
  int32_t artists = ArtistTable.count;
  int32_t albums = AlbumTable.count;
  std::u16string copied;
  platform::ScriptDialog(kAddArtistDialog, {platform::SetTextAction(kAddNameEdit, u"VERSION TWO"),
                                            platform::TapAction(kAddOkButton)});
  platform::ScriptDialog(kAddAlbumDialog,
                         {platform::ChooseItemAction(kAddNameList, u"Old Album"),
                          Inspect([&](WindowHandle dialog) {
                            // Read between choosing the title and typing over it; after the next
                            // action the copied text would be gone.
                            copied = platform::ItemText(dialog, kAddNameEdit);
                          }),
                          platform::SetTextAction(kAddNameEdit, u"old album"),
                          platform::TapAction(kAddOkButton)});
  std::vector<std::u16string> shownAlbums;
  int result = RunEditor({platform::TapAction(kEditorArtistButton),
                          platform::TapAction(kEditorAlbumButton),
                          Inspect([&](WindowHandle dialog) {
                            // The list shows the stored spelling, not the capitals that were
                            // typed.
                            EXPECT_EQ(ChosenText(dialog, kEditorArtistList), u"Version Two");
                            shownAlbums = ListTexts(dialog, kEditorAlbumList);
                            EXPECT_EQ(ChosenText(dialog, kEditorAlbumList), u"Old Album");
                          }),
                          platform::TapAction(platform::kIdOk)});
  ASSERT_EQ(result, 1);
  EXPECT_EQ(copied, u"Old Album") << "a title chosen in the list is copied into the edit";
  EXPECT_EQ(ArtistTable.count, artists);
  EXPECT_EQ(AlbumTable.count, albums);
  EXPECT_EQ(shownAlbums, std::vector<std::u16string>{u"Old Album"});
  EXPECT_EQ(EditedSong.ArtistIndex, ArtistNamed(u"Version Two"));
}

// The artist picked inside Add Album does not carry over to the editor, where Lame Artist stays
// chosen. "Side B" is entered under Vorbis Artist, but the album handed back must belong to Lame
// Artist.
TEST_F(TagEditorTest, AnAlbumAddedForAnotherArtistBecomesTheChosenArtistsAlbum) {
  platform::ScriptDialog(kAddAlbumDialog,
                         {platform::ChooseItemAction(kAddAlbumArtistList, u"Vorbis Artist"),
                          Inspect([](WindowHandle dialog) {
                            // Picking an artist in this dialog refills its title list with that
                            // artist's albums.
                            EXPECT_EQ(ListTexts(dialog, kAddNameList),
                                      std::vector<std::u16string>{u"Vorbis Album"});
                          }),
                          platform::SetTextAction(kAddNameEdit, u"Side B"),
                          platform::TapAction(kAddOkButton)});
  ASSERT_EQ(RunEditor({platform::TapAction(kEditorAlbumButton),
                       platform::TapAction(platform::kIdOk)}),
            1);
  int32_t lame = ArtistNamed(u"Lame Artist");
  EXPECT_EQ(EditedSong.ArtistIndex, lame);
  EXPECT_EQ(AlbumTitle(EditedSong.AlbumIndex), u"Side B");
  EXPECT_EQ(AlbumTable[EditedSong.AlbumIndex].ArtistIndex, lame)
      << "the song's album belongs to the song's artist";
}

// Adding an artist writes to the table at once, and cancelling the editor does not take it back.
// Only the edit of the song is dropped.
TEST_F(TagEditorTest, NamesAddedStayInTheTablesWhenTheEditorIsCancelled) {
  platform::ScriptDialog(kAddArtistDialog, {platform::SetTextAction(kAddNameEdit, u"Kept Artist"),
                                            platform::TapAction(kAddOkButton)});
  int32_t artists = ArtistTable.count;
  EXPECT_EQ(RunEditor({platform::TapAction(kEditorArtistButton),
                       platform::TapAction(platform::kIdCancel)}),
            0);
  EXPECT_EQ(ArtistTable.count, artists + 1);
  EXPECT_GE(ArtistNamed(u"Kept Artist"), 0);
  EXPECT_TRUE(platform::IsWindowEnabled(platform::MainWindow()));
}

// ---- the path over three lines ----

class PathLinesTest : public test::ProgramTest {};

// Where a line breaks depends on font widths, so the test checks rules instead of fixed strings:
// the lines join up to the path, the first two fit the width, and neither stops early.
TEST_F(PathLinesTest, EachLineTakesWhatFitsAndTheThirdTheRest) {
  constexpr int kWidth = 230;
  auto width = [](std::u16string_view text) {
    return platform::TextWidth(text, platform::FontRole::Dialog);
  };
  std::u16string folder = u"\\Storage Card\\Music\\A Rather Long Artist Name\\";
  // The paths range from one that fits a single line to one of 192 characters, four times the
  // 46-character folder plus "deep.mp3". The last has no separator after its first character, so a
  // break cannot depend on finding a backslash.
  const std::u16string paths[] = {
      u"\\Music\\a.mp3",
      folder + u"An Album Title\\01 The Song.mp3",
      folder + folder + folder + folder + u"deep.mp3",
      u"\\" + std::u16string(200, u'W'),
  };
  for (const std::u16string& path : paths) {
    SCOPED_TRACE(test::Printable(path));
    std::array<std::u16string, 3> lines = BreakPathIntoLines(path, kWidth);
    EXPECT_EQ(lines[0] + lines[1] + lines[2], path) << "nothing lost or repeated";
    // Only the first two lines are bound by the width; the third takes whatever is left, however
    // wide.
    for (int i : {0, 1}) {
      EXPECT_LE(width(lines[i]), kWidth);
      size_t used = lines[0].size() + (i == 1 ? lines[1].size() : 0);
      // Once the path is used up there is no next character to index, and a short line is then
      // correct.
      if (used < path.size()) {
        EXPECT_GT(width(lines[i] + path[used]), kWidth) << "line " << i << " could take more";
      }
    }
    if (width(path) <= kWidth) {
      EXPECT_TRUE(lines[1].empty() && lines[2].empty());
    }
  }
}

// U+1F3B5 takes two UTF-16 units, D83C and DFB5, so the path has 7 + 80 = 87 units and a break
// counted in units could fall between the halves.
TEST_F(PathLinesTest, NoLineEndsInsideACharacterBeyondTheBasicPlane) {
  std::u16string path = u"\\Music\\";
  for (int i = 0; i < 40; ++i) path += u"\U0001F3B5";
  // Sweeping the width moves the break across many positions, including widths too narrow for much
  // text.
  for (int width = 1; width < 120; ++width) {
    std::array<std::u16string, 3> lines = BreakPathIntoLines(path, width);
    EXPECT_EQ(lines[0] + lines[1] + lines[2], path);
    for (const std::u16string& line : {lines[0], lines[1]}) {
      // A first half (D800 to DBFF) at the end of a line means its partner went to the next one.
      // The third line needs no check, as it ends where the path ends.
      bool splitPair = !line.empty() && line.back() >= 0xD800 && line.back() < 0xDC00;
      EXPECT_FALSE(splitPair) << width;
    }
  }
}

}  // namespace
