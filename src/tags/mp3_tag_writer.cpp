#include "tags/mp3_tag_writer.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/byte_window.h"
#include "formats/id3.h"
#include "formats/tag_fields.h"
#include "formats/tag_text.h"
#include "platform/ui/message_box.h"
#include "text/messages.h"
#include "text/text_helpers.h"

namespace {

// An ID3v2.2 or 2.3 tag with unsynchronisation is undone in memory; larger ones are not edited.
constexpr uint64_t kMaxTagBytesInMemory = 16u << 20;
constexpr size_t kHeaderProbe = 32;
// The most bytes of a text frame read to compare its text with the new value.
constexpr uint64_t kMaxTextBytesRead = 64 * 1024;
constexpr uint8_t kId3v24FrameUnsynchronised = 0x02;

// The order in which frames the old tag lacks are added to it.
constexpr std::array<TagField, kTagFieldCount> kAddOrder{
    TagField::Title, TagField::Artist, TagField::Genre, TagField::Album, TagField::Track};

// The five texts written into the ID3v2 tag, in TagField order; the track only when the song
// has one.
struct TagTexts {
  std::array<std::u16string, kTagFieldCount> text;
  bool withTrack = true;

  const std::u16string& Of(TagField field) const { return text[TagFieldIndex(field)]; }
};

TagTexts TextsOf(const SongRecord& song) {
  TagTexts texts;
  texts.text[TagFieldIndex(TagField::Title)] = song.Title;
  texts.text[TagFieldIndex(TagField::Artist)] = ArtistNameOf(song);
  texts.text[TagFieldIndex(TagField::Genre)] =
      u"(" + DecimalText(song.GenreIndex) + u")" + GenreNameOf(song);
  texts.text[TagFieldIndex(TagField::Album)] = AlbumTitleOf(song);
  texts.text[TagFieldIndex(TagField::Track)] = song.TrackText;
  texts.withTrack = song.TrackNumber != -1;
  return texts;
}

// ---- planning the new ID3v2 tag ----

// One frame of the old tag, in source offsets.
struct OldFrame {
  Id3FrameHeader header;
  uint64_t offset = 0;
  uint64_t end = 0;
  std::optional<TagField> field;  // the field it holds; none for another frame
  int encoding = -1;  // of a text frame, -1 when unknown or unreadable
  std::optional<std::u16string> text;  // of a text frame, as the reader takes it
};

// The old tag as read: where its bytes come from and where its parts lie.
struct OldTag {
  Id3v2Header header;
  uint64_t regionEnd = 0;      // file offset after the tag (and its footer)
  bool inMemory = false;       // the source is the tag's bytes with unsynchronisation undone
  std::vector<uint8_t> plain;  // those bytes, from the byte after the header
  uint64_t framesStart = 0;    // source offsets
  uint64_t framesEnd = 0;
  uint64_t end = 0;
  bool restIsZero = true;      // the bytes from framesEnd to end are padding
  bool plainSizes = false;     // ID3v2.4 frame sizes stored as plain numbers
  std::vector<OldFrame> frames;
};

// The new tag: its header and pieces, and how it fits where the old one was.
struct TagPlan {
  // After the header: ranges of the old tag's bytes (in the source) and new bytes.
  SongImage pieces;
  Id3v2Header header;
  bool headerChanged = false;
  uint64_t contentEnd = 0;     // file offset after the last piece
  uint64_t oldContentEnd = 0;  // file offset after the old bytes that an edit in place replaces
  uint64_t oldPadding = 0;
};

enum class ReadOutcome { Ok, ReadFailed, Broken, TooLarge, Unsupported };

bool AllZero(ByteWindow& window, uint64_t from, uint64_t to, bool& zero) {
  zero = true;
  while (from < to) {
    std::span<const uint8_t> bytes;
    const size_t count = static_cast<size_t>(std::min<uint64_t>(to - from, ByteWindow::kCapacity));
    if (!window.View(from, count, bytes)) return false;
    if (bytes.empty()) return true;
    if (std::any_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b != 0; })) {
      zero = false;
      return true;
    }
    from += bytes.size();
  }
  return true;
}

