#pragma once
// The tree view control (TVM_* / TVN_*). Nodes live in a pool inside the control; a handle
// names a node until it is deleted (a deleted node's handle never names another node).
// Node 0 stands for the root: inserting under 0 makes a top-level node, and deleting 0
// deletes every node.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/ui_types.h"

namespace platform {

enum class TreeInsertAt : uint8_t { Last, First, Sorted };

struct TreeItemSpec {
  TreeItemHandle parent = 0;  // 0: a top-level node
  TreeInsertAt at = TreeInsertAt::Last;
  std::optional<std::u16string> text;  // nullopt: supplied on demand by the text callback
  int image = 0;
  int selectedImage = 0;
  uint64_t param = 0;
};

// Texts on demand (TVN_GETDISPINFO): asked with the node and its parameter.
using TreeTextCallback = std::function<std::u16string(TreeItemHandle item, uint64_t param)>;
void SetTreeTextCallback(WindowHandle tree, TreeTextCallback callback);

// Returns the new node, 0 when the tree or the parent does not exist. A sorted insertion of a
// node with its text on demand asks the callback with item 0 and the new node's parameter.
TreeItemHandle TreeInsertItem(WindowHandle tree, TreeItemSpec request);
// Deletes the node and everything under it (0: every node). False when there is no such node.
bool TreeDeleteItem(WindowHandle tree, TreeItemHandle item);
bool TreeDeleteAll(WindowHandle tree);
// Orders the node's children (0: the top-level nodes) by their texts without regard to case;
// equal texts keep their order. Only the one level is sorted.
bool TreeSortChildren(WindowHandle tree, TreeItemHandle parent);

bool TreeItemExists(WindowHandle tree, TreeItemHandle item);
// The node's own text, or the text callback's answer.
std::u16string TreeItemText(WindowHandle tree, TreeItemHandle item);
bool TreeItemHasOwnText(WindowHandle tree, TreeItemHandle item);
// nullopt switches the node to texts on demand.
bool TreeSetItemText(WindowHandle tree, TreeItemHandle item, std::optional<std::u16string> text);
int TreeItemImage(WindowHandle tree, TreeItemHandle item);          // -1 when no node
int TreeItemSelectedImage(WindowHandle tree, TreeItemHandle item);  // -1 when no node
bool TreeSetItemImage(WindowHandle tree, TreeItemHandle item, int image, int selectedImage);
uint64_t TreeItemParam(WindowHandle tree, TreeItemHandle item);
bool TreeSetItemParam(WindowHandle tree, TreeItemHandle item, uint64_t param);

// Walking (TVGN_*); each answers 0 when there is no such node.
TreeItemHandle TreeFirstRoot(WindowHandle tree);
TreeItemHandle TreeParent(WindowHandle tree, TreeItemHandle item);
TreeItemHandle TreeFirstChild(WindowHandle tree, TreeItemHandle item);  // 0: the first root
TreeItemHandle TreeNextSibling(WindowHandle tree, TreeItemHandle item);
TreeItemHandle TreePreviousSibling(WindowHandle tree, TreeItemHandle item);
// In display order, going into expanded nodes only.
TreeItemHandle TreeNextVisible(WindowHandle tree, TreeItemHandle item);
TreeItemHandle TreePreviousVisible(WindowHandle tree, TreeItemHandle item);
// Positional access for views: children of `parent` (0: the top level).
int TreeChildCount(WindowHandle tree, TreeItemHandle parent);
TreeItemHandle TreeChildAt(WindowHandle tree, TreeItemHandle parent, int row);
int TreeRowOf(WindowHandle tree, TreeItemHandle item);  // -1 when no node
int TreeItemCount(WindowHandle tree);

// TVM_EXPAND with kTreeExpand, kTreeCollapse or kTreeToggle; a change of state sends
// kTvnItemExpanded to the tree's parent. False when there is no such node.
bool TreeExpand(WindowHandle tree, TreeItemHandle item, int action);
bool TreeIsExpanded(WindowHandle tree, TreeItemHandle item);

// TVM_SELECTITEM with TVGN_CARET: the node becomes the selection (0 clears it), its
// ancestors are expanded, and kTvnSelChanged goes to the tree's parent with `cause`.
bool TreeSelectItem(WindowHandle tree, TreeItemHandle item, int cause = kTvcUnknown);
TreeItemHandle TreeSelection(WindowHandle tree);

// User actions reported by backends and scripts: a tap selects (kTvcByMouse) and sends
// kNmClick; a double tap sends kNmDblClk with the node; an expand box toggles.
void UserTapTreeItem(WindowHandle tree, TreeItemHandle item);
void UserDoubleTapTreeItem(WindowHandle tree, TreeItemHandle item);
void UserToggleTreeItem(WindowHandle tree, TreeItemHandle item);

}  // namespace platform
