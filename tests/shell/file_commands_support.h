#pragma once
// The device of the playlist file and selection command tests: the six songs, the playlists
// "\Lists\two.m3u" naming two of them and "\Lists\kept.m3u" naming one, `defaultPlaylistPath`
// "\Lists\", the library's folder "\My Documents\", the program started, and a recording
// opener with its copy folder beside the device root, so that nothing here opens a real player.

#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

#include "library/tables.h"
#include "platform/ui/ui_list_view.h"
#include "playlists/playlists_tab.h"
#include "playlists/song_list.h"
#include "shell/main_window.h"
#include "shell/menus.h"
#include "shell/start_up.h"
#include "shell_test_support.h"
#include "views/library_tree.h"

namespace shell_test {

class FileCommandsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    PutSongsOnDevice();
    test::MakeDeviceFolder(u"\\My Documents");  // where Play Selection's playlists go
    test::WriteDeviceFile(u"\\Lists\\two.m3u",
                          "\\Music\\lame_id3v23.mp3\r\n\\Music\\oggenc_tags.ogg\r\n");
    test::WriteDeviceFile(u"\\Lists\\kept.m3u", "\\Music\\id3v22.mp3\r\n");
    StorePreferenceText(u"defaultPlaylistPath", u"\\Lists\\");
    test::WriteDeviceScript(u"\\Tools\\open.sh", test::RecordingScript(Record()));
    setenv("MARROWTUNE_OPEN", test::HostPath(u"\\Tools\\open.sh").c_str(), 1);
    if (const char* runtime = getenv("XDG_RUNTIME_DIR")) savedRuntime_ = runtime;
    setenv("XDG_RUNTIME_DIR", device_.Root().parent_path().c_str(), 1);
    ASSERT_TRUE(StartUp());
  }
  void TearDown() override {
    unsetenv("MARROWTUNE_OPEN");
    if (savedRuntime_) {
      setenv("XDG_RUNTIME_DIR", savedRuntime_->c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
    ShellTest::TearDown();
  }

  static void StorePreferenceText(std::u16string_view name, std::u16string_view value) {
    platform::RegistryKey key = platform::CreateRegistryKey(kPreferencesKey);
    key.WriteString(name, value);
  }

  // What the opener recorded: its working folder and arguments.
  std::filesystem::path Record() const { return device_.Root().parent_path() / "record.txt"; }
  // The folder the host copies of played playlists go to.
  std::filesystem::path CopyFolder() const { return device_.Root().parent_path() / "marrowtune"; }

  static int32_t SongAt(std::u16string_view path) {
    for (int32_t i = 0; i < SongTable.count; ++i) {
      if (SongTable[i].Path == path) return i;
    }
    ADD_FAILURE() << "no song " << test::Printable(path);
    return 0;
  }
  static void SelectTreeItem(TreeItemHandle item) {
    platform::TreeSelectItem(LibraryTreeView(), item);
  }
  static void SelectFirstRoot() { SelectTreeItem(platform::TreeFirstRoot(LibraryTreeView())); }

  // The Song List's songs in row order, as their paths.
  static std::vector<std::string> SongListPaths() {
    std::vector<std::string> paths;
    platform::WindowHandle list = SongListControl();
    for (int row = 0; row < platform::ListRowCount(list); ++row) {
      uint64_t entry = platform::ListRowParam(list, row);
      paths.push_back(test::Printable(SongTable[SongListTable[int32_t(entry)].SongIndex].Path));
    }
    return paths;
  }
  static std::vector<int> RowImages(platform::WindowHandle list) {
    std::vector<int> images;
    for (int row = 0; row < platform::ListRowCount(list); ++row) {
      images.push_back(platform::ListRowImage(list, row));
    }
    return images;
  }
  // Checks the Playlists tab's row of this path.
  static void CheckPlaylistRow(std::u16string_view path) {
    platform::WindowHandle list = PlaylistsControl();
    for (int row = 0; row < platform::ListRowCount(list); ++row) {
      if (PlaylistIndexTable[int32_t(platform::ListRowParam(list, row))].Path == path) {
        TogglePlaylistCheck(row);
        return;
      }
    }
    ADD_FAILURE() << "no Playlists row " << test::Printable(path);
  }

  std::optional<std::string> savedRuntime_;
};

}  // namespace shell_test
