// Fuzzes the Ogg Vorbis comment writer with whole files and one fixed edit: the writer either
// refuses the file and leaves it as it was, or the file reads back with the new values.

#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_support.h"
#include "scan/ogg_tags.h"
#include "tags/ogg_comment_writer.h"

namespace {

std::string HostBytes(const std::filesystem::path& host) {
  std::ifstream in(host, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::OpenInput(data, size, "song.ogg").Close();  // writes the file, makes the tables
  const std::filesystem::path host = fuzz::DeviceFolder() / "song.ogg";
  const std::string before = HostBytes(host);

  SongRecord song;
  song.Title = u"Fuzz Title Ω";
  song.ArtistIndex = FindOrAddArtist(u"Fuzz Artist");
  song.AlbumIndex = FindOrAddAlbum(u"Fuzz Album", song.ArtistIndex);
  song.GenreIndex = 17;
  song.TrackNumber = 5;
  song.TrackText = u"5";
  song.Path = u"\\song.ogg";

  platform::File file = platform::CreateFile(song.Path, platform::Access::ReadWrite,
                                             platform::Share::None,
                                             platform::Disposition::OpenExisting);
  if (!file.IsOpen()) return 0;
  uint64_t fileSize = 0;
  if (!file.Size(fileSize)) return 0;
  TagUpdateFlags flags;
  // Headless, the rewrite question is answered with its default button, OK.
  if (UpdateOggComments(file, fileSize, song, true, flags) != FormatUpdateResult::Continue) {
    if (file.IsOpen() || HostBytes(host) != before) __builtin_trap();
  } else {
    file.Close();
    platform::File reopened = platform::CreateFile(song.Path, platform::Access::Read,
                                                   platform::Share::None,
                                                   platform::Disposition::OpenExisting);
    SongInfo read;
    if (!ReadOggTags(reopened, read) || read.title != song.Title ||
        read.artist != u"Fuzz Artist" || read.album != u"Fuzz Album" || read.genreIndex != 17 ||
        read.trackNumber != 5) {
      __builtin_trap();
    }
  }
  fuzz::FinishInput();
  return 0;
}
