// Fuzzes the WMA tag reader with whole files.

#include "fuzz_support.h"
#include "scan/wma_tags.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::File file = fuzz::OpenInput(data, size, "song.wma");
  if (!file.IsOpen()) return 0;
  SongInfo song;
  FoundTags found;
  if (ReadWmaTags(file, song, found)) {
    // What a reader yields must fit the song record's fields and name a genre that exists.
    if (song.artist.size() >= kNameWidth || song.album.size() >= kNameWidth ||
        song.title.size() >= kNameWidth || song.genreIndex < 0 ||
        song.genreIndex >= GenreTable.count) {
      __builtin_trap();
    }
  }
  file.Close();
  fuzz::FinishInput();
  return 0;
}
