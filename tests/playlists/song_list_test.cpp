// The Song List on the window's own pages (headless): rows appended from a library scanned from
// real song files, its sorts, moves, removals, check taps, the drag selection, the "Sort"
// column's dialog and the library tree's marks.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "library/tables.h"
#include "platform/code_page.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_headless.h"
#include "platform/ui/ui_list_view.h"
#include "platform/ui/ui_model.h"
#include "platform/ui/ui_tree_view.h"
#include "playlists/song_list.h"
#include "playlists/tree_selection.h"
#include "resources/program_resources.h"
#include "shell/commands.h"
#include "shell/main_window.h"
#include "shell/menus.h"
#include "shell/player_launch.h"
#include "shell/start_up.h"
#include "support/program_test.h"
#include "support/support.h"
#include "text/text_helpers.h"
#include "views/library_tree.h"

namespace {

using platform::WindowHandle;

// Seven real songs; their titles name them in the tests.
constexpr const char* kSongFiles[] = {
    "mp3/lame_id3v23.mp3",  // "Second Song", Jazz
    "mp3/lame_id3v1.mp3",   // "Quiet Title", Rock
    "mp3/lame_notag.mp3",   // "lame_notag", no genre
    "mp3/id3v22.mp3",       // "Two Two", Jazz
    "mp3/lame_both_no_track.mp3",  // "No Track", Blues
    "ogg/oggenc_tags.ogg",  // "Vorbis Title", Rock
    "wma/ffmpeg_tags.wma",  // "FFmpeg Title", Rock
};

// Fixture for a Song List backed by a real library. The helpers below are public because the
// operation table's lambdas, which are not members, reach them through a SongListTest reference or
// the class name.
class SongListTest : public test::ProgramTest {
 protected:
  void SetUp() override {
    // The songs must be on the device before StartUp, which fills SongTable from them. The part
    // after the slash becomes the file name: "mp3/lame_id3v23.mp3" is copied to
    // "\Music\lame_id3v23.mp3".
    for (std::string name : kSongFiles) {
      test::CopyFixture(name, u"\\Music\\" + test::Wide(name.substr(name.find('/') + 1)));
    }
    test::MakeDeviceFolder(u"\\My Documents");
    InstallProgramResources();
    ASSERT_TRUE(StartUp());
    list_ = SongListControl();
    ASSERT_NE(list_, 0u);
    // Tests count on exactly these seven songs. ASSERT stops here, because later lookups by title
    // would fail in less obvious ways.
    ASSERT_EQ(SongTable.count, 7);
    SwitchToTab(kTabSongList);
    // Messages logged during start-up are dropped, so a test can compare the whole log with what
    // its own steps caused.
    platform::ClearMessageLog();
  }

 public:
  // Finds a song by its exact title and returns its index in SongTable. An unknown title fails the
  // test and gives -1; ADD_FAILURE does not stop the test by itself.
  static int32_t Song(std::u16string_view title) {
    for (int32_t song = 0; song < SongTable.count; ++song) {
      if (SongTable[song].Title == title) return song;
    }
    ADD_FAILURE() << "no song " << test::Printable(title);
    return -1;
  }
  // Letters name songs: A "Second Song", B "Quiet Title", C "Two Two", D "Vorbis Title",
  // E "FFmpeg Title", F "No Track", G "lame_notag".
  static std::u16string_view Title(char letter) {
    static const std::u16string_view kTitles[] = {u"Second Song", u"Quiet Title",
                                                  u"Two Two",     u"Vorbis Title",
                                                  u"FFmpeg Title", u"No Track",
                                                  u"lame_notag"};
    // The letter must lie between 'A' and 'G', as the offset from 'A' is the array index: 'C'
    // gives 2, "Two Two".
    return kTitles[letter - 'A'];
  }
  // "ABA" appends A, B, A; a lower-case letter appends a temporary row.
  static void Append(std::string_view letters) {
    for (char letter : letters) {
      // Lower case here asks for a temporary row, while in Rows() it means an unchecked one. So
      // Append("Ab") reads back as "AB*", not "Ab".
      bool temporary = letter >= 'a' && letter <= 'z';
      char upper = temporary ? static_cast<char>(letter - 'a' + 'A') : letter;
      AppendSongListRow(Song(Title(upper)),
                        temporary ? kSongRowTemporary : kSongRowChecked);
    }
  }
  // The rows as letters (lower case for image 1, '*' after a temporary row's letter).
  std::string Rows() const {
    std::string rows;
    for (int row = 0; row < platform::ListRowCount(list_); ++row) {
      std::u16string title = platform::ListCellText(list_, row, kColumnSong);
      // Stays '?' if the cell shows a title that belongs to none of the seven letters, so a wrong
      // text shows up in the comparison instead of being skipped.
      char letter = '?';
      for (char each = 'A'; each <= 'G'; ++each) {
        if (Title(each) == title) letter = each;
      }
      int image = platform::ListRowImage(list_, row);
      rows += image == kSongRowUnchecked ? static_cast<char>(letter - 'A' + 'a') : letter;
      if (image == kSongRowTemporary) rows += '*';
    }
    return rows;
  }
  // Reads the position column's cell texts, not the table, so it also covers the text the list
  // hands out for that column. Gaps and repeats appear as they are, for example "1 2 2".
  std::string Positions() const {
    std::string positions;
    for (int row = 0; row < platform::ListRowCount(list_); ++row) {
      if (row > 0) positions += ' ';
      positions += test::Printable(platform::ListCellText(list_, row, kColumnPosition));
    }
    return positions;
  }
  void Select(std::initializer_list<int> rows) const {
    for (int row = 0; row < platform::ListRowCount(list_); ++row) {
      // Sets the state of each row, not just of those listed, so an earlier selection is replaced
      // and Select({}) clears it.
      platform::ListSetRowSelected(list_, row, std::find(rows.begin(), rows.end(), row) != rows.end());
    }
  }
  std::vector<int> SelectedRows() const {
    std::vector<int> rows;
    for (int row = 0; row < platform::ListRowCount(list_); ++row) {
      if (platform::ListRowSelected(list_, row)) rows.push_back(row);
    }
    return rows;
  }
  static int TreeImageOfSong(std::u16string_view title) {
    // The tree handle is read from the song's record on each call, because a rebuilt tree gives
    // the songs new nodes and a handle kept from before would be stale.
    return platform::TreeItemImage(LibraryTreeView(), SongTable[Song(title)].TreeItem);
  }
  // Images of every node of the tree in tree order, as "image image ...".
  static std::vector<int> TreeImages() {
    std::vector<int> images;
    // Depth first, a parent before its children. It is a std::function so that the lambda can call
    // itself, and the walk starts at handle 0, whose children are the top-level nodes.
    std::function<void(TreeItemHandle)> walk = [&](TreeItemHandle parent) {
      for (int row = 0; row < platform::TreeChildCount(LibraryTreeView(), parent); ++row) {
        TreeItemHandle node = platform::TreeChildAt(LibraryTreeView(), parent, row);
        images.push_back(platform::TreeItemImage(LibraryTreeView(), node));
        walk(node);
      }
    };
    walk(0);
    return images;
  }

