// The tree view: texts on demand, sorting a level, sorted insertion, walking in display
// order, deleting, selection and expansion with their notifications.

#include <map>
#include <string>
#include <vector>

#include "platform/ui/ui_tree_view.h"
#include "ui_test_fixture.h"

using namespace platform;

namespace {

// A page holds one tree, and its procedure records the notifications in notes_. Nodes come in two
// kinds: Add leaves the text to the callback, which UseNames installs and which reads names_,
// while AddText gives the node its own text and parameter 0. Handle 0 stands for the root level as
// a parent and for "none" as a result, which is what ends the loops.
class TreeViewTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    static constexpr DialogTemplate kPage{117, u"", kDsVisible, 0, 26, 240, 247};
    page_ = CreateDialogFromTemplate(kPage, 0, [this](WindowHandle, const Message& message) {
      if (message.kind == MessageKind::Notify) notes_.push_back(message.notify);
      return false;
    });
    tree_ = CreateControl(page_, {1005, ControlKind::TreeView, u"", 0, 0, 240, 226});
  }
  // A node whose text comes from `names_` by its parameter.
  TreeItemHandle Add(TreeItemHandle parent, uint64_t param, int image = 0) {
    // No text is given, so reading it needs UseNames to have been called. The same image serves
    // for the normal and the selected state.
    return TreeInsertItem(tree_, {parent, TreeInsertAt::Last, std::nullopt, image, image, param});
  }
  TreeItemHandle AddText(TreeItemHandle parent, std::u16string text,
                         TreeInsertAt at = TreeInsertAt::Last) {
    return TreeInsertItem(tree_, {parent, at, std::move(text), 8, 8, 0});
  }
  // Lists one level only, in its present order. For nodes without their own text each call also
  // raises asked_.
  std::vector<std::string> ChildTexts(TreeItemHandle parent) {
    std::vector<std::string> texts;
    for (TreeItemHandle item = TreeFirstChild(tree_, parent); item;
         item = TreeNextSibling(tree_, item)) {
      texts.push_back(test::Printable(TreeItemText(tree_, item)));
    }
    return texts;
  }
  void UseNames() {
    SetTreeTextCallback(tree_, [this](TreeItemHandle, uint64_t param) {
      ++asked_;
      // Indexing the map adds an empty name for a parameter it doesn't hold, so an unknown node
      // reads as empty text.
      return names_[param];
    });
  }

  WindowHandle page_ = 0;
  WindowHandle tree_ = 0;
  std::vector<Notification> notes_;
  std::map<uint64_t, std::u16string> names_;
  int asked_ = 0;
};

TEST_F(TreeViewTest, TextsOnDemandFollowTheRecordsAndSortOnlyTheLevelAsked) {
  names_ = {{1, u"beta"}, {2, u"Alpha"}, {3, u"gamma"}, {4, u"alpha"}, {10, u"zz"}, {11, u"aa"}};
  UseNames();
  TreeItemHandle beta = Add(0, 1);
  Add(0, 2);
  Add(0, 3);
  Add(0, 4);
  Add(beta, 10);
  Add(beta, 11);
  EXPECT_EQ(test::Printable(TreeItemText(tree_, beta)), "beta");
  names_[1] = u"Beta";  // the record changed: the node shows it at once
  EXPECT_EQ(test::Printable(TreeItemText(tree_, beta)), "Beta");

  // Starts the count afresh, since the reads above have already asked.
  asked_ = 0;
  EXPECT_TRUE(TreeSortChildren(tree_, 0));
  // Four nodes give four requests, however many comparisons the sort makes. This has to be checked
  // before ChildTexts, which asks again.
  EXPECT_EQ(asked_, 4);  // each text once
  // Case is ignored and equal texts keep their order; the children of Beta are untouched.
  EXPECT_EQ(ChildTexts(0), (std::vector<std::string>{"Alpha", "alpha", "Beta", "gamma"}));
  EXPECT_EQ(ChildTexts(beta), (std::vector<std::string>{"zz", "aa"}));
  TreeSortChildren(tree_, beta);
  EXPECT_EQ(ChildTexts(beta), (std::vector<std::string>{"aa", "zz"}));
}