std::optional<TagField> FieldOf(const Id3FrameHeader& header, uint8_t major, bool withTrack) {
  std::optional<TagField> field = Id3TextFrameField(header.id, major);
  if (field == TagField::Track && !withTrack) return std::nullopt;
  return field;
}

// Records the encoding byte and the text of a text frame (none when it cannot be read as
// one). False on a read failure.
bool ReadTextOf(ByteWindow& window, OldFrame& frame, const OldTag& tag) {
  const uint8_t major = tag.header.major;
  const bool tagUnsync = major == 4 && (tag.header.flags & kId3Unsynchronised) != 0;
  const Id3FrameContent content = Id3FrameContentOf(frame.header, major, tagUnsync);
  const uint64_t at = frame.offset + Id3FrameHeaderSize(major) + content.skip;
  if (!content.readable || at >= frame.end) return true;
  std::vector<uint8_t> bytes;
  const auto count = static_cast<size_t>(std::min<uint64_t>(frame.end - at, kMaxTextBytesRead));
  if (!window.CopyOut(at, count, bytes)) return false;
  if (content.unsynchronised) bytes = RemoveUnsynchronisation(bytes);
  if (bytes.empty() || bytes[0] > kId3Utf8) return true;
  frame.encoding = bytes[0];
  // A text longer than what is read is never kept as it is.
  if (frame.end - at <= kMaxTextBytesRead) {
    frame.text = DecodeId3Text(bytes[0], std::span(bytes).subspan(1));
  }
  return true;
}

// Walks the old tag's frames. Broken when the extended header's or a frame's size runs past
// the tag's end: frames appended behind it would be swallowed by it.
ReadOutcome WalkOldFrames(ByteWindow& window, OldTag& tag, bool withTrack) {
  const uint8_t major = tag.header.major;
  uint64_t pos = tag.framesStart;
  if (!SkipId3ExtendedHeader(window, tag.header, pos, tag.end)) return ReadOutcome::ReadFailed;
  // An extended header whose size runs past the tag leaves no frame to be found: rewriting
  // the tag from what was found would drop every frame.
  if (pos > tag.end) return ReadOutcome::Broken;
  tag.framesStart = pos;
  Id3FrameWalk walk(window, major, tag.framesStart, tag.end);
  std::optional<Id3Frame> frame;
  const uint64_t headerSize = Id3FrameHeaderSize(major);
  for (;;) {
    if (!walk.Next(frame)) return ReadOutcome::ReadFailed;
    if (!frame) break;
    if (frame->offset + headerSize + frame->header.size > tag.end) return ReadOutcome::Broken;
    OldFrame old{frame->header, frame->offset, frame->end,
                 FieldOf(frame->header, major, withTrack), -1, std::nullopt};
    if (old.field && !ReadTextOf(window, old, tag)) return ReadOutcome::ReadFailed;
    tag.frames.push_back(std::move(old));
  }
  tag.framesEnd = std::clamp(walk.Position(), tag.framesStart, tag.end);
  tag.plainSizes = walk.PlainSizes();
  if (!AllZero(window, tag.framesEnd, tag.end, tag.restIsZero)) return ReadOutcome::ReadFailed;
  // In an ID3v2.4 tag, bytes behind the frames that are neither padding nor a frame leave the
  // frame sizes open to two readings (syncsafe or plain); new frames written before them can
  // turn a reader to the other reading and away from the new values, so such a tag is left
  // alone.
  if (major == 4 && !tag.restIsZero) return ReadOutcome::Broken;
  return ReadOutcome::Ok;
}

