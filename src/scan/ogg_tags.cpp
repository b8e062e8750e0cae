#include "scan/ogg_tags.h"

#include <algorithm>
#include <optional>

#include "formats/byte_order.h"
#include "formats/ogg.h"
#include "formats/tag_fields.h"
#include "formats/tag_text.h"
#include "text/messages.h"
#include "text/text_helpers.h"

namespace {

constexpr int kReadErrorCode = 2001;

// Comment keys are at most this long, "=" included ("TRACKNUMBER=").
constexpr size_t kMaxKeyBytes = LongestVorbisCommentKey() + 1;

// Takes one comment ("KEY=value") if its key is one of the five; the values of other comments
// are not decoded.
void TakeComment(std::span<const uint8_t> comment, SongInfo& song, FoundTags& found) {
  const std::optional<size_t> nameLength = VorbisNameLength(comment);
  if (!nameLength) return;
  const std::optional<TagField> field = VorbisCommentField(comment.first(*nameLength));
  if (!field) return;
  thread_local std::u16string value;
  DecodeByteText(comment.subspan(*nameLength + 1), value);
  switch (*field) {
    case TagField::Artist:
      AssignFitted(song.artist, value, kNameWidth);
      found.artist = true;
      break;
    case TagField::Title:
      song.title = value;
      TrimTrailingBlanks(song.title);
      FitInPlace(song.title, kNameWidth);
      found.title = true;
      break;
    case TagField::Album:
      AssignFitted(song.album, value, kNameWidth);
      found.album = true;
      break;
    case TagField::Genre: {
      if (value.empty()) break;
      const int32_t index = FindOrAddGenre(FittedView(value, kGenreNameWidth));
      if (GenreTable.Holds(index)) {
        song.genreIndex = index;
        found.genre = true;
      }
      break;
    }
    case TagField::Track:
      song.trackNumber = LeadingNumber(value);
      found.track = true;
      break;
  }
}

// Reads the comment header, the stream's second packet: vendor string, comment count and the
// comments, each a 32-bit length and "KEY=value". It is read as it streams past, so that long
// comments (pictures among them) cost no more than their first bytes. `present` is false when
// it is not there.
bool ReadCommentHeader(OggPacketReader& packets, SongInfo& song, FoundTags& found,
                       bool& present) {
  present = false;
  thread_local std::vector<uint8_t> bytes;
  bytes.clear();
  if (!packets.NextPacket() || !packets.Take(kVorbisSignatureSize, bytes)) return false;
  if (!IsVorbisHeader(bytes, kVorbisComment, true)) return true;
  present = true;
  bytes.clear();
  if (!packets.Take(4, bytes)) return false;
  if (bytes.size() < 4) return true;
  if (!packets.Skip(LittleEndian32(bytes))) return false;
  bytes.clear();
  if (!packets.Take(4, bytes)) return false;
  if (bytes.size() < 4) return true;
  for (uint32_t remaining = LittleEndian32(bytes); remaining > 0 && !found.All(); --remaining) {
    bytes.clear();
    if (!packets.Take(4, bytes)) return false;
    if (bytes.size() < 4) break;  // the packet ends: the count was larger than the list
    const uint32_t length = LittleEndian32(bytes);
    const size_t taken = std::min<size_t>(length, kMaxKeyBytes + 1 + kMaxTextBytes);
    bytes.clear();
    if (!packets.Take(taken, bytes) || !packets.Skip(length - taken)) return false;
    TakeComment(bytes, song, found);
  }
  return true;
}

// False on a read failure; `present` tells whether a Vorbis comment header was read.
bool ReadVorbisComments(ByteWindow& window, SongInfo& song, FoundTags& found, bool& present) {
  present = false;
  std::optional<OggPage> first;
  if (!FindVorbisStream(window, first)) return false;
  if (!first) return true;
  OggPacketReader packets(window, std::move(*first));
  return ReadCommentHeader(packets, song, found, present);
}

}  // namespace

// A file without a Vorbis comment header yields no song, without a word.
bool ReadOggTagCore(ByteWindow& window, std::u16string_view, SongInfo& song, FoundTags& found) {
  bool present = false;
  if (!ReadVorbisComments(window, song, found, present)) {
    ReportError(u"Error Reading Ogg File!", kReadErrorCode);
    return false;
  }
  return present;
}

bool ReadOggTags(platform::File& file, SongInfo& song, FoundTags& found) {
  return ReadTagsWith(ReadOggTagCore, file, song, found);
}