TEST_F(TreeViewTest, SortedInsertionKeepsALevelInOrder) {
  // "A.MP3" equals "a.mp3" when case is ignored and arrives later, so it goes in behind it.
  for (const char16_t* name : {u"Music", u"b.mp3", u"a.mp3", u"Zed", u"c.mp3", u"A.MP3"}) {
    AddText(0, name, TreeInsertAt::Sorted);
  }
  // An explicit position overrides the order: sorted, "first" would stand between "c.mp3" and
  // "Music".
  AddText(0, u"first", TreeInsertAt::First);
  EXPECT_EQ(ChildTexts(0), (std::vector<std::string>{"first", "a.mp3", "A.MP3", "b.mp3", "c.mp3",
                                                     "Music", "Zed"}));
  // Rows count from 0 within the level, and the two functions must undo each other.
  for (int row = 0; row < TreeChildCount(tree_, 0); ++row) {
    EXPECT_EQ(TreeRowOf(tree_, TreeChildAt(tree_, 0, row)), row);
  }
}

TEST_F(TreeViewTest, NextAndPreviousVisibleWalkOnlyIntoExpandedNodes) {
  // a (expanded) { a1, a2 (collapsed) { a2x } }, b (expanded) { b1 }, c
  TreeItemHandle a = AddText(0, u"a");
  TreeItemHandle a1 = AddText(a, u"a1");
  TreeItemHandle a2 = AddText(a, u"a2");
  AddText(a2, u"a2x");
  TreeItemHandle b = AddText(0, u"b");
  TreeItemHandle b1 = AddText(b, u"b1");
  TreeItemHandle c = AddText(0, u"c");
  // a2 is never expanded, so the walk goes from a2 straight to b and leaves out a2x.
  TreeExpand(tree_, a, kTreeExpand);
  TreeExpand(tree_, b, kTreeExpand);

  std::vector<TreeItemHandle> forward;
  for (TreeItemHandle item = TreeFirstRoot(tree_); item; item = TreeNextVisible(tree_, item)) {
    forward.push_back(item);
  }
  EXPECT_EQ(forward, (std::vector<TreeItemHandle>{a, a1, a2, b, b1, c}));
  std::vector<TreeItemHandle> backward;
  // Going back from b has to enter the expanded a at its last child a2, and from c to reach b1, so
  // that the result is the forward walk reversed.
  for (TreeItemHandle item = c; item; item = TreePreviousVisible(tree_, item)) {
    backward.push_back(item);
  }
  EXPECT_EQ(backward, (std::vector<TreeItemHandle>{c, b1, b, a2, a1, a}));

  EXPECT_EQ(TreeParent(tree_, a1), a);
  EXPECT_EQ(TreeParent(tree_, a), 0u);
  EXPECT_EQ(TreePreviousSibling(tree_, b), a);
  EXPECT_EQ(TreePreviousSibling(tree_, a), 0u);
  EXPECT_EQ(TreeNextSibling(tree_, c), 0u);
  // Counts every node, including a2x, which the walks don't show.
  EXPECT_EQ(TreeItemCount(tree_), 7);
}