// Reads the old tag: its bytes with unsynchronisation undone where that covers the frame
// headers (ID3v2.2 and 2.3), and its frames.
ReadOutcome ReadOldTag(ByteWindow& fileWindow, uint64_t fileSize, OldTag& tag, bool withTrack,
                       std::optional<ByteWindow>& memoryWindow) {
  const Id3v2Header& header = tag.header;
  if (header.major == 2 && (header.flags & kId3ExtendedHeader)) return ReadOutcome::Unsupported;
  const bool footer = header.major == 4 && (header.flags & kId3Footer) != 0;
  tag.regionEnd = header.TagEnd() + (footer ? kId3v2HeaderSize : 0);
  if (tag.regionEnd > fileSize) return ReadOutcome::Broken;
  tag.inMemory = header.major != 4 && (header.flags & kId3Unsynchronised) != 0;
  if (!tag.inMemory) {
    tag.framesStart = kId3v2HeaderSize;
    tag.end = header.TagEnd();
    return WalkOldFrames(fileWindow, tag, withTrack);
  }
  if (header.size > kMaxTagBytesInMemory) return ReadOutcome::TooLarge;
  std::vector<uint8_t> stored;
  if (!fileWindow.CopyOut(kId3v2HeaderSize, header.size, stored) ||
      stored.size() != header.size) {
    return ReadOutcome::ReadFailed;
  }
  tag.plain = RemoveUnsynchronisation(stored);
  memoryWindow.emplace(tag.plain);
  tag.framesStart = 0;
  tag.end = tag.plain.size();
  return WalkOldFrames(*memoryWindow, tag, withTrack);
}

// A text frame's content: the encoding byte and the text, UTF-16 with its terminator.
std::vector<uint8_t> TextContent(uint8_t encoding, std::u16string_view text) {
  std::vector<uint8_t> content{encoding};
  const bool terminated = encoding == kId3Utf16 || encoding == kId3Utf16BigEndian;
  const std::vector<uint8_t> encoded = EncodeId3Text(encoding, text, terminated);
  content.insert(content.end(), encoded.begin(), encoded.end());
  return content;
}

// The encoding a text is written in: `preferred`, except that ISO-8859-1 is used only for a
// text whose bytes read back as the same text (in every reader: no character beyond U+00FF,
// no C1 control, no run that would pass for UTF-8), else UTF-16.
uint8_t EncodingForText(std::u16string_view text, uint8_t preferred) {
  const uint8_t encoding = Id3EncodingFor(text, preferred);
  if (encoding != kId3Latin1) return encoding;
  const std::vector<uint8_t> bytes = EncodeLatin1(text);
  const bool plain = DecodeByteText(bytes) == text &&
                     std::none_of(text.begin(), text.end(), [](char16_t c) {
                       return c >= 0x80 && c <= 0x9F;
                     });
  return plain ? kId3Latin1 : kId3Utf16;
}

std::vector<uint8_t> FrameBytes(std::string_view id, uint8_t major,
                                const std::vector<uint8_t>& content) {
  Id3FrameHeader header{std::string(id), static_cast<uint32_t>(content.size())};
  std::vector<uint8_t> out = RenderId3FrameHeader(header, major);
  out.insert(out.end(), content.begin(), content.end());
  return out;
}

// The header of a frame copied as it is, rendered anew where the tag's form changes: ID3v2.4
// sizes made syncsafe, and the tag's unsynchronisation carried by each frame's own flag.
std::optional<std::vector<uint8_t>> RenderedCopyHeader(const OldFrame& frame, const OldTag& tag) {
  if (tag.header.major != 4) return std::nullopt;
  const bool tagUnsync = (tag.header.flags & kId3Unsynchronised) != 0;
  if (!tag.plainSizes && !tagUnsync) return std::nullopt;
  Id3FrameHeader header = frame.header;
  if (tagUnsync) header.formatFlags |= kId3v24FrameUnsynchronised;
  return RenderId3FrameHeader(header, 4);
}

