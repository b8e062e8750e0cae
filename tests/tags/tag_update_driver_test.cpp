// Edit Song File Tags from the menu and the toolbar: the editor and the verify dialog played by
// scripted users, the file update (real MP3 files, held files, the rewrite question, failures),
// and what the library and the tree take from it.

#include <memory>
#include <optional>

#include "platform/file_system.h"
#include "platform/ui/ui_menu.h"
#include "preferences/preferences.h"
#include "scan/mp3_tags.h"
#include "scan/flac_tags.h"
#include "scan/ogg_tags.h"
#include "scan/wma_tags.h"
#include "shell/commands.h"
#include "shell/menus.h"
#include "shell/playlists_tab_commands.h"
#include "tag_test_support.h"
#include "tags/tag_editor.h"
#include "tags/tag_update_driver.h"

namespace {

using namespace tags_test;
using platform::WindowHandle;

// Runs tag edits against a simulated device and compares three things afterwards: the song's
// record in the library tables, the bytes or tags of its file, and the messages and dialogs that
// were logged. The edit tests select a song node, queue dialog scripts and message answers, and
// only then trigger the command, because the dialogs are played while that command runs.
// ScriptEdit queues the editor and the verify dialog, and the verify script fills verify_ for
// later checks. FileUpdateResults skips the dialogs and calls UpdateSongFileTags directly with
// injected file faults.
constexpr std::string_view kHeldText = "File Access Error: File does not exist or is in use!";

// The verify dialog's texts, old and new, in the order of its rows.
struct VerifyTexts {
  // The name as the dialog shows it, without its folder: u"lame.mp3" for the first test's song.
  std::u16string file;
  // One entry for each row of kVerifyRows; the first test reads them as title, artist, album,
  // genre and track.
  std::vector<std::u16string> original;
  std::vector<std::u16string> edited;
};

class TagUpdateDriverTest : public TagEditTest {
 protected:
  void SetUp() override {
    StartWith({kLameSong, kOggSong, kPaddedSong, kWmaSong, kFlacSong, kOpusSong});
    // Reset after start-up so that a true value later can only come from the edit under test.
    LibraryChanged = false;
    platform::ClearUiEventLog();  // start-up's own dialogs
  }

  // The editor played by `editor`, then the verify dialog read and confirmed.
  void ScriptEdit(std::vector<platform::ScriptAction> editor, bool confirm = true) {
    // The editor is confirmed here whatever `confirm` says, since that flag only decides the
    // verify dialog. A test that cancels the editor has to script it itself.
    editor.push_back(platform::TapAction(platform::kIdOk));
    platform::ScriptDialog(kTagEditorDialog, std::move(editor));
    platform::ScriptDialog(kVerifyDialog,
                           {platform::RunAction([this](WindowHandle dialog) {
                              // Runs when the dialog opens, after ScriptEdit has returned, which
                              // is why the texts go into a fixture member and not a local. The tap
                              // that closes the dialog has to come after this read.
                              verify_.file = platform::ItemText(dialog, kVerifyFileName);
                              for (const VerifyRow& row : kVerifyRows) {
                                // Texts are appended and not cleared between edits, so the two
                                // lists match a single dialog only after the first edit of a test.
                                // The file name is overwritten instead.
                                verify_.original.push_back(platform::ItemText(dialog, row.original));
                                verify_.edited.push_back(platform::ItemText(dialog, row.edited));
                              }
                            }),
                            platform::TapAction(confirm ? platform::kIdOk : platform::kIdCancel)});
  }

  // Counts openings since the UI event log was last cleared, so a test that loops over cases has
  // to clear the log for each one.
  static int CountOpened(int dialog) {
    std::vector<int> opened = platform::DialogsOpened();
    return static_cast<int>(std::count(opened.begin(), opened.end(), dialog));
  }

