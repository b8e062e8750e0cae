// The report list view: texts on demand per column, sorting by a comparison over parameters,
// finding rows by parameter, hit testing and the user's taps.

#include <map>
#include <string>
#include <vector>

#include "platform/ui/ui_list_view.h"
#include "ui_test_fixture.h"

using namespace platform;

namespace {

// Each test drives the list through its functions and then reads back rows, or the notifications
// that the page's procedure copied into notes_ in order of arrival. SetUp builds the page first,
// because the list is created as its child, and gives it three columns and no rows.
class ListViewTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    static constexpr DialogTemplate kPage{117, u"", kDsVisible, 0, 26, 240, 247};
    page_ = CreateDialogFromTemplate(kPage, 0, [this](WindowHandle, const Message& message) {
      if (message.kind == MessageKind::Notify) notes_.push_back(message.notify);
      return false;
    });
    // The list sits 21 pixels down its page and is 240 by 205, so its own coordinates run from 0
    // to 239 and from 0 to 204. The hit tests and the drag test depend on these numbers.
    list_ = CreateControl(page_, {1004, ControlKind::ListView, u"", 0, 21, 240, 205});
    // Widths 20, 125 and 35 put column 0 at x 0 to 19, column 1 at 20 to 144 and column 2 at 145
    // to 179.
    ListInsertColumn(list_, 0, {u"", 20, Alignment::Left, true});
    ListInsertColumn(list_, 1, {u"Song", 125, Alignment::Left});
    ListInsertColumn(list_, 2, {u"Trk", 35, Alignment::Right});
  }
  std::vector<uint64_t> Params() {
    std::vector<uint64_t> params;
    for (int row = 0; row < ListRowCount(list_); ++row) params.push_back(ListRowParam(list_, row));
    return params;
  }

  WindowHandle page_ = 0;
  WindowHandle list_ = 0;
  std::vector<Notification> notes_;
};

TEST_F(ListViewTest, CellsWithoutOwnTextAskTheCallbackWithRowParameterAndColumn) {
  std::vector<std::u16string> titles = {u"One", u"Two"};
  // The row parameter is used as an index into titles, so rows in this test may carry only 0 or 1.
  SetListTextCallback(list_, [&](int row, uint64_t param, int column) {
    return titles[param] + u"/" + std::u16string(1, u'0' + row) + u"/" +
           std::u16string(1, u'0' + column);
  });
  // The arguments after the list are row, image and parameter. "Two" goes in at row 0 and is
  // pushed to row 1 when "One" is inserted at row 0 after it.
  ListInsertRow(list_, 0, 0, 1);
  ListInsertRow(list_, 0, 1, 0);  // before the first
  EXPECT_EQ(test::Printable(ListCellText(list_, 0, 1)), "One/0/1");
  EXPECT_EQ(test::Printable(ListCellText(list_, 1, 2)), "Two/1/2");
  // A cell's own text wins over the callback until it is set to nullopt, which hands the cell back
  // to the callback.
  ListSetCellText(list_, 1, 2, u"7");
  EXPECT_EQ(ListCellText(list_, 1, 2), u"7");
  ListSetCellText(list_, 1, 2, std::nullopt);
  EXPECT_EQ(test::Printable(ListCellText(list_, 1, 2)), "Two/1/2");
  EXPECT_EQ(ListColumnAt(list_, 2).alignment, Alignment::Right);
  EXPECT_EQ(ListCellText(list_, 5, 1), u"");
}

