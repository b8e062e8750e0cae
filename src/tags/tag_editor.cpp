/*
 * Runs the modal tag editor for one song and, on OK, leaves the user's choices in the shared
 * EditedSong, where the caller can pick them up. RunSongTagEditor notes the song's index in
 * editorSong, OpenEditor fills the controls from the tables, and AcceptEdit turns the chosen texts
 * back into table indices. The two add dialogs also report through EditedSong: its Title carries
 * an artist or album name between the dialogs until AcceptEdit stores the song's title there.
 * Names, not indices, link a list entry to its record, so the lists must show the tables' texts
 * unchanged.
 */
#include "tags/tag_editor.h"

#include <optional>
#include <vector>

#include "library/tables.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_model.h"
#include "tags/tag_update.h"
#include "text/messages.h"
#include "text/text_helpers.h"

namespace {

using platform::WindowHandle;

// The song the open editor shows (SongTable index).
int32_t editorSong = 0;

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit < 0xDC00; }

// How many leading units of `text` fit `width` pixels, never splitting a surrogate pair.
size_t UnitsThatFit(std::u16string_view text, int width) {
  // TextWidth reports through `fit` how many units lie within the width; its return value is not
  // needed here.
  int fit = 0;
  platform::TextWidth(text, platform::FontRole::Dialog, width, &fit);
  auto units = static_cast<size_t>(fit);
  // With 10 units fitting and a pair at units 9 and 10 (counted from 0), the last unit kept is the
  // high half, so 9 is returned and the pair moves whole to the next line. When the whole text
  // fits there is no cut to correct.
  if (units > 0 && units < text.size() && IsHighSurrogate(text[units - 1])) --units;
  return units;
}

// ---- the tables' names as list texts ----

std::vector<std::u16string_view> ArtistNames() {
  // The views point at the table's own strings rather than at copies, so they have to be used
  // before the table changes; callers pass them to a list at once.
  std::vector<std::u16string_view> names;
  names.reserve(static_cast<size_t>(ArtistTable.count));
  for (int32_t i = 0; i < ArtistTable.count; ++i) names.push_back(ArtistTable[i].Name);
  return names;
}

std::vector<std::u16string_view> GenreNames() {
  std::vector<std::u16string_view> names;
  names.reserve(static_cast<size_t>(GenreTable.count));
  for (int32_t i = 0; i < GenreTable.count; ++i) names.push_back(GenreTable[i].Name);
  return names;
}

// Goes from the album record to its title record and checks both indices, so a bad index at either
// step gives an empty title instead of a read outside a table. The result is a view of the stored
// title.
std::u16string_view TitleOfAlbumRecord(int32_t album) {
  if (!AlbumTable.Holds(album)) return {};
  int32_t title = AlbumTable[album].TitleIndex;
  return AlbumTitleTable.Holds(title) ? std::u16string_view(AlbumTitleTable[title].Title)
                                         : std::u16string_view{};
}

void FillList(WindowHandle list, std::span<const std::u16string_view> texts) {
  platform::ResetList(list);
  platform::AddListStrings(list, texts);
}

// The list emptied and filled with the titles of the artist's albums.
void FillAlbumTitles(WindowHandle list, int32_t artist) {
  std::vector<std::u16string_view> titles;
  for (int32_t album : AlbumsOfArtist(artist)) titles.push_back(TitleOfAlbumRecord(album));
  FillList(list, titles);
}

// Names are matched to records by their exact text: a list shows the stored names.
int32_t ArtistNamed(std::u16string_view name) {
  for (int32_t i = 0; i < ArtistTable.count; ++i) {
    // The lowest index wins if two records bear the same name.
    if (ArtistTable[i].Name == name) return i;
  }
  return -1;
}

int32_t GenreNamed(std::u16string_view name) {
  for (int32_t i = 0; i < GenreTable.count; ++i) {
    if (GenreTable[i].Name == name) return i;
  }
  return -1;
}

// Searches just this artist's albums, because albums of different artists may share a title.
// Returns -1 when the artist has none of that title.
int32_t AlbumOfArtistTitled(int32_t artist, std::u16string_view title) {
  for (int32_t album : AlbumsOfArtist(artist)) {
    if (TitleOfAlbumRecord(album) == title) return album;
  }
  return -1;
}