TEST_F(TreeViewTest, DeletedNodesLeaveNoHandleBehind) {
  TreeItemHandle a = AddText(0, u"a");
  TreeItemHandle a1 = AddText(a, u"a1");
  TreeItemHandle b = AddText(0, u"b");
  // The selected node is a child of the one deleted next, so the selection has to be cleared for
  // the whole subtree and not just for the node named.
  TreeSelectItem(tree_, a1);
  EXPECT_TRUE(TreeDeleteItem(tree_, a));
  EXPECT_FALSE(TreeItemExists(tree_, a));
  EXPECT_FALSE(TreeItemExists(tree_, a1));
  EXPECT_EQ(TreeSelection(tree_), 0u);
  EXPECT_EQ(TreeFirstRoot(tree_), b);
  EXPECT_FALSE(TreeDeleteItem(tree_, a));

  // New nodes reuse the storage but never the handles.
  TreeItemHandle again = AddText(0, u"again");
  EXPECT_NE(again, a);
  EXPECT_NE(again, a1);
  // A dead handle is harmless to use: the image reads as -1, the text as empty, and an insertion
  // under it returns 0 and adds nothing.
  EXPECT_EQ(TreeItemImage(tree_, a1), -1);
  EXPECT_EQ(TreeItemText(tree_, a1), u"");
  EXPECT_EQ(TreeInsertItem(tree_, {a, TreeInsertAt::Last, u"orphan", 0, 0, 0}), 0u);

  // Handle 0 is accepted here and empties the tree, so passing a "none" result to this call
  // deletes everything.
  EXPECT_TRUE(TreeDeleteItem(tree_, 0));  // the root: everything
  EXPECT_EQ(TreeItemCount(tree_), 0);
  EXPECT_FALSE(TreeItemExists(tree_, b));
  EXPECT_EQ(TreeFirstRoot(tree_), 0u);
}

TEST_F(TreeViewTest, FullWidthParametersAndImagesAreKept) {
  // The upper half holds 2 and the lower half 70000. Kept in 32 bits the 2 would be lost, and in
  // 16 bits 70000 would turn into 4464.
  uint64_t param = (uint64_t{2} << 32) | 70000;  // a song index above 65535
  TreeItemHandle song = TreeInsertItem(tree_, {0, TreeInsertAt::Last, std::nullopt, 2, 2, param});
  EXPECT_EQ(TreeItemParam(tree_, song), param);
  EXPECT_TRUE(TreeSetItemImage(tree_, song, 5, 5));
  EXPECT_EQ(TreeItemImage(tree_, song), 5);
  EXPECT_EQ(TreeItemSelectedImage(tree_, song), 5);
  EXPECT_FALSE(TreeItemHasOwnText(tree_, song));
  TreeSetItemText(tree_, song, u"own");
  EXPECT_TRUE(TreeItemHasOwnText(tree_, song));
  // Replaces the whole value, the upper half included.
  EXPECT_TRUE(TreeSetItemParam(tree_, song, 9));
  EXPECT_EQ(TreeItemParam(tree_, song), 9u);
}

TEST_F(TreeViewTest, SelectionOpensAncestorsAndNotifiesOnce) {
  TreeItemHandle genre = AddText(0, u"Rock");
  TreeItemHandle artist = AddText(genre, u"Björk");
  TreeItemHandle song = AddText(artist, u"Army of Me");
  // The song lies under two collapsed nodes. Both are opened first, each with its own
  // notification, and only then is the selection reported.
  EXPECT_TRUE(TreeSelectItem(tree_, song));
  EXPECT_TRUE(TreeIsExpanded(tree_, genre));
  EXPECT_TRUE(TreeIsExpanded(tree_, artist));
  EXPECT_TRUE(TreeSelectItem(tree_, song));  // already selected: no second notification

  std::vector<int> codes;
  for (const Notification& note : notes_) codes.push_back(note.code);
  EXPECT_EQ(codes, (std::vector<int>{kTvnItemExpanded, kTvnItemExpanded, kTvnSelChanged}));
  EXPECT_EQ(notes_[0].item, genre);  // outermost first
  EXPECT_EQ(notes_[2].item, song);
  EXPECT_EQ(notes_[2].previousItem, 0u);

  // Collapsing above the caret moves it up to the collapsed node.
  notes_.clear();
  // The selection moves before the collapse is reported, so a handler of the expansion message
  // already sees the collapsed node selected.
  EXPECT_TRUE(TreeExpand(tree_, genre, kTreeCollapse));
  EXPECT_EQ(TreeSelection(tree_), genre);
  ASSERT_EQ(notes_.size(), 2u);
  EXPECT_EQ(notes_[0].code, kTvnSelChanged);
  EXPECT_EQ(notes_[1].code, kTvnItemExpanded);
  EXPECT_EQ(notes_[1].action, kTreeCollapse);
  // Asking for the state it is in already changes nothing and tells nobody.
  notes_.clear();
  TreeExpand(tree_, genre, kTreeCollapse);
  EXPECT_TRUE(notes_.empty());
}