TEST_F(ListViewTest, SortsByAComparisonThatMayLookRowsUpWhileSorting) {
  // Keys by parameter; the comparison of column 0 finds each row and reads its image, as the
  // Song List's check column does.
  std::map<uint64_t, int> images = {{10, 1}, {11, 0}, {12, 1}, {13, 0}, {14, 3}};
  // The map iterates by ascending key, so rows 0 to 4 hold parameters 10 to 14 with images 1, 0,
  // 1, 0 and 3.
  for (auto [param, image] : images) ListInsertRow(list_, ListRowCount(list_), image, param);
  // Collects the row found for each first argument. ListFindParam gives -1 for a parameter it
  // can't find, so a lookup that failed in the middle of the sort would show up here.
  std::vector<int> rowsSeen;
  // The sign of the result decides the order: for 10 and 11 the images give 1 - 0 = 1, so 11 comes
  // first. The lookups run while the sort is under way, so the list has to keep answering them
  // from the old order until it ends.
  ListSortRows(list_, [&](uint64_t a, uint64_t b) {
    int rowA = ListFindParam(list_, a);
    int rowB = ListFindParam(list_, b);
    rowsSeen.push_back(rowA);
    return ListRowImage(list_, rowA) - ListRowImage(list_, rowB);
  });
  // Equal keys keep their order.
  EXPECT_EQ(Params(), (std::vector<uint64_t>{11, 13, 10, 12, 14}));
  // During the sort every row was still where it was before it.
  for (int row : rowsSeen) EXPECT_TRUE(row >= 0 && row < 5);
  // The image has to travel with its parameter, or the rows would be in the right order with the
  // wrong pictures.
  for (int row = 0; row < ListRowCount(list_); ++row) {
    EXPECT_EQ(ListRowImage(list_, row), images[ListRowParam(list_, row)]);
  }

  // Descending: the same comparison with its arguments swapped.
  ListSortRows(list_, [](uint64_t a, uint64_t b) { return static_cast<int>(b) - static_cast<int>(a); });
  EXPECT_EQ(Params(), (std::vector<uint64_t>{14, 13, 12, 11, 10}));
}

TEST_F(ListViewTest, FindByParameterFollowsInsertsDeletesAndSorts) {
  // Parameter 5 is there twice, at rows 0 and 2, to show which of several equal rows is found.
  for (uint64_t param : {5u, 6u, 5u, 7u}) ListInsertRow(list_, ListRowCount(list_), 0, param);
  // Enough lookups that the index is built, then changes that must reach it.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(ListFindParam(list_, 7), 3);
  // Without a start row the lowest match wins. With one, the search begins behind it, so passing
  // the last result again and again walks all duplicates until -1.
  EXPECT_EQ(ListFindParam(list_, 5), 0);
  EXPECT_EQ(ListFindParam(list_, 5, 0), 2);  // after row 0
  EXPECT_EQ(ListFindParam(list_, 5, 2), -1);
  ListInsertRow(list_, ListRowCount(list_), 0, 8);
  EXPECT_EQ(ListFindParam(list_, 8), 4);
  // Leaves 6, 5, 7, 8, so every row found from here on has moved up by one.
  ListDeleteRow(list_, 0);
  EXPECT_EQ(ListFindParam(list_, 7), 2);
  EXPECT_EQ(ListFindParam(list_, 5), 1);
  ListInsertRow(list_, 0, 0, 9);
  EXPECT_EQ(ListFindParam(list_, 9), 0);
  // The rows are now 4, 6, 5, 7, 8. The old parameter 9 must no longer be found, and the new one
  // must be.
  ListSetRowParam(list_, 0, 4);
  EXPECT_EQ(ListFindParam(list_, 9), -1);
  EXPECT_EQ(ListFindParam(list_, 4), 0);
  // Descending order gives 8, 7, 6, 5, 4, which takes parameter 4 from row 0 to row 4.
  ListSortRows(list_, [](uint64_t a, uint64_t b) { return static_cast<int>(b) - static_cast<int>(a); });
  EXPECT_EQ(ListFindParam(list_, 4), 4);
  ListDeleteAll(list_);
  EXPECT_EQ(ListFindParam(list_, 4), -1);
}

TEST_F(ListViewTest, DeletingARowKeepsTheOthersWhole) {
  for (uint64_t param : {0u, 1u, 2u}) ListInsertRow(list_, ListRowCount(list_), static_cast<int>(param), param);
  // The selected row 2 becomes row 1 after the deletion and must bring its selection and its image
  // 2 along.
  ListSetRowSelected(list_, 2, true);
  EXPECT_TRUE(ListDeleteRow(list_, 1));
  EXPECT_EQ(Params(), (std::vector<uint64_t>{0, 2}));
  EXPECT_EQ(ListRowImage(list_, 1), 2);
  EXPECT_TRUE(ListRowSelected(list_, 1));
  // Two rows are left, so row 2 is past the end: deleting it fails and its image reads as -1.
  EXPECT_FALSE(ListDeleteRow(list_, 2));
  EXPECT_EQ(ListRowImage(list_, 2), -1);
}

