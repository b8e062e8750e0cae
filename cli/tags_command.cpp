// The command line's `tags`: one song's tags edited the way a person edits them in the window.
// The song is selected in the library tree, the editor is filled in with the given values (an
// artist or album it does not list is added through its Artist and Album buttons), the verify
// dialog is printed and confirmed, the file is updated and the library saved.

#include <cstdio>
#include <optional>
#include <string>

#include "cli.h"
#include "library/database_file.h"
#include "library/load_sequence.h"
#include "library/tables.h"
#include "platform/code_page.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_headless.h"
#include "platform/ui/ui_model.h"
#include "platform/ui/ui_tree_view.h"
#include "preferences/preferences.h"
#include "resources/program_resources.h"
#include "scan/scan_sequence.h"
#include "tags/tag_editor.h"
#include "tags/tag_update_driver.h"
#include "views/library_tree.h"

namespace {

using platform::WindowHandle;

// A file held by another program is tried this often before the question is answered Cancel:
// Retry, the question's default, would ask for ever with nobody to close the other program.
constexpr int kOpenAttempts = 3;

struct TagEdit {
  std::u16string path;
  std::optional<std::u16string> title;
  std::optional<std::u16string> artist;
  std::optional<std::u16string> album;
  std::optional<std::u16string> genre;
  std::optional<long long> track;
  std::optional<bool> fileTags;
};

const CliCommand& TagsCommand() {
  for (const CliCommand& command : CliCommands()) {
    if (command.name == "tags") return command;
  }
  return CliCommands().front();
}

std::string Narrow(std::u16string_view text) { return platform::WideToNarrow(text); }

std::optional<std::u16string> TakeText(std::vector<std::string>& arguments,
                                       std::string_view name) {
  std::string value;
  if (!TakeOptionValue(arguments, name, value)) return std::nullopt;
  return platform::NarrowToWide(value);
}

std::optional<long long> ParseTrack(const std::string& text) {
  if (text.empty() || text.size() > 12) return std::nullopt;
  size_t digits = text[0] == '-' ? 1 : 0;
  if (digits == text.size()) return std::nullopt;
  for (size_t i = digits; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  }
  return std::stoll(text);
}

bool ReadArguments(std::vector<std::string> arguments, TagEdit& edit, std::string& problem) {
  edit.title = TakeText(arguments, "--title");
  edit.artist = TakeText(arguments, "--artist");
  edit.album = TakeText(arguments, "--album");
  edit.genre = TakeText(arguments, "--genre");
  std::string value;
  if (TakeOptionValue(arguments, "--track", value)) {
    edit.track = ParseTrack(value);
    if (!edit.track) {
      problem = "--track takes a number, not \"" + value + "\"";
      return false;
    }
  }
  if (TakeOptionValue(arguments, "--file-tags", value)) {
    if (value != "on" && value != "off") {
      problem = "--file-tags takes on or off, not \"" + value + "\"";
      return false;
    }
    edit.fileTags = value == "on";
  }
  if (arguments.empty()) {
    problem = "no song path given";
    return false;
  }
  if (arguments.size() > 1 || arguments.front().starts_with("--")) {
    // The first word that is not the path: an unknown option rather than its value.
    const bool pathFirst = !arguments.front().starts_with("--");
    problem = "unexpected argument \"" + arguments[pathFirst ? 1 : 0] + "\"";
    return false;
  }
  return DevicePathArgument(arguments.front(), edit.path, problem);
}

// The live song at `path`: the exact path first, else one that matches without regard to case.
int32_t SongAtPath(std::u16string_view path) {
  int32_t caseless = -1;
  for (int32_t i = 0; i < SongTable.count; ++i) {
    const SongRecord& song = SongTable[i];
    if (song.Removed) continue;
    if (song.Path == path) return i;
    if (caseless < 0 && platform::EqualNoCase(song.Path, path)) caseless = i;
  }
  return caseless;
}

bool IsGenre(std::u16string_view name) {
  for (int32_t i = 0; i < GenreTable.count; ++i) {
    if (platform::EqualNoCase(GenreTable[i].Name, name)) return true;
  }
  return false;
}

// Chooses `name` in the editor's list, or adds it through the add dialog the button opens.
void ChooseOrAdd(WindowHandle editor, int listId, int buttonId, int addDialog,
                 const std::u16string& name) {
  WindowHandle list = platform::DialogItem(editor, listId);
  int found = platform::FindListStringExact(list, name);
  if (found >= 0) {
    platform::UserChooseItem(list, found);
    return;
  }
  platform::ScriptDialog(addDialog, {platform::SetTextAction(kAddNameEdit, name),
                                     platform::TapAction(kAddOkButton)});
  platform::UserTap(platform::DialogItem(editor, buttonId));
}

void FillInEditor(WindowHandle editor, const TagEdit& edit) {
  if (edit.title) platform::UserSetText(platform::DialogItem(editor, kEditorTitle), *edit.title);
  if (edit.artist) {
    ChooseOrAdd(editor, kEditorArtistList, kEditorArtistButton, kAddArtistDialog, *edit.artist);
  }
  if (edit.album) {
    ChooseOrAdd(editor, kEditorAlbumList, kEditorAlbumButton, kAddAlbumDialog, *edit.album);
  }
  if (edit.genre) {
    WindowHandle genres = platform::DialogItem(editor, kEditorGenreList);
    platform::UserChooseItem(genres, platform::FindListStringExact(genres, *edit.genre));
  }
  // The field takes digits only: a negative track is not typed (the old one stays, as it does
  // for a number above the range).
  if (edit.track && *edit.track >= 0) {
    platform::UserSetText(platform::DialogItem(editor, kEditorTrack),
                          platform::NarrowToWide(std::to_string(*edit.track)));
  }
  platform::UserTap(platform::DialogItem(editor, platform::kIdOk));
}

// The editor takes a track from 0 to 32 and keeps the old one for any other.
void WarnOfTrackNotTaken(const TagEdit& edit, const SongRecord& song) {
  if (!edit.track || (*edit.track >= 0 && *edit.track <= kHighestEditorTrack)) return;
  std::fprintf(stderr,
               "marrowtune-cli tags: --track %lld was not taken: a track is 0 to %d (the song "
               "keeps track %s)\n",
               *edit.track, kHighestEditorTrack, Narrow(song.TrackText).c_str());
}

void PrintVerifyGroups(WindowHandle verify) {
  std::printf("File: %s\n", Narrow(platform::ItemText(verify, kVerifyFileName)).c_str());
  for (bool edited : {false, true}) {
    std::printf("%s\n", edited ? "New Data" : "Original Data");
    for (const VerifyRow& row : kVerifyRows) {
      std::string label = Narrow(row.label) + ":";
      std::string text = Narrow(platform::ItemText(verify, edited ? row.edited : row.original));
      std::printf("  %-8s%s\n", label.c_str(), text.c_str());
    }
  }
}

bool VerifyShowsAChange(WindowHandle verify) {
  for (const VerifyRow& row : kVerifyRows) {
    if (platform::ItemText(verify, row.original) != platform::ItemText(verify, row.edited)) {
      return true;
    }
  }
  return false;
}

// Confirms the verify dialog when it shows a change; an edit that changes nothing is
// cancelled, so that nothing is written for it.
void ConfirmVerify(WindowHandle verify, bool& unchanged) {
  PrintVerifyGroups(verify);
  unchanged = !VerifyShowsAChange(verify);
  platform::Message command;
  command.kind = platform::MessageKind::Command;
  command.id = unchanged ? platform::kIdCancel : platform::kIdOk;
  platform::SendWindowMessage(verify, command);
}

void ScriptTheUser(const TagEdit& edit, bool& unchanged) {
  platform::ScriptDialog(kTagEditorDialog, {platform::RunAction([&edit](WindowHandle editor) {
                           FillInEditor(editor, edit);
                         })});
  platform::ScriptDialog(kVerifyDialog, {platform::RunAction([&unchanged](WindowHandle verify) {
                           ConfirmVerify(verify, unchanged);
                         })});
  for (int attempt = 1; attempt < kOpenAttempts; ++attempt) {
    platform::ScriptMessageAnswer(u"File does not exist or is in use!", platform::kIdRetry);
  }
  platform::ScriptMessageAnswer(u"File does not exist or is in use!", platform::kIdCancel);
}

bool LoadLibraryWithTree() {
  if (!PrepareLibraryWork()) return false;
  BuildPlaylistIndex();
  if (StopFlag) {
    DestroyScanDialogs();
    return false;
  }
  LoadSongLibrary(false);  // builds the tree once the songs are in
  return true;
}

}  // namespace

