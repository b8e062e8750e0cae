// Every file, selection and play command on every tab, from its menu item or toolbar button,
// with every question answered No or Cancel and every dialog cancelled: whether the command
// can be given there, what the user sees first, the tab shown afterwards and what the Song
// List holds.

#include <string>

#include "file_commands_support.h"
#include "platform/ui/ui_headless.h"
#include "shell/commands.h"

namespace {

using namespace shell_test;

enum class Via { Menu, Toolbar };
// The Song List afterwards, against the rows it had (the songs of the selected tree item).
enum class Rows { Same, Empty, PlusSelection, PlusPlaylist, PlusLibrary };

struct Case {
  int command;
  Via via;
  int tab;
  bool given;        // false: the item is grayed there
  std::string seen;  // the first box's caption or "dialog N"; "" for neither
  int tabAfter;
  Rows rows;
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
  return out << c.command << (c.via == Via::Menu ? " menu" : " toolbar") << " on tab " << c.tab;
}

constexpr Via M = Via::Menu, T = Via::Toolbar;

const Case kCases[] = {
    // New Playlist: the unsaved rows kept when the question is answered No
    {40018, M, 0, true, "Clear Song List?", 0, Rows::Same},
    {40018, M, 1, true, "Clear Song List?", 1, Rows::Same},
    {40018, M, 2, true, "Confirm New Playlist", 2, Rows::Same},
    // Open Playlist
    {40019, M, 0, true, "dialog 143", 2, Rows::Same},
    {40019, M, 1, true, "dialog 143", 2, Rows::Same},
    {40019, M, 2, true, "dialog 143", 2, Rows::Same},
    // Save Selected to Playlist / Save As
    {40020, M, 0, true, "Clear Song List?", 0, Rows::Same},
    {40020, M, 1, false, "", 1, Rows::Same},
    {40020, M, 2, true, "dialog 143", 2, Rows::Same},
    // Play Selection: the temporary rows go again
    {40022, M, 0, true, "", 0, Rows::Same},
    {40022, M, 1, true, "", 1, Rows::Same},
    {40022, M, 2, true, "", 2, Rows::Same},
    // Save Playlist, and the Song List tab's toolbar button for it
    {40023, M, 0, false, "", 0, Rows::Same},
    {40023, M, 1, false, "", 1, Rows::Same},
    {40023, M, 2, true, "dialog 143", 2, Rows::Same},
    {40029, T, 0, true, "", 0, Rows::Same},
    {40029, T, 1, true, "", 1, Rows::Same},
    {40029, T, 2, true, "dialog 143", 2, Rows::Same},
    // Copy Selection, and its toolbar button (Play Selection on the Song List tab)
    {40035, M, 0, true, "", 0, Rows::PlusSelection},
    {40035, M, 1, true, "", 1, Rows::PlusPlaylist},
    {40035, M, 2, false, "", 2, Rows::Same},
    {40025, T, 0, true, "", 0, Rows::PlusSelection},
    {40025, T, 1, true, "", 1, Rows::PlusPlaylist},
    {40025, T, 2, true, "", 2, Rows::Same},
    // Delete Selection (the selected tree item is no song)
    {40036, M, 0, true, "Warning", 0, Rows::Same},
    {40036, M, 1, true, "Confirm Delete Playlist", 1, Rows::Same},
    {40036, M, 2, true, "Confirm Delete Items", 2, Rows::Same},
    {40028, T, 0, true, "Warning", 0, Rows::Same},
    {40028, T, 1, true, "Confirm Delete Playlist", 1, Rows::Same},
    {40028, T, 2, true, "Confirm Delete Items", 2, Rows::Same},
    // Copy All Songs to Song List / Select/Deselect All
    {40037, M, 0, true, "", 0, Rows::PlusLibrary},
    {40037, M, 1, true, "dialog 130", 1, Rows::Same},
    {40037, M, 2, true, "dialog 130", 2, Rows::Same},
    {40030, T, 0, true, "", 0, Rows::PlusLibrary},
    {40030, T, 1, true, "dialog 130", 1, Rows::Same},
    {40030, T, 2, true, "dialog 130", 2, Rows::Same},
};

class CommandTable : public FileCommandsTest, public ::testing::WithParamInterface<Case> {};

std::string FirstSeen(size_t messagesBefore) {
  const auto& log = platform::MessageLog();
  std::vector<int> dialogs = platform::DialogsOpened();
  // Dialogs and boxes are logged apart; the commands here show one kind first, never both.
  if (log.size() > messagesBefore) return test::Printable(log[messagesBefore].caption);
  std::erase(dialogs, 117);  // the pages
  return dialogs.empty() ? "" : "dialog " + std::to_string(dialogs.front());
}

TEST_P(CommandTable, EachCommandDoesItsTabsWork) {
  const Case& c = GetParam();
  SelectFirstRoot();
  ASSERT_TRUE(HandleCommand(40035));
  const int32_t selectionRows = SongListTable.count;
  ASSERT_GT(selectionRows, 0);
  CheckPlaylistRow(u"\\Lists\\two.m3u");
  if (c.tab != kTabSongLibrary) platform::UserChooseTab(TabControl, c.tab);
  for (int i = 0; i < 3; ++i) platform::ScriptMessageAnswer(u"", platform::kIdCancel);
  platform::ClearUiEventLog();
  size_t messages = platform::MessageLog().size();

  bool sent = c.via == Via::Menu ? platform::UserChooseMenuItem(c.command)
                                 : platform::UserTapMenuBarButton(c.command);
  EXPECT_EQ(sent, c.given);
  EXPECT_EQ(FirstSeen(messages), c.seen);
  EXPECT_EQ(SelectedTab(), c.tabAfter);
  EXPECT_EQ(platform::CurrentCursor(), platform::Cursor::Arrow);
  const int32_t expected[] = {selectionRows, 0, 2 * selectionRows, selectionRows + 2,
                              selectionRows + SongTable.count};
  EXPECT_EQ(SongListTable.count, expected[static_cast<int>(c.rows)]);
  EXPECT_EQ(platform::UnscriptedDialogCount() > 0, c.seen.starts_with("dialog"));
}

INSTANTIATE_TEST_SUITE_P(FileAndSelectionCommands, CommandTable, ::testing::ValuesIn(kCases));

}  // namespace