TEST_F(ListViewTest, HitTestCountsFromTheTopRowBelowTheHeader) {
  for (uint64_t param = 0; param < 40; ++param) ListInsertRow(list_, ListRowCount(list_), 0, param);
  struct Case {
    int x, y, row;
  };
  // Points are in the list's own pixels. The first pixel below the header already belongs to row
  // 0, while x 240 and y 205 are one past the right and bottom edges and hit nothing.
  for (const Case& c : {Case{5, 5, -1}, Case{5, kListHeaderHeight, 0},
                        Case{5, kListHeaderHeight + kListRowHeight * 3 + 1, 3}, Case{-1, 40, -1},
                        Case{240, 40, -1}, Case{5, 205, -1}}) {
    EXPECT_EQ(ListHitTest(list_, c.x, c.y), c.row) << c.x << "," << c.y;
  }
  ListSetTopRow(list_, 30);
  EXPECT_EQ(ListHitTest(list_, 5, kListHeaderHeight + kListRowHeight * 2), 32);
  // Five rows below row 38 would be row 43, and the list ends at row 39.
  ListSetTopRow(list_, 38);
  EXPECT_EQ(ListHitTest(list_, 5, kListHeaderHeight + kListRowHeight * 5), -1);  // past the end
  EXPECT_EQ(ListColumnAtX(list_, 19), 0);
  EXPECT_EQ(ListColumnAtX(list_, 20), 1);
  EXPECT_EQ(ListColumnAtX(list_, 500), -1);
}

TEST_F(ListViewTest, UserTapsSelectOneRowAndReportRowAndColumn) {
  for (uint64_t param : {0u, 1u, 2u}) ListInsertRow(list_, ListRowCount(list_), 0, param);
  // Selected by code, which sends no notification; the tap on row 2 must clear it.
  ListSetRowSelected(list_, 0, true);
  // The column is reported as given: 9 arrives in the notification although the list has three
  // columns.
  UserTapListRow(list_, 2, 9);
  EXPECT_FALSE(ListRowSelected(list_, 0));
  EXPECT_TRUE(ListRowSelected(list_, 2));
  UserDoubleTapListRow(list_, 1, 2);
  UserTapListColumn(list_, 1);
  UserBeginListDrag(list_, 0);
  UserTapListColumn(list_, 7);  // no such column
  UserTapListRow(list_, 3, 0);  // no such row
  // Four of the six user actions are reported; the two that name a missing column or row add
  // nothing. The assertion stops the test here because the lines below index notes_.
  ASSERT_EQ(notes_.size(), 4u);
  EXPECT_EQ(notes_[0].code, kNmClick);
  EXPECT_EQ(notes_[0].row, 2);
  EXPECT_EQ(notes_[0].column, 9);
  EXPECT_EQ(notes_[1].code, kNmDblClk);
  EXPECT_EQ(notes_[1].column, 2);
  EXPECT_EQ(notes_[2].code, kLvnColumnClick);
  EXPECT_EQ(notes_[2].column, 1);
  EXPECT_EQ(notes_[3].code, kLvnBeginDrag);
  EXPECT_EQ(notes_[3].row, 0);
}

