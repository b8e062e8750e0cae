// The command line's `stats`: the library loaded as start-up loads it and its statistics printed
// with the dialog's labels, one number per line, then the genre totals.

#include <cstdio>
#include <string>

#include "cli.h"
#include "platform/code_page.h"
#include "playlists/playlists_tab.h"
#include "views/library_statistics.h"

int RunStats(CliContext& context) {
  std::string problem;
  if (!NoArgumentLeft(context.arguments, problem)) {
    return UsageError(CommandNamed("stats"), problem);
  }
  if (!PrepareLibraryWork()) return 1;
  LoadLibraryAsAtStartUp();
  LibraryStatistics statistics = CountLibrary(PlaylistsRowCount());
  for (const StatisticsNumber& number : StatisticsNumbers(statistics)) {
    std::printf("%s %s\n", platform::WideToNarrow(number.label).c_str(),
                platform::WideToNarrow(UnsignedText(number.value)).c_str());
  }
  std::printf("Genre Totals\n");
  for (const GenreTotalRow& genre : statistics.genres) {
    std::printf("%s %s\n", platform::WideToNarrow(genre.name).c_str(),
                platform::WideToNarrow(genre.songs).c_str());
  }
  return 0;
}