TEST_F(TreeViewTest, UserTapsSelectByMouseAndDoubleTapsNameTheNode) {
  TreeItemHandle folder = AddText(0, u"Music");
  UserTapTreeItem(tree_, folder);
  UserDoubleTapTreeItem(tree_, folder);
  UserToggleTreeItem(tree_, folder);
  // The first tap gives two notes, the selection and then the click. The double tap adds only its
  // own, as the node is already selected, and the toggle is reported although the folder has no
  // children.
  ASSERT_EQ(notes_.size(), 4u);
  EXPECT_EQ(notes_[0].code, kTvnSelChanged);
  EXPECT_EQ(notes_[0].action, kTvcByMouse);
  EXPECT_EQ(notes_[1].code, kNmClick);
  EXPECT_EQ(notes_[2].code, kNmDblClk);
  EXPECT_EQ(notes_[2].item, folder);
  EXPECT_EQ(notes_[3].code, kTvnItemExpanded);
  EXPECT_EQ(FocusedControl(page_), tree_);
}

}  // namespace

namespace {

// Own texts outlive the deletion and renaming of many other nodes (their room is reclaimed as
// the tree goes on), and a node switched to texts on demand asks for them again.
TEST_F(TreeViewTest, OwnTextsSurviveManyDeletionsAndRenamings) {
  // Runs in step with expected: every kept handle has its text at the same index.
  std::vector<TreeItemHandle> kept;
  std::vector<std::string> expected;
  // Of each ten rounds one child is kept as it is, one is renamed and eight are deleted with their
  // parents, so 600 of 3000 children are left to compare.
  for (int i = 0; i < 3000; ++i) {
    std::u16string text = u"folder number " + test::Wide(std::to_string(i));
    TreeItemHandle parent = AddText(0, text);
    TreeItemHandle child = AddText(parent, text + u" child");
    if (i % 10 == 0) {
      kept.push_back(child);
      expected.push_back(test::Printable(text) + " child");
    } else if (i % 10 == 1) {
      ASSERT_TRUE(TreeSetItemText(tree_, child, u"renamed " + test::Wide(std::to_string(i))));
      kept.push_back(child);
      expected.push_back("renamed " + std::to_string(i));
    } else {
      ASSERT_TRUE(TreeDeleteItem(tree_, parent));
    }
  }
  std::vector<std::string> texts;
  for (TreeItemHandle node : kept) {
    ASSERT_TRUE(TreeItemHasOwnText(tree_, node));
    texts.push_back(test::Printable(TreeItemText(tree_, node)));
  }
  EXPECT_EQ(texts, expected);

  // AddText gives every node parameter 0, so this is the name the callback returns for any of
  // them.
  names_[0] = u"on demand";
  UseNames();
  ASSERT_TRUE(TreeSetItemText(tree_, kept.front(), std::nullopt));
  EXPECT_FALSE(TreeItemHasOwnText(tree_, kept.front()));
  EXPECT_EQ(TreeItemText(tree_, kept.front()), u"on demand");
  // The last kept node is from round 2991. It keeps its own text "renamed 2991" even with a
  // callback installed.
  EXPECT_EQ(test::Printable(TreeItemText(tree_, kept.back())), expected.back());
}

}  // namespace
