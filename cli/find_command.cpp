// The command line's `find`: the library loaded into the tree of one view order and searched as
// the Find dialog searches it; each hit printed as the results list shows it. The kinds and
// their rule serve the "--find TEXT" song source too.

#include <cstdio>
#include <string>

#include "cli.h"
#include "platform/code_page.h"
#include "platform/ui/ui_model.h"
#include "views/library_find.h"
#include "views/library_tree.h"

namespace {

// One row ties the word typed after "--by" to the kind of search it names.
struct KindName {
  std::string_view name;
  FindKind kind;
};
constexpr KindName kKinds[] = {
    {"artist", FindKind::Artist}, {"album", FindKind::Album}, {"song", FindKind::Song}};

}  // namespace

// Compares the whole word, case included, so "Album" is refused where "album" passes. On a refusal
// `kind` keeps the value it came with, which lets callers preset a default.
bool ParseFindKind(std::string_view word, FindKind& kind) {
  for (const KindName& entry : kKinds) {
    if (entry.name == word) {
      kind = entry.kind;
      return true;
    }
  }
  return false;
}

// Songs can be searched in any view. kViewDirectoryFilename offers nothing else, and
// kViewAlbumTitleOnly offers albums and songs but not artists. `problem` is written only on a
// refusal.
bool FindOffered(FindKind kind, int32_t view, std::string& problem) {
  bool folders = view == kViewDirectoryFilename;
  bool offered = kind == FindKind::Song || (kind == FindKind::Album && !folders) ||
                 (kind == FindKind::Artist && !folders && view != kViewAlbumTitleOnly);
  if (!offered) {
    problem = "this search is not offered in the " +
              platform::WideToNarrow(ViewOrderName(view)) + " view";
  }
  return offered;
}

// Removes "--by" and "--view" with their values, so that the text to look for is what remains.
// Kind and view are checked against each other last, once both are known, which makes the order of
// the two options irrelevant.
bool TakeFindOptions(std::vector<std::string>& arguments, FindRequest& request,
                     std::string& problem) {
  std::string word;
  if (TakeOptionValue(arguments, "--by", word) && !ParseFindKind(word, request.kind)) {
    problem = "--by takes artist, album or song";
    return false;
  }
  if (!TakeViewOption(arguments, request.view, problem)) return false;
  return FindOffered(request.kind, request.view, problem);
}

std::vector<FindHit> RunFindRequest(const FindRequest& request) {
  return FindInLibraryTree(LibraryTreeView(), request.view, request.kind,
                           platform::NarrowToWide(request.text));
}

int RunFind(CliContext& context) {
  FindRequest request;
  std::string problem;
  bool parsed = TakeFindOptions(context.arguments, request, problem);
  if (parsed && context.arguments.empty()) {
    parsed = false;
    problem = "the text to look for is missing";
  }
  if (parsed) {
    // The text is a single argument, so several words need quoting. It is taken out before
    // NoArgumentLeft looks at the list, or the text itself would count as left over.
    request.text = context.arguments.front();
    context.arguments.erase(context.arguments.begin());
    parsed = NoArgumentLeft(context.arguments, problem);
  }
  if (!parsed) return UsageError(CommandNamed("find"), problem);

  // The tree has to be filled before RunFindRequest, which searches whatever LibraryTreeView()
  // gives, and the page stays until the hits are printed. A search without hits prints nothing and
  // still exits with 0.
  platform::WindowHandle page = LoadLibraryTree(request.view);
  if (page == 0) return 1;
  for (const FindHit& hit : RunFindRequest(request)) {
    std::printf("%s\n", platform::WideToNarrow(hit.line).c_str());
  }
  platform::DestroyWindow(page);
  return 0;
}
