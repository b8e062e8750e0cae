// withMP3 PLT: a 54-byte header (the text "withMP3 Playlist File 1.1" in UTF-16 little-endian,
// the count in 16 bits, two zero bytes), then a 524-byte record per song: the path in UTF-16
// little-endian, a zero unit, zeros to the record's end.

#include <algorithm>
#include <array>

#include "platform/code_page.h"
#include "playlists/formats/playlist_codecs.h"
#include "playlists/formats/playlist_format_parts.h"
#include "text/messages.h"
#include "text/text_helpers.h"

namespace {

constexpr std::u16string_view kPltHeaderText = u"withMP3 Playlist File 1.1";
constexpr size_t kPltHeaderBytes = 54;
constexpr size_t kPltRecordBytes = 524;

bool PltHeader(PlaylistOutput& out, std::u16string_view, int32_t entryCount) {
  std::string header;
  AppendUtf16le(header, kPltHeaderText);
  header.push_back(static_cast<char>(entryCount % 256));
  header.push_back(static_cast<char>((entryCount / 256) % 256));
  header.resize(kPltHeaderBytes, '\0');
  return out.Put(header, kShortHeader);
}

// A longer path than a record holds would be cut and read back as no song at all, so it stops
// the save.
bool PltEntry(PlaylistOutput& out, const SongRecord& song) {
  std::u16string_view path = song.Path;
  if (path.size() > kPltPathUnits) {
    const std::u16string most = DecimalText(static_cast<int64_t>(kPltPathUnits));
    ReportError(u"Couldn't save \"" + song.Title + u"\": a withMP3 playlist holds paths of up to " +
                    most + u" characters.\r\n" + std::u16string(path),
                kEntryOrFooter);
    return false;
  }
  std::string record;
  AppendUtf16le(record, path);
  record.resize(kPltRecordBytes, '\0');
  return out.Put(record, kEntryOrFooter);
}

EntriesEnd FindPltEntries(const ReadBytes& read, const TakeEntry& take) {
  std::array<uint8_t, kPltRecordBytes> record{};
  size_t got = 0;
  const size_t textBytes = kPltHeaderText.size() * 2;
  if (!ReadFully(read, std::span(record).first(textBytes), got)) return EntriesEnd::ReadFailed;
  if (!platform::EqualNoCase(LittleEndianUnits(std::span(record).first(got)), kPltHeaderText)) {
    return EntriesEnd::BadHeader;
  }
  // The count bytes and the two zero bytes after the text are not needed.
  if (!ReadFully(read, std::span(record).first(kPltHeaderBytes - textBytes), got)) {
    return EntriesEnd::ReadFailed;
  }
  for (;;) {
    if (!ReadFully(read, record, got)) return EntriesEnd::ReadFailed;
    if (got == 0) return EntriesEnd::Done;
    std::u16string text = LittleEndianUnits(std::span(record).first(got));
    text.resize(std::min(text.size(), text.find(u'\0')));
    if (!take(text)) return EntriesEnd::Stopped;
    if (got < record.size()) return EntriesEnd::Done;
  }
}

constexpr PlaylistFormatWriter kPltWriter{PltHeader, PltEntry, NoLines};

}  // namespace

const PlaylistCodec kPltCodec{&kPltWriter, FindPltEntries};
