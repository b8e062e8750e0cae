#include "preferences/preferences.h"

#include <optional>

#include "platform/network_share.h"
#include "platform/registry.h"
#include "platform/ui/message_box.h"
#include "text/messages.h"
#include "text/text_helpers.h"

PreferencesRecord Preferences;
bool IsPocketPC = false;

namespace {

constexpr std::u16string_view kProgramFilesDefault = u"\\Program Files\\";
constexpr std::u16string_view kMyDocumentsDefault = u"\\My Documents\\";
// This build stands in for a Pocket PC: the platform type it reports.
constexpr std::u16string_view kPlatformType = u"PocketPC";
// The Repeat dialog offers 1 to 25 repeats.
constexpr int32_t kMaxRepeatCount = 25;

std::u16string Joined(std::u16string_view a, std::u16string_view b) {
  std::u16string text(a);
  text += b;
  return text;
}

// The text values in the order they are read and written, with the width of each field.
struct TextValue {
  std::u16string_view name;
  std::u16string PreferencesRecord::*field;
  size_t width;
};

constexpr TextValue kTextValues[] = {
    {u"defaultPath", &PreferencesRecord::defaultPath, kPreferencePathWidth},
    {u"defaultHelpPath", &PreferencesRecord::defaultHelpPath, kPreferencePathWidth},
    {u"defaultSourcePath", &PreferencesRecord::defaultSourcePath, kPreferencePathWidth},
    {u"defaultPlaylistPath", &PreferencesRecord::defaultPlaylistPath, kPreferencePathWidth},
    {u"myDocuments", &PreferencesRecord::myDocuments, kProgramLocationWidth},
    {u"programFiles", &PreferencesRecord::programFiles, kProgramLocationWidth},
    {u"withMP3", &PreferencesRecord::withMP3, kProgramLocationWidth},
    {u"GSPlayer", &PreferencesRecord::GSPlayer, kProgramLocationWidth},
    {u"WinamPAQ", &PreferencesRecord::WinamPAQ, kProgramLocationWidth},
};

// A switch that is on by default is turned off only by a stored 0; one that is off by default
// is turned on only by a stored 1.
void TakeSwitch(const platform::RegistryKey& key, std::u16string_view name, bool& field) {
  std::optional<uint32_t> stored = key.ReadDword(name);
  if (!stored) return;
  field = field ? *stored != 0 : *stored == 1;
}

// A ranged integer: a stored value outside 0 to count - 1 keeps the default, so that it can
// never index a table or a menu.
void TakeRanged(const platform::RegistryKey& key, std::u16string_view name, int32_t count,
                int32_t& field) {
  std::optional<uint32_t> stored = key.ReadDword(name);
  if (stored && *stored < static_cast<uint32_t>(count)) field = static_cast<int32_t>(*stored);
}

void ReadStoredValues(const platform::RegistryKey& key) {
  for (const TextValue& value : kTextValues) {
    if (std::optional<std::u16string> text = key.ReadString(value.name)) {
      Preferences.*value.field = FitField(*text, value.width);
    }
  }
  TakeRanged(key, u"repeatCount", kMaxRepeatCount + 1, Preferences.repeatCount);
  TakeSwitch(key, u"rebuild", Preferences.rebuild);
  TakeRanged(key, u"viewOrder", kViewOrderCount, Preferences.viewOrder);
  TakeSwitch(key, u"lastLib", Preferences.lastLib);
  TakeSwitch(key, u"tags", Preferences.tags);
  TakeSwitch(key, u"showWarnings", Preferences.showWarnings);
  TakeSwitch(key, u"useAction", Preferences.useAction);
  TakeRanged(key, u"sortByDate", kSortByDateCount, Preferences.sortByDate);
  TakeSwitch(key, u"autoReturn", Preferences.autoReturn);
  TakeSwitch(key, u"repeat", Preferences.repeat);
  // Keys written before `hideHelpWarn` existed sort by track, whatever they hold.
  if (key.ReadDword(u"hideHelpWarn")) {
    TakeSwitch(key, u"hideHelpWarn", Preferences.hideHelpWarn);
  } else {
    Preferences.sortByDate = kSortByTrack;
  }
  TakeSwitch(key, u"hideRebuildMessage", Preferences.hideRebuildMessage);
  TakeSwitch(key, u"shuffle", Preferences.shuffle);
  TakeRanged(key, u"playlistType", kPlaylistTypeCount, Preferences.playlistType);
  if (IsPocketPC) {
    TakeSwitch(key, u"netPlaylists", Preferences.netPlaylists);
    TakeSwitch(key, u"netSongs", Preferences.netSongs);
  } else {
    Preferences.netPlaylists = false;
    Preferences.netSongs = false;
  }
}

void WriteValues(platform::RegistryKey& key) {
  for (const TextValue& value : kTextValues) key.WriteString(value.name, Preferences.*value.field);
  auto number = [&](std::u16string_view name, int32_t v) {
    key.WriteDword(name, static_cast<uint32_t>(v));
  };
  auto flag = [&](std::u16string_view name, bool on) { key.WriteDword(name, on ? 1 : 0); };
  number(u"repeatCount", Preferences.repeatCount);
  flag(u"rebuild", Preferences.rebuild);
  number(u"viewOrder", Preferences.viewOrder);
  flag(u"lastLib", Preferences.lastLib);
  flag(u"tags", Preferences.tags);
  flag(u"showWarnings", Preferences.showWarnings);
  flag(u"useAction", Preferences.useAction);
  flag(u"autoReturn", Preferences.autoReturn);
  number(u"sortByDate", Preferences.sortByDate);
  flag(u"repeat", Preferences.repeat);
  flag(u"hideHelpWarn", Preferences.hideHelpWarn);
  flag(u"hideRebuildMessage", Preferences.hideRebuildMessage);
  flag(u"shuffle", Preferences.shuffle);
  flag(u"netPlaylists", Preferences.netPlaylists);
  flag(u"netSongs", Preferences.netSongs);
  number(u"playlistType", Preferences.playlistType);
}

void EnsureRedirectorWhenNetworked() {
  if (Preferences.netSongs || Preferences.netPlaylists) EnsureNetworkRedirector();
}

}  // namespace

