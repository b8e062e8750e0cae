// The command line's `play`: the songs of its sources played as Play Selection plays the
// tree's selection: written as the player's playlist at its place, then the playlist opened
// through the host's opener (or the player program started).

#include <cstdio>
#include <string>

#include "cli.h"
#include "library/tables.h"
#include "platform/code_page.h"
#include "playlists/playlist_hooks.h"
#include "playlists/song_list.h"
#include "preferences/preferences.h"
#include "shell/player_launch.h"
#include "song_sources.h"

namespace {

std::string Narrow(std::u16string_view text) { return platform::WideToNarrow(text); }

void PrintPlayedSongs() {
  for (int32_t entry = 0; entry < SongListTable.count; ++entry) {
    const SongRecord& song = SongTable[SongListTable[entry].SongIndex];
    std::printf("%s\t%s\n", Narrow(song.Title).c_str(), Narrow(song.Path).c_str());
  }
}

}  // namespace

int RunPlay(CliContext& context) {
  std::vector<std::string>& arguments = context.arguments;
  const CliCommand& command = CommandNamed("play");
  std::string value;
  int32_t player = -1;
  if (TakeOptionValue(arguments, "--player", value) && !ParsePlayerOption(value, player)) {
    return UsageError(command, PlayerOptionProblem());
  }
  std::vector<SongSource> sources;
  std::string problem;
  if (!TakeSongSources(arguments, sources, problem)) return UsageError(command, problem);
  if (!arguments.empty()) {
    return UsageError(command, "unexpected argument \"" + arguments[0] + "\"");
  }
  if (sources.empty()) {
    return UsageError(command, "expects at least one source (--all, --playlist, --select)");
  }

  if (!LoadLibraryOnPages()) return 1;
  // For this run only: nothing here stores the preferences.
  if (player >= 0) Preferences.playlistType = player;
  ClearSongList();
  if (!AppendSongSources(sources, problem)) {
    if (!problem.empty()) std::fprintf(stderr, "marrowtune-cli play: %s\n", problem.c_str());
    return 1;
  }
  if (SongListTable.count == 0 || SongListView() == 0) {
    std::fprintf(stderr, "marrowtune-cli play: the sources hold no songs\n");
    return 1;
  }
  // The Song List held nothing else: every row is one the play writes and takes out again.
  if (!SetAllSongListChecks(kSongRowTemporary)) return 1;
  PrintPlayedSongs();
  PlayerTarget target = PlayerTargetFor(Preferences.playlistType, false);
  bool started = false;
  if (!PlayTemporaryRows(started)) return 1;
  std::printf("Playlist: %s\n", Narrow(target.playlistPath).c_str());
  if (!target.program.empty()) std::printf("Player: %s\n", Narrow(target.program).c_str());
  if (started) return 0;
  std::fprintf(stderr, "marrowtune-cli play: %s could not be started\n",
               target.program.empty() ? "the opener (xdg-open or MARROWTUNE_OPEN)"
                                      : Narrow(target.program).c_str());
  return 1;
}
