#include "tags/ogg_comment_writer.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/byte_order.h"
#include "formats/byte_window.h"
#include "formats/ogg.h"
#include "formats/tag_fields.h"
#include "formats/tag_text.h"
#include "text/messages.h"
#include "text/text_helpers.h"

namespace {

using Failure = FormatFailure;

constexpr std::u16string_view kReadError = u"Error Reading Ogg File!";
constexpr std::u16string_view kWriteError = u"Error Writing file!";

constexpr Failure kReadingStart{kReadError, 2001, 1193};
constexpr Failure kHeaderTooLarge{u"Couldn't Allocate Page Buffer!", 2013, 1293};
constexpr Failure kReadingPage{kReadError, 2031, 1393};
constexpr Failure kShortPage{kReadError, 2049, 1493};
constexpr Failure kReadingPages{kReadError, 2041, 1193};
constexpr Failure kTooManyComments{u"Too Many Comments contained in Ogg File!", 2014, 1693};
constexpr Failure kDamagedPage{u"Error - Damaged Ogg Page (Checksum Mismatch)!", 2050, 1393};
constexpr Failure kDamagedHeader{u"Error - Damaged Vorbis Comment Header!", 2052, 1393};
constexpr Failure kNoCommentHeader{u"Error - No Vorbis Comment Header in Ogg File!", 2053, 1193};
constexpr Failure kUnusualLayout{u"Error - Unusual Ogg Header Pages.  Cannot update file.", 2054,
                                 1393};
constexpr Failure kWritingPage{kWriteError, 1094, 2993};
constexpr Failure kReadingCopy{kReadError, 2331, 1393};
constexpr RewriteFailures kRewriteFailures{{kWriteError, 1495, 2993},
                                           kReadingCopy,
                                           {kWriteError, 1494, 2993},
                                           {kWriteError, 1496, 2993}};
constexpr int kCancelCloseCode = 1093;

using Outcome = std::optional<Failure>;  // none: it worked

// What sets the two kinds of stream apart: Vorbis (identification, comment and setup headers;
// a framing bit after the comments) and Opus (OpusHead and OpusTags, whose comment list may be
// followed by padding or by data that is kept as it is).
struct StreamKind {
  bool (*find)(ByteWindow& window, std::optional<OggPage>& page);
  size_t headerPackets;
  size_t signatureSize;
  bool (*isCommentHeader)(std::span<const uint8_t> packet);
  bool framingBit;
  bool paddingAfterList;
  // The stream looked for instead when the file holds none of this kind.
  const StreamKind* instead = nullptr;
};

constexpr StreamKind kVorbisStream{
    FindVorbisStream, 3, kVorbisSignatureSize,
    [](std::span<const uint8_t> p) { return IsVorbisHeader(p, kVorbisComment, true); }, true,
    false};
constexpr StreamKind kOpusStream{
    FindOpusStream, 2, kOpusSignatureSize,
    [](std::span<const uint8_t> p) { return IsOpusHeader(p, kOpusTags); }, false, true};
// A file named ".ogg": Vorbis, or Opus where it holds no Vorbis stream (many encoders name Opus
// files so), as the reader takes it.
constexpr StreamKind kOggFileStream = [] {
  StreamKind kind = kVorbisStream;
  kind.instead = &kOpusStream;
  return kind;
}();

// ---- the comments ----

// The order in which the fields no comment carries are appended.
constexpr std::array<TagField, kTagFieldCount> kAddOrder{
    TagField::Artist, TagField::Title, TagField::Album, TagField::Genre, TagField::Track};
constexpr std::string_view kFillerName = "FILLER";

struct NewValues {
  std::array<std::string, kTagFieldCount> text;  // UTF-8, in TagField order
  bool withTrack = true;