// The chosen item's text; nullopt when nothing is chosen.
std::optional<std::u16string> ChosenText(WindowHandle list) {
  int chosen = platform::ListSelection(list);
  if (chosen < 0) return std::nullopt;
  return platform::ListText(list, chosen);
}

// Selects the entry that equals `text`; when there is none, the list's selection stays as it was.
void ChooseText(WindowHandle list, std::u16string_view text) {
  int found = platform::FindListStringExact(list, text);
  if (found >= 0) platform::SetListSelection(list, found);
}

std::u16string TypedName(WindowHandle dialog) {
  return FitField(platform::ItemText(dialog, kAddNameEdit), kNameWidth);
}

void EnableMainWindow(bool enabled) { platform::EnableWindow(platform::MainWindow(), enabled); }

// ---- dialogs 139 and 140 ----

// What both add dialogs do on opening: every artist in `artistList`, the name edit limited to
// the field and focused, the main window disabled.
void OpenAddDialog(WindowHandle dialog, int artistList) {
  // `artistList` is a parameter because the dialogs place their artists differently: "add artist"
  // shows them in kAddNameList, while "add album" needs that list for titles and shows artists in
  // kAddAlbumArtistList.
  platform::InitShellDialog(dialog, platform::kDsFullScreen | platform::kDsDoneButton);
  std::vector<std::u16string_view> names = ArtistNames();
  FillList(platform::DialogItem(dialog, artistList), names);
  WindowHandle edit = platform::DialogItem(dialog, kAddNameEdit);
  platform::SetEditLimit(edit, static_cast<int>(kNameWidth - 1));
  platform::SetFocus(edit);
  EnableMainWindow(false);
}

// OK (the dialog's own button or the title bar's) ends with 1, Cancel with 0; `onOk` runs
// first. False for any other command.
template <class OnOk>
bool EndAddDialogOnButton(WindowHandle dialog, int id, OnOk onOk) {
  bool ok = id == kAddOkButton || id == platform::kIdOk;
  if (!ok && id != kAddCancelButton && id != platform::kIdCancel) return false;
  // `onOk` reads the dialog's controls, so it must run before EndDialog.
  if (ok) onOk();
  EnableMainWindow(true);
  platform::EndDialog(dialog, ok ? 1 : 0);
  return true;
}

bool AddArtistProc(WindowHandle dialog, const platform::Message& message) {
  switch (message.kind) {
    case platform::MessageKind::Init:
      OpenAddDialog(dialog, kAddNameList);
      return true;
    case platform::MessageKind::Command:
      return EndAddDialogOnButton(dialog, message.id,
                                  [dialog] { EditedSong.Title = TypedName(dialog); });
    default:
      return false;
  }
}

// Runs on opening and after each change of artist, so the titles shown belong to the artist
// chosen; with no artist chosen the list is emptied.
void FillAlbumsOfChosenArtist(WindowHandle dialog) {
  WindowHandle titles = platform::DialogItem(dialog, kAddNameList);
  std::optional<std::u16string> artist =
      ChosenText(platform::DialogItem(dialog, kAddAlbumArtistList));
  if (artist) {
    FillAlbumTitles(titles, ArtistNamed(*artist));
  } else {
    platform::ResetList(titles);
  }
}

