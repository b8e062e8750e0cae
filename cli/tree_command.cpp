// The command line's `tree`: the library loaded as start-up loads it and printed as the tree of
// one view order, one node per line.

#include <cstdio>
#include <string>

#include "cli.h"
#include "platform/ui/ui_model.h"
#include "preferences/preferences.h"
#include "resources/program_resources.h"
#include "views/library_tree.h"
#include "views/library_tree_text.h"

// Without `--view`, `view` is the order held in the preferences. A refused value returns false
// with `problem` set and leaves `view` at that order.
bool TakeViewOption(std::vector<std::string>& arguments, int32_t& view, std::string& problem) {
  view = Preferences.viewOrder;
  std::string text;
  if (!TakeOptionValue(arguments, "--view", text)) return true;
  // Exactly one digit passes, so "3" becomes 3 while "", "12" and "-1" are refused.
  if (text.size() != 1 || text[0] < '0' || text[0] >= '0' + kViewOrderCount) {
    problem = "--view takes a view order from 0 to 6";
    return false;
  }
  view = text[0] - '0';
  return true;
}

// Call this after the options have been taken out: whatever is left counts as unexpected, and the
// first such word is reported.
bool NoArgumentLeft(const std::vector<std::string>& arguments, std::string& problem) {
  if (arguments.empty()) return true;
  problem = "unexpected argument \"" + arguments.front() + "\"";
  return false;
}

// The caller destroys the returned page; on 0 it is already destroyed.
platform::WindowHandle LoadLibraryTree(int32_t view) {
  InstallProgramResources();
  platform::WindowHandle page = platform::CreateDialogWindow(kPageTemplate, 0, LibraryPageProc);
  if (!PrepareLibraryWork()) {
    platform::DestroyWindow(page);
    return 0;
  }
  // Set before the load, because the load builds the tree.
  ViewOrder = view;
  LoadLibraryAsAtStartUp();  // builds the tree once the songs are in
  return page;
}

int RunTree(CliContext& context) {
  int32_t view = 0;
  std::string problem;
  // The option is taken first, or `--view` itself would be refused as left over.
  if (!TakeViewOption(context.arguments, view, problem) ||
      !NoArgumentLeft(context.arguments, problem)) {
    return UsageError(CommandNamed("tree"), problem);
  }
  platform::WindowHandle page = LoadLibraryTree(view);
  if (page == 0) return 1;
  std::fputs(TreeOutline(LibraryTreeView()).c_str(), stdout);
  SuggestCardWhenEmpty();
  platform::DestroyWindow(page);
  return 0;
}
