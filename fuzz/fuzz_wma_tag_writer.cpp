// Fuzzes the WMA tag writer with whole files and one fixed edit: the writer either refuses the
// file and leaves it as it was, or the file reads back with the new values.

#include <fstream>
#include <iterator>
#include <string>

#include "formats/asf.h"
#include "fuzz_support.h"
#include "scan/wma_tags.h"
#include "tags/wma_tag_writer.h"

namespace {

std::string HostBytes(const std::filesystem::path& host) {
  std::ifstream in(host, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::OpenInput(data, size, "song.wma").Close();  // writes the file, makes the tables
  const std::filesystem::path host = fuzz::DeviceFolder() / "song.wma";
  const std::string before = HostBytes(host);

  SongRecord song;
  song.Title = u"Fuzz Title Ω";
  song.ArtistIndex = FindOrAddArtist(u"Fuzz Artist");
  song.AlbumIndex = FindOrAddAlbum(u"Fuzz Album", song.ArtistIndex);
  song.GenreIndex = 17;
  song.TrackNumber = 5;
  song.TrackText = u"5";
  song.Path = u"\\song.wma";

  platform::File file = platform::CreateFile(song.Path, platform::Access::ReadWrite,
                                             platform::Share::None,
                                             platform::Disposition::OpenExisting);
  if (!file.IsOpen()) return 0;
  uint64_t fileSize = 0;
  if (!file.Size(fileSize)) return 0;
  TagUpdateFlags flags;
  // Headless, the rewrite question is answered with its default button, OK.
  const FormatUpdateResult result = UpdateWmaTags(file, fileSize, song, true, flags);
  if (result == FormatUpdateResult::Continue) file.Close();
  const bool asf = StartsWithGuid(
      std::span(reinterpret_cast<const uint8_t*>(before.data()), before.size()), kAsfHeaderObject);
  if (result != FormatUpdateResult::Continue || !asf || (!flags.UpdateOk && !flags.IoOk)) {
    if (HostBytes(host) != before) __builtin_trap();
  } else {
    platform::File reopened = platform::CreateFile(song.Path, platform::Access::Read,
                                                   platform::Share::None,
                                                   platform::Disposition::OpenExisting);
    SongInfo read;
    if (!ReadWmaTags(reopened, read) || read.title != song.Title ||
        read.artist != u"Fuzz Artist" || read.album != u"Fuzz Album" || read.genreIndex != 17 ||
        read.trackNumber != 5) {
      __builtin_trap();
    }
  }
  fuzz::FinishInput();
  return 0;
}
