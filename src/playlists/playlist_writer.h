#pragma once
// Writing the Song List as a playlist for the player type `playlistType`: the rows of one
// check image in the order shown, the list repeated `repeatCount` more times when `repeat` is
// on and shuffled before each pass when `shuffle` is on.

#include <cstdint>
#include <string>
#include <string_view>

enum class WriteMode {
  Save = 0,               // checked rows; asks "Use Repeat/Shuffle?"; the file joins the
                          // playlist index and is read back into the Song List
  PlayTemporaryRows = 1,  // rows of check image 3
  PlayCheckedRows = 2,    // checked rows
};

// Returns 1 when written, 0 when cancelled or failed, 2 in PlayCheckedRows mode when no row
// was written. The file is written beside its place and put there only when complete, so a
// failed write keeps what was there before.
int WritePlaylist(std::u16string_view path, WriteMode mode);

// Puts the Song List's rows (of every check image) in a new random order and renumbers them.
void ShuffleSongList();

// Writes the filler song beside the library file (the folder of `defaultPath`); true with its
// path in `fillerPath` when it now exists.
bool CreateFiller(std::u16string& fillerPath);
