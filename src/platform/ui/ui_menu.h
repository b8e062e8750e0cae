#pragma once
// Menus and the menu bar with its toolbar buttons. There is one menu bar at a time, owned by
// a window; its menus live as long as it does.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/dialog_template.h"
#include "platform/ui/ui_types.h"

namespace platform {

// A menu; 0 is none. Like window handles, never reused.
using MenuHandle = uint32_t;

struct MenuItem {
  int command = 0;
  std::u16string text;
  bool checked = false;
  bool grayed = false;
  bool separator = false;
  MenuHandle subMenu = 0;
};

struct Menu {
  std::u16string text;
  std::vector<MenuItem> items;
};

struct MenuBarButton {
  int command = 0;
  int image = kNoImage;
  uint32_t style = kTbButton;
  std::u16string caption;
  MenuHandle subMenu = 0;
  bool enabled = true;
  std::u16string tooltip;
};

struct MenuBar {
  WindowHandle owner = 0;
  int number = 0;
  int bitmap = 0;  // toolbar bitmap with the buttons' images
  bool visible = true;
  std::vector<MenuBarButton> buttons;
  std::vector<MenuHandle> menus;  // every menu of the bar, sub-menus included
};

// Builds a menu (and its sub-menus) from a template pop-up.
MenuHandle CreateMenuFromTemplate(const PopupTemplate& popup);
void DestroyMenu(MenuHandle menu);
const Menu* FindMenu(MenuHandle menu);

// By command number, searching sub-menus too (the Player items through the File menu).
const MenuItem* FindMenuItem(MenuHandle menu, int command);
bool CheckMenuItem(MenuHandle menu, int command, bool checked);
bool IsMenuItemChecked(MenuHandle menu, int command);
bool EnableMenuItem(MenuHandle menu, int command, bool enabled);
bool SetMenuItemText(MenuHandle menu, int command, std::u16string_view text);

// SHCreateMenuBar from the installed menu-bar resource with the toolbar bitmap; replaces a
// menu bar that exists. False (and no menu bar) when the resource is missing.
bool CreateMenuBar(WindowHandle owner, int menuBarNumber, int bitmapNumber);
void DestroyMenuBar();
// nullptr when there is none.
const MenuBar* CurrentMenuBar();
// The item with `command` in any menu of the menu bar; nullptr when none has it.
const MenuItem* MenuBarItem(int command);
// SHCMBM_GETSUBMENU: the menu opened by the button with `command` (0 when none).
MenuHandle MenuBarSubMenu(int command);
// TB_SETTOOLTIPS: one text per button, in button order.
void SetToolbarTooltips(std::span<const std::u16string_view> tooltips);
bool EnableMenuBarButton(int command, bool enabled);
// CommandBar_Show.
void ShowMenuBar(bool visible);

// User actions: a button without a sub-menu sends its command to the owner; a menu item
// (enabled, not a separator) found in the bar's menus sends its command. False when nothing
// was sent.
bool UserTapMenuBarButton(int command);
bool UserChooseMenuItem(int command);

}  // namespace platform