// Whether a frame holds the value the song gives it already: it is then kept as it is.
bool Unchanged(const OldFrame& frame, const SongRecord& song) {
  return frame.field && frame.text &&
         StoredTextHolds(*frame.field, *frame.text, song, {.genreNumbers = true});
}

TagPlan PlanNewTag(const OldTag& tag, const TagTexts& texts, const SongRecord& song) {
  const uint8_t major = tag.header.major;
  TagPlan plan;
  SongImageEditor build(plan.pieces, tag.framesStart);

  // A new frame takes UTF-16 when one of the other text frames (not the track) has it.
  bool utf16 = std::any_of(tag.frames.begin(), tag.frames.end(), [](const OldFrame& f) {
    return f.field && f.field != TagField::Track && f.encoding == kId3Utf16;
  });
  std::vector<uint8_t> newFrames;
  const auto found = [&](TagField field) {
    return std::any_of(tag.frames.begin(), tag.frames.end(),
                       [&](const OldFrame& f) { return f.field == field; });
  };
  for (const OldFrame& frame : tag.frames) {
    if (!frame.field || Unchanged(frame, song)) {
      if (std::optional<std::vector<uint8_t>> header = RenderedCopyHeader(frame, tag)) {
        build.CopyTo(frame.offset);
        build.Add(std::move(*header));
        build.StartAt(frame.offset + Id3FrameHeaderSize(major));
      }
      continue;
    }
    const std::u16string& text = texts.Of(*frame.field);
    const uint8_t preferred = frame.encoding >= 0 ? uint8_t(frame.encoding)
                                                  : (utf16 ? kId3Utf16 : kId3Latin1);
    std::vector<uint8_t> content = TextContent(EncodingForText(text, preferred), text);
    // A shorter text keeps the frame's size, followed by zero bytes, where no reader takes a
    // zero byte for the start of another value: in ID3v2.4 it does, so the frame shrinks and
    // the padding takes the difference.
    if (major != 4) content.resize(std::max<size_t>(content.size(), frame.header.size), 0);
    build.Replace(frame.offset, frame.end, FrameBytes(frame.header.id, major, content));
  }
  build.CopyTo(tag.framesEnd);
  for (TagField field : kAddOrder) {
    if (found(field) || (field == TagField::Track && !texts.withTrack)) continue;
    const std::u16string& text = texts.Of(field);
    const uint8_t encoding = EncodingForText(text, utf16 ? kId3Utf16 : kId3Latin1);
    if (encoding == kId3Utf16 && field != TagField::Track) utf16 = true;
    const std::vector<uint8_t> frame =
        FrameBytes(Id3TextFrameId(field, major), major, TextContent(encoding, text));
    newFrames.insert(newFrames.end(), frame.begin(), frame.end());
  }
  build.Add(std::move(newFrames));
  // Bytes behind the frames that are not padding stay, behind the new frames.
  if (!tag.restIsZero) {
    build.StartAt(tag.framesEnd);
    build.CopyTo(tag.end);
  }

  plan.contentEnd = kId3v2HeaderSize + plan.pieces.Size();
  plan.oldPadding = tag.restIsZero ? tag.end - tag.framesEnd : 0;
  plan.header = tag.header;
  plan.header.flags &= uint8_t(~(kId3Unsynchronised | kId3ExtendedHeader | kId3Footer));
  plan.headerChanged = plan.header.flags != tag.header.flags;
  const bool whole = tag.inMemory || plan.headerChanged;
  plan.oldContentEnd = whole ? tag.regionEnd : (tag.restIsZero ? tag.framesEnd : tag.end);
  return plan;
}

// The tag's new end: the old one when the new content fits with enough padding left, else
// grown by as many steps as the content needs.
uint64_t NewRegionEnd(const TagPlan& plan, const OldTag& tag) {
  const bool fits = plan.contentEnd <= tag.regionEnd;
  if (fits && plan.oldPadding >= kId3MinimumPadding) return tag.regionEnd;
  const uint64_t missing = fits ? 0 : plan.contentEnd - tag.regionEnd;
  const uint64_t steps = std::max<uint64_t>(1, (missing + kId3TagGrowthStep - 1) / kId3TagGrowthStep);
  return tag.regionEnd + steps * kId3TagGrowthStep;
}

