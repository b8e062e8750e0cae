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

// Reads the comment header, the stream's second packet: its signature (`isSignature` given
// the packet's first `signatureSize` bytes), then the comment list. `present` is false when it
// is not there.
bool ReadCommentHeader(OggPacketReader& packets, size_t signatureSize,
                       bool (*isSignature)(std::span<const uint8_t>), SongInfo& song,
                       FoundTags& found, bool& present) {
  present = false;
  thread_local std::vector<uint8_t> bytes;
  bytes.clear();
  if (!packets.NextPacket() || !packets.Take(signatureSize, bytes)) return false;
  if (!isSignature(bytes)) return true;
  present = true;
  return ReadVorbisCommentList(packets, song, found);
}

using StreamFinder = bool (*)(ByteWindow&, std::optional<OggPage>&);

// False on a read failure; `present` tells whether the stream's comment header was read.
bool ReadStreamComments(ByteWindow& window, StreamFinder findStream, size_t signatureSize,
                        bool (*isSignature)(std::span<const uint8_t>), SongInfo& song,
                        FoundTags& found, bool& present) {
  present = false;
  std::optional<OggPage> first;
  if (!findStream(window, first)) return false;
  if (!first) return true;
  OggPacketReader packets(window, std::move(*first));
  return ReadCommentHeader(packets, signatureSize, isSignature, song, found, present);
}

bool IsVorbisCommentSignature(std::span<const uint8_t> bytes) {
  return IsVorbisHeader(bytes, kVorbisComment, true);
}

bool IsOpusTagsSignature(std::span<const uint8_t> bytes) {
  return IsOpusHeader(bytes, kOpusTags);
}

bool ReadOpusComments(ByteWindow& window, SongInfo& song, FoundTags& found, bool& present) {
  return ReadStreamComments(window, FindOpusStream, kOpusSignatureSize, IsOpusTagsSignature, song,
                            found, present);
}

// A file named ".ogg" may hold Opus instead of Vorbis (many encoders name it so): when it has no
// Vorbis stream, the comments of its Opus stream are read.
bool ReadVorbisOrOpusComments(ByteWindow& window, SongInfo& song, FoundTags& found,
                              bool& present) {
  present = false;
  std::optional<OggPage> first;
  if (!FindVorbisStream(window, first)) return false;
  if (!first) return ReadOpusComments(window, song, found, present);
  OggPacketReader packets(window, std::move(*first));
  return ReadCommentHeader(packets, kVorbisSignatureSize, IsVorbisCommentSignature, song, found,
                           present);
}

using CommentsReader = bool (*)(ByteWindow&, SongInfo&, FoundTags&, bool&);

// A file without the stream's comment header yields no song, without a word.
bool ReadOggStreamTags(ByteWindow& window, CommentsReader readComments, SongInfo& song,
                       FoundTags& found) {
  bool present = false;
  if (!readComments(window, song, found, present)) {
    ReportError(u"Error Reading Ogg File!", kReadErrorCode);
    return false;
  }
  return present;
}

}  // namespace

// The comment list: vendor string, comment count and the comments, each a 32-bit length and
// "KEY=value". It is read as it streams past, so that long comments (pictures among them) cost
// no more than their first bytes.
template <class Stream>
bool ReadVorbisCommentList(Stream& stream, SongInfo& song, FoundTags& found) {
  thread_local std::vector<uint8_t> bytes;
  bytes.clear();
  if (!stream.Take(4, bytes)) return false;
  if (bytes.size() < 4) return true;
  if (!stream.Skip(LittleEndian32(bytes))) return false;
  bytes.clear();
  if (!stream.Take(4, bytes)) return false;
  if (bytes.size() < 4) return true;
  for (uint32_t remaining = LittleEndian32(bytes); remaining > 0 && !found.All(); --remaining) {
    bytes.clear();
    if (!stream.Take(4, bytes)) return false;
    if (bytes.size() < 4) break;  // the list ends: the count was larger than the list
    const uint32_t length = LittleEndian32(bytes);
    const size_t taken = std::min<size_t>(length, kMaxKeyBytes + 1 + kMaxTextBytes);
    bytes.clear();
    if (!stream.Take(taken, bytes) || !stream.Skip(length - taken)) return false;
    TakeComment(bytes, song, found);
  }
  return true;
}

template bool ReadVorbisCommentList(OggPacketReader&, SongInfo&, FoundTags&);
template bool ReadVorbisCommentList(ByteWindowStream&, SongInfo&, FoundTags&);

bool ReadOggTagCore(ByteWindow& window, std::u16string_view, SongInfo& song, FoundTags& found) {
  return ReadOggStreamTags(window, ReadVorbisOrOpusComments, song, found);
}

bool ReadOpusTagCore(ByteWindow& window, std::u16string_view, SongInfo& song, FoundTags& found) {
  return ReadOggStreamTags(window, ReadOpusComments, song, found);
}

bool ReadOggTags(platform::File& file, SongInfo& song, FoundTags& found) {
  return ReadTagsWith(ReadOggTagCore, file, song, found);
}

bool ReadOpusTags(platform::File& file, SongInfo& song, FoundTags& found) {
  return ReadTagsWith(ReadOpusTagCore, file, song, found);
}
