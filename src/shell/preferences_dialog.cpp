#include "shell/preferences_dialog.h"

#include <array>
#include <optional>

#include "filedialog/file_browser.h"
#include "library/tables.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_model.h"
#include "preferences/preference_values.h"
#include "preferences/preferences.h"
#include "resources/resource_ids.h"
#include "shell/advanced_preferences_dialog.h"
#include "text/device_paths.h"
#include "text/messages.h"
#include "text/text_helpers.h"

namespace {

using platform::WindowHandle;

constexpr int kOkButton = 1005;
constexpr int kCancelButton = 1006;
constexpr int kDefaultsButton = 1102;
constexpr int kAdvancedButton = 1143;
constexpr int kAdvancedLabel = 1153;
constexpr int kTagsBox = 1048;
constexpr int kNetSongsBox = 1113;
constexpr int kNetPlaylistsBox = 1114;

// Pairs a check box with the preference it edits through a member pointer. FillControls and
// TakeControls walk the same table, so showing and storing can't disagree about which box belongs
// to which field.
struct SwitchBox {
  int id;
  bool PreferencesRecord::*field;
};
constexpr std::array<SwitchBox, 6> kSwitchBoxes{{
    {1061, &PreferencesRecord::showWarnings},
    {kTagsBox, &PreferencesRecord::tags},
    {1046, &PreferencesRecord::rebuild},
    {1047, &PreferencesRecord::lastLib},
    {1011, &PreferencesRecord::useAction},
    {1139, &PreferencesRecord::autoReturn},
}};

// The "Sort Songs by" buttons, in `sortByDate` order: Date, Alpha, File, Trk.
constexpr std::array<int, kSortByDateCount> kSortButtons{1111, 1015, 1119, 1014};

// One location row: its bold label, the text showing the path, and its "Change" button.
struct LocationRow {
  int label;
  int text;
  int change;
};
// The rows have names of their own besides their place in the array because HandleCommand needs
// their constexpr `change` ids as case labels.
constexpr LocationRow kLibraryRow{1081, 1057, 1059};
constexpr LocationRow kHelpRow{1100, 1099, 1098};
constexpr LocationRow kSourceRow{1106, 1105, 1104};
constexpr LocationRow kPlaylistRow{1109, 3, 1107};
constexpr std::array<LocationRow, 4> kLocationRows{kLibraryRow, kHelpRow, kSourceRow, kPlaylistRow};

constexpr std::u16string_view kTakesEffectLater =
    u"This setting will not take effect until application is restarted or the Library is "
    u"rebuilt.";

WindowHandle Item(WindowHandle dialog, int id) { return platform::DialogItem(dialog, id); }

// A message over the dialog, which is disabled while it is up.
int AskOver(WindowHandle dialog, std::u16string_view text, std::u16string_view caption,
            uint32_t style) {
  platform::EnableWindow(dialog, false);
  int answer = ShowMessage(text, caption, style);
  platform::EnableWindow(dialog, true);
  return answer;
}

void ShowLaterNote(WindowHandle dialog, std::u16string_view caption) {
  AskOver(dialog, kTakesEffectLater, caption, platform::kMbIconWarning);
}

void SetFonts(WindowHandle dialog) {
  for (const LocationRow& row : kLocationRows) {
    platform::SetFont(Item(dialog, row.label), platform::FontRole::Title);
    platform::SetFont(Item(dialog, row.change), platform::FontRole::Normal);
  }
  platform::SetFont(Item(dialog, kAdvancedLabel), platform::FontRole::Normal);
}

// Sets every button, not just the chosen one, so the old mark goes away: value 2 checks 1119 and
// clears the others. A value outside the table clears them all, which CheckedSortOrder would read
// back as 0.
void CheckSortButton(WindowHandle dialog, int32_t sortByDate) {
  for (int32_t value = 0; value < kSortByDateCount; ++value) {
    platform::CheckButton(Item(dialog, kSortButtons[value]), value == sortByDate);
  }
}

// Overwrites the controls from the global record, so any edit not yet taken by OK is lost when
// this runs again after Init.
void FillControls(WindowHandle dialog) {
  const PreferencesRecord& p = Preferences;
  for (const SwitchBox& box : kSwitchBoxes) {
    platform::CheckButton(Item(dialog, box.id), p.*box.field);
  }
  CheckSortButton(dialog, p.sortByDate);
  if (IsPocketPC) {
    platform::CheckButton(Item(dialog, kNetSongsBox), p.netSongs);
    platform::CheckButton(Item(dialog, kNetPlaylistsBox), p.netPlaylists);
  } else {
    platform::EnableWindow(Item(dialog, kNetSongsBox), false);
    platform::EnableWindow(Item(dialog, kNetPlaylistsBox), false);
  }
  platform::SetItemText(dialog, kLibraryRow.text, ShownLibraryPath(p.defaultPath));
  platform::SetItemText(dialog, kHelpRow.text, p.defaultHelpPath);
  platform::SetItemText(dialog, kSourceRow.text, p.defaultSourcePath);
  platform::SetItemText(dialog, kPlaylistRow.text, p.defaultPlaylistPath);
}

// Each path that TakeControls stores comes through here, so it has been fitted to
// kPreferencePathWidth before it is compared or assigned.
std::u16string ShownText(WindowHandle dialog, int id) {
  return FitField(platform::ItemText(dialog, id), kPreferencePathWidth);
}

// The folder part of a path (its file name taken off), "\" when it names no folder.
std::u16string FolderOf(std::u16string_view path) {
  std::u16string_view folder = PathFolder(path);
  return folder.empty() ? std::u16string(u"\\") : std::u16string(folder);
}

// Opens the file browser with `kind` over the current page, the main window kept disabled
// around it; the chosen path, or nullopt.
std::optional<std::u16string> BrowseFromDialog(BrowseRequest kind, std::u16string_view folder,
                                               std::u16string_view initialName = {}) {
  std::optional<std::u16string> chosen =
      BrowseFor(kind, folder, initialName, {}, platform::CurrentPage());
  // Set again after the browser, whatever state it left the main window in, because the page is
  // still up and only Finish may let the main window take input.
  platform::EnableWindow(platform::MainWindow(), false);
  return chosen;
}

// A file location (library, help) chosen anew: starting in the folder of `path`, with its
// file name in the name field.
void ChangeFileLocation(WindowHandle dialog, BrowseRequest kind, std::u16string_view path,
                        int text) {
  std::u16string_view name = PathFileName(path);
  if (std::optional<std::u16string> chosen = BrowseFromDialog(kind, FolderOf(path), name)) {
    platform::SetItemText(dialog, text, *chosen);
  }
}

// A folder (songs, playlists) chosen anew, followed by the note that it acts later.
void ChangeFolder(WindowHandle dialog, BrowseRequest kind, std::u16string_view folder, int text,
                  std::u16string_view noteCaption) {
  std::optional<std::u16string> chosen = BrowseFromDialog(kind, folder);
  // Without a choice nothing has changed, so the note about when it takes effect is left out too.
  if (!chosen) return;
  platform::SetItemText(dialog, text, *chosen);
  ShowLaterNote(dialog, noteCaption);
}

void ResetToDefaults(WindowHandle dialog) {
  int answer =
      AskOver(dialog, u"This option will reset all preferences to their initial default values.",
              u"Warning", platform::kMbIconWarning | platform::kMbOkCancel);
  if (answer == platform::kIdOk) ResetPreferences();
  // Runs for either answer, so the controls return to what the record holds even when the reset
  // was declined.
  FillControls(dialog);
}

// The page is switched off by hand around the nested dialog, as AskOver does around a message, and
// must be enabled again on return or it would take no more input.
void OpenAdvancedPreferences(WindowHandle dialog) {
  platform::EnableWindow(dialog, false);
  RunAdvancedPreferencesDialog(dialog);
  platform::EnableWindow(dialog, true);
}

// Looks from the last button down and never asks button 0, which is the fallback. With none
// checked the result is 0; if several were checked, the highest index would win.
int32_t CheckedSortOrder(WindowHandle dialog) {
  for (int32_t value = kSortByDateCount - 1; value > 0; --value) {
    if (platform::IsButtonChecked(Item(dialog, kSortButtons[value]))) return value;
  }
  return 0;
}

// Changes the record in memory only, so SavePreferences has to follow for the values to last.
void TakeControls(WindowHandle dialog) {
  PreferencesRecord& p = Preferences;
  for (const SwitchBox& box : kSwitchBoxes) {
    p.*box.field = platform::IsButtonChecked(Item(dialog, box.id));
  }
  p.sortByDate = CheckedSortOrder(dialog);
  p.netSongs = platform::IsButtonChecked(Item(dialog, kNetSongsBox));
  p.netPlaylists = platform::IsButtonChecked(Item(dialog, kNetPlaylistsBox));
  std::u16string library = ShownText(dialog, kLibraryRow.text);
  // Compared before the old path is overwritten, since the difference is what marks the library as
  // changed. An equal path leaves LibraryChanged alone and never clears it, as another change may
  // have set it.
  if (library != p.defaultPath) {
    p.defaultPath = library;
    // Offered for saving at exit, under the new name.
    LibraryChanged = true;
  }
  p.defaultHelpPath = ShownText(dialog, kHelpRow.text);
  p.defaultSourcePath = ShownText(dialog, kSourceRow.text);
  p.defaultPlaylistPath = ShownText(dialog, kPlaylistRow.text);
}

// Undoes the disabling done at Init. OK, Cancel and Close all leave through here; an exit that
// skipped it would leave the main window unable to take input.
void Finish(WindowHandle dialog) {
  platform::EnableWindow(platform::MainWindow(), true);
  platform::EndDialog(dialog, 0);
}

// Finds the index of the pressed button: id 1119 sits at index 2, so 2 is shown as the order and
// the note follows, even if that button was already checked. The preference itself waits for
// TakeControls. An id that isn't a sort button gives false, which leaves the command unhandled.
bool HandleSortButton(WindowHandle dialog, int id) {
  for (int32_t value = 0; value < kSortByDateCount; ++value) {
    if (kSortButtons[value] != id) continue;
    CheckSortButton(dialog, value);
    ShowLaterNote(dialog, u"Sort Order Change");
    return true;
  }
  return false;
}

bool HandleCommand(WindowHandle dialog, int id) {
  const PreferencesRecord& p = Preferences;
  switch (id) {
    case kTagsBox:
      // The caution belongs to switching the option on; clearing the box passes without a message.
      // The answer isn't used, so the box stays checked afterwards.
      if (platform::IsButtonChecked(Item(dialog, kTagsBox))) {
        AskOver(dialog,
                u"Selecting this option allows Marrowtune to modify the actual song files.  In an "
                u"error condition, this could cause them to become unplayable, and should only be "
                u"used on copies of the files.",
                u"Caution!!", platform::kMbIconWarning);
      }
      return true;
    case kNetSongsBox:
    case kNetPlaylistsBox:
      ShowLaterNote(dialog, u"Network Access");
      return true;
    // Starts from the path shown, so a second change before OK begins where the first one ended.
    // The other three rows start from the stored preference, which a new choice here doesn't touch
    // until OK.
    case kLibraryRow.change:
      ChangeFileLocation(dialog, BrowseRequest::SelectLibraryLocation,
                         platform::ItemText(dialog, kLibraryRow.text), kLibraryRow.text);
      return true;
    case kHelpRow.change:
      ChangeFileLocation(dialog, BrowseRequest::HelpFileLocation, p.defaultHelpPath, kHelpRow.text);
      return true;
    case kSourceRow.change:
      ChangeFolder(dialog, BrowseRequest::SourceMusicFiles, p.defaultSourcePath, kSourceRow.text,
                   u"Music File Location");
      return true;
    case kPlaylistRow.change:
      ChangeFolder(dialog, BrowseRequest::SourcePlaylistFiles, p.defaultPlaylistPath,
                   kPlaylistRow.text, u"Playlist File Location");
      return true;
    case kDefaultsButton:
      ResetToDefaults(dialog);
      return true;
    case kAdvancedButton:
    case kAdvancedLabel:
      OpenAdvancedPreferences(dialog);
      return true;
    case kOkButton:
    case platform::kIdOk:
      // The order matters: the controls must be read while the dialog still exists, and the record
      // must be filled before it is saved.
      TakeControls(dialog);
      SavePreferences();
      Finish(dialog);
      return true;
    case kCancelButton:
    case platform::kIdCancel:
      // TakeControls is skipped, so edits still in the controls vanish with the dialog.
      Finish(dialog);
      return true;
    default:
      // The sort buttons' ids are in an array and not in case labels, so they are looked up once
      // no label has matched.
      return HandleSortButton(dialog, id);
  }
}

bool PreferencesProc(WindowHandle dialog, const platform::Message& message) {
  switch (message.kind) {
    case platform::MessageKind::Init:
      platform::InitShellDialog(
          dialog, platform::kDsFullScreen | platform::kDsSipDown | platform::kDsDoneButton);
      SetFonts(dialog);
      // Paired with the enabling in Finish.
      platform::EnableWindow(platform::MainWindow(), false);
      FillControls(dialog);
      return true;
    case platform::MessageKind::Command:
      return HandleCommand(dialog, message.id);
    case platform::MessageKind::Close:
      Finish(dialog);
      return true;
    default:
      return false;
  }
}

}  // namespace

int RunPreferencesDialog() {
  platform::RunModalDialog(kPreferencesDialog, platform::CurrentPage(), PreferencesProc);
  return 0;
}
