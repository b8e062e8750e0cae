/*
 * Keeps the items of tree-view controls in one array of nodes per tree, linked by slot numbers,
 * with slot 0 as the hidden root. Callers hold handles made of a slot and its generation, and the
 * public functions turn these back into live slots before touching a node, so a handle to a
 * deleted item is refused. Item texts lie together in one shared string or come from a callback.
 * Changes to structure, text, images, selection or expansion are reported through detail::Changed,
 * and selection, expansion and taps also notify the parent window, whose handler may change the
 * tree in turn.
 */
#include "platform/ui/ui_tree_view.h"

#include <algorithm>
#include <numeric>

#include "platform/ui/ui_internal.h"

namespace platform {
namespace {

// Slot 0 serves both as the root's place and as the mark for no item, so a parent of kNoSlot means
// a top-level node and a selection of kNoSlot means none.
constexpr uint32_t kNoSlot = 0;

TreeView* TreeOf(WindowHandle tree) {
  Window* window = detail::ControlOfKind(tree, ControlKind::TreeView);
  return window ? window->tree.get() : nullptr;
}

TreeItemHandle HandleOf(const TreeView& view, uint32_t slot) {
  if (slot == kNoSlot) return 0;
  // The generation fills the upper 32 bits and the slot the lower: generation 3 of slot 5 gives
  // 0x0000000300000005.
  return (static_cast<uint64_t>(view.nodes[slot].generation) << 32) | slot;
}

// The slot a live handle names, else kNoSlot.
uint32_t SlotOf(const TreeView& view, TreeItemHandle item) {
  uint32_t slot = static_cast<uint32_t>(item & 0xFFFFFFFFu);
  uint32_t generation = static_cast<uint32_t>(item >> 32);
  if (slot == kNoSlot || slot >= view.nodes.size()) return kNoSlot;
  const TreeNode& node = view.nodes[slot];
  return node.used && node.generation == generation ? slot : kNoSlot;
}

// A live node of a tree, found from the tree's handle and the node's.
struct NodeRef {
  TreeView* view = nullptr;
  uint32_t slot = kNoSlot;
  TreeNode* node = nullptr;
  explicit operator bool() const { return node != nullptr; }
};

NodeRef Node(WindowHandle tree, TreeItemHandle item) {
  TreeView* view = TreeOf(tree);
  uint32_t slot = view ? SlotOf(*view, item) : kNoSlot;
  if (slot == kNoSlot) return {};
  return {view, slot, &view->nodes[slot]};
}

// A live node, or the root for handle 0; false for a stale handle.
bool ParentSlot(const TreeView& view, TreeItemHandle item, uint32_t& slot) {
  // The root and a stale handle both come out as kNoSlot, so the result must be told from the
  // return value and not from the slot.
  slot = SlotOf(view, item);
  return item == 0 || slot != kNoSlot;
}

void RenumberChildren(TreeView& view, uint32_t parent) {
  auto& children = view.nodes[parent].children;
  for (uint32_t row = 0; row < children.size(); ++row) view.nodes[children[row]].row = row;
}

// A node's stored row is a hint, since inserting or erasing a sibling leaves the later rows as
// they were. It holds when the parent's list has this slot at that row; otherwise the whole list
// is renumbered once. After A is erased from A, B, C, the row 2 of C is past the end, and
// renumbering gives B 0 and C 1.
uint32_t RowOfSlot(TreeView& view, uint32_t slot) {
  TreeNode& node = view.nodes[slot];
  auto& siblings = view.nodes[node.parent].children;
  if (node.row >= siblings.size() || siblings[node.row] != slot) {
    RenumberChildren(view, node.parent);
  }
  return node.row;
}

// The view points into the shared string and is invalid once that string grows or is replaced.
std::u16string_view OwnText(const TreeView& view, const TreeNode& node) {
  return std::u16string_view(view.texts).substr(node.textStart, node.textLength);
}

// A node's own text wins, even when empty. Without it the callback is asked with the node's handle
// and param, and with no callback the text is empty.
std::u16string TextOfSlot(const TreeView& view, uint32_t slot) {
  const TreeNode& node = view.nodes[slot];
  if (node.ownText) return std::u16string(OwnText(view, node));
  return view.textCallback ? view.textCallback(HandleOf(view, slot), node.param) : u"";
}

// The characters stay in the shared string and are only counted as garbage, so dropping a text
// costs no copying; CompactTexts reclaims them later.
void DropOwnText(TreeView& view, TreeNode& node) {
  if (node.ownText) view.textGarbage += node.textLength;
  node.ownText = false;
  node.textStart = node.textLength = 0;
}

// The live nodes' texts copied together again, once more of the store is garbage than text.
void CompactTexts(TreeView& view) {
  // Small or mostly live stores are left alone to keep copying rare. With 9000 units stored, 4096
  // of garbage is not yet enough, as 8192 is below 9000, but 4500 is.
  if (view.textGarbage < 4096 || view.textGarbage * 2 < view.texts.size()) return;
  std::u16string texts;
  texts.reserve(view.texts.size() - view.textGarbage);
  for (TreeNode& node : view.nodes) {
    if (!node.used || !node.ownText) continue;
    // The new start is noted before the append, and node.textStart is changed after it, because
    // OwnText still reads the old string through the old start.
    uint32_t start = static_cast<uint32_t>(texts.size());
    texts += OwnText(view, node);
    node.textStart = start;
  }
  view.texts = std::move(texts);
  view.textGarbage = 0;
}

// No value leaves the node to the text callback, while an empty string counts as its own text. The
// new text is appended, never written over the old, so a caller that replaces text should compact
// afterwards.
void SetOwnText(TreeView& view, TreeNode& node, std::optional<std::u16string_view> text) {
  DropOwnText(view, node);
  if (!text) return;
  node.ownText = true;
  node.textStart = static_cast<uint32_t>(view.texts.size());
  node.textLength = static_cast<uint32_t>(text->size());
  view.texts += *text;
}

// Reuses the slot freed last, else grows the array. Growing can move every node, so references to
// nodes must be taken after this call.
uint32_t TakeSlot(TreeView& view) {
  if (!view.freeSlots.empty()) {
    uint32_t slot = view.freeSlots.back();
    view.freeSlots.pop_back();
    return slot;
  }
  view.nodes.emplace_back();
  return static_cast<uint32_t>(view.nodes.size() - 1);
}

void FreeSlot(TreeView& view, uint32_t slot) {
  TreeNode& node = view.nodes[slot];
  // Must come before the reset below, which would lose the text length needed for the garbage
  // count.
  DropOwnText(view, node);
  // The generation outlives the reset, one higher, so that handles to the old node no longer match
  // when the slot is reused. On overflow it skips 0 and goes on from 1.
  uint32_t generation = node.generation + 1;
  node = TreeNode{};
  node.generation = generation == 0 ? 1 : generation;
  view.freeSlots.push_back(slot);
  --view.count;
}

// The place among `parent`'s children where a node with `text` goes in sorted order: after
// the last child when it does not sort before it (the usual case for listings made in
// order), else found by halving.
size_t SortedPlace(const TreeView& view, uint32_t parent, const std::u16string& text) {
  // Relies on the children being in sorted order already. An equal text goes after those present:
  // for "c" among "a", "c", "e", the last child sorts later, the halving tests "c" and then "e",
  // and the place is 2.
  const auto& children = view.nodes[parent].children;
  if (children.empty() || detail::CompareNoCase(text, TextOfSlot(view, children.back())) >= 0) {
    return children.size();
  }
  size_t low = 0;
  size_t high = children.size();
  while (low < high) {
    size_t middle = (low + high) / 2;
    if (detail::CompareNoCase(text, TextOfSlot(view, children[middle])) >= 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

// Climbs the parent links from `slot`; `top` counts as part of its own subtree.
bool IsInSubtree(const TreeView& view, uint32_t slot, uint32_t top) {
  for (uint32_t at = slot; at != kNoSlot; at = view.nodes[at].parent) {
    if (at == top) return true;
  }
  return false;
}

// The last visible node at or under `slot`: its last child while expanded, and so on down.
uint32_t LastVisibleUnder(const TreeView& view, uint32_t slot) {
  while (view.nodes[slot].expanded && !view.nodes[slot].children.empty()) {
    slot = view.nodes[slot].children.back();
  }
  return slot;
}

void SendExpanded(WindowHandle tree, TreeItemHandle item, int action) {
  Notification notification;
  notification.code = kTvnItemExpanded;
  notification.item = item;
  notification.action = action;
  detail::NotifyParent(tree, notification);
}

}  // namespace

void SetTreeTextCallback(WindowHandle tree, TreeTextCallback callback) {
  if (TreeView* view = TreeOf(tree)) view->textCallback = std::move(callback);
}

// Returns 0 for a missing tree or a stale parent. Parent 0 adds a top-level item, and a position
// other than First or Sorted appends.
TreeItemHandle TreeInsertItem(WindowHandle tree, TreeItemSpec request) {
  TreeView* view = TreeOf(tree);
  uint32_t parent = kNoSlot;
  if (!view || !ParentSlot(*view, request.parent, parent)) return 0;
  size_t place = view->nodes[parent].children.size();
  if (request.at == TreeInsertAt::First) place = 0;
  if (request.at == TreeInsertAt::Sorted) {
    // The node has no handle yet, so the callback is asked with handle 0 and must be able to name
    // the item from its param alone.
    std::u16string text = request.text ? *request.text
                          : view->textCallback ? view->textCallback(0, request.param)
                                               : std::u16string();
    place = SortedPlace(*view, parent, text);
  }
  uint32_t slot = TakeSlot(*view);
  // Taken after TakeSlot, which may have moved the array; the children list below is fetched again
  // for the same reason.
  TreeNode& node = view->nodes[slot];
  node.used = true;
  node.parent = parent;
  SetOwnText(*view, node, request.text);
  node.image = request.image;
  node.selectedImage = request.selectedImage;
  node.param = request.param;
  auto& children = view->nodes[parent].children;
  // Right for the new node; the siblings pushed down keep their old rows until RowOfSlot corrects
  // them.
  node.row = static_cast<uint32_t>(place);
  children.insert(children.begin() + static_cast<ptrdiff_t>(place), slot);
  ++view->count;
  TreeItemHandle handle = HandleOf(*view, slot);
  detail::Changed(tree, Change::Items, static_cast<int64_t>(handle));
  return handle;
}

bool TreeDeleteItem(WindowHandle tree, TreeItemHandle item) {
  TreeView* view = TreeOf(tree);
  if (!view) return false;
  if (item == 0) return TreeDeleteAll(tree);
  uint32_t top = SlotOf(*view, item);
  if (top == kNoSlot) return false;
  // Done while the parent links are whole, since FreeSlot resets them. The selection is cleared
  // without a kTvnSelChanged.
  if (view->selection != kNoSlot && IsInSubtree(*view, view->selection, top)) {
    view->selection = kNoSlot;
  }
  uint32_t parent = view->nodes[top].parent;
  uint32_t row = RowOfSlot(*view, top);
  auto& siblings = view->nodes[parent].children;
  siblings.erase(siblings.begin() + row);
  // The subtree is freed with a list of pending slots instead of recursion, so deep trees do not
  // use up the stack.
  std::vector<uint32_t> pending{top};
  while (!pending.empty()) {
    uint32_t slot = pending.back();
    pending.pop_back();
    auto& children = view->nodes[slot].children;
    // The children are copied out first, because FreeSlot empties the node that holds their list.
    pending.insert(pending.end(), children.begin(), children.end());
    FreeSlot(*view, slot);
  }
  CompactTexts(*view);
  // For a deleted top-level item the parent handle is 0, which stands for the root.
  detail::Changed(tree, Change::Items, static_cast<int64_t>(HandleOf(*view, parent)));
  return true;
}

bool TreeDeleteAll(WindowHandle tree) {
  TreeView* view = TreeOf(tree);
  if (!view) return false;
  view->freeSlots.clear();
  // Slots are handed out again from the lowest, each with a new generation.
  for (uint32_t slot = static_cast<uint32_t>(view->nodes.size()) - 1; slot > 0; --slot) {
    // Slots that are already free had their generation raised by FreeSlot, so the used ones are
    // the ones reset here. Going downwards leaves slot 1 at the back of the free list, where
    // TakeSlot picks first.
    TreeNode& node = view->nodes[slot];
    if (node.used) {
      uint32_t generation = node.generation + 1;
      node = TreeNode{};
      node.generation = generation == 0 ? 1 : generation;
    }
    view->freeSlots.push_back(slot);
  }
  // The root node itself stays, as slot 0 must exist for later inserts.
  view->nodes[0].children.clear();
  view->texts.clear();
  view->textGarbage = 0;
  view->count = 0;
  view->selection = kNoSlot;
  detail::Changed(tree, Change::Items, 0);
  return true;
}

// Sorts the direct children and leaves deeper levels as they are; parent 0 sorts the top level.
// Equal texts keep their order.
bool TreeSortChildren(WindowHandle tree, TreeItemHandle parent) {
  TreeView* view = TreeOf(tree);
  uint32_t slot = kNoSlot;
  if (!view || !ParentSlot(*view, parent, slot)) return false;
  auto& children = view->nodes[slot].children;
  // Each text is asked for once; the sort then works on the collected texts.
  std::vector<std::u16string> texts;
  texts.reserve(children.size());
  for (uint32_t child : children) texts.push_back(TextOfSlot(*view, child));
  // Positions are sorted rather than slots, so that each still finds its collected text. Slots 7,
  // 4, 9 with texts "c", "a", "b" give the order 1, 2, 0 and so the slots 4, 9, 7.
  std::vector<uint32_t> order(children.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return detail::CompareNoCase(texts[a], texts[b]) < 0;
  });
  std::vector<uint32_t> sorted;
  sorted.reserve(children.size());
  for (uint32_t index : order) sorted.push_back(children[index]);
  view->nodes[slot].children = std::move(sorted);
  // Every row may have changed, so the hints are set right at once.
  RenumberChildren(*view, slot);
  detail::Changed(tree, Change::Items, static_cast<int64_t>(parent));
  return true;
}

bool TreeItemExists(WindowHandle tree, TreeItemHandle item) {
  return static_cast<bool>(Node(tree, item));
}

std::u16string TreeItemText(WindowHandle tree, TreeItemHandle item) {
  NodeRef n = Node(tree, item);
  return n ? TextOfSlot(*n.view, n.slot) : std::u16string();
}

bool TreeItemHasOwnText(WindowHandle tree, TreeItemHandle item) {
  NodeRef n = Node(tree, item);
  return n && n.node->ownText;
}

// Passing no text hands the item back to the text callback.
bool TreeSetItemText(WindowHandle tree, TreeItemHandle item, std::optional<std::u16string> text) {
  NodeRef n = Node(tree, item);
  if (!n) return false;
  SetOwnText(*n.view, *n.node, text);
  // The replaced text has just become garbage, so this is where repeated renaming is kept from
  // growing the store without end.
  CompactTexts(*n.view);
  detail::Changed(tree, Change::ItemData, static_cast<int64_t>(item));
  return true;
}

int TreeItemImage(WindowHandle tree, TreeItemHandle item) {
  NodeRef n = Node(tree, item);
  return n ? n.node->image : -1;
}

int TreeItemSelectedImage(WindowHandle tree, TreeItemHandle item) {
  NodeRef n = Node(tree, item);
  return n ? n.node->selectedImage : -1;
}

bool TreeSetItemImage(WindowHandle tree, TreeItemHandle item, int image, int selectedImage) {
  NodeRef n = Node(tree, item);
  if (!n) return false;
  n.node->image = image;
  n.node->selectedImage = selectedImage;
  detail::Changed(tree, Change::ItemData, static_cast<int64_t>(item));
  return true;
}

uint64_t TreeItemParam(WindowHandle tree, TreeItemHandle item) {
  NodeRef n = Node(tree, item);
  return n ? n.node->param : 0;
}

bool TreeSetItemParam(WindowHandle tree, TreeItemHandle item, uint64_t param) {
  NodeRef n = Node(tree, item);
  if (!n) return false;
  n.node->param = param;
  return true;
}

TreeItemHandle TreeFirstRoot(WindowHandle tree) { return TreeFirstChild(tree, 0); }

// Gives 0 both for a top-level item and for a stale handle.
TreeItemHandle TreeParent(WindowHandle tree, TreeItemHandle item) {
  NodeRef n = Node(tree, item);
  return n ? HandleOf(*n.view, n.node->parent) : 0;
}

TreeItemHandle TreeFirstChild(WindowHandle tree, TreeItemHandle item) {
  TreeView* view = TreeOf(tree);
  uint32_t slot = kNoSlot;
  if (!view || !ParentSlot(*view, item, slot)) return 0;
  const auto& children = view->nodes[slot].children;
  return children.empty() ? 0 : HandleOf(*view, children.front());
}

TreeItemHandle TreeNextSibling(WindowHandle tree, TreeItemHandle item) {
  TreeView* view = TreeOf(tree);
  uint32_t slot = view ? SlotOf(*view, item) : kNoSlot;
  if (slot == kNoSlot) return 0;
  // Called before the sibling list is read by index, as it may have to renumber the rows.
  uint32_t row = RowOfSlot(*view, slot);
  const auto& siblings = view->nodes[view->nodes[slot].parent].children;
  return row + 1 < siblings.size() ? HandleOf(*view, siblings[row + 1]) : 0;
}

TreeItemHandle TreePreviousSibling(WindowHandle tree, TreeItemHandle item) {
  TreeView* view = TreeOf(tree);
  uint32_t slot = view ? SlotOf(*view, item) : kNoSlot;
  if (slot == kNoSlot) return 0;
  uint32_t row = RowOfSlot(*view, slot);
  const auto& siblings = view->nodes[view->nodes[slot].parent].children;
  return row > 0 ? HandleOf(*view, siblings[row - 1]) : 0;
}

// Walks the tree in display order, taking `item` to be visible itself. With A open over B and C,
// and D after A, the item after A is B; after C the search climbs to A and finds D.
TreeItemHandle TreeNextVisible(WindowHandle tree, TreeItemHandle item) {
  TreeView* view = TreeOf(tree);
  uint32_t slot = view ? SlotOf(*view, item) : kNoSlot;
  if (slot == kNoSlot) return 0;
  const TreeNode& node = view->nodes[slot];
  if (node.expanded && !node.children.empty()) return HandleOf(*view, node.children.front());
  // Else the next sibling of the nearest node, going up, that has one.
  for (uint32_t at = slot; at != kNoSlot; at = view->nodes[at].parent) {
    uint32_t row = RowOfSlot(*view, at);
    const auto& siblings = view->nodes[view->nodes[at].parent].children;
    if (row + 1 < siblings.size()) return HandleOf(*view, siblings[row + 1]);
  }
  return 0;
}

TreeItemHandle TreePreviousVisible(WindowHandle tree, TreeItemHandle item) {
  TreeView* view = TreeOf(tree);
  uint32_t slot = view ? SlotOf(*view, item) : kNoSlot;
  if (slot == kNoSlot) return 0;
  uint32_t row = RowOfSlot(*view, slot);
  uint32_t parent = view->nodes[slot].parent;
  // The first child follows its parent directly; for the first top-level item this gives 0.
  if (row == 0) return HandleOf(*view, parent);
  // Otherwise it is the lowest open descendant of the sibling above: with A open over B and C, the
  // item before D is C, not A.
  return HandleOf(*view, LastVisibleUnder(*view, view->nodes[parent].children[row - 1]));
}

int TreeChildCount(WindowHandle tree, TreeItemHandle parent) {
  TreeView* view = TreeOf(tree);
  uint32_t slot = kNoSlot;
  if (!view || !ParentSlot(*view, parent, slot)) return 0;
  return static_cast<int>(view->nodes[slot].children.size());
}

TreeItemHandle TreeChildAt(WindowHandle tree, TreeItemHandle parent, int row) {
  TreeView* view = TreeOf(tree);
  uint32_t slot = kNoSlot;
  if (!view || !ParentSlot(*view, parent, slot)) return 0;
  const auto& children = view->nodes[slot].children;
  // The sign is tested first, since a negative row cast to size_t would become a huge number.
  if (row < 0 || static_cast<size_t>(row) >= children.size()) return 0;
  return HandleOf(*view, children[row]);
}

int TreeRowOf(WindowHandle tree, TreeItemHandle item) {
  NodeRef n = Node(tree, item);
  return n ? static_cast<int>(RowOfSlot(*n.view, n.slot)) : -1;
}

int TreeItemCount(WindowHandle tree) {
  TreeView* view = TreeOf(tree);
  return view ? view->count : 0;
}

// An action other than kTreeExpand or kTreeCollapse toggles. If the item is already in the wanted
// state the result is true and nothing is sent. An item without children can be expanded too.
bool TreeExpand(WindowHandle tree, TreeItemHandle item, int action) {
  TreeView* view = TreeOf(tree);
  uint32_t slot = view ? SlotOf(*view, item) : kNoSlot;
  if (slot == kNoSlot) return false;
  bool expanded = view->nodes[slot].expanded;
  bool wanted = action == kTreeExpand ? true : action == kTreeCollapse ? false : !expanded;
  if (wanted == expanded) return true;
  // Stored before any notification goes out, so a handler that asks finds the new state.
  view->nodes[slot].expanded = wanted;
  // A caret inside a collapsed node moves up to it.
  if (!wanted && view->selection != slot && view->selection != kNoSlot &&
      IsInSubtree(*view, view->selection, slot)) {
    // Sends kTvnSelChanged before the kTvnItemExpanded below. TreeSelectItem opens the ancestors
    // of the item but not the item itself, so the collapse stands.
    TreeSelectItem(tree, item, kTvcUnknown);
  }
  detail::Changed(tree, Change::Items, static_cast<int64_t>(item));
  SendExpanded(tree, item, wanted ? kTreeExpand : kTreeCollapse);
  return true;
}

bool TreeIsExpanded(WindowHandle tree, TreeItemHandle item) {
  NodeRef n = Node(tree, item);
  return n && n.node->expanded;
}

// Item 0 clears the selection, while a stale handle is refused. Selecting the current item again
// gives true without a notification.
bool TreeSelectItem(WindowHandle tree, TreeItemHandle item, int cause) {
  TreeView* view = TreeOf(tree);
  if (!view) return false;
  uint32_t slot = SlotOf(*view, item);
  if (item != 0 && slot == kNoSlot) return false;
  // Ancestors are opened so that the caret can be seen.
  std::vector<TreeItemHandle> closed;
  for (uint32_t at = slot == kNoSlot ? kNoSlot : view->nodes[slot].parent; at != kNoSlot;
       at = view->nodes[at].parent) {
    // Handles are collected instead of slots because expanding notifies the parent, whose handler
    // may delete nodes; TreeExpand then refuses a handle that has gone stale.
    if (!view->nodes[at].expanded) closed.push_back(HandleOf(*view, at));
  }
  // Collected from the item upwards and opened in reverse, so the outermost ancestor opens first.
  for (auto it = closed.rbegin(); it != closed.rend(); ++it) TreeExpand(tree, *it, kTreeExpand);
  // The handlers run by TreeExpand may have destroyed the tree or the item, so both are looked up
  // again before the selection is touched.
  view = TreeOf(tree);
  if (!view || (item != 0 && SlotOf(*view, item) == kNoSlot)) return false;
  uint32_t previous = view->selection;
  if (previous == slot) return true;
  // Set before the notification, so a handler reading TreeSelection gets the new item; the old one
  // is passed as previousItem, or 0 if there was none.
  view->selection = slot;
  Notification notification;
  notification.code = kTvnSelChanged;
  notification.item = item;
  notification.previousItem = HandleOf(*view, previous);
  notification.action = cause;
  detail::Changed(tree, Change::Selection, static_cast<int64_t>(item));
  detail::NotifyParent(tree, notification);
  return true;
}

TreeItemHandle TreeSelection(WindowHandle tree) {
  TreeView* view = TreeOf(tree);
  return view ? HandleOf(*view, view->selection) : 0;
}

// Focus comes first, then the selection, then the click. The click is sent even when the item was
// already selected and no kTvnSelChanged goes out.
void UserTapTreeItem(WindowHandle tree, TreeItemHandle item) {
  if (!detail::UserCanReach(tree) || !TreeItemExists(tree, item)) return;
  SetFocus(tree);
  TreeSelectItem(tree, item, kTvcByMouse);
  Notification notification;
  notification.code = kNmClick;
  notification.item = item;
  detail::NotifyParent(tree, notification);
}

// Sends the notification alone: neither the selection nor the expansion changes here.
void UserDoubleTapTreeItem(WindowHandle tree, TreeItemHandle item) {
  if (!detail::UserCanReach(tree) || !TreeItemExists(tree, item)) return;
  Notification notification;
  notification.code = kNmDblClk;
  notification.item = item;
  detail::NotifyParent(tree, notification);
}

void UserToggleTreeItem(WindowHandle tree, TreeItemHandle item) {
  if (!detail::UserCanReach(tree)) return;
  // A stale item needs no test of its own, as TreeExpand refuses it.
  TreeExpand(tree, item, kTreeToggle);
}

}  // namespace platform