uint64_t InPlaceEnd(const TagPlan& plan) { return std::max(plan.contentEnd, plan.oldContentEnd); }

// The new tag as pieces of the file, from offset 0 to `newRegionEnd`: the header, the frames
// and the padding. Where the tag keeps its end, the old padding past the old content stays
// as it is (it is zero already).
SongImage RegionImage(const TagPlan& plan, const OldTag& tag, uint64_t newRegionEnd) {
  SongImage image;
  Id3v2Header header = plan.header;
  header.size = static_cast<uint32_t>(newRegionEnd - kId3v2HeaderSize);
  image.Add(RenderId3v2Header(header));
  for (const SongPiece& piece : plan.pieces.Pieces()) {
    if (!piece.IsCopy()) {
      image.Add(piece.bytes);
    } else if (tag.inMemory) {
      image.Add(std::span(tag.plain).subspan(size_t(piece.source), size_t(piece.length)));
    } else {
      image.Copy(piece.source, piece.source + piece.length);
    }
  }
  const uint64_t zerosEnd = newRegionEnd == tag.regionEnd ? InPlaceEnd(plan) : newRegionEnd;
  image.Add(std::vector<uint8_t>(static_cast<size_t>(zerosEnd - plan.contentEnd), 0));
  image.Copy(zerosEnd, newRegionEnd);
  return image;
}

// ---- writing ----

class Mp3Update {
 public:
  Mp3Update(platform::File& file, uint64_t fileSize, const SongRecord& song, bool ask,
            TagUpdateFlags& flags)
      : file_(file), fileSize_(fileSize), song_(song), ask_(ask), flags_(flags) {}

  FormatUpdateResult Run();

 private:
  enum class Id3v2Outcome { Done, Aborted, Stop };

  Id3v2Outcome UpdateId3v2();
  bool NewId3v1(std::array<uint8_t, kId3v1Size>& record, bool& replace);
  void Write(const SongImage& image);
  void ReportRewriteFailure(RewriteStep step);
  void Fail(std::u16string_view text, int code, bool update, bool io) {
    ReportError(text, code);
    if (update) flags_.UpdateOk = false;
    if (io) flags_.IoOk = false;
  }

  platform::File& file_;
  uint64_t fileSize_;
  const SongRecord& song_;
  bool ask_;
  TagUpdateFlags& flags_;
  OldTag tag_;
  std::optional<ByteWindow> fileWindow_;
  std::optional<ByteWindow> memoryWindow_;
  uint64_t tagEnd_ = 0;  // file offset after the ID3v2 tag, 0 without one
  // The new ID3v2 tag, when it is written; it takes the place of the file's first tagEnd_
  // bytes.
  std::optional<SongImage> newTag_;
  bool tagGrows_ = false;
};

constexpr std::u16string_view kErrorReadingMp3 = u"Error Reading MP3 File!";
constexpr std::u16string_view kErrorWriting = u"Error Writing file!";

FormatUpdateResult Mp3Update::Run() {
  switch (UpdateId3v2()) {
    case Id3v2Outcome::Aborted: return FormatUpdateResult::Aborted;
    case Id3v2Outcome::Stop: return FormatUpdateResult::Continue;
    case Id3v2Outcome::Done: break;
  }
  std::array<uint8_t, kId3v1Size> record{};
  bool replace = false;
  if (!NewId3v1(record, replace)) return FormatUpdateResult::Continue;
  // The new tag, the audio, the new record: one new content, so that the file holds the old
  // tags or the new ones, never a mix.
  SongImage image;
  const uint64_t recordAt = replace ? fileSize_ - kId3v1Size : fileSize_;
  if (newTag_) {
    image.Append(*newTag_);
    image.Copy(tagEnd_, recordAt);
  } else {
    image.Copy(0, recordAt);
  }
  image.Add(record);
  Write(image);
  return FormatUpdateResult::Continue;
}

