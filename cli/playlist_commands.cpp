// The command line's `playlists` and `playlist show|read|save|export`: the Playlists tab, the
// playlist reader in its two modes, Save As, and the host copy of a playlist, on the device
// root without a screen.

#include <array>
#include <cstdio>
#include <string>

#include "cli.h"
#include "formats/playlist_types.h"
#include "library/load_sequence.h"
#include "library/scan_progress.h"
#include "library/tables.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_list_view.h"
#include "playlists/playlist_export.h"
#include "playlists/playlist_hooks.h"
#include "playlists/playlist_reader.h"
#include "playlists/playlist_writer.h"
#include "playlists/playlists_tab.h"
#include "preferences/preferences.h"
#include "resources/program_resources.h"
#include "scan/scan_sequence.h"
#include "shell/main_window.h"
#include "shell/main_window_proc.h"
#include "song_sources.h"
#include "text/text_helpers.h"
#include "views/library_tree.h"

namespace {

std::string Narrow(std::u16string_view text) { return platform::WideToNarrow(text); }

int PlaylistUsage(std::string_view problem) {
  return UsageError(CommandNamed("playlist"), problem);
}

void ClearTheSongList() {
  // The hook may be unset, and calling an empty one would fail; the list is then left as it is.
  if (const auto& clear = CurrentPlaylistHooks().clearSongList) clear();
}

// The Song List's rows: title, TAB, the song's path. A fresh Song List's entries are in the
// order of its rows.
void PrintSongList() {
  for (int32_t entry = 0; entry < SongListTable.count; ++entry) {
    int32_t song = SongListTable[entry].SongIndex;
    // An entry whose index lies outside SongTable is skipped, so the two reads below stay within
    // the table.
    if (song < 0 || song >= SongTable.count) continue;
    std::printf("%s\t%s\n", Narrow(SongTable[song].Title).c_str(),
                Narrow(SongTable[song].Path).c_str());
  }
}

// Exit 1 after a reading that failed; the reader's message said why, else this does.
int ReadFailed(std::string_view command, const std::string& file, size_t messagesBefore) {
  // An unchanged count means that the reading logged no message of its own. The caller must
  // therefore take the count before it starts the reader.
  if (platform::MessageLog().size() == messagesBefore) {
    std::fprintf(stderr, "marrowtune-cli playlist %.*s: %s could not be read\n",
                 int(command.size()), command.data(), file.c_str());
  }
  return 1;
}

// The playlist file argument as a device path; false after the usage complaint (`status`).
bool PlaylistArgument(const std::string& argument, std::u16string& path, int& status) {
  std::string problem;
  if (DevicePathArgument(argument, path, problem)) return true;
  status = PlaylistUsage(problem);
  return false;
}

int RunShow(const std::vector<std::string>& arguments) {
  if (arguments.size() != 1) return PlaylistUsage("show expects one playlist file");
  std::u16string file;
  // The status is set only when the argument is refused, and is then the 2 of UsageError.
  if (int status = 0; !PlaylistArgument(arguments[0], file, status)) return status;
  // The library is not loaded here: the paths are printed as the reader gives them, without a
  // look-up in SongTable, so songs unknown to the library are listed too.
  InstallProgramResources();
  std::vector<std::u16string> paths;
  size_t messages = platform::MessageLog().size();
  if (ReadPlaylistPaths(file, paths) == 0) {
    return ReadFailed("show", arguments[0], messages);
  }
  for (const std::u16string& path : paths) std::printf("%s\n", Narrow(path).c_str());
  return 0;
}

// Where and why a reading stopped before the file's end.
void PrintStop(const std::string& file, const PlaylistReading& reading) {
  const char* why = reading.stop == ReadingStop::Cancelled
                        ? "the song is not in the library and the reading was cancelled"
                        : "its file name has no \".\" (a blank line or a comment ends the list)";
  std::fprintf(stderr,
               "marrowtune-cli playlist read: %s: the reading stopped at entry %d \"%s\": %s\n",
               file.c_str(), reading.entries, Narrow(reading.stopEntry).c_str(), why);
}

// The rows read are printed also when the reading stopped: they stay in the Song List.
int RunRead(const std::vector<std::string>& arguments) {
  if (arguments.size() != 1) return PlaylistUsage("read expects one playlist file");
  std::u16string file;
  if (int status = 0; !PlaylistArgument(arguments[0], file, status)) return status;
  if (!LoadLibraryOnPages()) return 1;
  ClearTheSongList();
  size_t messages = platform::MessageLog().size();
  PlaylistReading reading;
  // The result is kept and judged only after the rows are printed. A stop is tested first, so a
  // stopped reading ends with PrintStop and 1 whatever the result is, and ReadFailed does not add
  // a second explanation.
  int result = ReadPlaylistToSongList(file, 0, reading);
  PrintSongList();
  if (reading.stop != ReadingStop::None) {
    PrintStop(arguments[0], reading);
    return 1;
  }
  if (result == 0) return ReadFailed("read", arguments[0], messages);
  // A file that was read but gave no songs is not a failure: the remark goes to stderr and the
  // status stays 0.
  if (reading.songs == 0) {
    std::fprintf(stderr, "marrowtune-cli playlist read: %s gives no songs (%d entries found)\n",
                 arguments[0].c_str(), reading.entries);
  }
  return 0;
}

// What ParseSave gathers for RunSave. It is filled completely before the library is loaded, so a
// bad argument costs no loading time and leaves the Song List alone.
struct SaveRequest {
  std::u16string file;
  int32_t player = 0;
  int32_t repeat = 0;  // 0: as stored
  bool shuffle = false;
  std::vector<SongSource> sources;
};

// Parses save's arguments; an empty result is fine, else the problem.
std::string ParseSave(std::vector<std::string> arguments, SaveRequest& request) {
  std::string value;
  // The stored type is the default; ParsePlayerOption overwrites it only when the option is given
  // and matches.
  request.player = Preferences.playlistType;
  if (TakeOptionValue(arguments, "--player", value) && !ParsePlayerOption(value, request.player)) {
    return PlayerOptionProblem();
  }
  if (TakeOptionValue(arguments, "--repeat", value)) {
    // Length and digits are checked first so that std::stoi cannot throw. "7" gives 7 and passes;
    // "26" converts but is over the limit; "007", "-1" and an empty value become 0 and are refused
    // below.
    request.repeat = value.size() <= 2 && !value.empty() &&
                             value.find_first_not_of("0123456789") == std::string::npos
                         ? std::stoi(value)
                         : 0;
    if (request.repeat < 1 || request.repeat > 25) return "--repeat takes a count from 1 to 25";
  }
  request.shuffle = TakeFlag(arguments, "--shuffle");
  std::string problem;
  if (!TakeSongSources(arguments, request.sources, problem)) return problem;
  if (request.sources.empty()) {
    return "save expects at least one source (--all, --playlist, --select, --find)";
  }
  // The test for "--" keeps a mistyped option from being taken as the file name: "--shufle" left
  // alone is reported, not written to. With two names left, the last one is reported.
  if (arguments.size() != 1 || arguments[0].starts_with("--")) {
    return arguments.empty() ? "save expects the playlist file"
                             : "unexpected argument \"" + arguments.back() + "\"";
  }
  if (std::string problem; !DevicePathArgument(arguments[0], request.file, problem)) return problem;
  return {};
}

int RunSave(const std::vector<std::string>& arguments) {
  SaveRequest request;
  if (std::string problem = ParseSave(arguments, request); !problem.empty()) {
    return PlaylistUsage(problem);
  }
  if (!LoadLibraryOnPages()) return 1;
  // For this run only: nothing here stores the preferences.
  Preferences.playlistType = request.player;
  // Without --repeat the stored repeat and its count both stay in force.
  if (request.repeat > 0) {
    Preferences.repeat = true;
    Preferences.repeatCount = request.repeat;
  }
  // The flag can only switch shuffling on; leaving it out keeps the stored setting.
  if (request.shuffle) Preferences.shuffle = true;

  std::u16string path = WithPlaylistTypeExtension(request.file, request.player);
  // The file the user named may be replaced; another one the extension leads to may not.
  if (path != request.file && platform::GetFileAttributes(path)) {
    std::fprintf(stderr, "marrowtune-cli playlist save: %s exists; name it to replace it\n",
                 Narrow(path).c_str());
    return 1;
  }
  ClearTheSongList();
  std::string problem;
  if (!AppendSongSources(request.sources, problem)) {
    if (!problem.empty()) std::fprintf(stderr, "marrowtune-cli playlist save: %s\n", problem.c_str());
    return 1;
  }
  if (SongListView() == 0) {
    std::fprintf(stderr, "marrowtune-cli playlist save: the Song List has no rows to write\n");
    return 1;
  }
  // 1 is the only result taken as success. The rows are printed after it, so song lines on stdout
  // mean that the playlist was written.
  if (WritePlaylist(path, WriteMode::Save) != 1) return 1;
  PrintSongList();
  return 0;
}

int RunExport(const std::vector<std::string>& arguments) {
  if (arguments.size() != 2) return PlaylistUsage("export expects a playlist file and an output file");
  std::u16string file;
  if (int status = 0; !PlaylistArgument(arguments[0], file, status)) return status;
  InstallProgramResources();
  // The output file is a host path and is passed on as typed; only the playlist goes through the
  // device path check.
  PlaylistExport result = ExportHostPlaylist(file, std::filesystem::path(arguments[1]));
  if (!result.done) return 1;
  std::printf("Exported %d entries to %s", result.entries, arguments[1].c_str());
  // Entries left out do not make the export fail: they are counted on the first line, then listed
  // one by one, and the status is still 0.
  if (!result.leftOut.empty()) {
    std::printf(" (%zu left out: not on the device)", result.leftOut.size());
  }
  std::printf("\n");
  for (const std::u16string& entry : result.leftOut) {
    std::printf("Left out: %s\n", Narrow(entry).c_str());
  }
  return 0;
}

}  // namespace

