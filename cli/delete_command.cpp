// The command line's `delete`: Delete Selection on one song of the library: its file deleted
// from the device, the song taken out of the library and the library file saved without it.

#include <cstdio>
#include <string>

#include "cli.h"
#include "library/database_file.h"
#include "library/tables.h"
#include "platform/code_page.h"
#include "platform/ui/ui_tree_view.h"
#include "preferences/preferences.h"
#include "shell/selection_commands.h"
#include "views/library_tree.h"

namespace {

std::string Narrow(std::u16string_view text) { return platform::WideToNarrow(text); }

// The library's song at `path`: the exact path first, else one that differs only in case (the
// device's names ignore case). -1 when there is none.
int32_t SongAtPath(std::u16string_view path) {
  int32_t sameButCase = -1;
  for (int32_t song = 0; song < SongTable.count; ++song) {
    const SongRecord& record = SongTable[song];
    if (record.Removed) continue;
    if (record.Path == path) return song;
    if (sameButCase < 0 && platform::EqualNoCase(record.Path, path)) sameButCase = song;
  }
  return sameButCase;
}

}  // namespace

int RunDelete(CliContext& context) {
  if (context.arguments.size() != 1 || context.arguments[0].starts_with("--")) {
    return UsageError(CommandNamed("delete"), "expects the device path of one song");
  }
  std::u16string path;
  if (std::string problem; !DevicePathArgument(context.arguments[0], path, problem)) {
    return UsageError(CommandNamed("delete"), problem);
  }
  if (!LoadLibraryOnPages()) return 1;
  int32_t song = SongAtPath(path);
  if (song < 0 || SongTable[song].TreeItem == 0) {
    std::fprintf(stderr, "marrowtune-cli delete: no song %s in the library\n",
                 context.arguments[0].c_str());
    return 1;
  }
  platform::TreeSelectItem(LibraryTreeView(), SongTable[song].TreeItem);
  std::u16string deletedPath = SongTable[song].Path;
  // The question is answered with its default button, Yes; a failure was reported.
  if (DeleteSelectedSongFile() != SongDeletion::Deleted) return 1;
  SaveLibrary();
  if (LibraryChanged) {
    std::fprintf(stderr, "marrowtune-cli delete: %s is deleted, but the library file %s still "
                         "names it\n",
                 Narrow(deletedPath).c_str(), Narrow(Preferences.defaultPath).c_str());
    return 1;
  }
  std::printf("Deleted %s\nLibrary file: %s\n", Narrow(deletedPath).c_str(),
              Narrow(Preferences.defaultPath).c_str());
  return 0;
}
