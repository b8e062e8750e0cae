#pragma once
// The playlist tests' start: the whole program state reset, an empty device root, and a Song
// List made of a real list view whose rows are kept in step with SongListTable, installed as
// the playlist hooks.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/ui_types.h"
#include "support/program_test.h"
#include "support/support.h"

class PlaylistTest : public test::ProgramTest {
 protected:
  void SetUp() override;

  // Songs added to the library in this order (title from the file name); their indices.
  std::vector<int32_t> AddSongs(const std::vector<std::u16string>& paths);
  // The Song List emptied through its hook.
  void ClearRows();
  // Song List rows for these songs with the check image.
  void AppendRows(const std::vector<int32_t>& songs, int checkImage = 0);
  // The paths of the Song List's songs in row order, and the row images.
  std::vector<std::u16string> RowPaths() const;
  std::vector<int> RowImages() const;

  platform::WindowHandle list_ = 0;
  std::u16string songListName_ = u"Untitled";
  int treeMarkRefreshes_ = 0;
  test::TempDevice device_;
};

// UTF-16 paths as UTF-8 for comparisons in messages.
std::vector<std::string> Printable(const std::vector<std::u16string>& texts);

// The text as UTF-16 little-endian bytes.
std::string Utf16le(std::u16string_view text);

// Runs a shell command; its standard output, and whether it ran and exited with 0.
bool RunCommand(const std::string& command, std::string& output);
// True when the program is on the PATH.
bool HaveProgram(const std::string& name);
