#pragma once
// The command line's commands: each is one function over the arguments left after the shared
// options (--root, --registry) were taken, run once the device and the preferences are ready.

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device_config.h"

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
};

// Every command, in the order --help lists them.
std::span<const CliCommand> CliCommands();
// The command of that name (the first one when there is none).
const CliCommand& CliCommandNamed(std::string_view name);

// Removes "--name VALUE" or "--name=VALUE" from the arguments; true with `value` set when found.
bool TakeOptionValue(std::vector<std::string>& arguments, std::string_view name,
                     std::string& value);
// Removes the flag "--name"; true when it was there.
bool TakeFlag(std::vector<std::string>& arguments, std::string_view name);

// A command's complaint about its arguments: printed to standard error with the usage line;
// returns the exit status 2.
int UsageError(const CliCommand& command, std::string_view problem);

// What start-up does after reading the preferences and before the library is needed: the
// dialogs' resources, empty tables, the order the songs are to take. False when the tables
// could not be had.
bool PrepareLibraryWork();

// Start-up's library work on the program's pages: the playlist search with its rows sorted by
// name, then the library read from its file or rebuilt. False when the tables could not be had.
bool LoadLibraryAsStartUp();

// "--player P": a playlistType number (0 to 6) or the name of its kind (asx, pdl, m3u, plt,
// lst, gsplayer, wpl).
bool ParsePlayerOption(const std::string& text, int32_t& type);
inline constexpr std::string_view kPlayerOptionProblem =
    "--player takes 0 to 6 or asx, pdl, m3u, plt, lst, gsplayer, wpl";

// The commands.
int RunInfo(CliContext& context);
int RunRebuild(CliContext& context);
int RunLoad(CliContext& context);
int RunTree(CliContext& context);
int RunMap(CliContext& context);
int RunUnmap(CliContext& context);
int RunPlaylists(CliContext& context);
int RunPlaylist(CliContext& context);
int RunPlay(CliContext& context);
int RunDelete(CliContext& context);

// The network folder's state and every mapped share, for info.
void PrintNetworkShares();
