// The command line's `find`: the library loaded into the tree of one view order and searched as
// the Find dialog searches it; each hit printed as the results list shows it. The same search
// names the songs of a "--find TEXT" song source.

#include <cstdio>
#include <string>

#include "cli.h"
#include "platform/code_page.h"
#include "platform/ui/ui_model.h"
#include "views/library_find.h"
#include "views/library_tree.h"

namespace {

struct KindName {
  std::string_view name;
  FindKind kind;
};
constexpr KindName kKinds[] = {
    {"artist", FindKind::Artist}, {"album", FindKind::Album}, {"song", FindKind::Song}};

// The dialog offers no artist search where the tree has no artists, nor an album search in the
// folder view.
bool KindOffered(FindKind kind, int32_t view) {
  if (kind == FindKind::Artist) {
    return view != kViewAlbumTitleOnly && view != kViewDirectoryFilename;
  }
  return kind != FindKind::Album || view != kViewDirectoryFilename;
}

bool TakeKind(std::vector<std::string>& arguments, FindKind& kind, std::string& problem) {
  kind = FindKind::Song;
  std::string text;
  if (!TakeOptionValue(arguments, "--by", text)) return true;
  for (const KindName& entry : kKinds) {
    if (entry.name == text) {
      kind = entry.kind;
      return true;
    }
  }
  problem = "--by takes artist, album or song";
  return false;
}

}  // namespace

bool TakeFindOptions(std::vector<std::string>& arguments, FindRequest& request,
                     std::string& problem) {
  if (!TakeKind(arguments, request.kind, problem)) return false;
  if (!TakeViewOption(arguments, request.view, problem)) return false;
  if (!KindOffered(request.kind, request.view)) {
    problem = "this search is not offered in the " +
              platform::WideToNarrow(ViewOrderName(request.view)) + " view";
    return false;
  }
  return true;
}

std::vector<FindHit> RunFindRequest(const FindRequest& request) {
  return FindInLibraryTree(LibraryTreeView(), request.view, request.kind,
                           platform::NarrowToWide(request.text));
}

std::vector<int32_t> SongsOfFindRequest(const FindRequest& request) {
  return SongsOfFindHits(LibraryTreeView(), RunFindRequest(request));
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
    request.text = context.arguments.front();
    context.arguments.erase(context.arguments.begin());
    parsed = NoArgumentLeft(context.arguments, problem);
  }
  if (!parsed) return UsageError(CommandNamed("find"), problem);

  platform::WindowHandle page = LoadLibraryTree(request.view);
  if (page == 0) return 1;
  for (const FindHit& hit : RunFindRequest(request)) {
    std::printf("%s\n", platform::WideToNarrow(hit.line).c_str());
  }
  platform::DestroyWindow(page);
  return 0;
}
