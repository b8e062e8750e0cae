// Menu 102 and its menu bar, the string table, accelerator table 3 and the toolbar tooltips.

#include <array>

#include "platform/ui/ui_types.h"
#include "resources/player_types.h"
#include "resources/program_resources.h"

namespace {

using platform::kMfChecked;
using platform::kMfSeparator;
using platform::MenuItemTemplate;
using platform::PopupTemplate;

// The id 0 does not identify a separator, since the Player submenu item has it too. Tell them
// apart by kMfSeparator.
constexpr MenuItemTemplate Separator() { return {0, u"", kMfSeparator, nullptr}; }

// Type 0 is the preference's default, so its item starts checked.
constexpr auto kPlayerItems = [] {
  std::array<MenuItemTemplate, kPlaylistTypeCount> items{};
  for (size_t place = 0; place < items.size(); ++place) {
    // The place in the menu and the type are different numbers. Place 1 holds type 3, so the
    // second item is withMP3 with command 40055. Commands must be mapped back through the type
    // table, not through the item's position.
    const PlaylistTypeInfo& type = kPlaylistTypes[static_cast<size_t>(kPlayerMenuOrder[place])];
    // The test is on the type and not on the place, so the check mark stays with type 0 if the
    // menu is reordered.
    const uint32_t flags = kPlayerMenuOrder[place] == 0 ? kMfChecked : 0u;
    items[place] = {type.menuCommand, type.menuText, flags};
  }
  return items;
}();
constexpr PopupTemplate kPlayerMenu = {u"Player", kPlayerItems};

// The Player item opens kPlayerMenu and so carries no command of its own. The table stores that
// popup's address, which is why the popup is defined first.
constexpr MenuItemTemplate kFileItems[] = {
    {kCommandNewPlaylist, u"New Playlist"},
    {kCommandOpenPlaylist, u"Open Playlist"},
    {kCommandSavePlaylist, u"Save Playlist"},
    {kCommandSaveAs, u"Save As..."},
    Separator(),
    {0, u"Player", 0, &kPlayerMenu},
    Separator(),
    {kCommandRenamePlaylist, u"Rename Playlist"},
    Separator(),
    {kCommandPlaySelection, u"Play Selection"},
    {kCommandCopySelection, u"Copy Selection "},
    {kCommandDeleteSelection, u"Delete Selection"},
    {kCommandSelectAll, u"Select/Deselect All"},
    Separator(),
    {kCommandQuit, u"Quit"},
};

constexpr MenuItemTemplate kToolsItems[] = {
    {kCommandAbout, u"About"},
    {kCommandHelp, u"Help"},
    Separator(),
    {kCommandPreferences, u"Preferences"},
    {kCommandRebuildLibrary, u"Rebuild Library"},
    {kCommandMapNetwork, u"Map Network Connection"},
    Separator(),
    {kCommandStatistics, u"Statistics"},
    {kCommandViewFileData, u"View File Data"},
    Separator(),
    {kCommandRepeat, u"Repeat"},
    {kCommandShuffle, u"Shuffle"},
    Separator(),
    {kCommandFind, u"Find"},
};

// The command numbers do not rise with the position: 40044 is followed by 40048 and then 40045. Do
// not derive the order from an item's index.
constexpr MenuItemTemplate kViewOrderItems[] = {
    {40044, u"Genre-Artist-Album"},
    {40048, u"Genre-Album-Artist"},
    Separator(),
    {40045, u"Artist-Album"},
    {40049, u"Album-Artist"},
    Separator(),
    {40046, u"Album Title Only"},
    {40056, u"Artist Only"},
    Separator(),
    {40047, u"Directory-Filename"},
};

// The order matters, because the last field of kMenuBarButtons picks a popup by index: 0 for File,
// 1 for Tools and 2 for the view orders. Inserting one in the middle would make the later buttons
// open the wrong menu.
constexpr PopupTemplate kMainPopups[] = {
    {u"File", kFileItems},
    {u"Tools", kToolsItems},
    {u"", kViewOrderItems},
};

constexpr platform::MenuTemplate kMenus[] = {{kMenuMain, kMainPopups}};

using platform::kNoImage;
using platform::kTbAutoSize;
using platform::kTbButton;
using platform::kTbDropDown;

// A button shows either a string, with kNoImage, or an image from 0 to 6 with string 0. Those
// without a popup have -1 in the last field, as 0 would mean the File menu.
constexpr platform::MenuBarButtonTemplate kMenuBarButtons[] = {
    {kFileMenuButton, kNoImage, kTbDropDown | kTbAutoSize, kStringFileMenu, 0},
    {kToolsMenuButton, kNoImage, kTbDropDown | kTbAutoSize, kStringToolsMenu, 1},
    {kViewOrderMenuButton, 0, kTbDropDown, 0, 2},
    {kToolbarFourth, 1, kTbButton, 0, -1},
    {kToolbarFifth, 2, kTbButton, 0, -1},
    {kToolbarSixth, 3, kTbAutoSize, 0, -1},
    {kToolbarSeventh, 4, kTbAutoSize, 0, -1},
    {kToolbarEighth, 5, kTbAutoSize, 0, -1},
    {kToolbarNinth, 6, kTbAutoSize, 0, -1},
};

constexpr platform::MenuBarTemplate kMenuBars[] = {{kMenuMain, kMenuMain, kMenuBarButtons}};

// The tab captions take consecutive ids from kStringFirstTabCaption, so a tab's caption is found
// by adding its index. Keep the ids without gaps, in tab order.
constexpr platform::StringTemplate kStrings[] = {
    {kStringToolsMenu, u"Tools"},
    {kStringFileMenu, u"File"},
    {kStringFirstTabCaption, u"Song Library"},
    {kStringFirstTabCaption + 1, u"  Playlists  "},
    {kStringFirstTabCaption + 2, u"Song List"},
};

constexpr uint32_t kCtrl = platform::kModControl;

// Letters are given as capitals, as Win32 key codes are, and Shift is a separate flag. Save and
// Save As share 'S' and differ just by that flag, so matching has to compare the modifiers
// exactly.
constexpr platform::AcceleratorEntry kMainAccelerators[] = {
    {'A', kCtrl, kCommandAbout},
    // The desktop's usual keys for the menus' commands (the menus show them beside the items).
    {'Q', kCtrl, kCommandQuit},
    {'F', kCtrl, kCommandFind},
    {'O', kCtrl, kCommandOpenPlaylist},
    {'S', kCtrl, kCommandSavePlaylist},
    {'S', kCtrl | platform::kModShift, kCommandSaveAs},
    {'N', kCtrl, kCommandNewPlaylist},
    {platform::kKeyF5, 0, kCommandRebuildLibrary},
    {platform::kKeyF1, 0, kCommandHelp},
    {platform::kKeyDelete, 0, kCommandDeleteSelection},
};

constexpr platform::AcceleratorTemplate kAccelerators[] = {
    {kAcceleratorsMain, kMainAccelerators}};

// Tips are matched by position, so an empty entry keeps its slot and must not be removed. The
// three tables have nine entries, as many as kMenuBarButtons. The same slot can differ by page:
// index 5 is Play Selection here but Save Playlist in kSongListTips.
constexpr std::u16string_view kLibraryTips[] = {
    u"", u"", u"Show/Hide Genre", u"Edit Song File Tags", u"Find",
    u"Play Selection", u"Copy Selection", u"Delete Selection", u"N/A"};
constexpr std::u16string_view kPlaylistsTips[] = {
    u"", u"", u"", u"Rename Playlist", u"View Playlist Contents",
    u"Play Selection", u"Copy Selection", u"Delete Selection", u"Select/Deselect All"};
constexpr std::u16string_view kSongListTips[] = {
    u"", u"", u"", u"Move Selection Up", u"Move Selection Down",
    u"Save Playlist", u"Play Selection", u"Delete Selection", u"Select/Deselect All"};

}  // namespace

std::span<const platform::MenuTemplate> ProgramMenus() { return kMenus; }
std::span<const platform::MenuBarTemplate> ProgramMenuBars() { return kMenuBars; }
std::span<const platform::StringTemplate> ProgramStrings() { return kStrings; }
std::span<const platform::AcceleratorTemplate> ProgramAccelerators() { return kAccelerators; }

// The toolbar's bitmap stands for the page being shown. Any other bitmap gives an empty span, so
// check the size before indexing it.
std::span<const std::u16string_view> ToolbarTooltips(int bitmap) {
  switch (bitmap) {
    case kBitmapToolbarLibrary: return kLibraryTips;
    case kBitmapToolbarPlaylists: return kPlaylistsTips;
    case kBitmapToolbarSongList: return kSongListTips;
    default: return {};
  }
}