Mp3Update::Id3v2Outcome Mp3Update::UpdateId3v2() {
  SetTagStatus(u"Reading MP3 Header");
  std::array<uint8_t, kHeaderProbe> probe{};
  uint32_t got = 0;
  if (!file_.Seek(0, platform::SeekOrigin::Begin) ||
      !file_.Read(probe.data(), uint32_t(probe.size()), got)) {
    Fail(u"Error Reading file!", 2001, false, true);
    return Id3v2Outcome::Done;
  }
  const std::optional<Id3v2Header> header = ParseId3v2Header(std::span(probe.data(), got));
  if (!header) return Id3v2Outcome::Done;
  tag_.header = *header;
  tagEnd_ = std::min(header->TagEnd(), fileSize_);
  const int shownVersion = header->major == 2 ? 2 : 3;
  SetTagStatus(shownVersion == 2 ? u"Reading ID2v2 Tags" : u"Reading ID2v3 Tags");

  const TagTexts texts = TextsOf(song_);
  fileWindow_.emplace(file_);
  switch (ReadOldTag(*fileWindow_, fileSize_, tag_, texts.withTrack, memoryWindow_)) {
    case ReadOutcome::Ok: break;
    case ReadOutcome::Unsupported: return Id3v2Outcome::Done;
    case ReadOutcome::ReadFailed:
      Fail(kErrorReadingMp3, 2001, false, true);
      return Id3v2Outcome::Done;
    case ReadOutcome::TooLarge:
      Fail(u"Error - Couldn't Allocate Tag Block Memory!", 1083, true, false);
      return Id3v2Outcome::Done;
    case ReadOutcome::Broken:
      // A tag that runs past its own end or the file's is left alone, and so is the rest of
      // the file: the library keeps the old values.
      Fail(kErrorReadingMp3, 2001, true, true);
      return Id3v2Outcome::Stop;
  }
  tagEnd_ = tag_.regionEnd;

  const TagPlan plan = PlanNewTag(tag_, texts, song_);
  const uint64_t newRegionEnd = NewRegionEnd(plan, tag_);
  std::u16string status = u"Writing ID3v" + DecimalText(shownVersion) + u" Tags";
  if (newRegionEnd - kId3v2HeaderSize > kMaxSyncsafe) {
    SetTagStatus(status);
    ShowMessage(u"The MP3 ID3v2." + DecimalText(shownVersion) + u" tags in " + song_.Path +
                    u" do not have enough buffer to handle the expanded data. Only the v1 tags "
                    u"will be updated.",
                u"MP3 Tag Update", platform::kMbOk | platform::kMbIconInformation);
    return Id3v2Outcome::Done;
  }
  const bool grows = newRegionEnd != tag_.regionEnd;
  if (grows && !ConfirmFileRewrite(ask_)) {
    CloseSongFile(file_, flags_);
    return Id3v2Outcome::Aborted;
  }
  SetTagStatus(status);
  if (grows) StartTagProgressBar();
  tagGrows_ = grows;
  newTag_ = RegionImage(plan, tag_, newRegionEnd);
  return Id3v2Outcome::Done;
}

void Mp3Update::Write(const SongImage& image) {
  const SongWriteResult written = WriteSongImage(file_, fileSize_, image);
  if (written.Ok()) return;
  // Nothing was written: the library keeps the old values.
  if (tagGrows_) {
    ReportRewriteFailure(written.failed);
  } else if (written.failed == RewriteStep::Read) {
    Fail(newTag_ ? kErrorReadingMp3 : u"Error Reading file!", newTag_ ? 2001 : 1091, true, true);
  } else {
    Fail(kErrorWriting, newTag_ ? 1094 : 1092, true, true);
  }
}