  std::string& Of(TagField field) { return text[TagFieldIndex(field)]; }
  const std::string& Of(TagField field) const { return text[TagFieldIndex(field)]; }
};

std::string Utf8(std::u16string_view text) {
  const std::vector<uint8_t> bytes = EncodeUtf8(text);
  return std::string(bytes.begin(), bytes.end());
}

std::span<const uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

NewValues ValuesOf(const SongRecord& song) {
  NewValues values;
  std::u16string title = song.Title;
  TrimTrailingBlanks(title);
  values.Of(TagField::Artist) = Utf8(ArtistNameOf(song));
  values.Of(TagField::Title) = Utf8(title);
  values.Of(TagField::Album) = Utf8(AlbumTitleOf(song));
  values.Of(TagField::Genre) = Utf8(GenreNameOf(song));
  values.Of(TagField::Track) = Utf8(song.TrackText);
  values.withTrack = song.TrackNumber != -1;
  return values;
}

// The comment header as read: its comments, and where the parts kept as they are lie.
struct CommentHeader {
  size_t vendorEnd = 0;  // the offset of the comment count
  std::vector<std::string> comments;
  size_t tail = 0;  // the offset of the framing bit; it and what follows are kept
};

Outcome ParseCommentHeader(std::span<const uint8_t> packet, const StreamKind& kind,
                           CommentHeader& header) {
  size_t pos = kind.signatureSize;
  if (packet.size() - pos < 4) return kDamagedHeader;
  const uint64_t vendor = LittleEndian32(packet.subspan(pos));
  pos += 4;
  if (packet.size() - pos < vendor + 4) return kDamagedHeader;
  pos += static_cast<size_t>(vendor);
  header.vendorEnd = pos;
  const uint32_t count = LittleEndian32(packet.subspan(pos));
  pos += 4;
  if (count >= kMaxOggComments) return kTooManyComments;
  for (uint32_t i = 0; i < count; ++i) {
    if (packet.size() - pos < 4) return kDamagedHeader;
    const uint32_t length = LittleEndian32(packet.subspan(pos));
    pos += 4;
    if (packet.size() - pos < length) return kDamagedHeader;
    const auto text = packet.subspan(pos, length);
    header.comments.emplace_back(text.begin(), text.end());
    pos += length;
  }
  if (kind.framingBit && (pos >= packet.size() || (packet[pos] & 0x01) == 0)) {
    return kDamagedHeader;
  }
  header.tail = pos;
  return std::nullopt;
}

std::optional<TagField> FieldOf(std::span<const uint8_t> name, bool withTrack) {
  std::optional<TagField> field = VorbisCommentField(name);
  if (field == TagField::Track && !withTrack) return std::nullopt;
  return field;
}

// The comments with the new values: each comment of the five names (in any letter case, every
// one of them) that does not hold the song's value already gets the new value after its own
// name, an earlier filler is dropped (its bytes are free again), the others stay, and the
// names no comment carried are appended.
std::vector<std::string> EditedComments(const std::vector<std::string>& old,
                                        const NewValues& values, const SongRecord& song) {
  std::vector<std::string> edited;
  std::array<bool, kTagFieldCount> found{};
  for (const std::string& comment : old) {
    const std::optional<size_t> nameLength = VorbisNameLength(AsBytes(comment));
    if (!nameLength) {
      edited.push_back(comment);
      continue;
    }
    const std::span<const uint8_t> name = AsBytes(comment).first(*nameLength);
    if (VorbisNameIs(name, kFillerName)) continue;
    const std::optional<TagField> field = FieldOf(name, values.withTrack);
    if (!field) {
      edited.push_back(comment);
      continue;
    }
    found[TagFieldIndex(*field)] = true;
    const std::u16string stored = ToWideText(std::string_view(comment).substr(*nameLength + 1));
    if (StoredTextHolds(*field, stored, song, {.titleBlanksArePadding = true})) {
      edited.push_back(comment);  // the value stays as the file holds it
      continue;
    }
    edited.push_back(comment.substr(0, *nameLength + 1) + values.Of(*field));
  }
  for (TagField field : kAddOrder) {
    if (found[TagFieldIndex(field)] || (field == TagField::Track && !values.withTrack)) continue;
    edited.push_back(std::string(VorbisCommentKey(field)) + "=" + values.Of(field));
  }
  return edited;
}

// Fills `freed` bytes of a packet that shrank, so that it keeps its size: a few as blanks
// after the (first) title, more as a comment "FILLER=" of blanks (its 4 length bytes and
// 7 name bytes count too).
void PadComments(std::vector<std::string>& comments, size_t freed) {
  constexpr size_t kFillerOverhead = 4 + kFillerName.size() + 1;
  if (freed == 0) return;
  if (freed < kOggFillerMinimum) {
    for (std::string& comment : comments) {
      const std::optional<size_t> nameLength = VorbisNameLength(AsBytes(comment));
      if (nameLength && VorbisNameIs(AsBytes(comment).first(*nameLength), VorbisCommentKey(TagField::Title))) {
        comment.append(freed, ' ');
        return;
      }
    }
  }
  if (freed < kFillerOverhead) {  // no title (there always is one after EditedComments)
    comments.back().append(freed, ' ');
    return;
  }
  comments.push_back(std::string(kFillerName) + "=" + std::string(freed - kFillerOverhead, ' '));
}

// The comment packet with these comments; the signature, the vendor string and the framing
// bit (with anything after it) are the old packet's.
std::vector<uint8_t> RenderCommentPacket(std::span<const uint8_t> old, const CommentHeader& header,
                                         const std::vector<std::string>& comments) {
  std::vector<uint8_t> packet(old.begin(), old.begin() + static_cast<ptrdiff_t>(header.vendorEnd));
  AppendLittleEndian(packet, comments.size(), 4);
  for (const std::string& comment : comments) {
    AppendLittleEndian(packet, comment.size(), 4);
    packet.insert(packet.end(), comment.begin(), comment.end());
  }
  packet.insert(packet.end(), old.begin() + static_cast<ptrdiff_t>(header.tail), old.end());
  return packet;
}

// The bytes after an Opus comment list are padding when there are none or the first has its
// lowest bit clear (RFC 7845): the packet keeps its old size by giving up padding to longer
// comments or by taking as padding the bytes shorter ones free. False when that cannot be.
bool FitInPadding(std::span<const uint8_t> old, const CommentHeader& header,
                  std::vector<uint8_t>& packet) {
  const size_t after = old.size() - header.tail;
  if (after > 0 && (old[header.tail] & 0x01) != 0) return false;  // data, kept as it is
  const size_t listEnd = packet.size() - after;
  if (listEnd > old.size()) return false;
  packet.resize(listEnd);
  packet.resize(old.size(), 0);
  return true;
}

// ---- the header pages ----

// A page of the Vorbis stream that holds part of the comment or the setup header, read whole.
struct HeaderPage {
  OggPage page;
  std::vector<uint8_t> bytes;
};

// Where a run of the comment packet's bytes lies: in which header page, from which byte of it.
struct PacketPiece {
  size_t page = 0;
  size_t offset = 0;
  size_t length = 0;
};

// The Vorbis stream's header pages: every page of the stream from the one on which the comment
// packet begins to the one on which the setup packet ends, and the pages of other streams
// between them.
struct HeaderLayout {
  uint32_t serial = 0;
  size_t headerPackets = 3;  // identification, comment and (Vorbis) setup
  std::vector<HeaderPage> pages;
  std::vector<OggPage> foreign;
  std::vector<PacketPiece> commentPieces;
  std::vector<uint8_t> leading;  // the identification packet, when it shares the first page
  std::vector<uint8_t> comment;
  std::vector<uint8_t> setup;
  // The pages start with a whole packet and end with the setup packet, as Vorbis I streams
  // lay out their headers: only then can they be laid out anew.
  bool framed = true;
  uint64_t Start() const { return pages.front().page.offset; }
  uint64_t End() const { return pages.back().page.End(); }
  uint64_t Bytes() const {
    uint64_t total = 0;
    for (const HeaderPage& page : pages) total += page.bytes.size();
    return total;
  }
};

// Whether a page of the stream holds a segment of the comment or the setup packet, when
// `packet` header packets have ended before it.
bool HoldsHeaderSegment(const OggPageHeader& header, size_t packet, size_t headerPackets) {
  for (const uint8_t value : header.lacing) {
    if (packet >= 1 && packet < headerPackets) return true;
    if (value < 255 && ++packet >= headerPackets) return false;
  }
  return false;
}

// Takes the header packets' segments of one header page into the layout.
void TakeHeaderSegments(HeaderLayout& layout, size_t& packet) {
  const HeaderPage& page = layout.pages.back();
  const size_t index = layout.pages.size() - 1;
  const bool continued = (page.page.header.type & kOggContinued) != 0;
  size_t offset = page.page.header.Size();
  for (const uint8_t value : page.page.header.lacing) {
    if (packet >= layout.headerPackets) {  // a packet after the last header on its page
      layout.framed = false;
      return;
    }
    const auto bytes = std::span(page.bytes).subspan(offset, value);
    if (packet == 0) {
      if (continued) layout.framed = false;
      layout.leading.insert(layout.leading.end(), bytes.begin(), bytes.end());
    } else if (packet == 1) {
      layout.comment.insert(layout.comment.end(), bytes.begin(), bytes.end());
      layout.commentPieces.push_back({index, offset, value});
    } else {
      layout.setup.insert(layout.setup.end(), bytes.begin(), bytes.end());
    }
    offset += value;
    if (value < 255) ++packet;
  }
}

// Reads the header pages of the Vorbis stream that begins on `first`. Each page's segment
// table must agree with the page before (a page goes on with a packet exactly when the packet
// was left open) and each header page's checksum must be right: a damaged page is not
// written over.
Outcome ReadHeaderLayout(ByteWindow& window, uint64_t fileSize, const OggPage& first,
                         const StreamKind& kind, HeaderLayout& layout) {
  layout.headerPackets = kind.headerPackets;
  layout.serial = first.header.serial;
  size_t packet = 0;  // header packets ended so far: identification, comment, setup
  bool open = false;  // the stream's last segment so far left its packet open
  uint64_t headerBytes = 0;
  for (uint64_t pos = first.offset; packet < layout.headerPackets;) {
    std::optional<OggPage> page;
    if (!ReadOggPage(window, pos, page)) return kReadingPages;
    // The stream ends before its headers do.
    if (!page) return layout.comment.empty() ? kNoCommentHeader : kDamagedHeader;
    if (page->End() > fileSize) return kShortPage;
    pos = page->End();
    if (page->header.serial != layout.serial) {
      if (!layout.pages.empty()) layout.foreign.push_back(*page);
      continue;
    }
    if (((page->header.type & kOggContinued) != 0) != open) return kDamagedHeader;
    if (!page->header.lacing.empty()) open = page->header.lacing.back() == 255;
    if (!HoldsHeaderSegment(page->header, packet, layout.headerPackets)) {
      for (const uint8_t value : page->header.lacing) packet += value < 255 ? 1 : 0;
      continue;
    }
    const uint64_t size = page->End() - page->offset;
    headerBytes += size;
    if (headerBytes > kMaxOggHeaderBytes) return kHeaderTooLarge;
    HeaderPage header{*page, {}};
    if (!window.CopyOut(page->offset, static_cast<size_t>(size), header.bytes)) {
      return kReadingPage;
    }
    if (header.bytes.size() != size) return kShortPage;
    if (OggPageChecksum(header.bytes) != page->header.checksum) return kDamagedPage;
    layout.pages.push_back(std::move(header));
    TakeHeaderSegments(layout, packet);
  }
  if (!kind.isCommentHeader(layout.comment)) return kNoCommentHeader;
  return std::nullopt;
}

// ---- writing ----

class OggUpdate {
 public:
  OggUpdate(platform::File& file, uint64_t fileSize, const SongRecord& song, bool ask,
            const StreamKind& kind)
      : file_(file), fileSize_(fileSize), song_(song), ask_(ask), kind_(&kind), window_(file) {}