void DetectPlatform() {
  IsPocketPC = kPlatformType == u"PocketPC";
}

void ResetProgramLocations() {
  Preferences.myDocuments = std::u16string(kMyDocumentsDefault);
  Preferences.programFiles = std::u16string(kProgramFilesDefault);
  Preferences.withMP3 = Joined(kProgramFilesDefault, u"withMP3\\withMP3.exe");
  Preferences.GSPlayer = Joined(kProgramFilesDefault, u"GSPlayer2.exe");
  Preferences.WinamPAQ = Joined(kProgramFilesDefault, u"WinamPAQ.exe");
}

void ResetPreferences() {
  PreferencesRecord defaults;
  defaults.myDocuments = Preferences.myDocuments;
  defaults.programFiles = Preferences.programFiles;
  defaults.withMP3 = Preferences.withMP3;
  defaults.GSPlayer = Preferences.GSPlayer;
  defaults.WinamPAQ = Preferences.WinamPAQ;
  defaults.defaultPath = FitField(Joined(Preferences.myDocuments, u"Marrowtune.tsv"),
                                  kPreferencePathWidth);
  defaults.defaultHelpPath = FitField(
      Joined(Preferences.programFiles, u"Marrowtune\\Help\\marrowtune.htm"), kPreferencePathWidth);
  defaults.defaultSourcePath = u"\\";
  defaults.defaultPlaylistPath = u"\\";
  Preferences = std::move(defaults);
}

void LoadPreferences() {
  ResetProgramLocations();
  ResetPreferences();
  if (platform::RegistryKey key = platform::CreateRegistryKey(kPreferencesKey)) {
    ReadStoredValues(key);
    key.Close();
  }
  EnsureRedirectorWhenNetworked();
}

void SavePreferences() {
  if (platform::RegistryKey key = platform::CreateRegistryKey(kPreferencesKey)) {
    WriteValues(key);
    key.Close();
  }
  EnsureRedirectorWhenNetworked();
}

void EnsureNetworkRedirector() {
  if (!IsPocketPC) return;
  platform::RegistryKey key = platform::CreateRegistryKey(platform::kRedirectorKey);
  if (!key) return;
  if (key.ReadDword(platform::kRegisterFSRoot).value_or(0) != 0) return;
  int answer = ShowMessage(
      u"The registry needs to be updated to support networking.  Click OK and soft-reset the "
      u"PocketPC for the settings to take effect.",
      u"Registry Changes", platform::kMbIconWarning | platform::kMbOkCancel);
  if (answer == platform::kIdOk) key.WriteDword(platform::kRegisterFSRoot, 1);
  key.Close();
}
