#include "scan/wma_tags.h"

#include <algorithm>
#include <array>
#include <optional>

#include "formats/asf.h"
#include "formats/byte_order.h"
#include "formats/id3.h"
#include "formats/tag_fields.h"
#include "formats/tag_text.h"
#include "library/genre_list.h"
#include "platform/ui/message_box.h"
#include "scan/mp3_tags.h"
#include "text/messages.h"
#include "text/text_helpers.h"

namespace {

constexpr int kHeaderReadErrorCode = 1054;
constexpr int kReadErrorCode = 2001;

// Attribute names longer than this are none of the ones read.
constexpr size_t kMaxNameBytes = 64;

// A text one of the objects gave. Its storage is kept from file to file, so that reading a
// file's texts allocates nothing once the buffers have grown.
struct WmaText {
  bool given = false;
  std::u16string text;
  std::u16string& Give() {
    given = true;
    return text;
  }
};

// What the two description objects gave, kept by source so that the order of precedence is
// applied once at the end.
struct WmaValues {
  WmaText title;
  WmaText author;
  WmaText album;
  WmaText genre;
  std::optional<int32_t> genreNumber;
  std::optional<int32_t> track;
  // ID3v2 text frames found in binary attributes.
  WmaText frameTitle;
  WmaText frameArtist;
  WmaText frameAlbum;
  WmaText frameGenre;
  std::optional<int32_t> frameTrack;