bool AddAlbumProc(WindowHandle dialog, const platform::Message& message) {
  WindowHandle artists = platform::DialogItem(dialog, kAddAlbumArtistList);
  WindowHandle titles = platform::DialogItem(dialog, kAddNameList);
  switch (message.kind) {
    case platform::MessageKind::Init: {
      OpenAddDialog(dialog, kAddAlbumArtistList);
      // The artist carried in EditedSong's Title, or the first.
      int chosen = EditedSong.Title.empty()
                       ? 0
                       : platform::FindListStringExact(artists, EditedSong.Title);
      platform::SetListSelection(artists, chosen);
      FillAlbumsOfChosenArtist(dialog);
      return true;
    }
    case platform::MessageKind::Command:
      // Reacts when a choice in the artist list is accepted, not to the list's other
      // notifications, which fall through to the button check below and are reported as not
      // handled.
      if (message.id == kAddAlbumArtistList && message.code == platform::kCbnSelEndOk) {
        FillAlbumsOfChosenArtist(dialog);
        return true;
      }
      // Clicking an existing title copies it into the name edit, which is the one place OK reads
      // the album's name from.
      if (message.id == kAddNameList && message.code == platform::kLbnSelChange) {
        platform::SetItemText(dialog, kAddNameEdit,
                              platform::ListText(titles, platform::ListSelection(titles)));
        return true;
      }
      return EndAddDialogOnButton(dialog, message.id, [dialog, artists] {
        std::optional<std::u16string> artist = ChosenText(artists);
        // -1 marks that no artist was chosen; AddAlbum tests the index with Holds and then adds
        // nothing.
        EditedSong.ArtistIndex = artist ? ArtistNamed(*artist) : -1;
        EditedSong.Title = TypedName(dialog);
      });
    default:
      return false;
  }
}

// ---- dialog 136, the editor ----

void ShowPathLines(WindowHandle dialog, std::u16string_view path) {
  // The width of the first line's control, less 2 pixels, is used to break all three lines, so the
  // three controls need to be equally wide.
  int width = platform::WindowRect(platform::DialogItem(dialog, kEditorPathLine1)).width - 2;
  std::array<std::u16string, 3> lines = BreakPathIntoLines(path, width);
  platform::SetItemText(dialog, kEditorPathLine1, lines[0]);
  platform::SetItemText(dialog, kEditorPathLine2, lines[1]);
  platform::SetItemText(dialog, kEditorPathLine3, lines[2]);
}

void ShowTrack(WindowHandle dialog, int32_t track) {
  WindowHandle upDown = platform::DialogItem(dialog, kEditorTrackUpDown);
  WindowHandle edit = platform::DialogItem(dialog, kEditorTrack);
  // Buddy and range are set before the position, so that the position is applied to a control that
  // already has its 0 to kHighestEditorTrack limits.
  platform::SetUpDownBuddy(upDown, edit);
  platform::SetUpDownRange(upDown, 0, kHighestEditorTrack);
  if (track >= 0 && track <= kHighestEditorTrack) {
    platform::SetUpDownPosition(upDown, track);
  } else {
    // A track outside the range, such as -1 for none, is shown as an empty box. The text is
    // cleared last because setting the position can write a number into the buddy edit. If the box
    // is still empty on OK, TypedTrack gives nothing and EditedSong's track stays untouched.
    platform::SetUpDownPosition(upDown, 0);
    platform::SetWindowText(edit, u"");
  }
}

void OpenEditor(WindowHandle dialog) {
  platform::InitShellDialog(dialog, platform::kDsFullScreen | platform::kDsDoneButton |
                                        platform::kDsSipDown);
  const SongRecord& song = SongTable[SelectSong(editorSong)];
  platform::SetEditLimit(platform::DialogItem(dialog, kEditorTitle),
                         static_cast<int>(kNameWidth - 1));
  platform::SetItemText(dialog, kEditorTitle, song.Title);
  ShowPathLines(dialog, song.Path);

  WindowHandle artists = platform::DialogItem(dialog, kEditorArtistList);
  WindowHandle albums = platform::DialogItem(dialog, kEditorAlbumList);
  WindowHandle genres = platform::DialogItem(dialog, kEditorGenreList);
  std::vector<std::u16string_view> names = ArtistNames();
  FillList(artists, names);
  FillAlbumTitles(albums, song.ArtistIndex);
  names = GenreNames();
  FillList(genres, names);
  ShowTrack(dialog, song.TrackNumber);

  // The lists must be filled before this point, as ChooseText looks for the song's names among
  // their entries.
  ChooseText(artists, ArtistNameOf(song));
  ChooseText(albums, AlbumTitleOf(song));
  ChooseText(genres, GenreNameOf(song));
  EnableMainWindow(false);
}

