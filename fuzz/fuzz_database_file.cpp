// Fuzzes the library database file reader with whole files.

#include "fuzz_support.h"
#include "library/database_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::File file = fuzz::OpenInput(data, size, "Marrowtune.tsv");
  if (!file.IsOpen()) return 0;
  const bool corrupt = ReadLibraryFile(file);
  // Whatever the file holds, the songs read are within the table and name existing records.
  if (!corrupt) {
    for (int32_t i = 0; i < SongTable.count; ++i) {
      const SongRecord& song = SongTable[i];
      if (song.ArtistIndex < 0 || song.ArtistIndex >= ArtistTable.count ||
          song.AlbumIndex < 0 || song.AlbumIndex >= AlbumTable.count ||
          song.GenreIndex < 0 || song.GenreIndex >= GenreTable.count) {
        __builtin_trap();
      }
    }
  }
  file.Close();
  fuzz::FinishInput();
  return 0;
}