  FormatUpdateResult Run();

 private:
  FormatUpdateResult Fail(const Failure& failure) { return FailFormatUpdate(file_, failure); }
  Outcome WriteInPlace(const std::vector<uint8_t>& packet);
  Outcome Rewrite(const std::vector<uint8_t>& packet);
  Outcome CopyRest(SongFileRewrite& rewrite, uint32_t sequenceShift);
  static Outcome RewriteFailure(const SongFileRewrite& rewrite) {
    return kRewriteFailures.Of(rewrite.FailedStep());
  }

  platform::File& file_;
  uint64_t fileSize_;
  const SongRecord& song_;
  bool ask_;
  const StreamKind* kind_;
  ByteWindow window_;
  HeaderLayout layout_;
};

FormatUpdateResult OggUpdate::Run() {
  std::optional<OggPage> first;
  if (!kind_->find(window_, first)) return Fail(kReadingStart);
  if (!first && kind_->instead != nullptr) {
    kind_ = kind_->instead;
    if (!kind_->find(window_, first)) return Fail(kReadingStart);
  }
  if (!first) return Fail(kNoCommentHeader);
  if (Outcome failed = ReadHeaderLayout(window_, fileSize_, *first, *kind_, layout_)) return Fail(*failed);
  CommentHeader header;
  if (Outcome failed = ParseCommentHeader(layout_.comment, *kind_, header)) return Fail(*failed);

  std::vector<std::string> comments = EditedComments(header.comments, ValuesOf(song_), song_);
  std::vector<uint8_t> packet = RenderCommentPacket(layout_.comment, header, comments);
  if (kind_->paddingAfterList) FitInPadding(layout_.comment, header, packet);
  if (packet.size() < layout_.comment.size()) {
    PadComments(comments, layout_.comment.size() - packet.size());
    packet = RenderCommentPacket(layout_.comment, header, comments);
  }
  if (packet.size() == layout_.comment.size()) {
    if (Outcome failed = WriteInPlace(packet)) return Fail(*failed);
    return FormatUpdateResult::Continue;
  }
  if (!layout_.framed) return Fail(kUnusualLayout);
  if (!ConfirmFileRewrite(ask_)) return AbortFormatUpdate(file_, kCancelCloseCode);
  StartTagProgressBar();
  if (Outcome failed = Rewrite(packet)) return Fail(*failed);
  return FormatUpdateResult::Continue;
}

// The packet keeps its size, so every byte keeps its place: the changed pages get the new
// bytes and their checksums, the pages of other streams between them stay as they are. A
// change within one block is written in place, a larger one through a copy of the file.
Outcome OggUpdate::WriteInPlace(const std::vector<uint8_t>& packet) {
  std::vector<bool> changed(layout_.pages.size(), false);
  size_t at = 0;
  for (const PacketPiece& piece : layout_.commentPieces) {
    std::vector<uint8_t>& bytes = layout_.pages[piece.page].bytes;
    const auto source = packet.begin() + static_cast<ptrdiff_t>(at);
    const auto target = bytes.begin() + static_cast<ptrdiff_t>(piece.offset);
    if (!std::equal(source, source + static_cast<ptrdiff_t>(piece.length), target)) {
      std::copy(source, source + static_cast<ptrdiff_t>(piece.length), target);
      changed[piece.page] = true;
    }
    at += piece.length;
  }
  SongImage image;
  uint64_t cursor = 0;
  for (size_t i = 0; i < changed.size(); ++i) {
    if (!changed[i]) continue;
    HeaderPage& page = layout_.pages[i];
    StampOggPageChecksum(page.bytes);
    image.Copy(cursor, page.page.offset);
    image.Add(page.bytes);
    cursor = page.page.End();
  }
  image.Copy(cursor, fileSize_);
  const SongWriteResult written = WriteSongImage(file_, fileSize_, image);
  if (written.Ok()) return std::nullopt;
  if (written.way == SongWriteWay::InPlace) {
    return written.failed == RewriteStep::Read ? kReadingPage : kWritingPage;
  }
  return kRewriteFailures.Of(written.failed);
}

// The file anew in a temporary copy: what comes before the header pages, the header pages laid
// out anew for the new comment packet, the other streams' pages that lay between them, and the
// rest of the file. The original stays as it was until the copy is complete.
Outcome OggUpdate::Rewrite(const std::vector<uint8_t>& packet) {
  const OggPage& firstPage = layout_.pages.front().page;
  const OggPage& lastPage = layout_.pages.back().page;
  OggPageHeader first = firstPage.header;
  first.type &= kOggBeginningOfStream;
  first.granulePosition = lastPage.header.granulePosition;
  std::vector<std::vector<uint8_t>> packets;
  if (!layout_.leading.empty()) packets.push_back(layout_.leading);
  packets.push_back(packet);
  if (layout_.headerPackets == 3) packets.push_back(layout_.setup);
  const std::vector<std::vector<uint8_t>> pages =
      PaginateOggPackets(packets, first, lastPage.header.type & kOggEndOfStream);
  uint64_t newHeaderBytes = 0;
  for (const std::vector<uint8_t>& page : pages) newHeaderBytes += page.size();

  SongFileRewrite rewrite(file_);
  if (!rewrite.Begin(fileSize_ - layout_.Bytes() + newHeaderBytes)) return RewriteFailure(rewrite);
  bool ok = rewrite.CopyOriginal(0, layout_.Start());
  for (const std::vector<uint8_t>& page : pages) ok = ok && rewrite.Append(page);
  for (const OggPage& page : layout_.foreign) {
    ok = ok && rewrite.CopyOriginal(page.offset, page.End() - page.offset);
  }
  if (!ok) return RewriteFailure(rewrite);
  const auto shift = static_cast<uint32_t>(pages.size() - layout_.pages.size());
  if (Outcome failed = CopyRest(rewrite, shift)) return failed;
  if (!rewrite.Commit()) return RewriteFailure(rewrite);
  return std::nullopt;
}

// Copies what follows the header pages. When the header took a different number of pages, the
// stream's later pages (up to its last) get their sequence numbers shifted by as many, their
// checksums changed in step (a damaged page stays recognisably damaged); everything else is
// copied as it is, bytes that are no page included.
Outcome OggUpdate::CopyRest(SongFileRewrite& rewrite, uint32_t sequenceShift) {
  uint64_t copyFrom = layout_.End();
  if (sequenceShift != 0) {
    std::vector<uint8_t> pending;  // renumbered pages, written in larger pieces
    // The renumbered pages end at copyFrom; the original's bytes from there up to `upTo`
    // follow them.
    auto flush = [&](uint64_t upTo) {
      const bool ok = rewrite.Append(pending) && rewrite.CopyOriginal(copyFrom, upTo - copyFrom);
      pending.clear();
      copyFrom = upTo;
      return ok;
    };
    int32_t shownPercent = -1;
    for (uint64_t pos = copyFrom; pos < fileSize_;) {
      std::optional<OggPage> page;
      if (!ReadOggPage(window_, pos, page)) return kReadingCopy;
      if (!page || page->End() > fileSize_) break;
      const uint64_t end = page->End();
      if (page->header.serial == layout_.serial) {
        if (copyFrom < pos && !flush(pos)) return RewriteFailure(rewrite);
        const size_t start = pending.size();
        if (!window_.CopyOut(pos, static_cast<size_t>(end - pos), pending)) return kReadingCopy;
        const std::span<uint8_t> bytes = std::span(pending).subspan(start);
        if (bytes.size() != end - pos) return kReadingCopy;
        RenumberOggPageInStep(bytes, page->header.sequence + sequenceShift);
        copyFrom = end;
        if (pending.size() >= SongFileRewrite::kChunkSize && !flush(end)) {
          return RewriteFailure(rewrite);
        }
      }
      pos = end;
      const auto percent = static_cast<int32_t>(static_cast<double>(pos) * 100.0 /
                                                static_cast<double>(fileSize_));
      if (percent != shownPercent) SetTagProgress(shownPercent = percent);
      if (page->header.serial == layout_.serial && (page->header.type & kOggEndOfStream)) break;
    }
    if (!flush(copyFrom)) return RewriteFailure(rewrite);
  }
  if (!rewrite.CopyOriginal(copyFrom, fileSize_ - copyFrom)) return RewriteFailure(rewrite);
  return std::nullopt;
}

}  // namespace

namespace {

FormatUpdateResult UpdateStreamComments(platform::File& file, uint64_t fileSize,
                                        const SongRecord& song, bool ask, TagUpdateFlags& flags,
                                        const StreamKind& kind) {
  flags.IoOk = true;
  // The file as it is now: it may have changed since it was sized.
  uint64_t size = 0;
  if (file.Size(size)) fileSize = size;
  OggUpdate update(file, fileSize, song, ask, kind);
  return update.Run();
}

}  // namespace

FormatUpdateResult UpdateOggComments(platform::File& file, uint64_t fileSize,
                                     const SongRecord& song, bool ask, TagUpdateFlags& flags) {
  return UpdateStreamComments(file, fileSize, song, ask, flags, kOggFileStream);
}

FormatUpdateResult UpdateOpusComments(platform::File& file, uint64_t fileSize,
                                      const SongRecord& song, bool ask, TagUpdateFlags& flags) {
  return UpdateStreamComments(file, fileSize, song, ask, flags, kOpusStream);
}

std::vector<std::string> EditVorbisCommentList(const std::vector<std::string>& comments,
                                               const SongRecord& song) {
  return EditedComments(comments, ValuesOf(song), song);
}