// Shared by the commands that need the library. The pages are created before any loading because
// the lists and the tree live on them, and PrepareLibraryWork empties the tables before the
// playlist index and the songs fill them. False means that this preparation failed.
bool LoadLibraryOnPages() {
  InstallProgramResources();
  CreateMainWindowPages();
  if (!PrepareLibraryWork()) return false;
  BuildPlaylistIndex();
  SortPlaylistsByName();
  // A stop during the indexing skips the song library, yet the function still returns true, so the
  // caller goes on with what the tables hold by then.
  if (StopFlag) {
    DestroyScanDialogs();
  } else {
    LoadSongLibrary(false);
  }
  return true;
}

// Takes a player's name or its number, compared as text: "2" can match, "02" cannot. Without a
// match the type keeps its value.
bool ParsePlayerOption(const std::string& text, int32_t& type) {
  for (int32_t i = 0; i < kPlaylistTypeCount; ++i) {
    if (text == kPlaylistTypes[static_cast<size_t>(i)].cliName || text == std::to_string(i)) {
      type = i;
      return true;
    }
  }
  return false;
}

// Built from the same table that ParsePlayerOption searches, so the names offered and the names
// accepted stay in step.
std::string PlayerOptionProblem() {
  std::string text = "--player takes 0 to " + std::to_string(kPlaylistTypeCount - 1) + " or ";
  for (size_t i = 0; i < kPlaylistTypes.size(); ++i) {
    if (i > 0) text += ", ";
    text += kPlaylistTypes[i].cliName;
  }
  return text;
}

