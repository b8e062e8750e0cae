/*
 * Describes each preference once, tying its name to a member of the record and to its limits, so
 * that callers can handle them all alike. A name is looked up first, then its text is checked into
 * a separate setting, and only the last step writes that setting to the shared `Preferences`. The
 * kind decides which of the three member pointers is set; the other two are null and must not be
 * used.
 */
#include "preferences/preference_values.h"

#include <array>

#include "text/text_helpers.h"

namespace {

using R = PreferencesRecord;

constexpr PreferenceValue Text(std::u16string_view name, std::u16string R::*field, size_t width) {
  return {name, PreferenceKind::Text, field, width, nullptr, nullptr, 0, 0};
}
// The range 0 to 1 lets CheckPreferenceText test a switch with the same comparison as a number.
constexpr PreferenceValue Switch(std::u16string_view name, bool R::*field) {
  return {name, PreferenceKind::Switch, nullptr, 0, field, nullptr, 0, 1};
}
constexpr PreferenceValue Number(std::u16string_view name, int32_t R::*field, int32_t low,
                                 int32_t high) {
  return {name, PreferenceKind::Number, nullptr, 0, nullptr, field, low, high};
}

// The Repeat dialog offers 1 to 25 repeats.
constexpr int32_t kFewestRepeats = 1;
constexpr int32_t kMostRepeats = 25;

// WriteValues in preferences.cpp goes through the whole table, but ReadStoredValues there takes
// only the texts from it. A new switch or number therefore needs its own reading line there too,
// or it is saved and never loaded.
constexpr std::array kValues = {
    Text(u"defaultPath", &R::defaultPath, kPreferencePathWidth),
    Text(u"defaultHelpPath", &R::defaultHelpPath, kPreferencePathWidth),
    Text(u"defaultSourcePath", &R::defaultSourcePath, kPreferencePathWidth),
    Text(u"defaultPlaylistPath", &R::defaultPlaylistPath, kPreferencePathWidth),
    Text(u"myDocuments", &R::myDocuments, kProgramLocationWidth),
    Text(u"programFiles", &R::programFiles, kProgramLocationWidth),
    Text(u"withMP3", &R::withMP3, kProgramLocationWidth),
    Text(u"GSPlayer", &R::GSPlayer, kProgramLocationWidth),
    Text(u"WinamPAQ", &R::WinamPAQ, kProgramLocationWidth),
    Number(u"repeatCount", &R::repeatCount, kFewestRepeats, kMostRepeats),
    Switch(u"rebuild", &R::rebuild),
    Number(u"viewOrder", &R::viewOrder, 0, kViewOrderCount - 1),
    Switch(u"lastLib", &R::lastLib),
    Switch(u"tags", &R::tags),
    Switch(u"showWarnings", &R::showWarnings),
    Switch(u"useAction", &R::useAction),
    Switch(u"autoReturn", &R::autoReturn),
    Number(u"sortByDate", &R::sortByDate, 0, kSortByDateCount - 1),
    Switch(u"repeat", &R::repeat),
    Switch(u"hideHelpWarn", &R::hideHelpWarn),
    Switch(u"hideRebuildMessage", &R::hideRebuildMessage),
    Switch(u"shuffle", &R::shuffle),
    Switch(u"netPlaylists", &R::netPlaylists),
    Switch(u"netSongs", &R::netSongs),
    Number(u"playlistType", &R::playlistType, 0, kPlaylistTypeCount - 1),
};

// Changes only A to Z; letters outside ASCII must match exactly.
char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c; }

bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// Compares member pointers and not names, so renaming a registry value does not affect it.
bool IsNetworkSwitch(const PreferenceValue& value) {
  return value.flag == &R::netSongs || value.flag == &R::netPlaylists;
}

// Decimal digits only; nullopt for anything else or a number beyond 32 bits.
std::optional<int64_t> DecimalValue(std::u16string_view text) {
  // Ten digits reach at most 9999999999, which fits in 64 bits; the caller's range check refuses
  // what is too large. Leading zeros count towards the ten.
  if (text.empty() || text.size() > 10) return std::nullopt;
  int64_t number = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    number = number * 10 + (c - u'0');
  }
  return number;
}

