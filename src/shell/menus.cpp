/*
 * Builds the menu bar for a tab and keeps its labels, checks and enabled items in step with the
 * tab and the preferences. ShowTab replaces the bar, swaps the visible page and ends in
 * UpdateMenus, which fills in the state from a table and makes the page current. The three menu
 * handles are shared with other shell code and are valid only until the bar is next destroyed or
 * re-created. HandleActionKey stands apart: it turns keys into moves in the library tree or a play
 * command.
 */
#include "shell/menus.h"

#include <array>
#include <string_view>

#include "library/tables.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_model.h"
#include "platform/ui/ui_tree_view.h"
#include "preferences/preferences.h"
#include "resources/player_types.h"
#include "resources/program_resources.h"
#include "shell/main_window.h"
#include "text/messages.h"
#include "text/text_helpers.h"
#include "views/library_tree.h"

platform::MenuHandle FileMenu = 0;
platform::MenuHandle ToolsMenu = 0;
platform::MenuHandle ViewOrderMenu = 0;

namespace {

using platform::WindowHandle;


// One row of the per-tab menu state: the item's label on each tab (empty: left as it is) and
// whether it is enabled there.
struct MenuStateRow {
  // The command id of the item; both arrays are indexed by tab number, in the order Song Library,
  // Playlists, Song List.
  int command;
  std::array<std::u16string_view, kTabCount> label;
  std::array<bool, kTabCount> enabled;
};
// Command 40020, for example, reads "Save Selected to Playlist" and is enabled on tab 0, while on
// tab 1 it reads "Save As..." and is disabled. An empty label, as 40033 has on tab 2, keeps the
// text the item already has.
constexpr std::array<MenuStateRow, 10> kMenuStates = {{
    {40020, {u"Save Selected to Playlist", u"Save As...", u"Save As..."}, {true, false, true}},
    {40023, {}, {false, false, true}},
    {40018, {}, {true, true, true}},
    {40019, {}, {true, true, true}},
    {40033, {u"Edit Song File Tags", u"View Playlist Contents", u""}, {true, true, false}},
    {40042, {}, {true, false, false}},
    {40035, {}, {true, true, false}},
    {40036, {}, {true, true, true}},
    {40037,
     {u"Copy All Songs to Song List", u"Select/Deselect All", u"Select/Deselect All"},
     {true, true, true}},
    {40038, {}, {false, true, false}},
}};

bool IsTab(int tab) { return tab >= 0 && tab < kTabCount; }

// The item lives in one of the bar's menus; setting it in each is harmless for the others.
void EnableItem(int command, bool enabled) {
  // The Tools menu is tried only when the call on the File menu returns false.
  platform::EnableMenuItem(FileMenu, command, enabled) ||
      platform::EnableMenuItem(ToolsMenu, command, enabled);
}

void SetItemLabel(int command, std::u16string_view label) {
  platform::SetMenuItemText(FileMenu, command, label) ||
      platform::SetMenuItemText(ToolsMenu, command, label);
}

}  // namespace

std::u16string RepeatMenuLabel() {
  // With repeat on and a count of 3 the label is "Repeat 3X"; with repeat off the count is not
  // shown.
  if (!Preferences.repeat) return u"Repeat";
  return u"Repeat " + DecimalText(Preferences.repeatCount) + u"X";
}

int ToolbarBitmapOfTab(int tab) {
  switch (tab) {
    case kTabPlaylists:
      return kBitmapToolbarPlaylists;
    case kTabSongList:
      return kBitmapToolbarSongList;
    // Any other number gets the Song Library's bitmap too.
    default:
      return kBitmapToolbarLibrary;
  }
}

bool CreateMenuBar(WindowHandle owner, int bitmap) {
  // Cleared first, so that a failed creation leaves 0 and not handles of the bar before.
  FileMenu = ToolsMenu = ViewOrderMenu = 0;
  if (!platform::CreateMenuBar(owner, kMenuMain, bitmap)) {
    ReportError(u"SHCreateMenuBar Failed", 1017);
    return false;
  }
  FileMenu = platform::MenuBarSubMenu(kFileMenuButton);
  ToolsMenu = platform::MenuBarSubMenu(kToolsMenuButton);
  ViewOrderMenu = platform::MenuBarSubMenu(kViewOrderMenuButton);
  platform::SetToolbarTooltips(ToolbarTooltips(bitmap));
  return true;
}

void DestroyMenuBar() {
  platform::DestroyMenuBar();
  FileMenu = ToolsMenu = ViewOrderMenu = 0;
}