  // The values our reader of the format finds in the file at `path`.
  static SongInfo ReadBack(std::u16string_view path,
                           bool (*reader)(platform::File&, SongInfo&, FoundTags&) = ReadMp3Tags) {
    // A file that cannot be opened fails the expectation without running the reader, and the
    // caller gets a default SongInfo, so its own comparisons will usually fail as well.
    platform::File file = platform::CreateFile(path, platform::Access::Read, platform::Share::Read,
                                               platform::Disposition::OpenExisting);
    SongInfo info;
    FoundTags found;
    EXPECT_TRUE(file && reader(file, info, found)) << test::Printable(path);
    return info;
  }

  // The bytes after the ID3v2 tag and before an ID3v1 record: the audio.
  static std::string Audio(const std::string& bytes) {
    size_t start = 0;
    if (bytes.size() >= 10 && bytes.compare(0, 3, "ID3") == 0) {
      start = 10;
      // The tag size is stored in bytes 6 to 9 with seven bits each, highest first, and does not
      // count the 10-byte header. Size bytes 00 00 02 01 give 2 * 128 + 1 = 257, so the audio
      // starts at 267.
      for (int i = 6; i < 10; ++i) start += size_t(uint8_t(bytes[i]) & 0x7F) << (7 * (9 - i));
    }
    size_t end = bytes.size();
    // An ID3v1 record is exactly the last 128 bytes and starts with "TAG". Dropping it lets a file
    // that gained the record compare equal to one that had none.
    if (end >= 128 && bytes.compare(end - 128, 3, "TAG") == 0) end -= 128;
    return bytes.substr(start, end - start);
  }

  VerifyTexts verify_;
};

TEST_F(TagUpdateDriverTest, WithTagsOffTheLibraryTakesTheEditAndTheFileStaysAsItWas) {
  Preferences.tags = false;
  int32_t song = SongAt(kLameSong.path);
  int32_t jazz = GenreNamed(u"Jazz");
  int32_t rock = GenreNamed(u"Rock");
  int32_t jazzCount = GenreTable[jazz].SongCount;
  int32_t rockCount = GenreTable[rock].SongCount;
  // The bytes, the genre counts and the tree node are all taken before the edit, as the edit
  // changes the counts and replaces the node.
  std::string bytes = test::ReadDeviceFile(kLameSong.path);
  TreeItemHandle oldNode = SongTable[song].TreeItem;
  int marksRefreshed = 0;
  SetTreeMarksRefresh([&marksRefreshed] { ++marksRefreshed; });
  SelectSongNode(song);

  // Only the genre and the title are scripted, so artist, album and track 7 must come through with
  // their old values.
  ScriptEdit({platform::ChooseItemAction(kEditorGenreList, u"Rock"),
              platform::SetTextAction(kEditorTitle, u"Edited Title")});
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandViewFileData));

  EXPECT_EQ(verify_.file, u"lame.mp3");
  EXPECT_EQ(verify_.original, (std::vector<std::u16string>{u"Second Song", u"Lame Artist",
                                                           u"Lame Album", u"Jazz", u"7"}));
  EXPECT_EQ(verify_.edited, (std::vector<std::u16string>{u"Edited Title", u"Lame Artist",
                                                         u"Lame Album", u"Rock", u"7"}));
  // Changing the genre moves one song between the two counts: Jazz loses it and Rock gains it.
  EXPECT_EQ(GenreTable[jazz].SongCount, jazzCount - 1);
  EXPECT_EQ(GenreTable[rock].SongCount, rockCount + 1);
  EXPECT_EQ(SongTable[song].GenreIndex, rock);
  EXPECT_EQ(SongTable[song].Title, u"Edited Title");
  EXPECT_EQ(SongTable[song].TrackNumber, 7);
  EXPECT_TRUE(LibraryChanged);
  EXPECT_EQ(test::ReadDeviceFile(kLameSong.path), bytes);

  // The tree was built anew, with the edited song's new node as its caret.
  WindowHandle tree = LibraryTreeView();
  EXPECT_FALSE(platform::TreeItemExists(tree, oldNode));
  EXPECT_EQ(platform::TreeSelection(tree), SongTable[song].TreeItem);
  EXPECT_EQ(platform::TreeItemText(tree, platform::TreeSelection(tree)), u"Edited Title");
  EXPECT_EQ(marksRefreshed, 1) << "the Song List's marks put on the new tree";
  EXPECT_EQ(CountOpened(119), 1) << "the progress dialog";
  // The progress dialog's handle must be back to 0 and both windows enabled again, or the user
  // would be left with a locked program after the edit.
  EXPECT_EQ(TagProgressDialog, 0u);
  EXPECT_TRUE(platform::IsWindowEnabled(tree));
  EXPECT_TRUE(platform::IsWindowEnabled(platform::MainWindow()));
  EXPECT_EQ(platform::CurrentCursor(), platform::Cursor::Arrow);
}

