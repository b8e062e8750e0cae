// Trees and lists under the Qt backend: the views show the model's nodes and rows with texts
// asked on demand, only for what is drawn, and taps go back to the model.

#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QTableView>
#include <QTreeView>

#include "platform/ui/ui_list_view.h"
#include "platform/ui/ui_tree_view.h"
#include "qt_test_support.h"

using namespace platform;
using qttest::QtTest;

namespace {

// Position and text keep the template's defaults, so a control built this way starts where those
// put it. Trees and lists get the same style bits.
ControlTemplate View(int id, ControlKind kind, int width, int height) {
  ControlTemplate control;
  control.id = id;
  control.kind = kind;
  control.width = width;
  control.height = height;
  control.style = kCsBorder | kCsHasButtons | kCsLinesAtRoot | kCsShowSelAlways;
  return control;
}

class QtViewTest : public QtTest {
 protected:
  // The base SetUp comes first because it installs the resources and the backend that ShowDialog
  // needs. The page then moves to y 26, so positions in the page and on the screen differ by 26
  // rows.
  void SetUp() override {
    QtTest::SetUp();
    page = ShowDialog(117);
    MoveWindow(page, {0, 26, 240, 221});
  }
  WindowHandle page = 0;
};

TEST_F(QtViewTest, TreeShowsNodesWithTextsOnDemand) {
  WindowHandle tree = CreateControl(page, View(1005, ControlKind::TreeView, 240, 200));
  SetImageList(tree, {{kIconArtist, 0}, {kIconAlbum, 0}, {kIconSong, 0}});
  // Nodes inserted with std::nullopt as text get it from here: param 0 gives "Artist A" and param
  // 1 gives "Artist B".
  SetTreeTextCallback(tree, [](TreeItemHandle, uint64_t param) {
    return u"Artist " + std::u16string(1, static_cast<char16_t>(u'A' + param));
  });
  TreeItemHandle first = TreeInsertItem(tree, {0, TreeInsertAt::Last, std::nullopt, 0, 0, 0});
  TreeInsertItem(tree, {0, TreeInsertAt::Last, std::nullopt, 0, 0, 1});
  // This node brings its own text. If the callback were asked for it, its param 0 would give
  // "Artist A" in place of "Debut".
  TreeItemHandle album = TreeInsertItem(tree, {first, TreeInsertAt::Last, u"Debut", 1, 1, 0});
  qt::FlushChanges();

  auto* view = qobject_cast<QTreeView*>(qt::WidgetOf(tree));
  ASSERT_NE(view, nullptr);
  QAbstractItemModel* model = view->model();
  ASSERT_EQ(model->rowCount(), 2);
  EXPECT_EQ(model->index(0, 0).data().toString().toStdString(), "Artist A");
  EXPECT_EQ(model->index(1, 0).data().toString().toStdString(), "Artist B");
  EXPECT_FALSE(model->index(0, 0).data(Qt::DecorationRole).isNull());
  QModelIndex firstIndex = model->index(0, 0);
  ASSERT_EQ(model->rowCount(firstIndex), 1);
  EXPECT_EQ(model->index(0, 0, firstIndex).data().toString().toStdString(), "Debut");

  // The model's expansion and caret show in the view.
  TreeSelectItem(tree, album);
  qt::FlushChanges();
  // No line here expands the parent. Selecting a child has to open the node above it, and the
  // flush carries both changes to the view.
  EXPECT_TRUE(view->isExpanded(firstIndex));
  EXPECT_EQ(view->currentIndex(), model->index(0, 0, firstIndex));

  // A tap on a row selects that node in the model.
  QModelIndex second = model->index(1, 0);
  // Item views take their mouse input on the viewport, and visualRect is in the viewport's
  // coordinates, so the tap goes there and not to the view.
  qttest::Tap(view->viewport(), view->visualRect(second).center());
  EXPECT_EQ(TreeSelection(tree), TreeChildAt(tree, 0, 1));

  // Nodes deleted and the tree refilled: the view follows.
  TreeDeleteAll(tree);
  // The old model indexes are stale once the nodes are deleted, so the checks below build new
  // ones. The model pointer itself stays in use, so the refill has to keep the same model object.
  TreeInsertItem(tree, {0, TreeInsertAt::Last, u"Only", 0, 0, 0});
  qt::FlushChanges();
  ASSERT_EQ(model->rowCount(), 1);
  EXPECT_EQ(model->index(0, 0).data().toString().toStdString(), "Only");
}

TEST_F(QtViewTest, CursorKeysMoveTheModelsCaretOnce) {
  WindowHandle tree = CreateControl(page, View(1005, ControlKind::TreeView, 240, 200));
  TreeItemHandle nodes[3];
  for (int i = 0; i < 3; ++i) {
    nodes[i] = TreeInsertItem(tree, {0, TreeInsertAt::Last, u"Node", 0, 0, static_cast<uint64_t>(i)});
  }
  TreeSelectItem(tree, nodes[0]);
  SetCurrentPage(page);
  qt::FlushChanges();
  auto* view = qobject_cast<QTreeView*>(qt::WidgetOf(tree));
  ASSERT_NE(view, nullptr);
  view->setFocus();
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(view, &down);
  // The key must move the caret by one node. If the view and the model each handled it, the caret
  // would go from node 0 to node 2.
  EXPECT_EQ(TreeSelection(tree), nodes[1]);
  EXPECT_EQ(view->currentIndex().row(), 1);
}

TEST_F(QtViewTest, ListAsksTextsOnlyForTheRowsItDraws) {
  WindowHandle list = CreateControl(page, View(1004, ControlKind::ListView, 240, 200));
  SetImageList(list, {{kIconCheckOn, 0}, {kIconCheckOff, 0}});
  ListInsertColumn(list, 0, {u"", 20, Alignment::Left, true});
  ListInsertColumn(list, 1, {u"Song", 125, Alignment::Left, false});
  ListInsertColumn(list, 2, {u"Trk", 35, Alignment::Right, false});
  int asked = 0;
  SetListTextCallback(list, [&asked](int, uint64_t param, int column) {
    ++asked;
    // The text carries the last digit of the row alone: row 3 and row 13 both read "Song 3" in
    // column 1. The other columns show just the digit.
    return (column == 1 ? u"Song " : u"") + std::u16string(1, static_cast<char16_t>(u'0' + param % 10));
  });
  constexpr int kRows = 20000;
  for (int row = 0; row < kRows; ++row) ListInsertRow(list, row, row % 2, static_cast<uint64_t>(row));
  ListSetRowSelected(list, 1, true);
  qt::FlushChanges();

  auto* view = qobject_cast<QTableView*>(qt::WidgetOf(list));
  ASSERT_NE(view, nullptr);
  // Texts asked while the list was filled and flushed do not count; the count starts at the
  // painting.
  asked = 0;
  // grab() paints the widget into a pixmap at once, so the texts have been asked for when it
  // returns.
  QPixmap painted = view->grab();
  ASSERT_FALSE(painted.isNull());
  EXPECT_GT(asked, 0);
  // The bound is loose on purpose. If a row took 16 pixels, 200 pixels would hold about 12 rows of
  // three columns, near 40 texts, which leaves room for asking more than once; asking for all
  // 20000 rows would go far past it.
  EXPECT_LT(asked, 200) << "texts asked for rows that are not on screen";

  QAbstractItemModel* model = view->model();
  EXPECT_EQ(model->rowCount(), kRows);
  EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString().toStdString(), "Song");
  EXPECT_EQ(model->index(3, 1).data().toString().toStdString(), "Song 3");
  EXPECT_EQ(view->columnWidth(1), 125);
  // Row 1 was selected above and row 2 was not. The highlight comes from the model's background
  // colour, so it can be checked without painting.
  EXPECT_EQ(model->index(1, 1).data(Qt::BackgroundRole).isNull(), false);
  EXPECT_EQ(model->index(2, 1).data(Qt::BackgroundRole).isNull(), true);

