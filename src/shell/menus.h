#pragma once
// The menu bar with its toolbar, the menus' per-tab state, tab switching, the Action button
// and cursor keys on the Song Library tab.

#include <cstdint>
#include <string>

#include "platform/ui/ui_menu.h"
#include "platform/ui/ui_types.h"
#include "resources/program_resources.h"
#include "shell/main_window.h"

// The menus of the current menu bar (0 while there is none); fetched anew by CreateMenuBar.
extern platform::MenuHandle FileMenu;
extern platform::MenuHandle ToolsMenu;
extern platform::MenuHandle ViewOrderMenu;

// The toolbar bitmap of a tab: 114 Song Library, 116 Playlists, 115 Song List.
int ToolbarBitmapOfTab(int tab);

// Creates the menu bar of `owner` with the toolbar bitmap, fetches the three menus and sets the
// tab's tooltips. False (error 1017 shown) when it could not be made; the program goes on
// without a menu bar.
bool CreateMenuBar(platform::WindowHandle owner, int bitmap);
// Destroys the menu bar; its menus are gone with it.
void DestroyMenuBar();

// Labels, checks and enabled states of the menus for `tab`, and that tab's page made the
// current page.
void UpdateMenus(int tab);

// The tab shown: the menu bar re-created with the tab's bitmap, the tab's page shown, the
// menus set for the tab. The tab control itself is not touched (the user chose the tab there).
void ShowTab(int tab);
// As ShowTab, and the tab control's selection moved to `tab` (commands that change tabs).
void SwitchToTab(int tab);

// "Repeat", or "Repeat <n>X" with `repeatCount` while `repeat` is on.
std::u16string RepeatMenuLabel();

// The Player menu items and their `playlistType` values; -1 / 0 for anything else.
int32_t PlaylistTypeOfCommand(int command);
int PlayerCommand(int32_t playlistType);
// Exactly the Player item of `playlistType` checked.
void CheckPlayerMenuItem(int32_t playlistType);

// A key on the Song Library tab with `useAction` on: 1 when the key moved through the tree or
// played the selection, 0 when it is left to others.
int HandleActionKey(int key);
