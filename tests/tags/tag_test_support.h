#pragma once
// What the tag editing tests share: real songs copied into a fresh device, the program started
// on them (the library scanned, the tree built), and the songs found and selected in the tree.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "library/tables.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_headless.h"
#include "platform/ui/ui_model.h"
#include "platform/ui/ui_tree_view.h"
#include "resources/program_resources.h"
#include "shell/main_window.h"
#include "shell/start_up.h"
#include "support/program_test.h"
#include "support/support.h"
#include "views/library_tree.h"

namespace tags_test {

// Fixture songs and the device paths they are copied to.
struct DeviceSong {
  std::string_view fixture;
  std::u16string_view path;
};

// Lame Artist / Lame Album / "Second Song", Jazz, track 7; an ID3v2.3 tag without padding.
inline constexpr DeviceSong kLameSong = {"mp3/lame_id3v23.mp3", u"\\Music\\lame.mp3"};
// Version Two / Old Album / "Two Two", ID3v2.2.
inline constexpr DeviceSong kVersionTwoSong = {"mp3/id3v22.mp3", u"\\Music\\v22.mp3"};
// Vorbis Artist / Vorbis Album / "Vorbis Title", Rock, track 4.
inline constexpr DeviceSong kOggSong = {"ogg/oggenc_tags.ogg", u"\\Music\\vorbis.ogg"};
// A WMA file made by ffmpeg: Content Description and Extended Content Description.
inline constexpr DeviceSong kWmaSong = {"wma/ffmpeg_tags.wma", u"\\Music\\ffmpeg.wma"};
// FLAC Artist / FLAC Album / "FLAC Title", Jazz, track 5; 8 KB of padding (ffmpeg).
inline constexpr DeviceSong kFlacSong = {"flac/ffmpeg_tags.flac", u"\\Music\\lossless.flac"};
// Opus Artist / Opus Album / "Opus Title", Blues, track 9 (ffmpeg's libopus).
inline constexpr DeviceSong kOpusSong = {"opus/ffmpeg_tags.opus", u"\\Music\\speech.opus"};
// An ID3v2.4 tag with padding (mutagen), UTF-8 frames.
inline constexpr DeviceSong kPaddedSong = {"mp3/mutagen_id3v24_utf8.mp3", u"\\Music\\padded.mp3"};

class TagEditTest : public test::ProgramTest {
 protected:
  // Copies the songs and starts the program on them.
  void StartWith(const std::vector<DeviceSong>& songs) {
    for (const DeviceSong& song : songs) test::CopyFixture(song.fixture, song.path);
    InstallProgramResources();
    ASSERT_TRUE(StartUp());
    ASSERT_GT(SongTable.count, 0);
  }

  static int32_t SongAt(std::u16string_view path) {
    for (int32_t i = 0; i < SongTable.count; ++i) {
      if (SongTable[i].Path == path) return i;
    }
    ADD_FAILURE() << "no song at " << test::Printable(path);
    return 0;
  }

  static void SelectSongNode(int32_t song) {
    ASSERT_NE(SongTable[song].TreeItem, 0u);
    platform::TreeSelectItem(LibraryTreeView(), SongTable[song].TreeItem);
  }

  static int32_t GenreNamed(std::u16string_view name) {
    for (int32_t i = 0; i < GenreTable.count; ++i) {
      if (GenreTable[i].Name == name) return i;
    }
    ADD_FAILURE() << "no genre " << test::Printable(name);
    return 0;
  }

  test::TempDevice device_;
};

}  // namespace tags_test
