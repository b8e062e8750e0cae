#pragma once
// The songs a command gathers into the Song List, as named on its command line. Each source
// appends its songs in the order given:
//   --all              every song of the library tree, top-level node by node
//   --playlist FILE    the songs of a playlist, as Open Playlist reads them
//   --select NODE      the songs under the first tree node, in tree order, whose texts from its
//                      top-level node down, joined by " > ", are NODE
//   --find TEXT [--by K]  the songs of every hit of Find for TEXT among K (artist, album or
//                      song; song without --by), hit after hit, as "Copy All  to Song List"
//                      collects them
//   --view V           the view order of the tree the --select and --find sources after it
//                      search (default: the stored viewOrder)

#include <cstdint>
#include <string>
#include <vector>

#include "views/library_find.h"

struct SongSource {
  enum class Kind { All, Playlist, Select, Find };
  Kind kind = Kind::All;
  std::u16string text;  // the playlist's device path, the node's texts, or the text to find
  int32_t view = 0;     // Select, Find: the view order
  FindKind findKind = FindKind::Song;
};

// Takes the sources (and --view) out of `arguments`, in order, leaving every other argument.
// False with `problem` set when one is malformed.
bool TakeSongSources(std::vector<std::string>& arguments, std::vector<SongSource>& sources,
                     std::string& problem);

// Appends each source's songs to the Song List, in order, once the library is loaded. False
// when a source failed: its playlist could not be read (the reader said why) or no node has
// its texts (`problem` says so).
bool AppendSongSources(const std::vector<SongSource>& sources, std::string& problem);
