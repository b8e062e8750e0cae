#pragma once
// The command line's commands: each is one function over the arguments left after the shared
// options (--root, --registry) were taken, run once the device and the preferences are ready.

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/load_sequence.h"
#include "platform/device_config.h"
#include "platform/ui/ui_types.h"
#include "views/library_find.h"

struct CliContext {
  platform::DeviceConfig device;
  // The command's own arguments (the command name excluded).
  std::vector<std::string> arguments;
};

struct CliCommand {
  std::string_view name;
  std::string_view usage;    // arguments after the name, "" when none
  std::string_view summary;  // one line for --help
  int (*run)(CliContext& context);  // the exit status
  // Whether a run with these arguments (the command name excluded) leaves the registry, the
  // library file and the tag cache alone; none: it may change them, and holds the store's lock.
  bool (*leavesStoreAlone)(const std::vector<std::string>& arguments) = nullptr;
};

// Every command, in the order --help lists them.
std::span<const CliCommand> CliCommands();
// The command of that name; nullptr for none.
const CliCommand* FindCliCommand(std::string_view name);
// A command of the table, by its name.
const CliCommand& CommandNamed(std::string_view name);

// Removes "--name VALUE" or "--name=VALUE" from the arguments; true with `value` set when found.
bool TakeOptionValue(std::vector<std::string>& arguments, std::string_view name,
                     std::string& value);
// Removes the flag "--name"; true when it was there.
bool TakeFlag(std::vector<std::string>& arguments, std::string_view name);

// A device path as the user typed it: an absolute host path under the device root or a share
// is taken as the device path it names, and "/" as "\\" (see platform::DevicePathForArgument).
// False with `problem` saying where the device is for a host path outside it.
bool DevicePathArgument(std::string_view argument, std::u16string& path, std::string& problem);

// A command's complaint about its arguments: printed to standard error with the usage line;
// returns the exit status 2.
int UsageError(const CliCommand& command, std::string_view problem);

// "--view N" taken from the arguments: N one of the seven view orders; the stored `viewOrder`
// without it. False with `problem` for another N.
bool TakeViewOption(std::vector<std::string>& arguments, int32_t& view, std::string& problem);
// True when every argument was taken, else false with `problem` naming the first left.
bool NoArgumentLeft(const std::vector<std::string>& arguments, std::string& problem);

// What start-up does after reading the preferences and before the library is needed: the
// dialogs' resources, empty tables, the order the songs are to take. False when the tables
// cannot be had.
bool PrepareLibraryWork();
// The folders of a device path's folder made where missing (a device root made on this
// machine need not have "\My Documents" yet).
void MakeFoldersOf(std::u16string_view path);
// Then the playlist search and the library read from its file or rebuilt, as at start-up.
LibrarySource LoadLibraryAsAtStartUp();
// Both, with the Song Library page made first so that the library is loaded into its tree in
// view order `view`. The page, for the caller to destroy; 0 when the tables cannot be had.
platform::WindowHandle LoadLibraryTree(int32_t view);

// A search as the Find dialog makes it: "--by artist|album|song" (song without it) and
// "--view N"; the text is the caller's.
struct FindRequest {
  std::string text;
  FindKind kind = FindKind::Song;
  int32_t view = 0;
};
// "artist", "album" or "song"; false for another word.
bool ParseFindKind(std::string_view word, FindKind& kind);
// Whether the Find dialog offers a search of `kind` in view order `view` (no artist search in
// the Album Title Only and Directory-Filename views, no album search in the latter); when not,
// false with `problem` saying so.
bool FindOffered(FindKind kind, int32_t view, std::string& problem);
// Takes "--by" and "--view" from the arguments. False with `problem` for a value that is none of
// theirs, or a search the dialog does not offer in that view.
bool TakeFindOptions(std::vector<std::string>& arguments, FindRequest& request,
                     std::string& problem);
// The hits of the search in the library tree that LoadLibraryTree(request.view) filled.
std::vector<FindHit> RunFindRequest(const FindRequest& request);

// Start-up's library work on the program's pages (the Song List and Playlists views made
// first): the playlist search with its rows sorted by name, then the library read from its file
// or rebuilt. False when the tables cannot be had.
bool LoadLibraryOnPages();

// "--player P": a playlistType number (0 to 6) or the name of its kind (asx, pdl, m3u, plt,
// lst, gsplayer, wpl), as the player types' table names them.
bool ParsePlayerOption(const std::string& text, int32_t& type);
// What --player takes, for a usage error.
std::string PlayerOptionProblem();

// The commands.
int RunInfo(CliContext& context);
int RunRebuild(CliContext& context);
int RunLoad(CliContext& context);
int RunTree(CliContext& context);
int RunMap(CliContext& context);
int RunUnmap(CliContext& context);
int RunPrefs(CliContext& context);
int RunTags(CliContext& context);
int RunPlaylists(CliContext& context);
int RunPlaylist(CliContext& context);
int RunPlay(CliContext& context);
int RunDelete(CliContext& context);
int RunFind(CliContext& context);
int RunStats(CliContext& context);
int RunCard(CliContext& context);
int RunHelp(CliContext& context);

// 0 when the registry holds nothing unsaved, else 1: a command that changed it failed (the
// store has told why).
int RegistrySavedStatus();

// The network folder's state and every mapped share, for info.
void PrintNetworkShares();
// The storage card's binding, for info and card.
void PrintStorageCard();
// When the library holds no song and no card is bound: one line on standard error that says
// how to bind the music folder.
void SuggestCardWhenEmpty();