std::string Decimal(int64_t value) { return std::to_string(value); }

}  // namespace

std::span<const PreferenceValue> PreferenceValues() { return kValues; }

// The pointer leads into the constant table, so it stays valid and is not the caller's to free.
const PreferenceValue* FindPreferenceValue(std::u16string_view name) {
  for (const PreferenceValue& value : kValues) {
    if (SameName(value.name, name)) return &value;
  }
  return nullptr;
}

std::u16string PreferenceText(const PreferenceValue& value) {
  switch (value.kind) {
    case PreferenceKind::Text:
      return Preferences.*value.text;
    case PreferenceKind::Switch:
      return Preferences.*value.flag ? u"1" : u"0";
    case PreferenceKind::Number:
      break;
  }
  return DecimalText(Preferences.*value.number);
}

std::optional<PreferenceSetting> CheckPreferenceText(const PreferenceValue& value,
                                                     std::u16string_view text,
                                                     std::string& problem) {
  PreferenceSetting setting;
  if (value.kind == PreferenceKind::Text) {
    // The width includes the terminator: a width of 10 takes at most 9 characters.
    if (text.size() >= value.width) {
      problem = "is longer than " + Decimal(static_cast<int64_t>(value.width) - 1) + " characters";
      return std::nullopt;
    }
    for (char16_t c : text) {
      if (c < 0x20 || c == 0x7F) {
        problem = "holds a control character";
        return std::nullopt;
      }
    }
    // Only the library file has its ending changed; other paths are kept as typed.
    setting.text = value.text == &R::defaultPath ? ShownLibraryPath(text) : std::u16string(text);
    return setting;
  }
  std::optional<int64_t> number = DecimalValue(text);
  // A local copy, because the platform can lower it: away from a Pocket PC a network switch
  // accepts "0" and refuses "1".
  int32_t high = value.high;
  // Where the network cannot be used, the Preferences dialog's "Net" boxes are disabled.
  if (value.kind == PreferenceKind::Switch && IsNetworkSwitch(value) && !IsPocketPC) high = 0;
  if (!number || *number < value.low || *number > high) {
    if (value.kind == PreferenceKind::Number) {
      problem = "must be a whole number from " + Decimal(value.low) + " to " + Decimal(high);
    } else {
      // Only the network rule lowers a switch's limit to 0, so the limit tells which message fits.
      problem = high == 1 ? "must be 0 or 1" : "must be 0: the network cannot be used here";
    }
    return std::nullopt;
  }
  // Both fields are filled whatever the kind, and ApplyPreferenceSetting picks the one it needs.
  // The range check above makes the cast lossless.
  setting.flag = *number != 0;
  setting.number = static_cast<int32_t>(*number);
  return setting;
}

std::u16string ShownLibraryPath(std::u16string_view path) {
  std::u16string shown(path);
  if (shown.size() < 3) return shown;
  // A view into `shown`, so it has to be read before the replacement below changes that string.
  std::u16string_view last = std::u16string_view(shown).substr(shown.size() - 3);
  // No dot is required: "Music.XML" becomes "Music.tsv", and "myxml" becomes "mytsv".
  if (AsciiLower(last[0]) == u'x' && AsciiLower(last[1]) == u'm' && AsciiLower(last[2]) == u'l') {
    shown.replace(shown.size() - 3, 3, u"tsv");
  }
  return shown;
}

// Nothing is checked here, so the setting must come from CheckPreferenceText for the same `value`.
// One made for another kind would store an empty or zero field.
void ApplyPreferenceSetting(const PreferenceValue& value, const PreferenceSetting& setting) {
  switch (value.kind) {
    case PreferenceKind::Text:
      Preferences.*value.text = setting.text;
      return;
    case PreferenceKind::Switch:
      Preferences.*value.flag = setting.flag;
      return;
    case PreferenceKind::Number:
      Preferences.*value.number = setting.number;
      return;
  }
}