  // As a member it exists before SetUp copies files into it, and since GoogleTest builds a new
  // fixture object for each test, no test sees another's device.
  test::TempDevice device_;
  WindowHandle list_ = 0;
};

// --- The operations as a table of cases ------------------------------------------------------

struct OperationCase {
  // One case: the letters given to Append, the operation to run on that list, then the rows and
  // positions expected in the notation of Rows() and Positions().
  const char* name;
  const char* appended;
  std::function<void(SongListTest&)> run;
  const char* rows;
  const char* positions;
};

// GoogleTest finds this overload by argument lookup and prints the case's name; without it, a
// failure would show the struct as raw bytes.
void PrintTo(const OperationCase& operation, std::ostream* out) { *out << operation.name; }

class SongListOperations : public SongListTest,
                           public ::testing::WithParamInterface<OperationCase> {};

void Click(int column) { ClickSongListColumn(column); }

const OperationCase kOperations[] = {
    {"SameSongTwiceGetsTwoRowsAndTwoEntries", "ABA", [](SongListTest&) {}, "ABA", "0 1 2"},
    {"RemoveKeepsTheOthersPlacesAndPositions", "ABCD",
     [](SongListTest&) { RemoveSongListRow(1); }, "ACD", "0 2 3"},
    {"RenumberClosesTheGaps", "ABCD",
     [](SongListTest&) {
       // Removing B leaves positions 0 2 3, as a removal does not touch the other rows; the
       // renumbering then turns them into 0 1 2.
       RemoveSongListRow(1);
       RenumberSongList();
     },
     "ACD", "0 1 2"},
    {"AppendAfterARemovalTakesItsRowAsPosition", "ABC",
     [](SongListTest&) {
       // Leaves B1 C2. D becomes row 2 and takes 2 as its position, the same as C's, so positions
       // are not unique after a removal and an append.
       RemoveSongListRow(0);
       SongListTest::Append("D");
     },
     "BCD", "1 2 2"},
    {"SortByTitleAscendingThenDescending", "ABCD",
     [](SongListTest&) {
       // The first click gives Quiet, Second, Two, Vorbis, that is BACD; the second reverses it to
       // DCAB. The sort also rewrites the positions to match the new order.
       Click(kColumnSong);
       Click(kColumnSong);
     },
     "DCAB", "0 1 2 3"},
    {"ANewColumnKeepsTheDirection", "ABCDE",
     [](SongListTest&) {
       // The two title clicks leave D C A B E. The descending type sort then puts wma (E) before
       // ogg (D) before the mp3 songs, which stay in the order C A B.
       Click(kColumnSong);
       Click(kColumnSong);  // descending
       Click(kColumnType);  // mp3 before ogg before wma, reversed; equal types keep order
     },
     "EDCAB", "0 1 2 3 4"},
    // "  None" sorts before "Blues" by name but after it by number (148 against 0).
    {"GenreSortsByNumber", "GAF", [](SongListTest&) { Click(kColumnGenre); }, "FAG", "0 1 2"},
    {"MoveDownAfterADescendingSortMovesOneRow", "ABCD",
     [](SongListTest& test) {
       Click(kColumnSong);
       Click(kColumnSong);  // D C A B
       // The sort left D0 C1 A2 B3. Moving C down swaps the positions of C and A, and the rows are
       // then ordered by ascending position even though the last column sort was descending.
       test.Select({1});
       MoveSongListSelectionDown();
     },
     "DACB", "0 1 2 3"},
    {"TwoSelectedRowsAtTheBottomSwapOnMoveDown", "ABC",
     [](SongListTest& test) {
       // C has no row below it and cannot move, yet B above it still steps past it. Two selected
       // rows at the bottom therefore change places instead of both staying.
       test.Select({1, 2});
       MoveSongListSelectionDown();
     },
     "ACB", "0 1 2"},
    {"ASelectedFirstRowStaysOnMoveUp", "ABCD",
     [](SongListTest& test) {
       // A has nothing above it and stays. C passes B, then D passes B as well, so the unselected
       // B sinks from position 1 to 3.
       test.Select({0, 2, 3});
       MoveSongListSelectionUp();
     },
     "ACDB", "0 1 2 3"},
    // After a removal the positions have a gap: the first Move Up closes it, the second moves.
    {"MoveUpAcrossAGapNeedsTwoSteps", "ABCD",
     [](SongListTest& test) {
       RemoveSongListRow(1);  // A0 C2 D3
       test.Select({1});
       // A goes from 0 to 1 and C from 2 to 1. With equal positions the order stays as it was, so
       // the rows still read A C D.
       MoveSongListSelectionUp();
     },
     "ACD", "1 1 3"},
    {"MoveUpAcrossAGapTwice", "ABCD",
     [](SongListTest& test) {
       RemoveSongListRow(1);
       test.Select({1});
       // The first call gives A1 C1, the second A2 C0, and now C sorts before A. D keeps its 3, so
       // the gap before it remains.
       MoveSongListSelectionUp();
       MoveSongListSelectionUp();
     },
     "CAD", "0 2 3"},
    // Rows appended after removals share positions with the rows before them; a move sorts the
    // whole list by position first.
    {"MoveUpWithSharedPositionsSortsByPosition", "ABCD",
     [](SongListTest& test) {
       RemoveSongListRow(0);
       RemoveSongListRow(0);  // C2 D3
       SongListTest::Append("EF");        // E2 F3
       test.Select({3});
       // F and E trade one step: F3 becomes 2 and E2 becomes 3. Sorted by position, C2 F2 D3 E3
       // results, so F passes D too, though it was exchanged with E.
       MoveSongListSelectionUp();
     },
     "CFDE", "2 2 3 3"},
    {"MovesWithNothingSelectedOrNoRowsDoNothing", "",
     [](SongListTest&) {
       MoveSongListSelectionUp();
       MoveSongListSelectionDown();
       RenumberSongList();
       RemoveTemporarySongListRows();
     },
     "", ""},
    {"RemoveTemporaryRowsLeavesTheOthers", "AbCd",
     [](SongListTest&) { RemoveTemporarySongListRows(); }, "AC", "0 2"},
    {"DeleteCheckedRemovesCheckedRowsOnly", "ABCdA",
     [](SongListTest&) {
       ToggleSongListCheck(1);  // B unchecked
       // No answer is scripted for the question, and the deletion goes ahead. Both A rows and C
       // go; the unchecked B and the temporary D stay with their old positions 1 and 3.
       DeleteCheckedSongListRows();
     },
     "bD*", "1 3"},
    {"CheckTapOnATemporaryRowChangesNothing", "aB",
     [](SongListTest&) {
       ToggleSongListCheck(0);
       ToggleSongListCheck(1);
     },
     "A*b", "0 1"},
    {"SortByCheckImage", "ABCD",
     [](SongListTest&) {
       // A and C get image 1, B and D keep image 0. Descending by image puts 1 before 0, and
       // within each group the order is kept: a c B D.
       ToggleSongListCheck(0);
       ToggleSongListCheck(2);
       Click(kColumnCheck);  // column 0 again: descending
     },
     "acBD", "0 1 2 3"},
};

TEST_P(SongListOperations, GiveTheRowsAndPositionsExpected) {
  const OperationCase& operation = GetParam();
  Append(operation.appended);
  operation.run(*this);
  EXPECT_EQ(Rows(), operation.rows);
  EXPECT_EQ(Positions(), operation.positions);
  // The two halves in step: one entry per row, each row naming its own entry.
  ASSERT_EQ(SongListTable.count, platform::ListRowCount(list_));
  // Marks the entries already named by a row. The counts are equal, so if each index is in range
  // and none comes twice, rows and entries pair off one to one.
  std::vector<bool> named(static_cast<size_t>(SongListTable.count), false);
  for (int row = 0; row < platform::ListRowCount(list_); ++row) {
    uint64_t entry = platform::ListRowParam(list_, row);
    // Must stop the test before the next line uses the value as an index into the vector.
    ASSERT_LT(entry, named.size());
    EXPECT_FALSE(named[entry]) << "two rows name entry " << entry;
    named[entry] = true;
    EXPECT_EQ(platform::ListCellText(list_, row, kColumnSong),
              SongTable[SongListTable[static_cast<int32_t>(entry)].SongIndex].Title);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SongListOperations, ::testing::ValuesIn(kOperations),
                         [](const auto& info) { return std::string(info.param.name); });

// The moves against the loop they stand for, step by step with a whole sort after each step,
// on lists whose positions have gaps and repeats (removals, appends after them, sorts).
struct LoopRow {
  // Identifies the row across reordering: the value stored as the list row's parameter, which is
  // also the index of its entry in SongListTable.
  uint64_t entry;
  int32_t position;
  bool selected;
};

// The reference model for both moves. It takes the rows by value, so the caller's snapshot stays
// unchanged, and an empty or one-row list comes back as it went in.
std::vector<LoopRow> StepByStep(std::vector<LoopRow> rows, bool down) {
  // Exchanges one step between row j and the row below it, then sorts. The sort must be stable: A0
  // C2 becomes A1 C1, and the two have to keep their order. Row j + 1 must exist, which both loops
  // below see to.
  auto step = [&rows](size_t j) {
    rows[j].position += 1;
    rows[j + 1].position -= 1;
    std::stable_sort(rows.begin(), rows.end(), [](const LoopRow& a, const LoopRow& b) {
      return a.position < b.position;
    });
  };
  if (down) {
    // Runs from the bottom up, so a row just moved down lies behind the loop and is not moved
    // again. Counting from size() down to 1 keeps the unsigned index from wrapping below zero.
    for (size_t a = rows.size(); a >= 1; --a) {
      if (rows[a - 1].selected && a < rows.size()) step(a - 1);
    }
  } else {
    // Runs from the top down for the same reason: a row moved up lands at i - 1, already passed.
    // Starting at 1 leaves a selected first row where it is.
    for (size_t i = 1; i < rows.size(); ++i) {
      if (rows[i].selected) step(i - 1);
    }
  }
  return rows;
}

TEST_F(SongListTest, MovesEndAsTheStepByStepLoopOnRandomLists) {
  // A fixed seed, so a failing trial can be repeated. The standard fixes the sequence mt19937
  // gives, and the plain remainder in draw keeps the lists the same with any library, which a
  // standard distribution would not promise.
  std::mt19937 random(20240611);
  auto draw = [&random](int below) { return static_cast<int>(random() % below); };
  auto appendSome = [&](int most) {
    // Appends from 0 to most - 1 rows, so appendSome(14) gives at most 13. With seven letters to
    // draw from, long lists are bound to repeat songs.
    for (int n = draw(most); n > 0; --n) Append(std::string(1, static_cast<char>('A' + draw(7))));
  };
  for (int trial = 0; trial < 200; ++trial) {
    ClearSongList();
    appendSome(14);
    // About one trial in three starts from a sorted list. Columns 1 to 10 are drawn, which leaves
    // out the check column 0 and the hidden position column at the end.
    if (draw(3) == 0) ClickSongListColumn(1 + draw(10));
    // Rounds of removals, appends after them (positions repeat) and moves.
    for (int round = 0; round < 6; ++round) {
      // The row count is tested before each draw, because draw(0) would divide by zero once the
      // list is empty.
      for (int n = draw(4); n > 0 && platform::ListRowCount(list_) > 0; --n) {
        RemoveSongListRow(draw(platform::ListRowCount(list_)));
      }
      appendSome(4);
      std::vector<LoopRow> before;
      for (int row = 0; row < platform::ListRowCount(list_); ++row) {
        bool selected = draw(3) == 0;
        platform::ListSetRowSelected(list_, row, selected);
        uint64_t entry = platform::ListRowParam(list_, row);
        // The snapshot has to be taken before the move, as the move rewrites the positions in the
        // table and reorders the rows.
        before.push_back({entry, SongListTable[static_cast<int32_t>(entry)].Position, selected});
      }
      bool down = draw(2) == 0;
      std::vector<LoopRow> expected = StepByStep(before, down);
      down ? MoveSongListSelectionDown() : MoveSongListSelectionUp();
      ASSERT_EQ(platform::ListRowCount(list_), static_cast<int>(expected.size()));
      for (size_t row = 0; row < expected.size(); ++row) {
        SCOPED_TRACE("trial " + std::to_string(trial) + " round " + std::to_string(round) +
                     " row " + std::to_string(row));
        int at = static_cast<int>(row);
        uint64_t entry = platform::ListRowParam(list_, at);
        // Stops at the first row out of place, since the comparisons after it would then look at
        // different entries. The position is checked both in the table and as shown text, and the
        // selection must have travelled with its row.
        ASSERT_EQ(entry, expected[row].entry);
        EXPECT_EQ(SongListTable[static_cast<int32_t>(entry)].Position, expected[row].position);
        EXPECT_EQ(platform::ListRowSelected(list_, at), expected[row].selected);
        EXPECT_EQ(platform::ListCellText(list_, at, kColumnPosition),
                  DecimalText(expected[row].position));
      }
    }
  }
}

// The text columns against a plain stable sort of the upper-cased texts, both directions, with
// repeated songs (whose rows must keep their order among themselves).
TEST_F(SongListTest, TextColumnsSortAsAStableSortOfTheUpperCasedTexts) {
  std::vector<int32_t> songs;
  // The indices are looked up now, while the titles are still the original ones; two are changed
  // below, and Title('C') and Title('D') would no longer find their songs. A, C and D come twice
  // to show that equal texts keep their order.
  for (char letter : std::string("GCFDBAEACD")) songs.push_back(Song(Title(letter)));
  auto appendAll = [&songs] {
    for (int32_t song : songs) AppendSongListRow(song, kSongRowChecked);
  };
  SongTable[Song(Title('C'))].Title = u"\u00e9t\u00e9 \U0001F3B5";  // été and a note beyond U+FFFF
  // Upper-cased, both titles begin with the same four characters, so the last one decides. As
  // UTF-16 units the note starts with D83C, below FF21; as code points it is 1F3B5, above FF21.
  // The expected order is by code points.
  SongTable[Song(Title('D'))].Title = u"\u00c9T\u00c9 \uFF21";
  for (int column : {kColumnSong, kColumnAlbum, kColumnArtist, kColumnType, kColumnPath}) {
    for (bool down : {false, true}) {
      SCOPED_TRACE("column " + std::to_string(column) + (down ? " descending" : ""));
      ClearSongList();
      appendAll();
      std::vector<std::pair<std::u32string, uint64_t>> expected;
      for (int row = 0; row < platform::ListRowCount(list_); ++row) {
        std::u16string upper =
            platform::UpperCase(platform::ListCellText(list_, row, column));
        std::u32string codePoints;
        for (size_t i = 0; i < upper.size(); ++i) {
          char32_t c = upper[i];
          if (c >= 0xD800 && c < 0xDC00 && i + 1 < upper.size()) {
            // Joins a surrogate pair and steps over its second half. For D83C DFB5 this is 10000 +
            // (3C << 10) + 3B5 = 1F3B5, all in hexadecimal.
            c = 0x10000 + ((c - 0xD800) << 10) + (upper[++i] - 0xDC00);
          }
          codePoints.push_back(c);
        }
        expected.emplace_back(codePoints, platform::ListRowParam(list_, row));
      }
      std::stable_sort(expected.begin(), expected.end(), [down](const auto& a, const auto& b) {
        // Descending swaps the operands instead of reversing the sorted result; a reversal would
        // also turn round the rows with equal texts.
        return down ? b.first < a.first : a.first < b.first;
      });
      SortSongListByColumn(column);  // the direction flag is set below
      if (SongListDescending() != down) {
        // Clicking the column already sorted by flips the direction, but reorders the rows as
        // well. The list is therefore filled again in the original order before the sort under
        // test, or equal texts would start from the wrong order.
        ClickSongListColumn(SongListSortColumn());
        ClearSongList();
        appendAll();
        SortSongListByColumn(column);
      }
      ASSERT_EQ(SongListDescending(), down);
      for (int row = 0; row < platform::ListRowCount(list_); ++row) {
        EXPECT_EQ(platform::ListRowParam(list_, row), expected[static_cast<size_t>(row)].second)
            << row;
      }
    }
  }
}

// --- Numbers sort as numbers -----------------------------------------------------------------

TEST_F(SongListTest, TrackAndSizeSortAsNumbersNotAsText) {
  Append("ABC");
  // Values on which number and text order differ. Tracks 10, 2, 9 give B C A as numbers but A B C
  // as text; sizes 900, 10000, 80 give C A B as numbers but B C A as text.
  const std::pair<int32_t, uint32_t> values[] = {{10, 900}, {2, 10000}, {9, 80}};
  for (int i = 0; i < 3; ++i) {
    SongRecord& song = SongTable[Song(Title(static_cast<char>('A' + i)))];
    song.TrackNumber = values[i].first;
    song.TrackText = DecimalText(values[i].first);
    song.FileSize = values[i].second;
  }
  ClickSongListColumn(kColumnTrack);
  EXPECT_EQ(Rows(), "BCA");
  ClickSongListColumn(kColumnSize);
  EXPECT_EQ(Rows(), "CAB");
  EXPECT_EQ(SongListSortColumn(), kColumnSize);
  EXPECT_FALSE(SongListDescending());
}

// --- The user's taps, drags and toolbar ------------------------------------------------------

TEST_F(SongListTest, TapsOnTheCheckColumnAndHeaderGoThroughThePage) {
  Append("ABC");
  platform::UserTapListRow(list_, 1, kColumnCheck);
  EXPECT_EQ(Rows(), "AbC");
  // The tap that changes the check selects the row as well.
  EXPECT_EQ(SelectedRows(), std::vector<int>{1});
  platform::UserTapListRow(list_, 1, kColumnSong);  // another column leaves the check
  EXPECT_EQ(Rows(), "AbC");
  // Sorted by title: Quiet, Second, Two. B is still unchecked after the sort, so the check image
  // moves with its row.
  platform::UserTapListColumn(list_, kColumnSong);
  EXPECT_EQ(Rows(), "bAC");
}

TEST_F(SongListTest, DragFromRowFiveUpToRowTwoSelectsTwoToFive) {
  Append("ABCDEFGA");
  // Both rows lie outside the range dragged next, so the result also shows that a drag replaces
  // the earlier selection.
  Select({0, 7});
  platform::UserDragListRows(list_, 5, 2);
  EXPECT_EQ(SelectedRows(), (std::vector<int>{2, 3, 4, 5}));
  EXPECT_EQ(platform::CaptureWindow(), 0u) << "the lift releases the stylus";
  // And back down past the anchor: the range follows the stylus.
  platform::UserDragListRows(list_, 3, 6);
  EXPECT_EQ(SelectedRows(), (std::vector<int>{3, 4, 5, 6}));
}

TEST_F(SongListTest, StylusDownOnTheMainWindowStartsADragFromTheRowThere) {
  Append("ABCDE");
  SwitchToTab(kTabSongList);
  // Main window pixels of row 1 (the page at the main window's top left, the list 21 below).
  platform::Rect list = platform::WindowRect(list_);
  int x = list.x + 40;
  auto rowY = [&](int row) {
    // Skips the header and the rows above, then goes 4 pixels into the row so that the point falls
    // inside it and not on its edge.
    return list.y + platform::kListHeaderHeight + row * platform::kListRowHeight + 4;
  };
  platform::UserButtonDown(platform::MainWindow(), x, rowY(1));
  EXPECT_EQ(SelectedRows(), std::vector<int>{1});
  platform::UserMouseMove(platform::MainWindow(), x, rowY(3));
  platform::UserButtonUp(platform::MainWindow(), x, rowY(3));
  EXPECT_EQ(SelectedRows(), (std::vector<int>{1, 2, 3}));

  // The same point is pressed again with another tab in front. The selection is emptied first, so
  // any row selected afterwards would come from this press.
  SwitchToTab(kTabSongLibrary);
  Select({});
  platform::UserButtonDown(platform::MainWindow(), x, rowY(1));
  EXPECT_TRUE(SelectedRows().empty()) << "only on the Song List tab";
}

TEST_F(SongListTest, TheToolbarMovesTheSelectionOnTheSongListTabOnly) {
  Append("ABC");
  Select({1});
  SwitchToTab(kTabSongList);
  // The fourth button moves up and the fifth down. The selection stays on B throughout: up to row
  // 0, back to row 1, then down to row 2.
  EXPECT_TRUE(HandleCommand(kToolbarFourth));
  EXPECT_EQ(Rows(), "BAC");
  EXPECT_TRUE(HandleCommand(kToolbarFifth));
  EXPECT_EQ(Rows(), "ABC");
  EXPECT_TRUE(HandleCommand(kToolbarFifth));
  EXPECT_EQ(Rows(), "ACB");
  SwitchToTab(kTabSongLibrary);
  HandleCommand(kToolbarFifth);
  EXPECT_EQ(Rows(), "ACB");
}

// --- Delete checked asks first -------------------------------------------------------------

TEST_F(SongListTest, DeleteCheckedAsksAndCancelKeepsEveryRow) {
  Append("AB");
  // Serves the first question only. The second deletion finds no scripted answer and goes through.
  platform::ScriptMessageAnswer(u"Delete ALL checked items?", platform::kIdCancel);
  DeleteCheckedSongListRows();
  EXPECT_EQ(Rows(), "AB");
  DeleteCheckedSongListRows();
  EXPECT_EQ(Rows(), "");
  EXPECT_EQ(test::LoggedMessages(),
            (std::vector<std::string>{"Confirm Delete Items: Delete ALL checked items?",
                                      "Confirm Delete Items: Delete ALL checked items?"}));
  const platform::LoggedMessage& asked = platform::MessageLog().front();
  EXPECT_EQ(asked.style, platform::kMbOkCancel | platform::kMbIconQuestion);
  // With no rows it still asks.
  DeleteCheckedSongListRows();
  EXPECT_EQ(platform::MessageLog().size(), 3u);
}

// --- The "Sort" column's dialog --------------------------------------------------------------

struct SortOrderCase {
  const char* name;
  const char16_t* typed;
  int button;  // 1005 OK, 1006 Cancel
  // What the song must hold afterwards. The test starts it at "5" and 5, so a case that expects 5
  // is one where the typed text is refused or the dialog cancelled.
  const char16_t* text;
  int32_t value;
};

void PrintTo(const SortOrderCase& edit, std::ostream* out) { *out << edit.name; }

class SortOrderEdits : public SongListTest, public ::testing::WithParamInterface<SortOrderCase> {};

TEST_P(SortOrderEdits, SetTheSongsSortOrderOnlyForANumberFromOneTo999) {
  const SortOrderCase& edit = GetParam();
  // Puts the edited song in row 1 and another above it, so a change written to the wrong song
  // would be noticed.
  Append("BA");
  int32_t song = Song(Title('A'));
  SongTable[song].SortOrderText = u"5";
  SongTable[song].SortOrder = 5;
  LibraryChanged = false;
  bool sawOldText = false;
  // The script must be in place before the tap, because the tap opens the dialog and returns after
  // it has closed.
  platform::ScriptDialog(
      101, {platform::RunAction([&](WindowHandle dialog) {
              // Kept in a variable and checked after the tap: if the dialog did not open, this
              // action would not run and an expectation placed here would pass unnoticed.
              sawOldText = platform::ItemText(dialog, 1004) == u"5";
              EXPECT_FALSE(platform::IsWindowEnabled(platform::MainWindow()));
            }),
            platform::SetTextAction(1004, edit.typed), platform::TapAction(edit.button)});
  platform::UserTapListRow(list_, 1, kColumnSort);
  EXPECT_TRUE(sawOldText);
  EXPECT_EQ(platform::DialogsOpened().back(), 101);
  EXPECT_TRUE(platform::IsWindowEnabled(platform::MainWindow()));
  // The stored text is written from the number, not copied from the input: "007" becomes "7" and
  // "0012" becomes "12".
  EXPECT_EQ(test::Printable(SongTable[song].SortOrderText), test::Printable(edit.text));
  EXPECT_EQ(SongTable[song].SortOrder, edit.value);
  EXPECT_EQ(platform::ListCellText(list_, 1, kColumnSort), edit.text);
  EXPECT_EQ(LibraryChanged, edit.value != 5) << "a changed sort order is offered for saving";
  EXPECT_EQ(SongTable[Song(Title('B'))].SortOrderText, u"1") << "the other song is left alone";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SortOrderEdits,
    ::testing::Values(SortOrderCase{"LeadingZeros", u"007", 1005, u"7", 7},
                      SortOrderCase{"Highest", u"999", 1005, u"999", 999},
                      SortOrderCase{"FourCharactersRead", u"0012", 1005, u"12", 12},
                      SortOrderCase{"Zero", u"0", 1005, u"5", 5},
                      SortOrderCase{"Thousand", u"1000", 1005, u"5", 5},
                      SortOrderCase{"Letters", u"abc", 1005, u"5", 5},
                      SortOrderCase{"DigitsThenLetter", u"12a", 1005, u"5", 5},
                      SortOrderCase{"Empty", u"", 1005, u"5", 5},
                      SortOrderCase{"Negative", u"-3", 1005, u"5", 5},
                      SortOrderCase{"Cancel", u"8", 1006, u"5", 5}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Tree marks ------------------------------------------------------------------------------

TEST_F(SongListTest, TreeMarksFollowTheSongListAcrossViewOrdersAndRemovals) {
  Append("AA");
  RefreshTreeMarks();
  EXPECT_EQ(TreeImageOfSong(Title('A')), kImageSongMarked);
  EXPECT_EQ(TreeImageOfSong(Title('B')), kImageSong);
  TreeItemHandle album = platform::TreeParent(LibraryTreeView(), SongTable[Song(Title('A'))].TreeItem);
  EXPECT_EQ(platform::TreeItemImage(LibraryTreeView(), album), kImageAlbumMarked);
  // A tree item has a second image for when it is selected, so both must be set or the mark would
  // vanish while the album is selected.
  EXPECT_EQ(platform::TreeItemSelectedImage(LibraryTreeView(), album), kImageAlbumMarked);

  // The same song twice: one row gone, the other keeps it marked.
  RemoveSongListRow(0);
  RefreshTreeMarks();
  EXPECT_EQ(TreeImageOfSong(Title('A')), kImageSongMarked);

  // Every view order rebuilds the tree and marks it again: genre, artist, album and folders.
  for (int32_t view : {kViewGenreArtistAlbum, kViewDirectoryFilename, kViewAlbumArtist}) {
    SetViewOrder(view);
    SCOPED_TRACE(view);
    // Read again after each change of view, since the rebuilt tree has new nodes.
    TreeItemHandle node = SongTable[Song(Title('A'))].TreeItem;
    EXPECT_EQ(platform::TreeItemImage(LibraryTreeView(), node), kImageSongMarked);
    // Climbs from the song to the top, where the parent is 0. Which kinds of node lie on the way
    // depends on the view order, so any marked image will do, but an unmarked one fails.
    for (TreeItemHandle up = platform::TreeParent(LibraryTreeView(), node); up != 0;
         up = platform::TreeParent(LibraryTreeView(), up)) {
      int image = platform::TreeItemImage(LibraryTreeView(), up);
      EXPECT_TRUE(image == kImageArtistMarked || image == kImageAlbumMarked ||
                  image == kImageGenreMarked || image == kImageFolderMarkedClosed)
          << image;
    }
  }
  ClearSongList();
  RefreshTreeMarks();
  for (int image : TreeImages()) {
    EXPECT_TRUE(image == kImageArtist || image == kImageAlbum || image == kImageSong ||
                image == kImageGenre || image == kImageFolderClosed)
        << image;
  }
}

TEST_F(SongListTest, CopyAllSongsAppendsEverySongInTreeOrderAndMarksTheWholeTree) {
  CopyAllSongsToSongList();
  ASSERT_EQ(platform::ListRowCount(list_), 7);
  // Tree order: each song node in the order a depth-first walk meets it.
  std::vector<std::u16string> inTree;
  std::function<void(TreeItemHandle)> walk = [&](TreeItemHandle parent) {
    for (int row = 0; row < platform::TreeChildCount(LibraryTreeView(), parent); ++row) {
      TreeItemHandle node = platform::TreeChildAt(LibraryTreeView(), parent, row);
      int image = platform::TreeItemImage(LibraryTreeView(), node);
      // Takes marked songs only, so a song left unmarked makes this list shorter than the rows and
      // the comparison below fails.
      if (image == kImageSongMarked) inTree.push_back(platform::TreeItemText(LibraryTreeView(), node));
      walk(node);
    }
  };
  walk(0);
  std::vector<std::u16string> rows;
  for (int row = 0; row < 7; ++row) rows.push_back(platform::ListCellText(list_, row, kColumnSong));
  EXPECT_EQ(rows, inTree);
  for (int image : TreeImages()) {
    EXPECT_TRUE(image == kImageArtistMarked || image == kImageAlbumMarked ||
                image == kImageSongMarked)
        << image;
  }
  // Deleting them all takes the marks away again.
  DeleteCheckedSongListRows();
  EXPECT_EQ(platform::ListRowCount(list_), 0);
  EXPECT_EQ(TreeImageOfSong(Title('A')), kImageSong);
}

TEST_F(SongListTest, RebuildingTheLibraryEmptiesTheSongListAndItsMarks) {
  Append("AB");
  RefreshTreeMarks();
  // Gives the list a name other than the default, so that the return to "Untitled" can be seen.
  SetSongListName(u"\\My Documents\\Mix.asx");
  Preferences.hideRebuildMessage = true;  // no notice before the rebuild
  RebuildLibrary();
  EXPECT_EQ(platform::ListRowCount(list_), 0);
  EXPECT_EQ(SongListTable.count, 0);
  EXPECT_EQ(SongListName(), u"Untitled");
  EXPECT_EQ(TreeImageOfSong(Title('A')), kImageSong);
}

// Play Selection from the tree writes the songs as temporary rows and takes them out again.
TEST_F(SongListTest, PlaySelectionFromTheTreeLeavesTheSongListAsItWas) {
  Append("B");
  SwitchToTab(kTabSongLibrary);
  TreeItemHandle album =
      platform::TreeParent(LibraryTreeView(), SongTable[Song(Title('A'))].TreeItem);
  // Selecting the album stands for the songs under it. It holds A but not C, whose file is looked
  // for below as the one that must be missing.
  platform::TreeSelectItem(LibraryTreeView(), album);
  ASSERT_TRUE(HandleCommand(kCommandPlaySelection));
  EXPECT_EQ(Rows(), "B");
  EXPECT_EQ(SongListTable.count, 1);
  EXPECT_TRUE(test::LoggedMessages().empty());
  std::string written;
  // Searches the whole device by file name, so the test does not depend on the folder the playlist
  // is written to.
  for (const auto& file : std::filesystem::recursive_directory_iterator(device_.Root())) {
    if (file.path().filename() == "Marrowtune.asx") written = test::ReadDeviceFile(
        test::Wide("\\" + std::filesystem::relative(file.path(), device_.Root()).string()));
  }
  EXPECT_NE(written.find("lame_id3v23.mp3"), std::string::npos) << written;
  EXPECT_EQ(written.find("id3v22.mp3"), std::string::npos) << "only the selection is written";
}

// --- Texts, and a Song List without room -----------------------------------------------------

TEST_F(SongListTest, RowsShowTheSongsTextsOnDemand) {
  Append("A");
  const SongRecord& song = SongTable[Song(Title('A'))];
  std::vector<std::u16string> shown;
  // Starts at 1 because column 0 shows the check image and has no text to compare.
  for (int column = 1; column < kSongListColumnCount; ++column) {
    shown.push_back(platform::ListCellText(list_, 0, column));
  }
  EXPECT_EQ(shown, (std::vector<std::u16string>{
                       u"Second Song", u"Lame Album", u"Lame Artist", u"Jazz", song.TrackText,
                       song.SizeText, song.DateText, u"mp3", song.SortOrderText,
                       u"\\Music\\lame_id3v23.mp3", u"0"}));
  EXPECT_EQ(platform::ListColumnCount(list_), kSongListColumnCount);
  // Zero width hides the column, but its cells still give their text, which Positions() relies on.
  EXPECT_EQ(platform::ListColumnAt(list_, kColumnPosition).width, 0) << "listSort stays hidden";
  EXPECT_EQ(platform::ListColumnAt(list_, kColumnTrack).alignment, platform::Alignment::Right);
  EXPECT_EQ(platform::WindowRect(list_), (platform::Rect{0, 21, 240, 179}));
}

TEST_F(SongListTest, TheInputPanelTakesItsRoomFromThePageAndTheList) {
  // Setting the panel's state is not enough: the page fits its layout when the setting change
  // message reaches it, so both steps are needed, in this order.
  auto panel = [](bool up) {
    platform::SetInputPanelUp(up);
    platform::Message change;
    change.kind = platform::MessageKind::SettingChange;
    change.code = platform::kSettingInputPanel;
    platform::SendWindowMessage(SongListPage, change);
  };
  panel(true);
  EXPECT_EQ(platform::WindowRect(SongListPage).height, 162);
  // Page and list lose the same 59 pixels, 221 to 162 and 179 to 120, while the list's top stays
  // at 21.
  EXPECT_EQ(platform::WindowRect(list_), (platform::Rect{0, 21, 240, 120}));
  panel(false);
  EXPECT_EQ(platform::WindowRect(SongListPage).height, 221);
  EXPECT_EQ(platform::WindowRect(list_), (platform::Rect{0, 21, 240, 179}));
}

TEST_F(SongListTest, AClearWithoutAFreshTableRefusesAppendsUntilTheNextClear) {
  Append("AB");
  // Makes the allocation inside the following clear fail. The old rows must still go, and the
  // append after it must add neither a row nor an entry, so list and table stay in step.
  InjectAllocationFailure(0);
  ClearSongList();
  EXPECT_EQ(platform::ListRowCount(list_), 0);
  Append("C");
  EXPECT_EQ(platform::ListRowCount(list_), 0);
  EXPECT_EQ(SongListTable.count, 0);
  EXPECT_EQ(test::LoggedMessages(),
            (std::vector<std::string>{"Error 1018: Error Reallocating Memory!",
                                      "Error 2057: Error Reallocating Memory!"}));
  // The failure does not last: this clear gets its table, and appending works again without a
  // restart.
  ClearSongList();
  Append("C");
  EXPECT_EQ(Rows(), "C");
}

}  // namespace