TEST_F(ListViewTest, ADragReportsItsRowsInThePagesPixels) {
  for (uint64_t param = 0; param < 8; ++param) ListInsertRow(list_, ListRowCount(list_), 0, param);
  // The page hit-tests each stylus move 21 pixels up, where its list sits, as the Song List
  // page does for a drag selection.
  std::vector<int> hits;
  bool lifted = false;
  // Takes the place of the fixture's procedure, so in this test notifications go to hits and not
  // to notes_.
  FindWindow(page_)->proc = [&](WindowHandle, const Message& message) {
    if (message.kind == MessageKind::Notify && message.notify.code == kLvnBeginDrag) {
      hits.push_back(message.notify.row);
    }
    if (message.kind == MessageKind::MouseMove) {
      hits.push_back(ListHitTest(list_, message.x, message.y - 21));
    }
    if (message.kind == MessageKind::ButtonUp) {
      // True only when the stylus is lifted over row 2, where the first drag ends. The second drag
      // ends on row 6, and lifted is not checked after it.
      lifted = ListHitTest(list_, message.x, message.y - 21) == 2;
    }
    return true;
  };
  // The first 5 in hits comes from the begin-drag notification and the second from a move over the
  // same row; then one move follows for each row up to 2.
  UserDragListRows(list_, 5, 2);
  EXPECT_EQ(hits, (std::vector<int>{5, 5, 4, 3, 2}));
  EXPECT_TRUE(lifted);

  hits.clear();
  // With row 3 on top, row 4 is the second one on screen. The drag must turn row numbers into
  // pixels with the scroll position counted in, or the hits would be off by three.
  ListSetTopRow(list_, 3);
  UserDragListRows(list_, 4, 6);
  EXPECT_EQ(hits, (std::vector<int>{4, 4, 5, 6}));
}

TEST_F(ListViewTest, ManyDeletionsKeepRowsNumberedInOrder) {
  // Each pattern deletes rows one by one, as the Song List's "delete checked" does, while the
  // rows are read and found in between; a plain vector is the reference.
  struct Pattern {
    const char* name;
    // Gets the step and the number of rows still there, and must return a row from 0 to count - 1.
    // The count passed falls from 300 to 51, so it is never zero.
    int (*pick)(int step, int count);
  };
  // Rows close up after a deletion, so "every other" removes parameters 0, 2, 4 and so on, until
  // step 150 meets a count of 150 and it starts again at row 0.
  const Pattern patterns[] = {
      {"from the top", [](int, int) { return 0; }},
      {"every other", [](int step, int count) { return step % count; }},
      {"from the bottom", [](int, int count) { return count - 1; }},
      {"scattered", [](int step, int count) { return (step * 7919) % count; }},
  };
  for (const Pattern& pattern : patterns) {
    // The patterns share one list, and each leaves 51 rows behind for the next.
    ListDeleteAll(list_);
    std::vector<uint64_t> expected;
    for (uint64_t param = 0; param < 300; ++param) {
      // The image is the parameter modulo 4, so it can be checked from the expected parameter
      // alone.
      ListInsertRow(list_, ListRowCount(list_), static_cast<int>(param % 4), param);
      expected.push_back(param);
    }
    for (int step = 0; step < 250; ++step) {
      int row = pattern.pick(step, static_cast<int>(expected.size()));
      ASSERT_TRUE(ListDeleteRow(list_, row)) << pattern.name;
      expected.erase(expected.begin() + row);
      ASSERT_EQ(ListRowCount(list_), static_cast<int>(expected.size()));
      // At least 50 rows remain after any deletion, so the modulus is never zero.
      int probe = step % static_cast<int>(expected.size());
      ASSERT_EQ(ListRowParam(list_, probe), expected[probe]) << pattern.name << " " << step;
      ASSERT_EQ(ListRowImage(list_, probe), static_cast<int>(expected[probe] % 4));
      // Parameters are unique here, so the last one must be found in the last row. The steps
      // between these lookups delete without any search.
      if (step % 50 == 0) {
        ASSERT_EQ(ListFindParam(list_, expected.back()), ListRowCount(list_) - 1);
      }
    }
    EXPECT_EQ(Params(), expected) << pattern.name;
    // Inserting and sorting after deletions see only the rows that are left.
    ListInsertRow(list_, 0, 0, 1000);
    EXPECT_EQ(ListRowParam(list_, 0), 1000u);
    // Parameters run up to 299, so 1000, inserted at the top, has to end in the last row.
    ListSortRows(list_, [](uint64_t a, uint64_t b) { return a < b ? -1 : a > b ? 1 : 0; });
    EXPECT_EQ(ListRowCount(list_), static_cast<int>(expected.size()) + 1);
    EXPECT_EQ(ListRowParam(list_, ListRowCount(list_) - 1), 1000u);
  }
}

}  // namespace
