#include "scan/mp3_tags.h"

#include <algorithm>
#include <optional>

#include "formats/id3.h"
#include "formats/tag_fields.h"
#include "formats/tag_text.h"
#include "library/genre_list.h"
#include "platform/system_error.h"
#include "text/device_paths.h"
#include "text/messages.h"
#include "text/text_helpers.h"

namespace {

constexpr int kReadErrorCode = 2001;
constexpr int kTailSeekErrorCode = 1055;
constexpr int kTailReadErrorCode = 1255;

void TakeTextValue(TagField field, std::u16string_view text, SongInfo& song, FoundTags& found) {
  switch (field) {
    case TagField::Title:
      AssignFitted(song.title, text, kNameWidth);
      found.title = true;
      break;
    case TagField::Artist:
      AssignFitted(song.artist, text, kNameWidth);
      found.artist = true;
      break;
    case TagField::Album:
      AssignFitted(song.album, text, kNameWidth);
      found.album = true;
      break;
    case TagField::Genre: {
      const int32_t index = Id3GenreIndex(text);
      if (GenreTable.Holds(index)) {
        song.genreIndex = index;
        found.genre = true;
      }
      break;
    }
    case TagField::Track:
      song.trackNumber = LeadingNumber(text);
      found.track = true;
      break;
  }
}

// Reads one text frame's value. False on a read failure.
bool ReadTextFrame(ByteWindow& window, const Id3Frame& frame, uint8_t major,
                   bool tagUnsynchronised, TagField field, SongInfo& song, FoundTags& found) {
  const Id3FrameContent content = Id3FrameContentOf(frame.header, major, tagUnsynchronised);
  const uint64_t start = frame.offset + Id3FrameHeaderSize(major) + content.skip;
  if (!content.readable || start >= frame.end) return true;
  const size_t count = static_cast<size_t>(std::min<uint64_t>(frame.end - start,
                                                              kMaxTextBytes + 1));
  std::span<const uint8_t> bytes;
  if (!window.View(start, count, bytes)) return false;
  if (bytes.empty()) return true;
  std::vector<uint8_t> resynchronised;
  if (content.unsynchronised) {
    resynchronised = RemoveUnsynchronisation(bytes);
    bytes = resynchronised;
  }
  thread_local std::u16string text;
  if (DecodeId3Text(bytes[0], bytes.subspan(1), text)) TakeTextValue(field, text, song, found);
  return true;
}

// Walks the frames from `pos` to `end`, taking the five text values, until all are found.
// False on a read failure.
bool WalkFrames(ByteWindow& window, uint64_t pos, uint64_t end, const Id3v2Header& header,
                SongInfo& song, FoundTags& found) {
  const bool tagUnsynchronised = header.major == 4 && (header.flags & kId3Unsynchronised) != 0;
  if (!SkipId3ExtendedHeader(window, header, pos, end)) return false;
  Id3FrameWalk walk(window, header.major, pos, end);
  std::optional<Id3Frame> frame;
  while (!found.All()) {
    if (!walk.Next(frame)) return false;
    if (!frame) break;
    const std::optional<TagField> field = Id3TextFrameField(frame->header.id, header.major);
    if (field && !ReadTextFrame(window, *frame, header.major, tagUnsynchronised, *field, song,
                                found)) {
      return false;
    }
  }
  return true;
}

// Reads the ID3v2 tag the file starts with. False on a read failure.
bool ReadId3v2Tag(ByteWindow& window, const Id3v2Header& header, SongInfo& song,
                  FoundTags& found) {
  // Returning true with nothing found leaves all five values to the ID3v1 tag.
  if (header.major == 2 && (header.flags & kId3ExtendedHeader)) return true;  // compressed
  // A tag that claims more bytes than the file has is cut at the file's end.
  const uint64_t end = std::min<uint64_t>(header.TagEnd(), window.Size());
  if (header.major == 4 || (header.flags & kId3Unsynchronised) == 0) {
    return WalkFrames(window, kId3v2HeaderSize, end, header, song, found);
  }
  // Unsynchronisation of an ID3v2.2 or 2.3 tag covers the frame headers as well: the whole
  // tag is walked with it undone, a window at a time, however large its cover art.
  ByteWindow plain(window, kId3v2HeaderSize, end, ByteWindow::Resynchronised{});
  // Offsets in this window count from the first byte after the tag header, hence 0 here and
  // kId3v2HeaderSize above.
  return WalkFrames(plain, 0, plain.Size(), header, song, found);
}

void TakeId3v1Text(const std::string& field, std::u16string& value) {
  DecodeByteText({reinterpret_cast<const uint8_t*>(field.data()), field.size()}, value);
  FitInPlace(value, kNameWidth);
}

// Whether an ID3v1 track byte is a track: 31 or less always (a comment padded with zero bytes
// gives 0); 32 only behind the zero byte 125 of an ID3v1.1 record, since elsewhere a blank is
// the last character of a 30-byte comment.
bool IsId3v1Track(uint8_t track, uint8_t before) {
  return track <= 31 || (track == 32 && before == 0);
}

// Takes from an ID3v1 tag (its bytes `record`) what the ID3v2 tag did not give.
void ReadId3v1Tag(const Id3v1Tag& tag, std::span<const uint8_t> record, SongInfo& song,
                  FoundTags& found) {
  if (!found.title) TakeId3v1Text(tag.title, song.title);
  if (!found.artist) TakeId3v1Text(tag.artist, song.artist);
  if (!found.album) TakeId3v1Text(tag.album, song.album);
  found.title = found.artist = found.album = true;
  if (!found.genre) {
    const int32_t index = GenreIndexOfNumber(tag.genre);
    if (GenreTable.Holds(index)) {
      song.genreIndex = index;
      found.genre = true;
    }
  }
  if (!found.track && IsId3v1Track(tag.track, record[125])) {
    song.trackNumber = tag.track;
    found.track = true;
  }
}

// Reads the ID3v1 tag in the last 128 bytes, if any. False on a read failure (reported).
bool ReadTail(ByteWindow& window, std::u16string_view path, SongInfo& song, FoundTags& found) {
  std::span<const uint8_t> tail;
  if (!window.View(window.Size() - kId3v1Size, kId3v1Size, tail)) {
    ReportError(u"Error Reading " + std::u16string(PathFileName(path)) + u"\r\n" +
                    platform::SystemErrorText(platform::LastError()),
                window.LastFailure() == ByteWindow::Failure::Seek ? kTailSeekErrorCode
                                                                  : kTailReadErrorCode);
    return false;
  }
  if (const std::optional<Id3v1Tag> tag = ParseId3v1Tag(tail)) {
    ReadId3v1Tag(*tag, tail, song, found);
  }
  return true;
}

}  // namespace

