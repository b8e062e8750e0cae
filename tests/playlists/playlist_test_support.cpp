/*
 * Builds a working Song List around a real list view and supplies helpers that fill it, read it
 * back and prepare bytes for comparison. SetUp installs the playlist hooks, and ClearRows and
 * AppendRows go through the hooks currently installed. A row's parameter holds an index into
 * SongListTable, and the entry there holds an index into SongTable; RowPaths follows both steps.
 * SetUp has to run before the other fixture methods use list_ or the hooks.
 */
#include "playlists/playlist_test_support.h"

#include <cstdio>

#include "library/tables.h"
#include "platform/file_system.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_list_view.h"
#include "platform/ui/ui_model.h"
#include "playlists/playlist_hooks.h"
#include "playlists/playlist_output.h"
#include "preferences/preferences.h"
#include "text/device_paths.h"
#include "text/text_helpers.h"

void PlaylistTest::SetUp() {
  ASSERT_TRUE(ResetAllTables());
  static constexpr platform::DialogTemplate kPage{117, u"", platform::kDsVisible, 0, 26, 240, 247};
  platform::WindowHandle page = platform::CreateDialogFromTemplate(
      kPage, 0, [](platform::WindowHandle, const platform::Message&) { return false; });
  list_ = platform::CreateControl(page, {1004, platform::ControlKind::ListView, u"", 0, 21, 240, 205});
  platform::ListInsertColumn(list_, 0, {u"", 20, platform::Alignment::Left, true});

  PlaylistHooks hooks;
  hooks.songListView = [this] { return list_; };
  // The entry's index, its first Position and the row's place are one number, so rows are added at
  // the end. If the table can't grow, neither an entry nor a row is made and the two stay in step.
  hooks.appendSongListRow = [this](int32_t song, int image) {
    if (!GrowTableIfFull(SongListTable, 2057)) return;
    int32_t row = SongListTable.count;
    SongListTable[row] = {song, row, DecimalText(row)};
    ++SongListTable.count;
    platform::ListInsertRow(list_, row, image, static_cast<uint64_t>(row));
  };
  hooks.clearSongList = [this] {
    ResetSongList();
    platform::ListDeleteAll(list_);
    songListName_ = u"Untitled";
  };
  hooks.setSongListName = [this](std::u16string_view name) { songListName_ = name; };
  hooks.renumberSongList = [this] {
    // Goes from the row through its parameter to the entry, because the two orders can differ: if
    // the top row carries parameter 2, entry 2 gets Position 0.
    for (int row = 0; row < platform::ListRowCount(list_); ++row) {
      SongListEntry& entry = SongListTable[static_cast<int32_t>(platform::ListRowParam(list_, row))];
      entry.Position = row;
      entry.PositionText = DecimalText(row);
    }
  };
  hooks.refreshTreeMarks = [this] { ++treeMarkRefreshes_; };
  SetPlaylistHooks(std::move(hooks));
}

std::vector<int32_t> PlaylistTest::AddSongs(const std::vector<std::u16string>& paths) {
  std::vector<SongRecord> kept(SongTable.records.begin(), SongTable.records.begin() + SongTable.count);
  int32_t first = SongTable.count;
  EXPECT_TRUE(AllocateSongTable(first + static_cast<int32_t>(paths.size())));
  // The songs already there go back first, so indices handed out earlier still name the same
  // songs. This relies on the allocation leaving SongTable.count at 0.
  for (SongRecord& song : kept) SongTable[SongTable.count++] = std::move(song);
  std::vector<int32_t> indices;
  for (const std::u16string& path : paths) {
    SongInfo info;
    info.artist = u"Artist";
    info.album = u"Album";
    std::u16string_view name = std::u16string_view(path).substr(FileNameStart(path));
    // "\Music\c.mp3" gives the title "c"; a name without a dot is kept whole, since substr takes
    // npos as "to the end".
    info.title = std::u16string(name.substr(0, name.rfind(u'.')));
    info.fileType = u"MP3";
    info.path = path;
    EXPECT_TRUE(AddSong(info));
    indices.push_back(SongTable.count - 1);
  }
  return indices;
}

void PlaylistTest::ClearRows() { CurrentPlaylistHooks().clearSongList(); }

void PlaylistTest::AppendRows(const std::vector<int32_t>& songs, int checkImage) {
  for (int32_t song : songs) CurrentPlaylistHooks().appendSongListRow(song, checkImage);
}

std::vector<std::u16string> PlaylistTest::RowPaths() const {
  std::vector<std::u16string> paths;
  for (int row = 0; row < platform::ListRowCount(list_); ++row) {
    int32_t entry = static_cast<int32_t>(platform::ListRowParam(list_, row));
    paths.push_back(SongTable[SongListTable[entry].SongIndex].Path);
  }
  return paths;
}

std::vector<int> PlaylistTest::RowImages() const {
  std::vector<int> images;
  for (int row = 0; row < platform::ListRowCount(list_); ++row) {
    images.push_back(platform::ListRowImage(list_, row));
  }
  return images;
}

std::vector<std::string> Printable(const std::vector<std::u16string>& texts) {
  std::vector<std::string> out;
  for (const std::u16string& text : texts) out.push_back(test::Printable(text));
  return out;
}

std::string Utf16le(std::u16string_view text) {
  std::string bytes;
  for (char16_t unit : text) {
    // Low byte first: U+00E9 becomes E9 00.
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

bool RunCommand(const std::string& command, std::string& output) {
  output.clear();
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  // A non-zero exit gives false, but output still holds what the command printed.
  return pclose(pipe) == 0;
}

bool HaveProgram(const std::string& name) {
  std::string ignored;
  return RunCommand("command -v " + name + " >/dev/null 2>&1", ignored);
}