void UpdateMenus(int tab) {
  // The tab number indexes the table's arrays below, so anything outside 0 to 2 must stop here.
  if (!IsTab(tab)) return;
  size_t column = static_cast<size_t>(tab);
  // Built anew from the preferences on each call, so a changed repeat count shows after the next
  // UpdateMenus.
  SetItemLabel(kCommandRepeat, RepeatMenuLabel());
  for (const MenuStateRow& row : kMenuStates) {
    if (!row.label[column].empty()) SetItemLabel(row.command, row.label[column]);
    EnableItem(row.command, row.enabled[column]);
  }
  // The Player items are not in the table because they are enabled on each tab alike.
  for (const PlaylistTypeInfo& type : kPlaylistTypes) EnableItem(type.menuCommand, true);
  platform::EnableMenuBarButton(kViewOrderMenuButton, tab == kTabSongLibrary);
  if (tab == kTabSongLibrary) CheckViewOrderMenuItem(ViewOrder);
  platform::SetCurrentPage(PageOfTab(tab));

  platform::CheckMenuItem(ToolsMenu, kCommandRepeat, Preferences.repeat);
  platform::CheckMenuItem(ToolsMenu, kCommandShuffle, Preferences.shuffle);
  CheckPlayerMenuItem(Preferences.playlistType);
  EnableItem(kCommandMapNetwork, IsPocketPC);
}

void ShowTab(int tab) {
  if (!IsTab(tab)) return;
  // The toolbar bitmap is given when the bar is created, so a change of tab needs a new bar. Its
  // menus start without the tab's state, which is why UpdateMenus comes last.
  DestroyMenuBar();
  // The result is not needed: when creation fails the pages are still switched.
  CreateMenuBar(platform::MainWindow(), ToolbarBitmapOfTab(tab));
  for (int other = 0; other < kTabCount; ++other) {
    if (other != tab && PageOfTab(other) != 0) platform::ShowWindow(PageOfTab(other), false);
  }
  if (PageOfTab(tab) != 0) platform::ShowWindow(PageOfTab(tab), true);
  UpdateMenus(tab);
}

void SwitchToTab(int tab) {
  // ShowTab ignores a number outside 0 to 2, but the tab control is handed the number unchecked,
  // so callers must pass a real tab.
  ShowTab(tab);
  if (TabControl != 0) platform::SetCurrentTab(TabControl, tab);
}

int32_t PlaylistTypeOfCommand(int command) {
  // The playlist type is the index of the matching row in kPlaylistTypes; PlayerCommand is the
  // reverse lookup.
  for (int32_t type = 0; type < kPlaylistTypeCount; ++type) {
    if (kPlaylistTypes[static_cast<size_t>(type)].menuCommand == command) return type;
  }
  return -1;
}

int PlayerCommand(int32_t playlistType) {
  if (playlistType < 0 || playlistType >= kPlaylistTypeCount) return 0;
  return kPlaylistTypes[static_cast<size_t>(playlistType)].menuCommand;
}

void CheckPlayerMenuItem(int32_t playlistType) {
  // Each type's item is set, checked or not, so the previous choice loses its mark. A type outside
  // the table leaves none checked.
  for (int32_t type = 0; type < kPlaylistTypeCount; ++type) {
    platform::CheckMenuItem(FileMenu, kPlaylistTypes[static_cast<size_t>(type)].menuCommand,
                            type == playlistType);
  }
}

int HandleActionKey(int key) {
  WindowHandle tree = LibraryTreeView();
  TreeItemHandle item = platform::TreeSelection(tree);
  // With nothing selected the first root is selected and the key then acts on it: Down goes on to
  // the row after the root, Right expands the root. An empty tree leaves the key to others.
  if (item == 0) {
    item = platform::TreeFirstRoot(tree);
    if (item == 0) return 0;
    platform::TreeSelectItem(tree, item, platform::kTvcByKeyboard);
  }
  auto selectIf = [tree](TreeItemHandle next) {
    // At the top or bottom of the tree there is no next row, and 0 lets the key be handled
    // elsewhere.
    if (next == 0) return 0;
    platform::TreeSelectItem(tree, next, platform::kTvcByKeyboard);
    return 1;
  };
  switch (key) {
    case platform::kKeyReturn: {
      // Sent to the main window as a command, so playing by key takes the same path as the menu
      // item, including the WorkScope around it.
      platform::Message play;
      play.kind = platform::MessageKind::Command;
      play.id = kCommandPlaySelection;
      platform::SendWindowMessage(platform::MainWindow(), play);
      return 1;
    }
    case platform::kKeyPrior:
    case platform::kKeyUp:
    case platform::kKeyNumpad8:
      return selectIf(platform::TreePreviousVisible(tree, item));
    case platform::kKeyNext:
    case platform::kKeyDown:
    case platform::kKeyNumpad2:
      return selectIf(platform::TreeNextVisible(tree, item));
    case platform::kKeyLeft:
    case platform::kKeyNumpad4:
      // Counts as handled even when the item has nothing to collapse; the same holds for
      // expanding.
      platform::TreeExpand(tree, item, platform::kTreeCollapse);
      return 1;
    case platform::kKeyRight:
    case platform::kKeyNumpad6:
      platform::TreeExpand(tree, item, platform::kTreeExpand);
      return 1;
    default:
      return 0;
  }
}
