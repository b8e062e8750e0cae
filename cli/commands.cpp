#include <array>

#include "cli.h"

namespace {

const std::array kCommands = {
    CliCommand{"info", "",
               "print the device root, the registry file and the library database file", RunInfo},
};

}  // namespace

std::span<const CliCommand> CliCommands() { return kCommands; }
