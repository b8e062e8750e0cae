// The command line's `rebuild` and `load`: the library brought into the tables as the Rebuild
// Library command and the start-up do it, on the device root, without a screen.

#include "cli.h"

#include <cstdio>
#include <string>

#include "library/database_file.h"
#include "library/load_sequence.h"
#include "library/tables.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/storage_card.h"
#include "playlists/playlists_tab.h"
#include "preferences/preferences.h"
#include "resources/program_resources.h"
#include "scan/scan_sequence.h"
#include "views/library_tree.h"

namespace {

std::string Narrow(std::u16string_view text) { return platform::WideToNarrow(text); }

void PrintCounts() {
  for (const SongTypeRow& row : kSongTypes) {
    if (!SongTypeShown(row.type, SongTypeCounts)) continue;
    std::printf("%s files: %d\n", Narrow(row.typeText).c_str(), SongTypeCounter(row.type));
  }
  std::printf("Total files: %lld\n", static_cast<long long>(CountedSongs()));
  std::printf("Playlists found: %d\n", PlaylistsRowCount());
  if (StopFlag) std::printf("Stopped before the end.\n");
}

int NoArgumentsExpected(std::string_view name) {
  return UsageError(CommandNamed(name), "takes no arguments");
}

}  // namespace

void SuggestCardWhenEmpty() {
  if (SongTable.count - RemovedCount > 0 || platform::StorageCardFolder()) return;
  std::fprintf(stderr,
               "The library is empty: `marrowtune-cli card DIR` puts the folder DIR of your music "
               "into the device as \\Storage Card (or --card DIR for one run).\n");
}

bool PrepareLibraryWork() {
  InstallProgramResources();
  if (!ResetAllTables()) return false;
  AppliedSortKey = -1;
  SongSortKey = Preferences.sortByDate;
  ViewOrder = Preferences.viewOrder;
  LibraryChanged = false;
  return true;
}

void MakeFoldersOf(std::u16string_view path) {
  for (size_t end = path.find(u'\\', 1); end != std::u16string_view::npos;
       end = path.find(u'\\', end + 1)) {
    std::u16string_view folder = path.substr(0, end);
    if (!platform::GetFileAttributes(folder)) platform::CreateDirectory(folder);
  }
}

LibrarySource LoadLibraryAsAtStartUp() {
  BuildPlaylistIndex();
  if (StopFlag) {
    DestroyScanDialogs();
    return LibrarySource::Scan;
  }
  return LoadSongLibrary(false);
}

int RunRebuild(CliContext& context) {
  if (!context.arguments.empty()) return NoArgumentsExpected("rebuild");
  if (!PrepareLibraryWork()) return 1;
  MakeFoldersOf(Preferences.defaultPath);
  BuildPlaylistIndex();
  // A scan that could not be made (its error was shown) leaves the library file as it was.
  bool made = !StopFlag && RunScan(ScanKind::Library);
  // With `rebuild` on the scan leaves the saving to nobody; the command line always keeps what
  // it built.
  if (made && Preferences.rebuild) SaveLibrary();
  PrintCounts();
  if (made) SuggestCardWhenEmpty();
  bool unsaved = !made || LibraryChanged;
  std::printf("Library file: %s%s\n", Narrow(Preferences.defaultPath).c_str(),
              unsaved ? " (not saved)" : "");
  return !made || (LibraryChanged && SongTable.count - RemovedCount > 0) ? 1 : 0;
}

int RunLoad(CliContext& context) {
  if (!context.arguments.empty()) return NoArgumentsExpected("load");
  if (!PrepareLibraryWork()) return 1;
  LibrarySource source = LoadLibraryAsAtStartUp();
  PrintCounts();
  SuggestCardWhenEmpty();
  if (source == LibrarySource::File) {
    std::printf("Library read from: %s\n", Narrow(Preferences.defaultPath).c_str());
    return 0;
  }
  // With `rebuild` off the rebuilt library is saved; with it on it never is.
  bool unsaved = !Preferences.rebuild && LibraryChanged && SongTable.count - RemovedCount > 0;
  std::printf("Library rebuilt from the device%s\n", unsaved ? " (not saved)" : "");
  return unsaved ? 1 : 0;
}
