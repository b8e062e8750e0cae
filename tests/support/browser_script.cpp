/*
 * Looks up an entry of the browser's tree by exact name and wraps taps on it as script actions.
 * The lookup happens when an action runs with its dialog, not when it is built.
 */
#include "support/browser_script.h"

#include <gtest/gtest.h>

#include "platform/ui/ui_model.h"
#include "platform/ui/ui_tree_view.h"
#include "support/support.h"

namespace test {
namespace {

constexpr int kEntryList = 1091;

}  // namespace

TreeItemHandle BrowserEntry(platform::WindowHandle dialog, std::u16string_view name) {
  platform::WindowHandle tree = platform::DialogItem(dialog, kEntryList);
  // Only direct children of item 0 are compared; of two rows with the same name the first wins.
  for (int row = 0; row < platform::TreeChildCount(tree, 0); ++row) {
    TreeItemHandle item = platform::TreeChildAt(tree, 0, row);
    if (platform::TreeItemText(tree, item) == name) return item;
  }
  ADD_FAILURE() << "the file browser lists no " << Printable(name);
  return 0;
}

platform::ScriptAction TapBrowserEntry(std::u16string name) {
  // The name is captured by value because the action outlives this call.
  return platform::RunAction([name](platform::WindowHandle dialog) {
    platform::UserTapTreeItem(platform::DialogItem(dialog, kEntryList), BrowserEntry(dialog, name));
  });
}

platform::ScriptAction DoubleTapBrowserEntry(std::u16string name) {
  return platform::RunAction([name](platform::WindowHandle dialog) {
    platform::UserDoubleTapTreeItem(platform::DialogItem(dialog, kEntryList),
                                    BrowserEntry(dialog, name));
  });
}

}  // namespace test
