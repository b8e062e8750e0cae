#include "scan/ogg_tags.h"

#include <algorithm>
#include <array>
#include <limits>

#include "text/messages.h"
#include "text/text_helpers.h"

namespace {

constexpr int kReadErrorCode = 2001;

// Ogg page header (RFC 3533): "OggS", version, header type, granule position (8 bytes),
// stream serial number, page sequence number, checksum (4 bytes each), segment count; then the
// segment table and the page body.
constexpr size_t kPageHeader = 27;
constexpr uint8_t kBeginningOfStream = 0x02;
// The first page is looked for within this many bytes from the start of the file.
constexpr size_t kFirstPageSearch = 4096;
// Comment keys are at most this long ("TRACKNUMBER=").
constexpr size_t kMaxKeyBytes = 12;

struct PageHeader {
  uint8_t type = 0;
  uint32_t serial = 0;
  uint64_t bodyStart = 0;
  uint64_t next = 0;
  std::array<uint8_t, 255> lacing{};
  size_t segments = 0;
};

bool IsPageStart(std::span<const uint8_t> b) {
  return b.size() >= 4 && b[0] == 'O' && b[1] == 'g' && b[2] == 'g' && b[3] == 'S';
}

// Reads the page header at `pos`. `present` is false when no whole page header is there.
bool ReadPageHeader(FileWindow& window, uint64_t pos, PageHeader& page, bool& present) {
  present = false;
  std::span<const uint8_t> bytes;
  if (!window.View(pos, kPageHeader, bytes)) return false;
  if (bytes.size() < kPageHeader || !IsPageStart(bytes)) return true;
  page.type = bytes[5];
  page.serial = LittleEndian32(bytes.subspan(14));
  page.segments = bytes[26];
  if (!window.View(pos + kPageHeader, page.segments, bytes)) return false;
  if (bytes.size() < page.segments) return true;
  std::copy(bytes.begin(), bytes.end(), page.lacing.begin());
  page.bodyStart = pos + kPageHeader + page.segments;
  uint64_t bodySize = 0;
  for (size_t i = 0; i < page.segments; ++i) bodySize += page.lacing[i];
  page.next = page.bodyStart + bodySize;
  present = true;
  return true;
}

// The packets of one logical stream, read byte by byte across its pages. Only the segment
// tables are read to move through a packet, so a skipped packet or comment costs no reads of
// its bytes.
class PacketReader {
 public:
  PacketReader(FileWindow& window, const PageHeader& first) : window_(window) { Enter(first); }

  // Appends up to `count` bytes of the current packet to `out` (fewer at the packet's end).
  bool Take(size_t count, std::vector<uint8_t>& out) { return Consume(count, &out); }
  bool Skip(uint64_t count) { return Consume(count, nullptr); }
  // Moves to the start of the next packet.
  bool NextPacket() {
    if (!Consume(std::numeric_limits<uint64_t>::max(), nullptr)) return false;
    packetEnded_ = false;
    segmentEndsPacket_ = false;
    return true;
  }

 private:
  void Enter(const PageHeader& page) {
    page_ = page;
    segment_ = 0;
    position_ = page.bodyStart;
    LoadSegment();
  }

  void LoadSegment() {
    if (segment_ < page_.segments) {
      segmentLeft_ = page_.lacing[segment_];
      segmentEndsPacket_ = segmentLeft_ < 255;
    } else {
      segmentLeft_ = 0;
      segmentEndsPacket_ = false;
    }
  }

  // The next segment of this stream, from the next of its pages when this one is used up.
  // `more` is false at the end of the stream or of the file.
  bool NextSegment(bool& more) {
    more = true;
    if (++segment_ < page_.segments) {
      LoadSegment();
      return true;
    }
    uint64_t pos = page_.next;
    for (;;) {
      PageHeader page;
      bool present = false;
      if (!ReadPageHeader(window_, pos, page, present)) return false;
      if (!present) {
        more = false;
        return true;
      }
      if (page.serial == page_.serial && page.segments > 0) {
        Enter(page);
        return true;
      }
      pos = page.next;
    }
  }

  bool Consume(uint64_t count, std::vector<uint8_t>* out) {
    while (count > 0 && !packetEnded_) {
      if (segmentLeft_ == 0) {
        if (segmentEndsPacket_) {
          packetEnded_ = true;
          break;
        }
        bool more = true;
        if (!NextSegment(more)) return false;
        if (!more) {
          packetEnded_ = true;
          break;
        }
        continue;
      }
      const size_t step = static_cast<size_t>(std::min<uint64_t>(count, segmentLeft_));
      if (out != nullptr) {
        std::span<const uint8_t> bytes;
        if (!window_.View(position_, step, bytes)) return false;
        if (bytes.size() < step) {  // the file ends inside the packet
          out->insert(out->end(), bytes.begin(), bytes.end());
          packetEnded_ = true;
          break;
        }
        out->insert(out->end(), bytes.begin(), bytes.end());
      }
      position_ += step;
      segmentLeft_ -= step;
      count -= step;
    }
    return true;
  }