TEST_F(TagUpdateDriverTest, NothingChangesUnlessASongIsEditedAndConfirmed) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    // How often the tag editor must open: 0 where the selection is not a song, 1 where the user
    // backs out in the editor or in the verify dialog.
    int editors;
    std::vector<std::string> messages;
  };
  int32_t song = SongAt(kLameSong.path);
  auto editorCancelled = [] {
    platform::ScriptDialog(kTagEditorDialog,
                           {platform::SetTextAction(kEditorTitle, u"Never"),
                            platform::TapAction(platform::kIdCancel)});
  };
  const Case cases[] = {
      {"album node", [] { platform::TreeSelectItem(LibraryTreeView(), AlbumTable[0].TreeItem); },
       0, {}},
      {"no node", [] { platform::TreeSelectItem(LibraryTreeView(), 0); }, 0,
       {"Warning: No items were selected!"}},
      {"editor cancelled", [&] { SelectSongNode(song); editorCancelled(); }, 1, {}},
      {"verify cancelled",
       [&] {
         SelectSongNode(song);
         // Passing false confirms the editor but cancels the verify dialog, so the new title gets
         // as far as the verify step and must still be dropped.
         ScriptEdit({platform::SetTextAction(kEditorTitle, u"Never")}, false);
       },
       1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both logs add up over the cases, so they are emptied before each one. The cases also share
    // one song, which works because none of them may change it.
    platform::ClearUiEventLog();
    platform::ClearMessageLog();
    c.arrange();
    ASSERT_TRUE(platform::UserChooseMenuItem(kCommandViewFileData));
    EXPECT_EQ(CountOpened(kTagEditorDialog), c.editors);
    EXPECT_EQ(CountOpened(119), 0);
    EXPECT_EQ(test::LoggedMessages(), c.messages);
    EXPECT_EQ(SongTable[song].Title, u"Second Song");
    EXPECT_FALSE(LibraryChanged);
    EXPECT_TRUE(platform::IsWindowEnabled(platform::MainWindow()));
  }
}

