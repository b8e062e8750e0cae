/*
 * Holds the table that turns a command's name into the function that runs it. main looks up the
 * first word left after the shared options with FindCliCommand, ends with status 2 on nullptr, and
 * otherwise calls the entry's run. The --help text walks the same table through CliCommands, while
 * the commands fetch their own entry with CommandNamed for usage errors.
 */
#include <array>

#include "cli.h"

namespace {

// The order matters beyond --help: info must stay first, because RunInfo takes entry 0 for its
// usage error. Name and usage together decide the help layout: "card [DIR|--remove]" has 19
// characters and shares a line with its summary, while find's 29 exceed the 22 of the column and
// get a line of their own.
const std::array kCommands = {
    CliCommand{"info", "",
               "print where the device, registry, library file, storage card and network shares "
               "are",
               RunInfo},
    CliCommand{"rebuild", "",
               "rebuild the library from the song files on the device and save it", RunRebuild},
    CliCommand{"load", "", "load the library as start-up does (read its file or rebuild it)",
               RunLoad},
    CliCommand{"tree", "[--view N]",
               "load the library and print its tree in view order N (default: viewOrder)",
               RunTree},
    CliCommand{"tags",
               "PATH [--title T] [--artist A] [--album B] [--genre G] [--track N] "
               "[--file-tags on|off]",
               "edit the song at device path PATH as the tag editor does and save the library",
               RunTags},
    CliCommand{"playlists", "",
               "load the library and print the Playlists tab: name, TAB, path per playlist",
               RunPlaylists},
    CliCommand{"playlist", "show|read|save|export FILE ...",
               "print a playlist's entries or songs, save the Song List, copy a playlist for "
               "this computer (see the README)",
               RunPlaylist},
    CliCommand{"play", "[--player P] SOURCE...",
               "play the songs of the sources as Play Selection does: the player's playlist "
               "written, then opened",
               RunPlay},
    CliCommand{"delete", "PATH",
               "delete the song file at the device path PATH and save the library without it",
               RunDelete},
    CliCommand{"map", "NAME FOLDER", "map the folder FOLDER of this computer as \\NETWORK\\NAME",
               RunMap},
    CliCommand{"unmap", "NAME", "remove the share mapped as \\NETWORK\\NAME", RunUnmap},
    CliCommand{"card", "[DIR|--remove]",
               "bind the folder DIR of this computer (your music) as \\Storage Card, take it "
               "away, or print it",
               RunCard},
    CliCommand{"help", "", "open the help page as the Help command does", RunHelp},
    CliCommand{"find", "TEXT [--by K] [--view N]",
               "load the library and print Find's hits for TEXT among K (artist, album or song; "
               "default song) in view order N",
               RunFind},
    CliCommand{"stats", "", "load the library and print its statistics and genre totals",
               RunStats},
    CliCommand{"prefs", "[set NAME VALUE]",
               "print every preference as name=value, or set one (checked, then saved)",
               RunPrefs},
};

}  // namespace

// The span borrows the table, which lives as long as the program, so callers may keep it.
std::span<const CliCommand> CliCommands() { return kCommands; }

// Compares whole names, case included: "Info" or "inf" finds nothing. The pointer leads into the
// table and must not be freed.
const CliCommand* FindCliCommand(std::string_view name) {
  for (const CliCommand& command : kCommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

const CliCommand& CommandNamed(std::string_view name) {
  const CliCommand* command = FindCliCommand(name);
  // A name missing from the table yields the first entry, info, instead of a null dereference, so
  // a misspelled name in a caller shows up as the wrong usage line.
  return command ? *command : kCommands.front();
}