int RunPlaylists(CliContext& context) {
  if (!context.arguments.empty()) return UsageError(CommandNamed("playlists"), "takes no arguments");
  if (!LoadLibraryOnPages()) return 1;
  // The rows are read from the list control, not from a table, so they come out in the order the
  // control shows after LoadLibraryOnPages has sorted the playlists.
  platform::WindowHandle list = PlaylistsControl();
  for (int row = 0, rows = platform::ListRowCount(list); row < rows; ++row) {
    std::printf("%s\t%s\n", Narrow(platform::ListCellText(list, row, kPlaylistsColumnName)).c_str(),
                Narrow(platform::ListCellText(list, row, kPlaylistsColumnPath)).c_str());
  }
  return 0;
}

int RunPlaylist(CliContext& context) {
  std::vector<std::string>& arguments = context.arguments;
  if (arguments.empty()) return PlaylistUsage("expects show, read, save or export");
  std::string action = arguments.front();
  // The action word is dropped, so the counts tested in the Run functions cover only the action's
  // own arguments.
  std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
  if (action == "show") return RunShow(rest);
  if (action == "read") return RunRead(rest);
  if (action == "save") return RunSave(rest);
  if (action == "export") return RunExport(rest);
  return PlaylistUsage("unknown action \"" + action + "\"");
}
