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

constexpr MenuItemTemplate Separator() { return {0, u"", kMfSeparator, nullptr}; }

// Type 0 is the preference's default, so its item starts checked.
constexpr auto kPlayerItems = [] {
  std::array<MenuItemTemplate, kPlaylistTypeCount> items{};
  for (size_t place = 0; place < items.size(); ++place) {
    const PlaylistTypeInfo& type = kPlaylistTypes[static_cast<size_t>(kPlayerMenuOrder[place])];
    const uint32_t flags = kPlayerMenuOrder[place] == 0 ? kMfChecked : 0u;
    items[place] = {type.menuCommand, type.menuText, flags};
  }
  return items;
}();
constexpr PopupTemplate kPlayerMenu = {u"Player", kPlayerItems};

constexpr MenuItemTemplate kFileItems[] = {
    {40018, u"New Playlist"},
    {40019, u"Open Playlist"},
    {40023, u"Save Playlist"},
    {40020, u"Save As..."},
    Separator(),
    {0, u"Player", 0, &kPlayerMenu},
    Separator(),
    {40038, u"Rename Playlist"},
    Separator(),
    {40022, u"Play Selection"},
    {40035, u"Copy Selection "},
    {40036, u"Delete Selection"},
    {40037, u"Select/Deselect All"},
    Separator(),
    {40007, u"Quit"},
};

constexpr MenuItemTemplate kToolsItems[] = {
    {40003, u"About"},
    {40034, u"Help"},
    Separator(),
    {40032, u"Preferences"},
    {40024, u"Rebuild Library"},
    {40043, u"Map Network Connection"},
    Separator(),
    {40031, u"Statistics"},
    {40033, u"View File Data"},
    Separator(),
    {40050, u"Repeat"},
    {40051, u"Shuffle"},
    Separator(),
    {40042, u"Find"},
};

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

constexpr platform::MenuBarButtonTemplate kMenuBarButtons[] = {
    {40001, kNoImage, kTbDropDown | kTbAutoSize, 40004, 0},
    {40009, kNoImage, kTbDropDown | kTbAutoSize, 104, 1},
    {40039, 0, kTbDropDown, 0, 2},
    {40040, 1, kTbButton, 0, -1},
    {40041, 2, kTbButton, 0, -1},
    {40029, 3, kTbAutoSize, 0, -1},
    {40025, 4, kTbAutoSize, 0, -1},
    {40028, 5, kTbAutoSize, 0, -1},
    {40030, 6, kTbAutoSize, 0, -1},
};

constexpr platform::MenuBarTemplate kMenuBars[] = {{kMenuMain, kMenuMain, kMenuBarButtons}};

constexpr platform::StringTemplate kStrings[] = {
    {104, u"Tools"},
    {40004, u"File"},
    {40007, u"Song Library"},
    {40008, u"  Playlists  "},
    {40009, u"Song List"},
};

constexpr uint32_t kCtrl = platform::kModControl;

constexpr platform::AcceleratorEntry kMainAccelerators[] = {
    {'A', kCtrl, 40003},
    // The desktop's usual keys for the menus' commands (the menus show them beside the items).
    {'Q', kCtrl, 40007},
    {'F', kCtrl, 40042},
    {'O', kCtrl, 40019},
    {'S', kCtrl, 40023},
    {'S', kCtrl | platform::kModShift, 40020},
    {'N', kCtrl, 40018},
    {platform::kKeyF5, 0, 40024},
    {platform::kKeyF1, 0, 40034},
    {platform::kKeyDelete, 0, 40036},
};

constexpr platform::AcceleratorTemplate kAccelerators[] = {
    {kAcceleratorsMain, kMainAccelerators}};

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

std::span<const std::u16string_view> ToolbarTooltips(int bitmap) {
  switch (bitmap) {
    case kBitmapToolbarLibrary: return kLibraryTips;
    case kBitmapToolbarPlaylists: return kPlaylistsTips;
    case kBitmapToolbarSongList: return kSongListTips;
    default: return {};
  }
}
