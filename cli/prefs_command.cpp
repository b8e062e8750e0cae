// prefs: every preference as name=value, in the order the store writes them; prefs set: one
// preference changed as the program's dialogs and menus would change it, then saved.

#include <cstdio>
#include <string>

#include "cli.h"
#include "platform/code_page.h"
#include "platform/registry.h"
#include "preferences/preference_values.h"
#include "preferences/preferences.h"

namespace {

const CliCommand& PrefsCommand() {
  for (const CliCommand& command : CliCommands()) {
    if (command.name == "prefs") return command;
  }
  return CliCommands().front();
}

void PrintPreference(const PreferenceValue& value) {
  std::printf("%s=%s\n", platform::WideToNarrow(value.name).c_str(),
              platform::WideToNarrow(PreferenceText(value)).c_str());
}

int ListPreferences() {
  for (const PreferenceValue& value : PreferenceValues()) PrintPreference(value);
  return 0;
}

// Nothing is written unless the name and the value are both good.
int SetPreference(const std::string& name, const std::string& text) {
  const PreferenceValue* value = FindPreferenceValue(platform::NarrowToWide(name));
  if (value == nullptr) {
    std::fprintf(stderr, "marrowtune-cli prefs: there is no preference \"%s\" (see prefs)\n",
                 name.c_str());
    return 2;
  }
  std::string problem;
  std::optional<PreferenceSetting> setting =
      CheckPreferenceText(*value, platform::NarrowToWide(text), problem);
  if (!setting) {
    std::fprintf(stderr, "marrowtune-cli prefs: %s %s\n",
                 platform::WideToNarrow(value->name).c_str(), problem.c_str());
    return 2;
  }
  ApplyPreferenceSetting(*value, *setting);
  SavePreferences();
  PrintPreference(*value);
  return RegistrySavedStatus();
}

}  // namespace

int RunPrefs(CliContext& context) {
  const std::vector<std::string>& arguments = context.arguments;
  if (arguments.empty()) return ListPreferences();
  if (arguments.front() != "set") {
    return UsageError(PrefsCommand(), "takes no arguments, or set NAME VALUE");
  }
  if (arguments.size() != 3) return UsageError(PrefsCommand(), "set expects a name and a value");
  return SetPreference(arguments[1], arguments[2]);
}
