#pragma once
// The preferences record, its defaults, and its store in the registry key
// "HKEY_LOCAL_MACHINE\Software\Vorn\Marrowtune". Fields are named by their registry values.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "resources/player_types.h"

inline constexpr std::u16string_view kPreferencesKey =
    u"HKEY_LOCAL_MACHINE\\Software\\Vorn\\Marrowtune";

// Widths of the text fields, terminator included.
inline constexpr size_t kPreferencePathWidth = 512;      // at most 511 characters
inline constexpr size_t kProgramLocationWidth = 260;     // at most 259 characters

// Number of choices of the ranged integers (valid values are 0 to count - 1). The library
// tree's view orders are numbered 0 to kViewOrderCount - 1; kPlaylistTypeCount comes with
// the player types' table.
inline constexpr int32_t kViewOrderCount = 7;
inline constexpr int32_t kSortByDateCount = 4;

// `sortByDate` values.
inline constexpr int32_t kSortAlpha = 1;
inline constexpr int32_t kSortByFile = 2;
inline constexpr int32_t kSortByTrack = 3;

// A default-constructed record holds the defaults.
struct PreferencesRecord {
  std::u16string defaultPath = u"\\My Documents\\Marrowtune.tsv";  // library database file
  std::u16string defaultHelpPath = u"\\Program Files\\Marrowtune\\Help\\marrowtune.htm";
  std::u16string defaultSourcePath = u"\\";    // folder the song scan walks
  std::u16string defaultPlaylistPath = u"\\";  // folder the playlist search walks
  std::u16string myDocuments = u"\\My Documents\\";     // with trailing backslash
  std::u16string programFiles = u"\\Program Files\\";   // with trailing backslash
  std::u16string withMP3 = u"\\Program Files\\withMP3\\withMP3.exe";
  std::u16string GSPlayer = u"\\Program Files\\GSPlayer2.exe";
  std::u16string WinamPAQ = u"\\Program Files\\WinamPAQ.exe";
  int32_t repeatCount = 0;
  bool rebuild = true;
  int32_t viewOrder = 2;     // 0 to 6
  bool lastLib = false;
  bool tags = true;
  bool showWarnings = true;
  bool useAction = true;
  bool autoReturn = false;
  int32_t sortByDate = kSortByTrack;  // 0 to 3
  bool repeat = false;
  bool hideHelpWarn = false;
  bool hideRebuildMessage = false;
  bool shuffle = false;
  bool netPlaylists = false;
  bool netSongs = false;
  int32_t playlistType = 0;  // 0 to 6
};

// The preferences of this run.
extern PreferencesRecord Preferences;
// True when the platform reports the type "PocketPC" (set by DetectPlatform).
extern bool IsPocketPC;

// Sets IsPocketPC from the platform type.
void DetectPlatform();
// The documents and programs folders and the three player paths back to their defaults.
void ResetProgramLocations();
// Every other field to its default (the derived paths from the current folders).
void ResetPreferences();
// Defaults, then the stored values taken over; asks for the network redirector when a network
// switch is on.
void LoadPreferences();
// Writes every field to the store; asks for the network redirector when a network switch is on.
void SavePreferences();
// On a Pocket PC, makes sure "RegisterFSRoot" is set, asking the user first.
void EnsureNetworkRedirector();