  FileWindow& window_;
  PageHeader page_;
  size_t segment_ = 0;
  uint64_t position_ = 0;
  size_t segmentLeft_ = 0;
  bool segmentEndsPacket_ = false;
  bool packetEnded_ = false;
};

bool StartsWithNoCase(std::span<const uint8_t> bytes, uint8_t type, std::string_view word) {
  if (bytes.size() < 1 + word.size() || bytes[0] != type) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if ((bytes[1 + i] | 0x20) != word[i]) return false;
  }
  return true;
}

// Finds the first page of the Vorbis stream: the first page is looked for near the start of
// the file, and of the streams that begin there the first whose identification header says
// "vorbis" is taken. `found` is false when there is none.
bool FindVorbisStream(FileWindow& window, PageHeader& page, bool& found) {
  found = false;
  std::span<const uint8_t> start;
  if (!window.View(0, kFirstPageSearch, start)) return false;
  uint64_t pos = 0;
  while (pos + 4 <= start.size() && !IsPageStart(start.subspan(static_cast<size_t>(pos)))) ++pos;
  for (;;) {
    bool present = false;
    if (!ReadPageHeader(window, pos, page, present)) return false;
    if (!present || (page.type & kBeginningOfStream) == 0) return true;
    std::span<const uint8_t> packet;
    if (!window.View(page.bodyStart, 7, packet)) return false;
    if (page.segments > 0 && packet.size() == 7 && packet[0] == 1 &&
        std::string_view(reinterpret_cast<const char*>(packet.data()) + 1, 6) == "vorbis") {
      found = true;
      return true;
    }
    pos = page.next;
  }
}

bool KeyIs(std::span<const uint8_t> key, std::string_view name) {
  return key.size() == name.size() &&
         std::equal(key.begin(), key.end(), name.begin(), [](uint8_t a, char b) {
           return (a >= 'a' && a <= 'z' ? a - 32 : a) == static_cast<uint8_t>(b);
         });
}

// Takes one comment ("KEY=value") if its key is one of the five.
void TakeComment(std::span<const uint8_t> comment, SongInfo& song, FoundTags& found) {
  const auto equals = std::find(comment.begin(), comment.end(), uint8_t{'='});
  if (equals == comment.end()) return;
  const auto key = comment.first(static_cast<size_t>(equals - comment.begin()));
  const std::u16string value = DecodeByteText(comment.subspan(key.size() + 1));
  if (KeyIs(key, "ARTIST")) {
    song.artist = FitField(value, kNameWidth);
    found.artist = true;
  } else if (KeyIs(key, "TITLE")) {
    std::u16string title = value;
    TrimTrailingBlanks(title);
    song.title = FitField(title, kNameWidth);
    found.title = true;
  } else if (KeyIs(key, "ALBUM")) {
    song.album = FitField(value, kNameWidth);
    found.album = true;
  } else if (KeyIs(key, "GENRE") && !value.empty()) {
    const int32_t index = FindOrAddGenre(FitField(value, kGenreNameWidth));
    if (index >= 0 && index < GenreTable.count) {
      song.genreIndex = index;
      found.genre = true;
    }
  } else if (KeyIs(key, "TRACKNUMBER")) {
    song.trackNumber = LeadingNumber(value);
    found.track = true;
  }
}

// Reads the comment header, the stream's second packet: vendor string, comment count and the
// comments, each a 32-bit length and "KEY=value". `present` is false when it is not there.
bool ReadCommentHeader(PacketReader& packets, SongInfo& song, FoundTags& found, bool& present) {
  present = false;
  std::vector<uint8_t> bytes;
  if (!packets.NextPacket() || !packets.Take(7, bytes)) return false;
  if (!StartsWithNoCase(bytes, 3, "vorbis")) return true;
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
bool ReadVorbisComments(FileWindow& window, SongInfo& song, FoundTags& found, bool& present) {
  present = false;
  PageHeader first;
  bool vorbis = false;
  if (!FindVorbisStream(window, first, vorbis)) return false;
  if (!vorbis) return true;
  PacketReader packets(window, first);
  return ReadCommentHeader(packets, song, found, present);
}

}  // namespace

bool ReadOggTags(platform::File& file, SongInfo& song, FoundTags& found) {
  found = {};
  uint64_t size = 0;
  const bool sized = file.Size(size);
  FileWindow window(file, size);
  bool present = false;
  if (!sized || !ReadVorbisComments(window, song, found, present)) {
    ReportError(u"Error Reading Ogg File!", kReadErrorCode);
    return false;
  }
  if (!present) return false;
  ApplyTagDefaults(song, found, file.DevicePath());
  return true;
}

bool ReadOggTags(platform::File& file, SongInfo& song) {
  FoundTags found;
  return ReadOggTags(file, song, found);
}
