#include <array>

#include "cli.h"

namespace {

const std::array kCommands = {
    CliCommand{"info", "",
               "print the device root, the registry file and the library database file", RunInfo},
    CliCommand{"rebuild", "",
               "rebuild the library from the song files on the device and save it", RunRebuild},
    CliCommand{"load", "", "load the library as start-up does (read its file or rebuild it)",
               RunLoad},
    CliCommand{"tree", "[--view N]",
               "load the library and print its tree in view order N (default: viewOrder)",
               RunTree},
};

}  // namespace

std::span<const CliCommand> CliCommands() { return kCommands; }