bool ReadMp3TagCore(ByteWindow& window, std::u16string_view path, SongInfo& song,
                    FoundTags& found) {
  const auto head =
      ViewFileStart(window, kId3v2HeaderSize, u"Error Reading MP3 File Header!", kReadErrorCode);
  if (!head) return false;
  const std::optional<Id3v2Header> header = ParseId3v2Header(*head);
  if (header && !ReadId3v2Tag(window, *header, song, found)) {
    ReportError(u"Error Reading MP3 File!", kReadErrorCode);
    return false;
  }
  // Order matters: the size test guards the subtraction in ReadTail, and a file lacking only its
  // track number is spared the read of its tail.
  return found.AllButTrack() || window.Size() < kId3v1Size ||
         ReadTail(window, path, song, found);
}

int32_t Id3GenreIndex(std::u16string_view text) {
  if (text.empty()) return -1;
  if (text[0] == u'(') {
    const size_t close = text.find(u')');
    // Allows one to three digits between the brackets. In "(17)Rock" the bracket closes at 3, the
    // two characters from 1 are "17", and LeadingNumber stops at the bracket. "(Live)" fails the
    // digit test and is looked up whole as a name, as is text with no closing bracket, since npos
    // exceeds 4.
    if (close >= 2 && close <= 4 && IsDecimalNumber(text.substr(1, close - 1))) {
      return GenreIndexOfNumber(LeadingNumber(text.substr(1)));
    }
  }
  if (IsDecimalNumber(text)) return GenreIndexOfNumber(LeadingNumber(text));
  return FindOrAddGenre(FittedView(text, kGenreNameWidth));
}

bool ReadMp3Tags(platform::File& file, SongInfo& song, FoundTags& found) {
  return ReadTagsWith(ReadMp3TagCore, file, song, found);
}
