/*
 * Keeps the program's preferences in one shared record and moves them between memory and the
 * registry. Loading fills in the defaults first and then lays the accepted stored values over
 * them, so a missing or refused value leaves its default. The program locations must be set before
 * the other defaults, whose paths are built from them, and the platform must be detected before
 * loading, since it decides whether the network switches are read. Loading and saving both end by
 * checking the system's network setting if a network switch is on.
 */
#include "preferences/preferences.h"

#include <optional>

#include "platform/network_share.h"
#include "preferences/preference_values.h"
#include "platform/registry.h"
#include "platform/ui/message_box.h"
#include "text/messages.h"
#include "text/text_helpers.h"

PreferencesRecord Preferences;
// False until DetectPlatform runs; loading before that would turn both network switches off.
bool IsPocketPC = false;

namespace {

// This and the next path end in a backslash because Joined puts nothing between its parts.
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

// A switch that is on by default is turned off only by a stored 0; one that is off by default
// is turned on only by a stored 1.
void TakeSwitch(const platform::RegistryKey& key, std::u16string_view name, bool& field) {
  std::optional<uint32_t> stored = key.ReadDword(name);
  if (!stored) return;
  // `field` must still hold its default here, as that picks the rule. A stored 5 leaves a switch
  // on that is on by default, and leaves one off that is off by default.
  field = field ? *stored != 0 : *stored == 1;
}

// A ranged integer: a stored value outside 0 to count - 1 keeps the default, so that it can
// never index a table or a menu.
void TakeRanged(const platform::RegistryKey& key, std::u16string_view name, int32_t count,
                int32_t& field) {
  std::optional<uint32_t> stored = key.ReadDword(name);
  // Compared unsigned, so a stored 0xFFFFFFFF is refused as too large and never becomes -1.
  if (stored && *stored < static_cast<uint32_t>(count)) field = static_cast<int32_t>(*stored);
}

void ReadStoredValues(const platform::RegistryKey& key) {
  for (const PreferenceValue& value : PreferenceValues()) {
    if (value.kind != PreferenceKind::Text) continue;
    if (std::optional<std::u16string> text = key.ReadString(value.name)) {
      Preferences.*value.text = FitField(*text, value.width);
    }
  }
  // The count is one more than the highest value taken, so 26 lets 25 through.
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
    // Has to come after sortByDate is read above, since it overrides that value.
    Preferences.sortByDate = kSortByTrack;
  }
  TakeSwitch(key, u"hideRebuildMessage", Preferences.hideRebuildMessage);
  TakeSwitch(key, u"shuffle", Preferences.shuffle);
  TakeRanged(key, u"playlistType", kPlaylistTypeCount, Preferences.playlistType);
  if (IsPocketPC) {
    TakeSwitch(key, u"netPlaylists", Preferences.netPlaylists);
    TakeSwitch(key, u"netSongs", Preferences.netSongs);
  } else {
    // Forced off whatever the key holds, and the next save writes them as 0.
    Preferences.netPlaylists = false;
    Preferences.netSongs = false;
  }
}

// Texts as strings, switches as 0 or 1, numbers as stored, in the table's order.
void WriteValues(platform::RegistryKey& key) {
  // The table includes hideHelpWarn, so after one save the stored sortByDate counts at the next
  // load.
  for (const PreferenceValue& value : PreferenceValues()) {
    switch (value.kind) {
      case PreferenceKind::Text:
        key.WriteString(value.name, Preferences.*value.text);
        break;
      case PreferenceKind::Switch:
        key.WriteDword(value.name, Preferences.*value.flag ? 1 : 0);
        break;
      case PreferenceKind::Number:
        key.WriteDword(value.name, static_cast<uint32_t>(Preferences.*value.number));
        break;
    }
  }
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
  // Built apart from `Preferences`, which is still read below for the paths and replaced only at
  // the end. The five program locations are carried over, so a reset keeps them; the rest returns
  // to the record's initial values or the paths set here.
  PreferencesRecord defaults;
  defaults.myDocuments = Preferences.myDocuments;
  defaults.programFiles = Preferences.programFiles;
  defaults.withMP3 = Preferences.withMP3;
  defaults.GSPlayer = Preferences.GSPlayer;
  defaults.WinamPAQ = Preferences.WinamPAQ;
  // With the default location this gives "\My Documents\Marrowtune.tsv".
  defaults.defaultPath = FitField(Joined(Preferences.myDocuments, u"Marrowtune.tsv"),
                                  kPreferencePathWidth);
  defaults.defaultHelpPath = FitField(
      Joined(Preferences.programFiles, u"Marrowtune\\Help\\marrowtune.htm"), kPreferencePathWidth);
  // Filled by count: GCC 12 warns falsely (-Wrestrict) on assigning the one-letter literal.
  defaults.defaultSourcePath.assign(1, u'\\');
  defaults.defaultPlaylistPath.assign(1, u'\\');
  Preferences = std::move(defaults);
}

void LoadPreferences() {
  ResetProgramLocations();
  ResetPreferences();
  // If the key cannot be had, the defaults set above remain in force.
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
  // Checked here as well, because a network switch may have been turned on since loading.
  EnsureRedirectorWhenNetworked();
}

void EnsureNetworkRedirector() {
  if (!IsPocketPC) return;
  platform::RegistryKey key = platform::CreateRegistryKey(platform::kRedirectorKey);
  if (!key) return;
  // A missing value counts as 0 and leads to the question; any other number means the setting is
  // already made and nothing is asked.
  if (key.ReadDword(platform::kRegisterFSRoot).value_or(0) != 0) return;
  int answer = ShowMessage(
      u"The registry needs to be updated to support networking.  Click OK and soft-reset the "
      u"PocketPC for the settings to take effect.",
      u"Registry Changes", platform::kMbIconWarning | platform::kMbOkCancel);
  // Cancel writes nothing, so the question returns at the next load or save while a network switch
  // is on.
  if (answer == platform::kIdOk) key.WriteDword(platform::kRegisterFSRoot, 1);
  key.Close();
}
