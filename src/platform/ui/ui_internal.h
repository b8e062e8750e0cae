#pragma once
// Shared inside the user-interface model: the tree and list records, change and notification
// plumbing, the event log and the resets. Not for use outside src/platform/ui/.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/ui_headless.h"
#include "platform/ui/ui_list_view.h"
#include "platform/ui/ui_model.h"
#include "platform/ui/ui_tree_view.h"

namespace platform {

struct TreeNode {
  uint32_t generation = 1;
  bool used = false;
  bool expanded = false;
  uint32_t parent = 0;  // slot; 0 is the root
  uint32_t row = 0;     // place among the parent's children (a hint, checked before use)
  std::vector<uint32_t> children;
  // The node's own text is texts[textStart, textStart + textLength) of its tree; without one
  // the text is asked for on demand.
  bool ownText = false;
  uint32_t textStart = 0;
  uint32_t textLength = 0;
  int image = 0;
  int selectedImage = 0;
  uint64_t param = 0;
};

struct TreeView {
  std::vector<TreeNode> nodes = std::vector<TreeNode>(1);  // slot 0 is the root
  std::vector<uint32_t> freeSlots;
  // The nodes' own texts one after another: a tree of thousands of named nodes (folders and
  // files) is then made and cleared without an allocation per node. Texts of nodes deleted or
  // renamed stay until `textGarbage` outweighs the rest, or until every node is deleted.
  std::u16string texts;
  size_t textGarbage = 0;
  int count = 0;
  uint32_t selection = 0;
  TreeTextCallback textCallback;
};

struct ListRowRecord {
  uint64_t param = 0;
  int image = 0;
  bool selected = false;
  bool deleted = false;  // a deleted row kept in place until the rows are compacted
  std::vector<std::optional<std::u16string>> texts;  // per column; missing or nullopt: on demand
};

// Deleting a row marks it deleted; row numbers then count the rows that are not, through a
// Fenwick tree over them, and the rows are compacted once half of them are deleted (or before
// an insertion or a sort). So deleting many rows one by one costs O(log n) each, not O(n).
struct ListView {
  std::vector<ListColumn> columns;
  std::vector<ListRowRecord> rows;
  int deletedCount = 0;
  std::vector<int> liveTree;  // Fenwick tree (1-based) of live rows; only while rows are deleted
  ListTextCallback textCallback;
  int topRow = 0;
  // Rows by parameter, built when lookups outnumber changes.
  std::vector<std::pair<uint64_t, int>> paramIndex;
  bool paramIndexValid = false;
  int scansSinceChange = 0;
};

namespace detail {

// The model's state: every window, the modal stack, timers, posted messages and the rest.
struct PostedMessage {
  WindowHandle window = 0;
  Message message;
  bool quit = false;
  int quitCode = 0;
};

struct ModelState {
  // Handle h is windows[h - 1]; a destroyed window leaves an empty slot, so handles are
  // never reused.
  std::vector<std::unique_ptr<Window>> windows;
  WindowHandle mainWindow = 0;
  WindowHandle currentPage = 0;
  WindowHandle foreground = 0;
  WindowHandle capture = 0;
  std::vector<WindowHandle> modalStack;
  std::map<WindowHandle, int> endResults;
  std::map<WindowHandle, std::vector<ImageRef>> imageLists;
  Cursor cursor = Cursor::Arrow;
  std::vector<Timer> timers;
  std::deque<PostedMessage> posted;
  bool quitRequested = false;
  int quitCode = 0;
  bool pendingTap = false;
  bool inputPanelUp = false;
  int screenWidth = kScreenWidth;
  int screenHeight = kScreenHeight;
  const AcceleratorTemplate* accelerators = nullptr;
  // DWL_MSGRESULT of each dialog: set by its procedure, read after a Notify it handled.
  std::map<WindowHandle, int64_t> messageResults;
  std::unique_ptr<UiBackend> backend;
};

ModelState& Model();
// FullScreenRect() of a screen of kScreenWidth by kScreenHeight.
Rect DefaultFullScreenRect();
UiBackend& Backend();
// The window if it is a list box or drop-down list.
Window* ListControl(WindowHandle handle);


// The window if it is a control of this kind.
Window* ControlOfKind(WindowHandle handle, ControlKind kind);
void Changed(WindowHandle handle, Change change, int64_t item = -1);
// Notify / Command from a control to the window it sits in; true when handled.
bool NotifyParent(WindowHandle control, const Notification& notification);
bool CommandToParent(WindowHandle control, int code);
// The answer the window's procedure gave to the last message it handled (SetMessageResult).
int64_t MessageResultOf(WindowHandle window);
// A control the user can reach: it, its dialog and (for a modal dialog's owner chain) enabled
// and visible.
bool UserCanReach(WindowHandle control);

// Case-insensitive comparison with the simple upper-case mapping (lstrcmpi).
int CompareNoCase(std::u16string_view a, std::u16string_view b);
std::u16string DecimalText16(int64_t value);

void LogEvent(UiEventKind kind, int number = 0, int value = 0);
std::unique_ptr<UiBackend> MakeHeadlessBackend();
// A modal opening of dialog `number` that ended before it ran (during Init) uses up its script.
void SkipDialogScript(int number);
void ResetHeadless();
void ResetMenus();

}  // namespace detail

// The model's own files name its state without detail::.
using detail::Backend;
using detail::DefaultFullScreenRect;
using detail::ListControl;
using detail::Model;
using detail::ModelState;
using detail::PostedMessage;

}  // namespace platform
