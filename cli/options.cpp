/*
 * Argument helpers shared by the commands. Options and flags are erased from the vector as they
 * are taken, so a command takes them first and treats what is left as file names or as unexpected.
 * A failing helper only returns false; UsageError turns a problem text into the stderr message and
 * exit status 2.
 */
#include <algorithm>
#include <optional>
#include <string>

#include "cli.h"
#include "platform/host_paths.h"

bool TakeOptionValue(std::vector<std::string>& arguments, std::string_view name,
                     std::string& value) {
  for (auto it = arguments.begin(); it != arguments.end(); ++it) {
    // A name in last place has no value and stays in the vector, where RunPlay and ParseSave then
    // refuse it.
    if (*it == name && it + 1 != arguments.end()) {
      value = *(it + 1);
      arguments.erase(it, it + 2);
      return true;
    }
    // "--player=2" gives "2" and "--player=" an empty value; "--players" does not match.
    if (it->size() > name.size() && it->starts_with(name) && (*it)[name.size()] == '=') {
      value = it->substr(name.size() + 1);
      arguments.erase(it);
      return true;
    }
  }
  return false;
}

bool TakeFlag(std::vector<std::string>& arguments, std::string_view name) {
  auto it = std::find(arguments.begin(), arguments.end(), name);
  if (it == arguments.end()) return false;
  arguments.erase(it);
  return true;
}

bool DevicePathArgument(std::string_view argument, std::u16string& path, std::string& problem) {
  std::optional<std::u16string> device = platform::DevicePathForArgument(argument);
  if (!device) {
    problem = std::string(argument) + " is not on the device (" + platform::DeviceWhereabouts() +
              ")";
    return false;
  }
  path = std::move(*device);
  return true;
}

int UsageError(const CliCommand& command, std::string_view problem) {
  std::fprintf(stderr, "marrowtune-cli %.*s: %.*s\nusage: marrowtune-cli %.*s %.*s\n",
               int(command.name.size()), command.name.data(), int(problem.size()), problem.data(),
               int(command.name.size()), command.name.data(), int(command.usage.size()),
               command.usage.data());
  return 2;
}