TEST_F(TagUpdateDriverTest, AFileHeldElsewhereIsAskedAboutAndCancelKeepsTheLibrary) {
  int32_t song = SongAt(kPaddedSong.path);
  std::u16string title = SongTable[song].Title;
  std::string bytes = test::ReadDeviceFile(kPaddedSong.path);
  // Opened with no sharing, this handle makes the update's own attempt to open the file fail until
  // it is closed.
  platform::File held = platform::CreateFile(kPaddedSong.path, platform::Access::ReadWrite,
                                             platform::Share::None,
                                             platform::Disposition::OpenExisting);
  ASSERT_TRUE(held);
  SelectSongNode(song);
  // The answers are used in order: Retry makes the update try again and fail again, then Cancel
  // ends it. That is why the same question is expected twice in the log.
  platform::ScriptMessageAnswer(u"is in use", platform::kIdRetry);
  platform::ScriptMessageAnswer(u"is in use", platform::kIdCancel);
  ScriptEdit({platform::SetTextAction(kEditorTitle, u"Not Taken")});
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandViewFileData));

  // Logged messages read as caption, colon, text, so kHeldText begins with the box's caption and
  // the path follows on a line of its own.
  std::string question = std::string(kHeldText) + "\r\nPath:\\Music\\padded.mp3";
  EXPECT_EQ(test::LoggedMessages(), (std::vector<std::string>{question, question}));
  EXPECT_EQ(platform::MessageLog().front().style,
            platform::kMbRetryCancel | platform::kMbIconWarning);
  EXPECT_EQ(SongTable[song].Title, title);
  EXPECT_FALSE(LibraryChanged);
  // The exclusive handle is released before the file is read back for the comparison.
  held.Close();
  EXPECT_EQ(test::ReadDeviceFile(kPaddedSong.path), bytes);
  EXPECT_EQ(TagProgressDialog, 0u);
}

// Answers the held-file question with Retry after the other program let the file go.
class ReleasingBackend : public platform::MessageBackend {
 public:
  // Keeps a reference because it must close the test's own handle; the File has to outlive any
  // message shown through this backend.
  explicit ReleasingBackend(platform::File& held) : held_(held) {}
  int ShowMessageBox(std::u16string_view text, std::u16string_view, uint32_t style) override {
    // Any other message gets the default answer for its style and leaves the file held, so only
    // the held-file question can release it.
    if (text.find(u"is in use") == std::u16string_view::npos) return platform::DefaultAnswer(style);
    held_.Close();
    return platform::kIdRetry;
  }

 private:
  platform::File& held_;
};

TEST_F(TagUpdateDriverTest, RetryOpensTheFileOnceTheOtherProgramLetItGo) {
  int32_t song = SongAt(kPaddedSong.path);
  platform::File held = platform::CreateFile(kPaddedSong.path, platform::Access::ReadWrite,
                                             platform::Share::None,
                                             platform::Disposition::OpenExisting);
  ASSERT_TRUE(held);
  platform::InstallMessageBackend(std::make_unique<ReleasingBackend>(held));
  SelectSongNode(song);
  ScriptEdit({platform::SetTextAction(kEditorTitle, u"Taken After Retry")});
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandViewFileData));
  // One message means the question was asked once and the retry succeeded without a further error
  // box.
  EXPECT_EQ(test::LoggedMessages().size(), 1u);
  EXPECT_EQ(SongTable[song].Title, u"Taken After Retry");
  EXPECT_EQ(ReadBack(kPaddedSong.path).title, u"Taken After Retry");
}