// A rewrite that failed left the original as it was: nothing else is written, and the library
// keeps the old values.
void Mp3Update::ReportRewriteFailure(RewriteStep step) {
  switch (step) {
    case RewriteStep::Read: Fail(kErrorReadingMp3, 5006, true, true); break;
    case RewriteStep::Create: Fail(kErrorWriting, 5003, true, true); break;
    case RewriteStep::Replace: Fail(kErrorWriting, 5007, true, true); break;
    default: Fail(kErrorWriting, 5005, true, true); break;
  }
}

// ---- ID3v1 ----

void PutText(std::span<uint8_t> field, std::u16string_view text) {
  const std::vector<uint8_t> bytes = EncodeUtf8Within(text, field.size());
  std::copy(bytes.begin(), bytes.end(), field.begin());
}

// Copies an old field up to its first zero byte.
void KeepField(std::span<uint8_t> field, std::span<const uint8_t> old) {
  const auto end = std::find(old.begin(), old.end(), uint8_t{0});
  std::copy(old.begin(), end, field.begin());
}

// The new ID3v1 record, and whether it replaces the old one (else it is appended). False when
// the old one could not be read: then nothing is written.
bool Mp3Update::NewId3v1(std::array<uint8_t, kId3v1Size>& record, bool& replace) {
  SetTagStatus(u"Writing ID2v1 Tags");
  // The old record counts only behind the ID3v2 tag; a file shorter than the record gets it
  // appended.
  std::array<uint8_t, kId3v1Size> old{};
  replace = false;
  if (fileSize_ >= kId3v1Size && fileSize_ - kId3v1Size >= tagEnd_) {
    uint32_t got = 0;
    if (!file_.Seek(int64_t(fileSize_ - kId3v1Size), platform::SeekOrigin::Begin) ||
        !file_.Read(old.data(), uint32_t(old.size()), got) || got != old.size()) {
      Fail(u"Error Reading file!", 1091, true, true);
      return false;
    }
    replace = IsId3v1Tag(old);
  }
  record = {'T', 'A', 'G'};
  const std::span<uint8_t> r(record);
  PutText(r.subspan(3, kId3v1TextWidth), song_.Title);
  PutText(r.subspan(33, kId3v1TextWidth), ArtistNameOf(song_));
  PutText(r.subspan(63, kId3v1TextWidth), AlbumTitleOf(song_));
  record[127] = static_cast<uint8_t>(song_.GenreIndex & 0xFF);
  const bool withTrack = song_.TrackNumber != -1;
  if (replace) {
    const std::span<const uint8_t> o(old);
    KeepField(r.subspan(93, kId3v1YearWidth), o.subspan(93, kId3v1YearWidth));
    // With a track byte the comment keeps 28 bytes, so that byte 125 stays zero (ID3v1.1).
    const size_t comment = withTrack ? kId3v1CommentWidth - 1 : kId3v1CommentWidth;
    KeepField(r.subspan(97, comment), o.subspan(97, comment));
    record[126] = withTrack ? static_cast<uint8_t>(song_.TrackNumber & 0xFF) : old[126];
  } else if (withTrack) {
    record[126] = static_cast<uint8_t>(song_.TrackNumber & 0xFF);
  } else {
    // No track: the comment's last two bytes are blanks, so that no reader finds the zero
    // byte that marks an ID3v1.1 track byte (a blank there would read as track 32).
    record[125] = ' ';
    record[126] = ' ';
  }
  return true;
}

}  // namespace

FormatUpdateResult UpdateMp3Tags(platform::File& file, uint64_t fileSize, const SongRecord& song,
                                 bool ask, TagUpdateFlags& flags) {
  // The file as it is now: it may have changed since it was sized.
  uint64_t size = 0;
  if (file.Size(size)) fileSize = size;
  Mp3Update update(file, fileSize, song, ask, flags);
  return update.Run();
}