// The album list refilled for the artist named in the artist list, its first entry chosen.
void ShowAlbumsOfChosenArtist(WindowHandle dialog) {
  WindowHandle albums = platform::DialogItem(dialog, kEditorAlbumList);
  std::optional<std::u16string> artist =
      ChosenText(platform::DialogItem(dialog, kEditorArtistList));
  // Without a chosen artist, -1 is passed on as the artist. If the list ends up empty there is
  // nothing to select, and AcceptEdit will refuse OK until an album is there.
  FillAlbumTitles(albums, artist ? ArtistNamed(*artist) : -1);
  platform::SetListSelection(albums, 0);
}

// Undoes the disabling of the editor. Every path that disabled it and leaves it open has to end
// here, or the editor would no longer take input.
void BackToEditor(WindowHandle dialog) {
  platform::SetInputPanelUp(true);
  platform::EnableWindow(dialog, true);
}

// The artist enters the table as soon as the add dialog is accepted; cancelling the editor
// afterwards does not take it out again.
void AddArtist(WindowHandle dialog) {
  platform::EnableWindow(dialog, false);
  if (platform::RunModalDialog(kAddArtistDialog, platform::MainWindow(), AddArtistProc) == 1) {
    int32_t before = ArtistTable.count;
    int32_t artist = FindOrAddArtist(EditedSong.Title);
    // An index that is not below the count means no record could be had, so the lists stay as they
    // are.
    if (artist < ArtistTable.count) {
      SelectArtist(artist);
      WindowHandle artists = platform::DialogItem(dialog, kEditorArtistList);
      const std::u16string& name = ArtistTable[artist].Name;
      // A name respelt by the find is shown as the table now holds it.
      if (artist >= before || platform::FindListStringExact(artists, name) < 0) {
        platform::AddListString(artists, name);
      }
      ChooseText(artists, name);
      ShowAlbumsOfChosenArtist(dialog);
    }
  }
  BackToEditor(dialog);
}

void AddAlbum(WindowHandle dialog) {
  platform::EnableWindow(dialog, false);
  // Tells the add dialog which artist to preselect; an empty text makes it choose the first.
  EditedSong.Title = ChosenText(platform::DialogItem(dialog, kEditorArtistList)).value_or(u"");
  if (platform::RunModalDialog(kAddAlbumDialog, platform::MainWindow(), AddAlbumProc) == 1 &&
      ArtistTable.Holds(EditedSong.ArtistIndex)) {
    int32_t artist = SelectArtist(EditedSong.ArtistIndex);
    int32_t before = AlbumTable.count;
    int32_t album = FindOrAddAlbum(EditedSong.Title, artist);
    if (album < AlbumTable.count) {
      SelectAlbum(album);
      WindowHandle albums = platform::DialogItem(dialog, kEditorAlbumList);
      std::u16string_view title = TitleOfAlbumRecord(album);
      // `before` was read ahead of the call, so it separates new from found: with 12 albums
      // before, a new one gets index 12 and is appended, while a found one, say 5, is not listed a
      // second time.
      if (album >= before) platform::AddListString(albums, title);
      ChooseText(albums, title);
    }
  }
  BackToEditor(dialog);
}

void Finish(WindowHandle dialog, int result) {
  platform::SetInputPanelUp(false);
  EnableMainWindow(true);
  platform::EndDialog(dialog, result);
}

// The track typed, when it is a number of 0 to 32.
std::optional<int32_t> TypedTrack(std::u16string_view text) {
  // At most nine digits keeps the sum within int32_t, since 999999999 is below 2147483647. The
  // range test can therefore wait until after the loop.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int32_t value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    // "12" gives 1, then 1 * 10 + 2 = 12. Leading zeros are accepted, so "007" gives 7, while a
    // sign or a blank rejects the whole text.
    value = value * 10 + (c - u'0');
  }
  if (value > kHighestEditorTrack) return std::nullopt;
  return value;
}

// The album chosen: the chosen artist's album of that title. The list may show an album added
// for another artist in "Add Album"; the chosen artist then gets an album of that title, so the
// song's album always belongs to the song's artist.
int32_t ChosenAlbum(int32_t artist, const std::u16string& title) {
  int32_t album = AlbumOfArtistTitled(artist, title);
  if (album >= 0) return album;
  // The index is compared with the count after the call, since adding an album raises that count.
  album = FindOrAddAlbum(title, artist);
  return album < AlbumTable.count ? album : -1;
}

