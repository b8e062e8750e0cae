#pragma once
// Resource records: dialog templates, menus, the menu bar, strings, accelerators and images.
// resources/ fills them as constant data; the user-interface model builds windows from them.
// Geometry is in pixels of the 240 by 320 screen; a dialog's controls are placed relative to
// the dialog's client area.

#include <cstdint>
#include <span>
#include <string_view>

namespace platform {

enum class ControlKind : uint8_t {
  Text,           // static text (left, centred or right)
  Button,         // push button (the default button with kCsDefaultButton)
  CheckBox,
  RadioButton,
  GroupBox,       // frame with a caption around other controls
  Edit,
  DropDownList,   // combo box, drop-down list style; height includes the open list
  ListBox,
  TreeView,
  ListView,       // report view
  TabControl,
  ProgressBar,
  UpDown,
  Picture,        // icon or bitmap, `image` names the resource
  PictureButton,  // owner-drawn button showing `image`
};

// Which of the program's fonts a control is drawn in. Dialog: the template's own font;
// Title: the bold heading font (Tahoma 14, extra bold); Normal: the small font (Tahoma 12).
enum class FontRole : uint8_t { Dialog, Title, Normal };

// Control style flags, combined with |. Only those meaningful for the kind are looked at.
inline constexpr uint32_t kCsCentre = 0x1;          // Text, Button: centred text
inline constexpr uint32_t kCsRight = 0x2;           // Text, Edit, UpDown (aligned right of buddy)
inline constexpr uint32_t kCsDefaultButton = 0x4;   // Button
inline constexpr uint32_t kCsReadOnly = 0x8;        // Edit
inline constexpr uint32_t kCsNumber = 0x10;         // Edit: digits only
inline constexpr uint32_t kCsMultiline = 0x20;      // Edit, Text (word-wrapped)
inline constexpr uint32_t kCsSorted = 0x40;         // DropDownList, ListBox
inline constexpr uint32_t kCsAuto = 0x80;           // CheckBox, RadioButton: toggles itself
inline constexpr uint32_t kCsGroup = 0x100;         // first control of a group (radio sets)
inline constexpr uint32_t kCsTabStop = 0x200;
inline constexpr uint32_t kCsHidden = 0x400;        // not visible at creation
inline constexpr uint32_t kCsDisabled = 0x800;      // disabled at creation
inline constexpr uint32_t kCsBorder = 0x1000;
inline constexpr uint32_t kCsVScroll = 0x2000;
inline constexpr uint32_t kCsHScroll = 0x4000;
inline constexpr uint32_t kCsNotify = 0x8000;       // Text, ListBox: reports taps/selection
inline constexpr uint32_t kCsNoSelection = 0x10000; // ListBox: nothing can be selected
inline constexpr uint32_t kCsAutoScroll = 0x20000;  // Edit: scrolls horizontally as typed
inline constexpr uint32_t kCsSetBuddyInt = 0x40000; // UpDown: writes its position to the buddy
inline constexpr uint32_t kCsArrowKeys = 0x80000;   // UpDown: cursor keys step it
inline constexpr uint32_t kCsAutoBuddy = 0x100000;  // UpDown: buddy is the previous control
inline constexpr uint32_t kCsTabsBottom = 0x200000; // TabControl: tabs at the bottom
inline constexpr uint32_t kCsHasLines = 0x400000;   // TreeView
inline constexpr uint32_t kCsHasButtons = 0x800000; // TreeView
inline constexpr uint32_t kCsLinesAtRoot = 0x1000000;  // TreeView
inline constexpr uint32_t kCsShowSelAlways = 0x2000000;  // TreeView, ListView
inline constexpr uint32_t kCsSingleSelection = 0x4000000;  // ListView
inline constexpr uint32_t kCsNoColumnHeader = 0x8000000;   // ListView

// The id of a control that is never addressed (IDC_STATIC).
inline constexpr int kStaticId = -1;

struct ControlTemplate {
  int id = kStaticId;
  ControlKind kind = ControlKind::Text;
  std::u16string_view text{};
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  uint32_t style = 0;
  FontRole font = FontRole::Dialog;
  int image = 0;  // Picture, PictureButton: icon or bitmap resource number
};

// Dialog style flags.
inline constexpr uint32_t kDsPopup = 0x1;         // a top-level pop-up (pages of the main window)
inline constexpr uint32_t kDsFullScreen = 0x2;    // fills the page area (SHIDIF_SIZEDLGFULLSCREEN)
inline constexpr uint32_t kDsSipDown = 0x4;       // input panel down on opening
inline constexpr uint32_t kDsSipUp = 0x8;         // input panel up on opening
inline constexpr uint32_t kDsDoneButton = 0x10;   // OK button in the title bar
inline constexpr uint32_t kDsInputDialog = 0x20;  // takes text input (SHInputDialog)
inline constexpr uint32_t kDsCentre = 0x40;       // centred on the screen
inline constexpr uint32_t kDsModalFrame = 0x80;
inline constexpr uint32_t kDsNoCaption = 0x100;   // no title bar text even when caption is set
inline constexpr uint32_t kDsVisible = 0x200;     // a modeless dialog shown at creation

struct DialogTemplate {
  int number = 0;
  std::u16string_view caption{};
  uint32_t style = 0;
  int x = 0;
  int y = 0;
  int width = 240;
  int height = 294;
  std::u16string_view fontFace = u"Tahoma";
  int fontSize = 8;  // points
  std::span<const ControlTemplate> controls{};
};

// Menu item flags.
inline constexpr uint32_t kMfChecked = 0x1;
inline constexpr uint32_t kMfGrayed = 0x2;
inline constexpr uint32_t kMfSeparator = 0x4;

struct PopupTemplate;

struct MenuItemTemplate {
  int command = 0;
  std::u16string_view text{};
  uint32_t flags = 0;
  const PopupTemplate* subMenu = nullptr;  // set for an item that opens a sub-menu
};

struct PopupTemplate {
  std::u16string_view text{};
  std::span<const MenuItemTemplate> items{};
};

// A menu resource: its top-level pop-ups in order (File, Tools, the view-order menu ...).
struct MenuTemplate {
  int number = 0;
  std::span<const PopupTemplate> popups{};
};

// Menu-bar button styles.
inline constexpr uint32_t kTbButton = 0x0;
inline constexpr uint32_t kTbDropDown = 0x1;
inline constexpr uint32_t kTbAutoSize = 0x2;

inline constexpr int kNoImage = -1;

struct MenuBarButtonTemplate {
  int command = 0;
  int image = kNoImage;  // index into the toolbar bitmap's images
  uint32_t style = kTbButton;
  int captionString = 0;  // string table id, 0 for none
  int subMenu = -1;       // index of the menu's pop-up it opens, -1 for none
};

// The shell's menu-bar resource: the menu it is built on and its buttons.
struct MenuBarTemplate {
  int number = 0;
  int menu = 0;
  std::span<const MenuBarButtonTemplate> buttons{};
};

struct StringTemplate {
  int id = 0;
  std::u16string_view text{};
};

struct AcceleratorEntry {
  int key = 0;  // a key code of ui_model.h
  uint32_t modifiers = 0;
  int command = 0;
};

struct AcceleratorTemplate {
  int number = 0;
  std::span<const AcceleratorEntry> entries{};
};

// An icon or a strip of equal images (toolbar bitmaps, image lists) as XPM text lines.
struct ImageTemplate {
  int number = 0;
  int imageWidth = 16;
  int imageHeight = 16;
  int count = 1;  // images side by side in the strip
  std::span<const char* const> xpm{};
};

// Every resource of the program. resources/ provides one of these; start-up and tests
// install it before anything is built from templates.
struct ResourceSet {
  std::span<const DialogTemplate> dialogs{};
  std::span<const MenuTemplate> menus{};
  std::span<const MenuBarTemplate> menuBars{};
  std::span<const StringTemplate> strings{};
  std::span<const AcceleratorTemplate> accelerators{};
  std::span<const ImageTemplate> images{};
};

// Installs the resources looked up below (the set must outlive its use; resources/ data is
// static). A later call replaces the earlier set.
void InstallResources(const ResourceSet& resources);
const ResourceSet& InstalledResources();

// nullptr (or an empty text) when the number is not in the installed set.
const DialogTemplate* FindDialogTemplate(int number);
const MenuTemplate* FindMenuTemplate(int number);
const MenuBarTemplate* FindMenuBarTemplate(int number);
const AcceleratorTemplate* FindAcceleratorTemplate(int number);
const ImageTemplate* FindImageTemplate(int number);
std::u16string_view LoadStringResource(int id);

}  // namespace platform
