// The command line's `tree`: the library loaded as start-up loads it and printed as the tree of
// one view order, one node per line.

#include <cstdio>
#include <string>

#include "cli.h"
#include "library/load_sequence.h"
#include "library/tables.h"
#include "platform/ui/ui_model.h"
#include "preferences/preferences.h"
#include "resources/program_resources.h"
#include "scan/scan_sequence.h"
#include "views/library_tree.h"
#include "views/library_tree_text.h"

namespace {


const CliCommand& TreeCommand() {
  for (const CliCommand& command : CliCommands()) {
    if (command.name == "tree") return command;
  }
  return CliCommands().front();
}

// "--view N" with N one of the seven view orders; the stored `viewOrder` without it.
bool ChooseView(CliContext& context, int32_t& view, std::string& problem) {
  view = Preferences.viewOrder;
  std::string text;
  if (TakeOptionValue(context.arguments, "--view", text)) {
    if (text.size() != 1 || text[0] < '0' || text[0] >= '0' + kViewOrderCount) {
      problem = "--view takes a view order from 0 to 6";
      return false;
    }
    view = text[0] - '0';
  }
  if (!context.arguments.empty()) {
    problem = "unexpected argument \"" + context.arguments.front() + "\"";
    return false;
  }
  return true;
}

}  // namespace

int RunTree(CliContext& context) {
  int32_t view = 0;
  std::string problem;
  if (!ChooseView(context, view, problem)) return UsageError(TreeCommand(), problem);

  InstallProgramResources();
  platform::WindowHandle page = platform::CreateDialogWindow(kPageTemplate, 0, LibraryPageProc);
  if (!ResetAllTables()) return 1;
  AppliedSortKey = -1;
  SongSortKey = Preferences.sortByDate;
  ViewOrder = view;
  LibraryChanged = false;
  BuildPlaylistIndex();
  if (StopFlag) {
    DestroyScanDialogs();
  } else {
    LoadSongLibrary(false);  // builds the tree once the songs are in
  }
  std::fputs(TreeOutline(LibraryTreeView()).c_str(), stdout);
  platform::DestroyWindow(page);
  return 0;
}