TEST_F(TagUpdateDriverTest, ARealMp3IsEditedFromTheToolbarAndReadsBackWithItsAudioUnchanged) {
  int32_t song = SongAt(kPaddedSong.path);
  std::string before = test::ReadDeviceFile(kPaddedSong.path);
  SelectSongNode(song);
  // The two add dialogs open from buttons inside the editor, so their scripts must be queued
  // before the command starts the editor.
  platform::ScriptDialog(kAddArtistDialog, {platform::SetTextAction(kAddNameEdit, u"Новый Артист"),
                                            platform::TapAction(kAddOkButton)});
  platform::ScriptDialog(kAddAlbumDialog, {platform::SetTextAction(kAddNameEdit, u"Альбом ☃"),
                                           platform::TapAction(kAddOkButton)});
  ScriptEdit({platform::TapAction(kEditorArtistButton), platform::TapAction(kEditorAlbumButton),
              platform::ChooseItemAction(kEditorGenreList, u"Rock"),
              platform::SetTextAction(kEditorTitle, u"Björk 東京"),
              platform::SetTextAction(kEditorTrack, u"12")});
  ASSERT_TRUE(platform::UserTapMenuBarButton(kToolbarFourth));

  // The streamed text is evaluated only when the expectation fails, which is when the log has an
  // entry, so front() is not called on an empty list.
  EXPECT_TRUE(platform::MessageLog().empty()) << test::LoggedMessages().front();
  SongInfo read = ReadBack(kPaddedSong.path);
  EXPECT_EQ(read.title, u"Björk 東京");
  EXPECT_EQ(read.artist, u"Новый Артист");
  EXPECT_EQ(read.album, u"Альбом ☃");
  EXPECT_EQ(read.genreIndex, GenreNamed(u"Rock"));
  EXPECT_EQ(read.trackNumber, 12);
  // Whole files cannot be compared since the tags differ; only the bytes between the tags must
  // match.
  EXPECT_EQ(Audio(test::ReadDeviceFile(kPaddedSong.path)), Audio(before));

  const SongRecord& record = SongTable[song];
  EXPECT_EQ(record.Title, u"Björk 東京");
  EXPECT_EQ(ArtistTable[record.ArtistIndex].Name, u"Новый Артист");
  // An album's title takes two lookups: the song's AlbumIndex finds the album, whose TitleIndex
  // finds the text.
  EXPECT_EQ(AlbumTitleTable[AlbumTable[record.AlbumIndex].TitleIndex].Title, u"Альбом ☃");
  EXPECT_EQ(record.TrackText, u"12");
  EXPECT_TRUE(LibraryChanged);
  EXPECT_EQ(platform::TreeSelection(LibraryTreeView()), record.TreeItem);
}

TEST_F(TagUpdateDriverTest, EachFormatIsWrittenByItsOwnWriter) {
  struct Case {
    DeviceSong song;
    // The reader that matches the file's format, so a song written in another format's layout
    // would not read back.
    bool (*reader)(platform::File&, SongInfo&, FoundTags&);
  };
  const Case cases[] = {{kPaddedSong, ReadMp3Tags}, {kWmaSong, ReadWmaTags},
                        {kOggSong, ReadOggTags},     {kFlacSong, ReadFlacTags},
                        {kOpusSong, ReadOpusTags}};
  for (const Case& c : cases) {
    SCOPED_TRACE(test::Printable(c.song.path));
    // The song and its node are looked up again on each pass, because a confirmed edit rebuilds
    // the tree and makes earlier node handles stale.
    int32_t song = SongAt(c.song.path);
    SelectSongNode(song);
    ScriptEdit({platform::SetTextAction(kEditorTitle, u"Written Ünicode ♫"),
                platform::ChooseItemAction(kEditorGenreList, u"Blues"),
                platform::SetTextAction(kEditorTrack, u"21")});
    ASSERT_TRUE(platform::UserChooseMenuItem(kCommandViewFileData));
    SongInfo read = ReadBack(c.song.path, c.reader);
    EXPECT_EQ(read.title, u"Written Ünicode ♫");
    EXPECT_EQ(read.genreIndex, GenreNamed(u"Blues"));
    EXPECT_EQ(read.trackNumber, 21);
    EXPECT_EQ(SongTable[song].Title, u"Written Ünicode ♫");
  }
}

TEST_F(TagUpdateDriverTest, OnlyTheSongLibraryTabEditsTags) {
  // A song is selected first, so the editor staying closed is down to the active tab and not to an
  // empty selection.
  SelectSongNode(SongAt(kLameSong.path));
  SwitchToTab(kTabPlaylists);
  platform::UserChooseMenuItem(kCommandViewFileData);
  platform::UserTapMenuBarButton(kToolbarFourth);
  EXPECT_EQ(CountOpened(kTagEditorDialog), 0);
}

