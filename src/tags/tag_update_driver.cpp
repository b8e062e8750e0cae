#include "tags/tag_update_driver.h"

#include <iterator>
#include <string>

#include "formats/song_types.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_model.h"
#include "platform/ui/ui_tree_view.h"
#include "playlists/tree_selection.h"
#include "preferences/preferences.h"
#include "resources/program_resources.h"
#include "scan/tag_cache.h"
#include "tags/flac_tag_writer.h"
#include "tags/mp3_tag_writer.h"
#include "tags/ogg_comment_writer.h"
#include "tags/tag_editor.h"
#include "tags/wma_tag_writer.h"
#include "text/device_paths.h"
#include "text/messages.h"
#include "text/text_helpers.h"
#include "views/library_tree.h"

namespace {

using platform::WindowHandle;

// The format update of each song type, by its row in kSongTypes. The scan adds only files of
// those types, so an extension no row has comes from a library file edited by hand; it goes to
// the Ogg update, which finds no Ogg stream in such a file and leaves it as it is.
constexpr FormatTagUpdate kFormatWriters[] = {UpdateMp3Tags, UpdateWmaTags, UpdateOggComments,
                                              UpdateFlacTags, UpdateOpusComments};
static_assert(std::size(kFormatWriters) == kSongTypeCount);
constexpr FormatTagUpdate kOtherFormatUpdate = UpdateOggComments;

// ---- the verify dialog ----

int32_t verifiedSong = 0;

void FillVerifyDialog(WindowHandle dialog) {
  const SongRecord& old = SongTable[SelectSong(verifiedSong)];
  const SongRecord& edited = EditedSong;
  const std::u16string oldTexts[] = {old.Title, ArtistNameOf(old), AlbumTitleOf(old),
                                     GenreNameOf(old), old.TrackText};
  const std::u16string newTexts[] = {edited.Title, ArtistNameOf(edited), AlbumTitleOf(edited),
                                     GenreNameOf(edited), edited.TrackText};
  for (size_t row = 0; row < std::size(kVerifyRows); ++row) {
    platform::SetItemText(dialog, kVerifyRows[row].original, oldTexts[row]);
    platform::SetItemText(dialog, kVerifyRows[row].edited, newTexts[row]);
  }
  std::u16string_view path = SongTable[verifiedSong].Path;
  platform::SetItemText(dialog, kVerifyFileName, PathFileName(path));
}

bool VerifyProc(WindowHandle dialog, const platform::Message& message) {
  switch (message.kind) {
    case platform::MessageKind::Init:
      platform::InitShellDialog(dialog, platform::kDsFullScreen | platform::kDsDoneButton |
                                            platform::kDsSipDown);
      platform::EnableWindow(platform::MainWindow(), false);
      FillVerifyDialog(dialog);
      return true;
    case platform::MessageKind::Command:
      if (message.id != platform::kIdOk && message.id != platform::kIdCancel) return false;
      platform::EnableWindow(platform::MainWindow(), true);
      platform::EndDialog(dialog, message.id == platform::kIdOk ? 1 : 0);
      return true;
    default:
      return false;
  }
}

// ---- the file ----

// Opens the song file for reading and writing without sharing, asking to retry while it is
// missing or held by another program. False when the user cancelled.
bool OpenSongFile(const std::u16string& path, platform::File& file) {
  for (;;) {
    file = platform::CreateFile(path, platform::Access::ReadWrite, platform::Share::None,
                                platform::Disposition::OpenExisting);
    if (file) return true;
    int answer = ShowMessage(u"File does not exist or is in use!\r\nPath:" + path,
                             u"File Access Error",
                             platform::kMbRetryCancel | platform::kMbIconWarning);
    platform::UpdateWindow(LibraryPage);
    if (answer != platform::kIdRetry) return false;
  }
}

// ---- the library ----

void RepaintLibraryPageAndTabs() {
  platform::UpdateWindow(platform::DialogItem(platform::MainWindow(), kTabControlId));
  platform::UpdateWindow(LibraryPage);
}

// The song's record takes the edit; the genre counts follow, the tree is built anew.
void TakeEdit(int32_t songIndex) {
  SongRecord& song = SongTable[SelectSong(songIndex)];
  song.ArtistIndex = EditedSong.ArtistIndex;
  song.AlbumIndex = EditedSong.AlbumIndex;
  song.Title = EditedSong.Title;
  if (EditedSong.TrackNumber != song.TrackNumber) {
    song.TrackNumber = EditedSong.TrackNumber;
    song.TrackText = EditedSong.TrackText;
  }
  if (EditedSong.GenreIndex != song.GenreIndex) {
    if (GenreTable.Holds(EditedSong.GenreIndex)) ++GenreTable[EditedSong.GenreIndex].SongCount;
    if (GenreTable.Holds(song.GenreIndex)) --GenreTable[song.GenreIndex].SongCount;
    song.GenreIndex = EditedSong.GenreIndex;
  }
  BuildLibraryTree();
  RefreshLibraryTreeMarks();
  LibraryChanged = true;
}

// The song selected in the tree when it is a song node; -1 otherwise.
int32_t SelectedSong() {
  if (CollectTreeSelection(kCheckImageNormal, false) != kSelectedSong) return -1;
  WindowHandle tree = LibraryTreeView();
  int32_t song = NodeRecordIndex(platform::TreeItemParam(tree, platform::TreeSelection(tree)));
  return SongTable.Holds(song) ? song : -1;
}

// Back from the update: the page and tree as they were, the edited song's node (a new one
// after a rebuild) the tree's caret.
void EndUpdate(int32_t songIndex) {
  WindowHandle tree = LibraryTreeView();
  DestroyTagProgressDialog();
  platform::EnableWindow(tree, true);
  RepaintLibraryPageAndTabs();
  platform::ShowWindow(LibraryPage, true);
  platform::SetArrowCursor();
  platform::SetRedraw(tree, true);
  const SongRecord& song = SongTable[SelectSong(songIndex)];
  if (song.TreeItem != 0) platform::TreeSelectItem(tree, song.TreeItem);
  platform::UpdateWindow(tree);
  platform::ShowWindow(tree, true);
}

}  // namespace