// Checks the album first and stores the artist and album indices together once both are known, so
// a refused OK leaves those two as they were and the editor open. Artist and genre fall back to
// the song's present ones when no choice matches a record.
void AcceptEdit(WindowHandle dialog) {
  WindowHandle albums = platform::DialogItem(dialog, kEditorAlbumList);
  std::optional<std::u16string> albumTitle = ChosenText(albums);
  if (platform::ListCount(albums) == 0 || !albumTitle) {
    platform::EnableWindow(dialog, false);
    ShowMessage(kAlbumRequiredText, kAlbumRequiredCaption, platform::kMbIconInformation);
    BackToEditor(dialog);
    return;
  }
  const SongRecord& song = SongTable[editorSong];
  EditedSong.Title = FitField(platform::ItemText(dialog, kEditorTitle), kNameWidth);

  std::optional<std::u16string> artistName =
      ChosenText(platform::DialogItem(dialog, kEditorArtistList));
  int32_t artist = artistName ? ArtistNamed(*artistName) : -1;
  if (artist < 0) artist = song.ArtistIndex;
  int32_t album = ChosenAlbum(artist, *albumTitle);
  if (album < 0) {  // the album table could not grow (its error was shown)
    BackToEditor(dialog);
    return;
  }
  EditedSong.ArtistIndex = artist;
  EditedSong.AlbumIndex = album;

  std::optional<std::u16string> genreName =
      ChosenText(platform::DialogItem(dialog, kEditorGenreList));
  int32_t genre = genreName ? GenreNamed(*genreName) : -1;
  EditedSong.GenreIndex = genre >= 0 ? genre : song.GenreIndex;

  // Text that is no valid track does not block OK; EditedSong then keeps the track number and text
  // it already had.
  if (std::optional<int32_t> track = TypedTrack(platform::ItemText(dialog, kEditorTrack))) {
    EditedSong.TrackNumber = *track;
    EditedSong.TrackText = DecimalText(*track);
  }
  Finish(dialog, 1);
}

bool EditorProc(WindowHandle dialog, const platform::Message& message) {
  switch (message.kind) {
    case platform::MessageKind::Init:
      OpenEditor(dialog);
      return true;
    case platform::MessageKind::Command:
      switch (message.id) {
        case platform::kIdOk:
          AcceptEdit(dialog);
          return true;
        case platform::kIdCancel:
          Finish(dialog, 0);
          return true;
        case kEditorArtistButton:
          AddArtist(dialog);
          return true;
        case kEditorAlbumButton:
          AddAlbum(dialog);
          return true;
        case kEditorArtistList:
          if (message.code != platform::kCbnSelEndOk) return false;
          ShowAlbumsOfChosenArtist(dialog);
          return true;
        default:
          return false;
      }
    default:
      return false;
  }
}

}  // namespace

// Cuts the path by measured width, not at separators. If 20 units fit a line, a path of 50 becomes
// 20, 20 and 10. The third line takes all that remains without being measured, so a path of 70
// leaves 30 there. Lines that are not needed stay empty.
std::array<std::u16string, 3> BreakPathIntoLines(std::u16string_view path, int width) {
  std::array<std::u16string, 3> lines;
  size_t first = UnitsThatFit(path, width);
  lines[0] = path.substr(0, first);
  if (first >= path.size()) return lines;
  std::u16string_view rest = path.substr(first);
  size_t second = UnitsThatFit(rest, width);
  lines[1] = rest.substr(0, second);
  lines[2] = rest.substr(second);
  return lines;
}

// Returns 1 only when the edit was accepted; cancelling, an index outside SongTable or any other
// dialog result gives 0. `editorSong` has to be set before the dialog runs, because its Init
// message already reads it.
int RunSongTagEditor(int32_t song) {
  if (!SongTable.Holds(song)) return 0;
  editorSong = song;
  int result = platform::RunModalDialog(kTagEditorDialog, platform::CurrentPage(), EditorProc);
  return result == 1 ? 1 : 0;
}