int RunTags(CliContext& context) {
  TagEdit edit;
  std::string problem;
  if (!ReadArguments(context.arguments, edit, problem)) return UsageError(TagsCommand(), problem);

  InstallProgramResources();
  WindowHandle page = platform::CreateDialogWindow(kPageTemplate, 0, LibraryPageProc);
  if (!LoadLibraryWithTree()) {
    platform::DestroyWindow(page);
    return 1;
  }
  int status = 1;
  int32_t song = SongAtPath(edit.path);
  if (edit.genre && !IsGenre(*edit.genre)) {
    std::fprintf(stderr, "marrowtune-cli tags: \"%s\" is not a genre of the genre list\n",
                 Narrow(*edit.genre).c_str());
    status = 2;
  } else if (song < 0 || SongTable[song].TreeItem == 0) {
    std::fprintf(stderr, "marrowtune-cli tags: no song at %s in the library\n",
                 Narrow(edit.path).c_str());
  } else {
    platform::TreeSelectItem(LibraryTreeView(), SongTable[song].TreeItem);
    if (edit.fileTags) Preferences.tags = *edit.fileTags;
    WarnOfTrackNotTaken(edit, SongTable[song]);
    bool unchanged = false;
    ScriptTheUser(edit, unchanged);
    if (EditSongTags() == TagEditOutcome::Taken) {
      MakeFoldersOf(Preferences.defaultPath);
      SaveLibrary();
      status = LibraryChanged ? 1 : 0;
      std::printf("Library file: %s%s\n", Narrow(Preferences.defaultPath).c_str(),
                  LibraryChanged ? " (not saved)" : "");
    } else if (unchanged) {
      std::fprintf(stderr, "marrowtune-cli tags: nothing changed: the song has these values "
                           "already\n");
    } else {
      std::printf("The library keeps the old values.\n");
    }
  }
  platform::DestroyWindow(page);
  return status;
}