FormatTagUpdate FormatUpdateFor(std::u16string_view extension) {
  const SongTypeRow* row = FindSongType(extension);
  return row != nullptr ? kFormatWriters[SongTypeIndex(row->type)] : kOtherFormatUpdate;
}

int RunVerifyDialog(int32_t song) {
  if (!SongTable.Holds(song)) return 0;
  verifiedSong = song;
  return platform::RunModalDialog(kVerifyDialog, platform::CurrentPage(), VerifyProc) == 1 ? 1
                                                                                          : 0;
}

TagUpdateResult UpdateSongFileTags(const SongRecord& song, bool ask) {
  if (!Preferences.tags) return TagUpdateResult::Done;
  // The extension is looked for in the file name only: a dot in a folder's name is none.
  std::optional<std::u16string_view> extension = PathExtension(song.Path);
  if (!extension) {
    ReportError(u"Error - Filename doesn't have an extension!", 1081);
    return TagUpdateResult::Failed;
  }
  std::u16string upperExtension = platform::UpperCase(*extension);

  platform::File file;
  if (!OpenSongFile(song.Path, file)) return TagUpdateResult::Failed;
  // From here the file may be rewritten: the next rebuild reads it rather than its cached tags.
  ForgetTagCacheEntry(song.Path);
  TagUpdateFlags flags;
  uint64_t size = 0;
  if (!file.Size(size)) {
    // Nothing was written: the library must not take the edit as if it had been.
    ReportError(u"Error - Couldn't get file size!", 1083);
    flags.UpdateOk = flags.IoOk = false;
  } else {
    FormatUpdateResult result = FormatUpdateFor(upperExtension)(file, size, song, ask, flags);
    if (result == FormatUpdateResult::Aborted) return TagUpdateResult::Aborted;
    if (result == FormatUpdateResult::Failed) return TagUpdateResult::Failed;
  }
  CloseSongFile(file, flags);
  return flags.UpdateOk || flags.IoOk ? TagUpdateResult::Done : TagUpdateResult::Failed;
}

TagEditOutcome EditSongTags() {
  int32_t current = SelectedSong();
  if (current < 0) return TagEditOutcome::NoSong;
  // The editor overwrites what it edits; the track stays when its field is left empty.
  EditedSong = SongTable[current];
  if (RunSongTagEditor(current) != 1) return TagEditOutcome::Cancelled;
  SelectSong(current);
  if (RunVerifyDialog(current) != 1) return TagEditOutcome::Cancelled;

  WindowHandle tree = LibraryTreeView();
  RepaintLibraryPageAndTabs();
  CreateTagProgressDialog(SongTable[current].Title);
  platform::EnableWindow(tree, false);
  platform::SetWaitCursor();
  platform::SetRedraw(tree, false);

  EditedSong.Path = SongTable[current].Path;
  bool taken = UpdateSongFileTags(EditedSong, true) == TagUpdateResult::Done;
  if (taken) TakeEdit(current);
  EndUpdate(current);
  return taken ? TagEditOutcome::Taken : TagEditOutcome::NotTaken;
}
