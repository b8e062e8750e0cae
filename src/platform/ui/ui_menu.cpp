/*
 * Keeps the menus and the single menu bar as plain records, apart from the backend that shows
 * them. Templates are copied into menus held in one shared state, and items name their sub-menus
 * by handle, so lookups go back through that state. Setters change a record first and then tell
 * the backend. User actions search the bar and send a Command message to its owner. A bar must be
 * created before its buttons can be changed, and creating one destroys the bar before it.
 */
#include "platform/ui/ui_menu.h"

#include <memory>
#include <optional>

#include "platform/ui/message_box.h"
#include "platform/ui/ui_internal.h"

namespace platform {
namespace {

// Deeper nesting than this is taken as a loop in the templates.
constexpr int kMaxMenuDepth = 8;

struct MenuState {
  std::vector<std::unique_ptr<Menu>> menus;  // handle h is menus[h - 1]
  std::optional<MenuBar> bar;
};

MenuState& State() {
  static MenuState state;
  return state;
}

// Null for 0, for a number past the last menu and for a destroyed menu, whose slot is still there
// but empty.
Menu* MenuOf(MenuHandle menu) {
  auto& menus = State().menus;
  return menu == 0 || menu > menus.size() ? nullptr : menus[menu - 1].get();
}

// Sub-menus are pushed before the menu that holds them: in a fresh state, a pop-up with one
// sub-menu gets handle 2 and the sub-menu handle 1.
MenuHandle BuildMenu(const PopupTemplate& popup, int depth) {
  auto menu = std::make_unique<Menu>();
  menu->text = std::u16string(popup.text);
  for (const MenuItemTemplate& source : popup.items) {
    MenuItem item;
    item.command = source.command;
    item.text = std::u16string(source.text);
    item.checked = (source.flags & kMfChecked) != 0;
    item.grayed = (source.flags & kMfGrayed) != 0;
    item.separator = (source.flags & kMfSeparator) != 0;
    // The top menu has depth 0, so menus exist down to depth 8, the deepest that FindItem
    // searches. An item at that depth keeps subMenu 0, which ends a template that contains itself.
    if (source.subMenu && depth < kMaxMenuDepth) item.subMenu = BuildMenu(*source.subMenu, depth + 1);
    menu->items.push_back(std::move(item));
  }
  State().menus.push_back(std::move(menu));
  return static_cast<MenuHandle>(State().menus.size());
}

// Items of this menu are tried before its sub-menus, so they win on a duplicate command. The
// pointer survives the making of new menus, since the vector holds each Menu by pointer, but not
// DestroyMenu.
MenuItem* FindItem(MenuHandle handle, int command, int depth) {
  Menu* menu = MenuOf(handle);
  if (!menu || depth > kMaxMenuDepth) return nullptr;
  for (MenuItem& item : menu->items) {
    if (!item.separator && item.command == command) return &item;
  }
  for (MenuItem& item : menu->items) {
    if (MenuItem* found = item.subMenu ? FindItem(item.subMenu, command, depth + 1) : nullptr) {
      return found;
    }
  }
  return nullptr;
}

void BarChanged() { CurrentUiBackend().MenuBarChanged(); }

// True means sent, not handled: the result of SendWindowMessage is dropped.
bool SendCommand(WindowHandle owner, int command) {
  Message message;
  message.kind = MessageKind::Command;
  message.id = command;
  message.code = kBnClicked;
  SendWindowMessage(owner, message);
  return true;
}

}  // namespace

MenuHandle CreateMenuFromTemplate(const PopupTemplate& popup) { return BuildMenu(popup, 0); }

void DestroyMenu(MenuHandle handle) {
  Menu* menu = MenuOf(handle);
  if (!menu) return;
  // The handles are copied out first because the reset below frees the items that hold them.
  std::vector<MenuHandle> subMenus;
  for (const MenuItem& item : menu->items) {
    if (item.subMenu) subMenus.push_back(item.subMenu);
  }
  State().menus[handle - 1].reset();
  for (MenuHandle sub : subMenus) DestroyMenu(sub);
}

const Menu* FindMenu(MenuHandle menu) { return MenuOf(menu); }

const MenuItem* FindMenuItem(MenuHandle menu, int command) { return FindItem(menu, command, 0); }

bool CheckMenuItem(MenuHandle menu, int command, bool checked) {
  MenuItem* item = FindItem(menu, command, 0);
  if (!item) return false;
  item->checked = checked;
  BarChanged();
  return true;
}

bool IsMenuItemChecked(MenuHandle menu, int command) {
  const MenuItem* item = FindItem(menu, command, 0);
  return item && item->checked;
}

bool EnableMenuItem(MenuHandle menu, int command, bool enabled) {
  MenuItem* item = FindItem(menu, command, 0);
  if (!item) return false;
  item->grayed = !enabled;
  BarChanged();
  return true;
}

bool SetMenuItemText(MenuHandle menu, int command, std::u16string_view text) {
  MenuItem* item = FindItem(menu, command, 0);
  if (!item) return false;
  item->text = std::u16string(text);
  BarChanged();
  return true;
}

bool CreateMenuBar(WindowHandle owner, int menuBarNumber, int bitmapNumber) {
  // The old bar goes before the template is looked up, so a missing template leaves no bar at all.
  DestroyMenuBar();
  const MenuBarTemplate* source = FindMenuBarTemplate(menuBarNumber);
  if (!source) return false;
  MenuBar bar;
  bar.owner = owner;
  bar.number = menuBarNumber;
  bar.bitmap = bitmapNumber;
  std::vector<MenuHandle> popups;
  if (const MenuTemplate* menu = FindMenuTemplate(source->menu)) {
    for (const PopupTemplate& popup : menu->popups) popups.push_back(CreateMenuFromTemplate(popup));
  }
  bar.menus = popups;
  for (const MenuBarButtonTemplate& button : source->buttons) {
    MenuBarButton made;
    made.command = button.command;
    made.image = button.image;
    made.style = button.style;
    if (button.captionString) made.caption = std::u16string(LoadStringResource(button.captionString));
    // button.subMenu is an index into the pop-ups, not a handle. With two pop-ups, 1 gives the
    // second, while -1 or 2 leaves the handle 0 and a tap sends the button's own command.
    if (button.subMenu >= 0 && static_cast<size_t>(button.subMenu) < popups.size()) {
      made.subMenu = popups[button.subMenu];
    }
    bar.buttons.push_back(std::move(made));
  }
  State().bar = std::move(bar);
  detail::LogEvent(UiEventKind::MenuBarCreated, bitmapNumber);
  BarChanged();
  return true;
}

void DestroyMenuBar() {
  auto& bar = State().bar;
  if (!bar) return;
  // The handles are stored in the bar, so the menus go first; the backend is told last and then
  // finds no bar.
  for (MenuHandle menu : bar->menus) DestroyMenu(menu);
  bar.reset();
  detail::LogEvent(UiEventKind::MenuBarDestroyed);
  BarChanged();
}

const MenuBar* CurrentMenuBar() { return State().bar ? &*State().bar : nullptr; }

MenuHandle MenuBarSubMenu(int command) {
  if (!State().bar) return 0;
  for (const MenuBarButton& button : State().bar->buttons) {
    if (button.command == command) return button.subMenu;
  }
  return 0;
}

void SetToolbarTooltips(std::span<const std::u16string_view> tooltips) {
  if (!State().bar) return;
  auto& buttons = State().bar->buttons;
  for (size_t i = 0; i < buttons.size(); ++i) {
    // With three buttons and two texts the third tooltip is cleared; texts beyond the last button
    // are ignored.
    buttons[i].tooltip = i < tooltips.size() ? std::u16string(tooltips[i]) : std::u16string();
  }
  BarChanged();
}

bool EnableMenuBarButton(int command, bool enabled) {
  if (!State().bar) return false;
  for (MenuBarButton& button : State().bar->buttons) {
    if (button.command == command) {
      button.enabled = enabled;
      BarChanged();
      return true;
    }
  }
  return false;
}

void ShowMenuBar(bool visible) {
  if (!State().bar) return;
  State().bar->visible = visible;
  BarChanged();
}

const MenuItem* MenuBarItem(int command) {
  if (!State().bar) return nullptr;
  for (const MenuBarButton& button : State().bar->buttons) {
    if (const MenuItem* item = button.subMenu ? FindItem(button.subMenu, command, 0) : nullptr) {
      return item;
    }
  }
  return nullptr;
}

bool UserTapMenuBarButton(int command) {
  if (!State().bar || !State().bar->visible || MessageBoxUp()) return false;
  for (const MenuBarButton& button : State().bar->buttons) {
    if (button.command == command) {
      if (!button.enabled || button.subMenu) return false;
      // The owner is passed by value and the loop ends here, so the handler may replace the bar.
      return SendCommand(State().bar->owner, command);
    }
  }
  return false;
}

bool UserChooseMenuItem(int command) {
  if (!State().bar || !State().bar->visible || MessageBoxUp()) return false;
  for (const MenuBarButton& button : State().bar->buttons) {
    const MenuItem* item = button.subMenu ? FindItem(button.subMenu, command, 0) : nullptr;
    if (!item) continue;
    // The first item found decides: if it is grayed or opens a sub-menu nothing is sent, even when
    // a later button's menu has the same command.
    if (item->grayed || item->subMenu) return false;
    return SendCommand(State().bar->owner, command);
  }
  return false;
}

namespace detail {

void ResetMenus() {
  State().bar.reset();
  // Slots are emptied, not removed, so handles from before the reset find nothing and new menus
  // get new numbers.
  for (auto& menu : State().menus) menu.reset();
}

}  // namespace detail
}  // namespace platform
