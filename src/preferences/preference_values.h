#pragma once
// Every preference by its registry value name, in the order the store writes them, with what
// the program's dialogs and menus let it hold: text of a field's width, a switch, or a number
// within a range. The command line lists and sets preferences through this table.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "preferences/preferences.h"

enum class PreferenceKind : uint8_t { Text, Switch, Number };

struct PreferenceValue {
  std::u16string_view name;
  PreferenceKind kind = PreferenceKind::Text;
  std::u16string PreferencesRecord::*text = nullptr;  // Text
  size_t width = 0;                                   // Text: terminator included
  bool PreferencesRecord::*flag = nullptr;            // Switch
  int32_t PreferencesRecord::*number = nullptr;       // Number
  int32_t low = 0;                                    // Number: the range the program offers
  int32_t high = 0;
};

// The table, in the order SavePreferences writes the values.
std::span<const PreferenceValue> PreferenceValues();
// The value of that name, compared without regard to case as the registry does; nullptr when
// there is none.
const PreferenceValue* FindPreferenceValue(std::u16string_view name);

// The value held in `Preferences`, as text: a text as it is, a switch as 0 or 1, a number in
// decimal.
std::u16string PreferenceText(const PreferenceValue& value);

// The value `text` as the program's own controls would set it: a text no longer than its
// field and without control characters (a library file ending in "xml" ends in "tsv", as the
// Preferences dialog shows and stores it); a switch 0 or 1 (the network switches only 0 where
// they cannot be used); a number in decimal within its range. The value to store, or nullopt
// with `problem` saying why not; `Preferences` is not touched.
struct PreferenceSetting {
  std::u16string text;
  bool flag = false;
  int32_t number = 0;
};
std::optional<PreferenceSetting> CheckPreferenceText(const PreferenceValue& value,
                                                     std::u16string_view text,
                                                     std::string& problem);
// The library file as the Preferences dialog shows it, and so stores it: a name ending in
// "xml" (in any case) ends in "tsv".
std::u16string ShownLibraryPath(std::u16string_view path);

// Puts a checked setting into `Preferences`.
void ApplyPreferenceSetting(const PreferenceValue& value, const PreferenceSetting& setting);