TEST_F(TagUpdateDriverTest, DecliningTheRewriteKeepsFileAndLibrary) {
  int32_t song = SongAt(kLameSong.path);
  std::string bytes = test::ReadDeviceFile(kLameSong.path);
  SelectSongNode(song);
  platform::ScriptMessageAnswer(u"New tags are larger", platform::kIdCancel);
  // The longer title does not fit the space of the old tags, which brings up the rewrite question
  // answered with Cancel above.
  ScriptEdit({platform::SetTextAction(kEditorTitle, u"A Much Longer Title Than Before")});
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandViewFileData));
  // The question must be the only message: declining is the user's choice and brings no error box
  // after it.
  ASSERT_EQ(test::LoggedMessages().size(), 1u);
  EXPECT_EQ(test::ReadDeviceFile(kLameSong.path), bytes);
  EXPECT_EQ(SongTable[song].Title, u"Second Song");
  EXPECT_FALSE(LibraryChanged);
}

TEST_F(TagUpdateDriverTest, FileUpdateResults) {
  test::WriteDeviceFile(u"\\Music\\noextension", "x");
  // The only dot is in the folder name. Searching the whole path for the last dot would take
  // ".Music\song" as an extension, so the update must look in the file name alone.
  test::WriteDeviceFile(u"\\My.Music\\song", "x");
  struct Case {
    const char* name;
    std::u16string path;
    bool tags;
    std::optional<platform::FileOperation> fault;
    TagUpdateResult result;
    std::vector<std::string> messages;
    // How many operations of the faulted kind succeed first: 0 fails the first one, 2 fails the
    // third. It comes last so that most cases can leave it out.
    uint32_t faultSkip = 0;
  };
  const std::u16string padded(kPaddedSong.path);
  const Case cases[] = {
      {"tags off", u"\\Music\\missing.mp3", false, std::nullopt, TagUpdateResult::Done, {}},
      {"no extension", u"\\Music\\noextension", true, std::nullopt, TagUpdateResult::Failed,
       {"Error 1081: Error - Filename doesn't have an extension!"}},
      {"a dot in a folder only", u"\\My.Music\\song", true, std::nullopt, TagUpdateResult::Failed,
       {"Error 1081: Error - Filename doesn't have an extension!"}},
      {"missing file", u"\\Music\\missing.mp3", true, std::nullopt, TagUpdateResult::Failed,
       {std::string(kHeldText) + "\r\nPath:\\Music\\missing.mp3"}},
      {"size unreadable", padded, true, platform::FileOperation::Size, TagUpdateResult::Failed,
       {"Error 1083: Error - Couldn't get file size!"}},
      // The song gains an ID3v1 record, so it is written through a copy: the copy's close and
      // the original's before the replacement come first.
      {"close failed after the write", padded, true, platform::FileOperation::Close,
       TagUpdateResult::Done, {"Error 1093: Error Closing file!"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ClearMessageLog();
    platform::ClearFileFaults();
    Preferences.tags = c.tags;
    // The missing file has no bytes to read, so it gets an empty string.
    std::string bytes = test::DeviceFileExists(c.path) ? test::ReadDeviceFile(c.path) : "";
    // A copy of the record, so pointing it at another path leaves the library's own entry alone.
    SongRecord song = SongTable[SongAt(padded)];
    song.Path = c.path;
    // Injected after the test's own read of the file, so that the skip count applies to the
    // update's operations.
    if (c.fault) platform::InjectFileFault(*c.fault, 5, c.faultSkip);
    // The missing file brings the same question as a held one, and Cancel ends it with Failed.
    platform::ScriptMessageAnswer(u"is in use", platform::kIdCancel);
    EXPECT_EQ(UpdateSongFileTags(song, true), c.result);
    EXPECT_EQ(test::LoggedMessages(), c.messages);
    // Only the size fault comes before any writing. The close fault strikes after the new tags are
    // in place, so there the file does change and the result is still Done.
    if (c.fault == platform::FileOperation::Size) {
      EXPECT_EQ(test::ReadDeviceFile(c.path), bytes) << "nothing written";
    }
    // Most cases never ask the question, and an unused answer would otherwise stay queued for the
    // next case.
    platform::ClearScriptedAnswers();
  }
}

}  // namespace
