#pragma once
// The songs a command gathers into the Song List, as named on its command line. Each source
// appends its songs in the order given:
//   --all              every song of the library tree, top-level node by node
//   --playlist FILE    the songs of a playlist, as Open Playlist reads them
//   --select NODE      the songs under the first tree node, in tree order, whose texts from its
//                      top-level node down, joined by " > ", are NODE
//   --view V           the view order of the tree the --select sources after it search
//                      (default: the stored viewOrder)

#include <cstdint>
#include <string>
#include <vector>

struct SongSource {
  enum class Kind { All, Playlist, Select };
  Kind kind = Kind::All;
  std::u16string text;  // the playlist's device path, or the node's texts
  int32_t view = 0;     // Select: the view order
};

// Takes the sources (and --view) out of `arguments`, in order, leaving every other argument.
// False with `problem` set when one is malformed.
bool TakeSongSources(std::vector<std::string>& arguments, std::vector<SongSource>& sources,
                     std::string& problem);

// Appends each source's songs to the Song List, in order, once the library is loaded. False
// when a source failed: its playlist could not be read (the reader said why) or no node has
// its texts (`problem` says so).
bool AppendSongSources(const std::vector<SongSource>& sources, std::string& problem);
