#include <array>

#include "cli.h"

namespace {

const std::array kCommands = {
    CliCommand{"info", "",
               "print where the device, registry, library file and network shares are", RunInfo},
    CliCommand{"rebuild", "",
               "rebuild the library from the song files on the device and save it", RunRebuild},
    CliCommand{"load", "", "load the library as start-up does (read its file or rebuild it)",
               RunLoad},
    CliCommand{"tree", "[--view N]",
               "load the library and print its tree in view order N (default: viewOrder)",
               RunTree},
    CliCommand{"map", "NAME FOLDER", "map the folder FOLDER of this computer as \\NETWORK\\NAME",
               RunMap},
    CliCommand{"unmap", "NAME", "remove the share mapped as \\NETWORK\\NAME", RunUnmap},
    CliCommand{"prefs", "[set NAME VALUE]",
               "print every preference as name=value, or set one (checked, then saved)",
               RunPrefs},
};

}  // namespace

std::span<const CliCommand> CliCommands() { return kCommands; }