  void Clear() {
    for (WmaText* text : {&title, &author, &album, &genre, &frameTitle, &frameArtist,
                          &frameAlbum, &frameGenre}) {
      text->given = false;
    }
    genreNumber.reset();
    track.reset();
    frameTrack.reset();
  }
};

// Scratch text for decoding attribute names and numbers written as text.
std::u16string& ScratchText() {
  thread_local std::u16string text;
  return text;
}

// A UTF-16LE string of `length` bytes at `start`, cut to what a field can hold.
bool ReadString(ByteWindow& window, uint64_t start, uint64_t length, std::u16string& text) {
  std::span<const uint8_t> bytes;
  if (!window.View(start, static_cast<size_t>(std::min<uint64_t>(length, kMaxTextBytes)), bytes)) {
    return false;
  }
  DecodeUtf16(bytes, false, text);
  FitInPlace(text, kNameWidth);
  return true;
}

// A Content Description string counts only when it is longer than one byte and ends in a zero
// character inside the object.
bool ReadTerminatedString(ByteWindow& window, uint64_t start, uint64_t length, uint64_t end,
                          WmaText& text) {
  if (length <= 1 || start + length > end) return true;
  std::span<const uint8_t> last;
  if (!window.View(start + length - 2, 2, last)) return false;
  if (last.size() < 2 || last[0] != 0 || last[1] != 0) return true;
  return ReadString(window, start, length, text.Give());
}

bool ReadContentDescription(ByteWindow& window, uint64_t pos, uint64_t end, WmaValues& values) {
  constexpr size_t kLengthsSize = kAsfContentDescriptionSize - kAsfObjectHeaderSize;
  std::span<const uint8_t> bytes;
  if (!window.View(pos, kLengthsSize, bytes)) return false;
  if (bytes.size() < kLengthsSize) return true;
  const std::array<uint16_t, 5> lengths = AsfContentLengths(bytes);
  const uint16_t titleLength = lengths[static_cast<size_t>(AsfContentField::Title)];
  const uint16_t authorLength = lengths[static_cast<size_t>(AsfContentField::Author)];
  const uint64_t titleStart = pos + kLengthsSize;
  return ReadTerminatedString(window, titleStart, titleLength, end, values.title) &&
         ReadTerminatedString(window, titleStart + titleLength, authorLength, end, values.author);
}

// A number value of any of the numeric types, held at a size a track or genre number can be.
std::optional<int32_t> NumberValue(AsfValueType type, std::span<const uint8_t> value) {
  const std::optional<uint64_t> number = AsfNumberValue(type, value);
  if (!number) return std::nullopt;
  return static_cast<int32_t>(std::min<uint64_t>(*number, 999999999));
}

// A genre number written as text: "(17)" or "17". None when no digit follows.
std::optional<int32_t> GenreNumberText(std::u16string_view text) {
  if (!text.empty() && text[0] == u'(') text.remove_prefix(1);
  if (text.empty() || text[0] < u'0' || text[0] > u'9') return std::nullopt;
  return LeadingNumber(text);
}

// Looks for ID3v2 text frames (identifier, 32-bit size, two flag bytes, encoding, text) at
// every position of a binary attribute's value.
void ScanEmbeddedFrames(std::span<const uint8_t> bytes, WmaValues& values) {
  constexpr uint8_t kMajor = 3;
  const size_t headerSize = Id3FrameHeaderSize(kMajor);
  size_t i = 0;
  while (i + headerSize + 1 < bytes.size()) {
    const std::optional<Id3FrameHeader> header =
        bytes[i] == 'T' ? ParseId3FrameHeader(bytes.subspan(i), kMajor) : std::nullopt;
    const std::string_view id = header ? std::string_view(header->id) : std::string_view();
    const std::optional<TagField> field = Id3TextFrameField(id, kMajor);
    std::u16string& text = ScratchText();
    bool decoded = false;
    if (field && header->size >= 2) {
      const std::span<const uint8_t> body = bytes.subspan(
          i + headerSize, std::min<size_t>(header->size, bytes.size() - i - headerSize));
      decoded = DecodeId3Text(body[0], body.subspan(1), text);
    }
    if (!decoded) {
      ++i;
      continue;
    }
    switch (*field) {
      case TagField::Title: AssignFitted(values.frameTitle.Give(), text, kNameWidth); break;
      case TagField::Artist: AssignFitted(values.frameArtist.Give(), text, kNameWidth); break;
      case TagField::Album: AssignFitted(values.frameAlbum.Give(), text, kNameWidth); break;
      case TagField::Genre: values.frameGenre.Give() = text; break;
      case TagField::Track: values.frameTrack = LeadingNumber(text); break;
    }
    i += std::min<size_t>(headerSize + header->size, bytes.size() - i);
  }
}

// Takes one attribute of the Extended Content Description Object.
bool TakeAttribute(ByteWindow& window, std::u16string_view name, AsfValueType type,
                   uint64_t valueStart, uint64_t valueLength, WmaValues& values) {
  const bool isText = type == AsfValueType::String;
  const bool isTrack = name == AsfAttributeName(TagField::Track);
  std::span<const uint8_t> value;
  const size_t viewed = static_cast<size_t>(std::min<uint64_t>(valueLength, kMaxTextBytes));
  if (name == AsfAttributeName(TagField::Genre) && isText) {
    if (!ReadString(window, valueStart, valueLength, values.genre.Give())) return false;
  } else if (name == AsfAttributeName(TagField::Album) && isText) {
    if (!ReadString(window, valueStart, valueLength, values.album.Give())) return false;
  } else if (isTrack || name == kAsfGenreId) {
    if (!window.View(valueStart, viewed, value)) return false;
    std::optional<int32_t> number;
    if (isText) {
      std::u16string& text = ScratchText();
      DecodeUtf16(value, false, text);
      number = isTrack ? std::optional<int32_t>(LeadingNumber(text)) : GenreNumberText(text);
    } else {
      number = NumberValue(type, value);
    }
    if (number) (isTrack ? values.track : values.genreNumber) = number;
  } else if (type == AsfValueType::Bytes && name != kAsfPicture) {
    // Pictures are skipped unread. Other binary values may hold a whole ID3v2 tag, cover and
    // all; one larger than the window is copied out (its length field is 16-bit, so at most
    // 64 KB).
    std::vector<uint8_t> copy;
    if (valueLength <= ByteWindow::kCapacity) {
      if (!window.View(valueStart, static_cast<size_t>(valueLength), value)) return false;
    } else {
      if (!window.CopyOut(valueStart, static_cast<size_t>(valueLength), copy)) return false;
      value = copy;
    }
    ScanEmbeddedFrames(value, values);
  }
  return true;
}

// Takes the attributes of the Extended Content Description Object from `pos` to `end`.
bool ReadExtendedContentDescription(ByteWindow& window, uint64_t pos, uint64_t end,
                                    WmaValues& values) {
  AsfDescriptorWalk walk(window, pos, end);
  std::optional<AsfDescriptorPlace> place;
  for (;;) {
    if (!walk.Next(place)) return false;
    if (!place) return true;
    thread_local std::u16string name;
    name.clear();
    if (place->nameLength <= kMaxNameBytes) {
      std::span<const uint8_t> bytes;
      if (!window.View(place->nameStart, place->nameLength, bytes)) return false;
      DecodeUtf16(bytes, false, name);
    }
    if (!TakeAttribute(window, name, place->type, place->valueStart, place->valueLength,
                       values)) {
      return false;
    }
  }
}

// Walks the objects inside the Header Object until both description objects are read.
bool ReadHeaderObjects(ByteWindow& window, uint64_t headerEnd, WmaValues& values) {
  bool contentDone = false;
  bool extendedDone = false;
  AsfObjectWalk walk(window, kAsfHeaderObjectSize, headerEnd);
  std::optional<AsfObject> object;
  while (!(contentDone && extendedDone)) {
    if (!walk.Next(object)) return false;
    if (!object) break;
    if (!contentDone && object->guid == kAsfContentDescription) {
      if (!ReadContentDescription(window, object->BodyStart(), object->end, values)) return false;
      contentDone = true;
    } else if (!extendedDone && object->guid == kAsfExtendedContentDescription) {
      if (!ReadExtendedContentDescription(window, object->BodyStart(), object->end, values)) {
        return false;
      }
      extendedDone = true;
    }
  }
  return true;
}

bool TakeFirst(std::u16string& target, const WmaText& first, const WmaText& second) {
  if (first.given) target = first.text;
  else if (second.given) target = second.text;
  return first.given || second.given;
}

bool TakeFirst(int32_t& target, const std::optional<int32_t>& first,
               const std::optional<int32_t>& second) {
  if (first) target = *first;
  else if (second) target = *second;
  return first || second;
}

// The genre by precedence: WM/Genre, then an ID3 genre frame, then WM/GenreID.
int32_t ResolveGenre(const WmaValues& values) {
  if (values.genre.given && !values.genre.text.empty()) {
    return FindOrAddGenre(FittedView(values.genre.text, kGenreNameWidth));
  }
  if (values.frameGenre.given) {
    const int32_t index = Id3GenreIndex(values.frameGenre.text);
    if (index >= 0) return index;
  }
  if (values.genreNumber) return GenreIndexOfNumber(*values.genreNumber);
  return -1;
}

void TakeValues(const WmaValues& values, SongInfo& song, FoundTags& found) {
  found.title = TakeFirst(song.title, values.title, values.frameTitle);
  found.artist = TakeFirst(song.artist, values.author, values.frameArtist);
  found.album = TakeFirst(song.album, values.album, values.frameAlbum);
  found.track = TakeFirst(song.trackNumber, values.track, values.frameTrack);
  const int32_t genre = ResolveGenre(values);
  found.genre = GenreTable.Holds(genre);
  if (found.genre) song.genreIndex = genre;
}

}  // namespace

// Reads the tags from the Header Object the file starts with.
bool ReadWmaTagCore(ByteWindow& window, std::u16string_view path, SongInfo& song,
                    FoundTags& found) {
  const auto head = ViewFileStart(window, kAsfHeaderObjectSize, u"Error Reading WMA File Header!",
                                  kHeaderReadErrorCode);
  if (!head) return false;
  const std::optional<AsfHeaderObject> header = ParseAsfHeaderObject(*head);
  if (!header) {
    if (ShowScanWarnings()) {
      ShowMessage(u"File:" + std::u16string(path) +
                      u" has an invalid header and will be skipped!  ",
                  u"Warning", platform::kMbOk | platform::kMbIconInformation);
    }
    return false;
  }
  thread_local WmaValues values;
  values.Clear();
  if (!ReadHeaderObjects(window, std::min(header->size, window.Size()), values)) {
    ReportError(u"Error Reading WMA File!", kReadErrorCode);
    return false;
  }
  TakeValues(values, song, found);
  return true;
}

bool ReadWmaTags(platform::File& file, SongInfo& song, FoundTags& found) {
  return ReadTagsWith(ReadWmaTagCore, file, song, found);
}
