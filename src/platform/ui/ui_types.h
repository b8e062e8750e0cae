#pragma once
// Handles, messages, notification codes and key codes of the user-interface model.

#include <cstdint>
#include <functional>

// Handle of a node in a tree view; 0 is none.
using TreeItemHandle = uint64_t;

namespace platform {

// A window, dialog or control; 0 is none. Handles are never reused within a run, so a handle
// kept after DestroyWindow simply stops naming anything.
using WindowHandle = uint32_t;

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Rect&) const = default;
};

enum class MessageKind : uint8_t {
  Init,           // WM_INITDIALOG: `param` is the dialog's initialisation parameter
  Command,        // WM_COMMAND: `id` control or command number, `code` notification code
  Notify,         // WM_NOTIFY: `id` control number, `notify` the details
  Timer,          // WM_TIMER: `id` timer id
  Close,          // WM_CLOSE
  Activate,       // WM_ACTIVATE: `code` 1 activated, 0 deactivated
  SettingChange,  // WM_SETTINGCHANGE: `code` the setting (224 input panel)
  KeyDown,        // WM_KEYDOWN: `id` key code
  KeyUp,          // WM_KEYUP: `id` key code
  MouseMove,      // WM_MOUSEMOVE: `x`, `y` in the window's client pixels
  ButtonUp,       // WM_LBUTTONUP: `x`, `y`
  Destroy,        // WM_DESTROY: the window is about to go
  ButtonDown,     // WM_LBUTTONDOWN: `x`, `y`
};

// Command notification codes (the `code` of a Command message).
inline constexpr int kBnClicked = 0;     // button, check box, radio button, picture, menu item
inline constexpr int kAccelerator = 1;   // a command from the accelerator table
inline constexpr int kLbnSelChange = 1;  // list box selection changed by the user
inline constexpr int kLbnDblClk = 2;     // list box item double-tapped
inline constexpr int kCbnSelEndOk = 9;   // drop-down list: the user chose an item
inline constexpr int kEnChange = 0x300;  // edit text changed by the user
inline constexpr int kStnClicked = 0;    // static text or picture with kCsNotify tapped

// Notify codes (Notification::code).
inline constexpr int kNmClick = -2;
inline constexpr int kNmDblClk = -3;
inline constexpr int kTvnSelChanged = -402;
inline constexpr int kTvnItemExpanded = -406;
inline constexpr int kLvnColumnClick = -108;
inline constexpr int kLvnBeginDrag = -109;
inline constexpr int kTcnSelChange = -551;
inline constexpr int kUdnDeltaPos = -722;

// Tree expand actions (TVE_*), also Notification::action of kTvnItemExpanded.
inline constexpr int kTreeCollapse = 1;
inline constexpr int kTreeExpand = 2;
inline constexpr int kTreeToggle = 3;

// Notification::action of kTvnSelChanged: how the selection changed.
inline constexpr int kTvcUnknown = 0;
inline constexpr int kTvcByMouse = 1;
inline constexpr int kTvcByKeyboard = 2;

struct Notification {
  int code = 0;
  TreeItemHandle item = 0;          // tree: the item (new selection, expanded item, tapped item)
  TreeItemHandle previousItem = 0;  // tree: the selection before kTvnSelChanged
  int row = -1;                     // list view: the row (-1 none)
  int column = -1;                  // list view: the column
  int action = 0;                   // tree: kTreeExpand/kTreeCollapse, or the kTvc* cause
  int delta = 0;                    // up-down: the step of kUdnDeltaPos
};

struct Message {
  MessageKind kind = MessageKind::Command;
  int id = 0;
  int code = 0;
  int64_t param = 0;
  WindowHandle from = 0;  // the control behind a Command or Notify
  int x = 0;
  int y = 0;
  Notification notify;
};

// A window's or dialog's procedure. Returns true when it handled the message (for KeyDown:
// the key is consumed).
using WindowProc = std::function<bool(WindowHandle window, const Message& message)>;

// Key codes (virtual-key numbers).
inline constexpr int kKeyLeftButton = 0x01;
inline constexpr int kKeyReturn = 0x0D;  // the Action button
inline constexpr int kKeyControl = 0x11;
inline constexpr int kKeyMenu = 0x12;  // Alt
inline constexpr int kKeyEscape = 0x1B;
inline constexpr int kKeyPrior = 0x21;
inline constexpr int kKeyNext = 0x22;
inline constexpr int kKeyLeft = 0x25;
inline constexpr int kKeyUp = 0x26;
inline constexpr int kKeyRight = 0x27;
inline constexpr int kKeyDown = 0x28;
inline constexpr int kKeyDelete = 0x2E;
inline constexpr int kKeyNumpad2 = 0x62;
inline constexpr int kKeyNumpad4 = 0x64;
inline constexpr int kKeyNumpad6 = 0x66;
inline constexpr int kKeyNumpad8 = 0x68;
inline constexpr int kKeyF1 = 0x70;  // F1 to F12 follow in order
inline constexpr int kKeyF5 = 0x74;
inline constexpr int kKeyF10 = 0x79;
inline constexpr int kKeyF12 = 0x7B;
// Letters and digits are their ASCII capitals and digits ('A', '0').

// Accelerator modifiers (AcceleratorEntry::modifiers).
inline constexpr uint32_t kModControl = 0x1;
inline constexpr uint32_t kModShift = 0x2;

inline constexpr int kSettingInputPanel = 224;  // SPI_SETSIPINFO

enum class Cursor : uint8_t { Arrow, Wait };

}  // namespace platform