  // A row tap reaches the page's procedure with its row and column; a header tap too.
  std::vector<std::pair<int, int>> clicks;
  // The procedure is exchanged after the set-up, so the vector holds just what the two taps below
  // cause.
  FindWindow(page)->proc = [&clicks](WindowHandle, const Message& message) {
    if (message.kind == MessageKind::Notify) {
      // The second value depends on the code: the column for a header tap and the row for any
      // other notification.
      clicks.emplace_back(message.notify.code, message.notify.code == kLvnColumnClick
                                                   ? message.notify.column
                                                   : message.notify.row);
    }
    return true;
  };
  qttest::Tap(view->viewport(), view->visualRect(model->index(4, 1)).center());
  // sectionClicked is a signal, and calling it emits it as a header tap would. This checks the
  // path from the signal onwards, not the header's own mouse handling.
  view->horizontalHeader()->sectionClicked(2);
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_EQ(clicks[0], std::make_pair(kNmClick, 4));
  EXPECT_EQ(clicks[1], std::make_pair(kLvnColumnClick, 2));
  EXPECT_TRUE(ListRowSelected(list, 4));

  // A drag over the rows reaches the page as stylus moves and a lift, in the page's pixels.
  std::vector<std::pair<MessageKind, int>> stylus;
  FindWindow(page)->proc = [&stylus](WindowHandle, const Message& message) {
    if (message.kind == MessageKind::MouseMove || message.kind == MessageKind::ButtonUp) {
      stylus.emplace_back(message.kind, message.y);
    }
    return true;
  };
  QPoint at = view->visualRect(model->index(6, 1)).center();
  // The point is relative to the viewport, which starts below the header. Mapping it to the view
  // adds that offset: with a header 20 high, y 100 in the viewport would be 120 in the page.
  int expectedY = view->viewport()->mapTo(view, at).y();  // the list sits at the page's top
  // In a move no button changes, so the button is NoButton while the held buttons still include
  // the left one. The lift is the reverse: the left button changes and none is held.
  QMouseEvent drag(QEvent::MouseMove, QPointF(at), view->viewport()->mapToGlobal(QPointF(at)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view->viewport(), &drag);
  QMouseEvent lift(QEvent::MouseButtonRelease, QPointF(at),
                   view->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(view->viewport(), &lift);
  ASSERT_EQ(stylus.size(), 2u);
  // Both events use the same point, so both messages must carry the same y.
  EXPECT_EQ(stylus[0], std::make_pair(MessageKind::MouseMove, expectedY));
  EXPECT_EQ(stylus[1], std::make_pair(MessageKind::ButtonUp, expectedY));
}

}  // namespace

namespace {

// Sends one mouse event of any type, where Tap sends a fixed pair. `button` is the one that
// changed and `held` the state after the event, so a release passes NoButton as `held`. sendEvent
// delivers before it returns, which is why the event can live on the stack.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons held) {
  QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

TEST_F(QtViewTest, ListBoxDoubleTapsAndListDragsReachThePage) {
  WindowHandle results = CreateControl(page, {1069, ControlKind::ListBox, u"", 0, 0, 240, 60,
                                              kCsNotify});
  AddListString(results, u"Beat It [Thriller]");
  AddListString(results, u"Beatles");
  WindowHandle list = CreateControl(page, View(1004, ControlKind::ListView, 240, 140));
  // The list box covers rows 0 to 59 of the page. The list starts at 61, so the two do not
  // overlap.
  MoveWindow(list, {0, 61, 240, 140});
  ListInsertColumn(list, 0, {u"", 20, Alignment::Left, true});
  ListInsertColumn(list, 1, {u"Song", 200, Alignment::Left, false});
  for (uint64_t row = 0; row < 6; ++row) ListInsertRow(list, static_cast<int>(row), 0, row);
  qt::FlushChanges();
  std::vector<std::pair<int, int>> seen;  // (command code or notify code, row)
  std::vector<MessageKind> stylus;
  FindWindow(page)->proc = [&](WindowHandle, const Message& message) {
    if (message.kind == MessageKind::Command && message.id == 1069) {
      // The selection is read while the message is being handled, so the expected row 1 also shows
      // that the model was updated before the page was told.
      seen.emplace_back(message.code, ListSelection(results));
    }
    if (message.kind == MessageKind::Notify) seen.emplace_back(message.notify.code, message.notify.row);
    if (message.kind == MessageKind::MouseMove || message.kind == MessageKind::ButtonUp) {
      stylus.push_back(message.kind);
    }
    return true;
  };

  auto* box = qobject_cast<QListWidget*>(qt::WidgetOf(results));
  ASSERT_NE(box, nullptr);
  QPoint line = box->visualItemRect(box->item(1)).center();
  SendMouse(box->viewport(), QEvent::MouseButtonPress, line, Qt::LeftButton, Qt::LeftButton);
  SendMouse(box->viewport(), QEvent::MouseButtonRelease, line, Qt::LeftButton, Qt::NoButton);
  // Qt reports the second press of a double tap as a double-click event in place of a press, so
  // the sequence is press, release, double-click, release.
  SendMouse(box->viewport(), QEvent::MouseButtonDblClick, line, Qt::LeftButton, Qt::LeftButton);
  SendMouse(box->viewport(), QEvent::MouseButtonRelease, line, Qt::LeftButton, Qt::NoButton);
  // The second tap falls on the row already selected, so it adds a double-click but no second
  // selection change.
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{kLbnSelChange, 1}, {kLbnDblClk, 1}}));

  // A press on row 2 dragged down to row 4: a begin-drag of row 2, the moves and the lift,
  // and no tap.
  seen.clear();
  auto* view = qobject_cast<QTableView*>(qt::WidgetOf(list));
  ASSERT_NE(view, nullptr);
  QPoint from = view->visualRect(view->model()->index(2, 1)).center();
  QPoint to = view->visualRect(view->model()->index(4, 1)).center();
  SendMouse(view->viewport(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  // A single jump of two rows is enough to turn the press into a drag. The message names row 2,
  // where the press was, and not row 4 under the pointer.
  SendMouse(view->viewport(), QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
  SendMouse(view->viewport(), QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  // The exact comparison rules out a click at the lift, which would add a second pair.
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{kLvnBeginDrag, 2}}));
  // This vector was not cleared after the list box part, so the two entries also show that the
  // taps there sent no stylus messages.
  EXPECT_EQ(stylus, (std::vector<MessageKind>{MessageKind::MouseMove, MessageKind::ButtonUp}));

  // A tap after the drag is a tap again.
  seen.clear();
  // The lift must have ended the drag state, or this press and release would be taken as part of
  // it. The point `from` still lies on row 2 as long as the list has not scrolled.
  qttest::Tap(view->viewport(), from);
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{kNmClick, 2}}));
}

}  // namespace
