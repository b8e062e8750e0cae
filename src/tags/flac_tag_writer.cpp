#include "tags/flac_tag_writer.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/byte_order.h"
#include "formats/byte_window.h"
#include "formats/flac.h"
#include "formats/ogg.h"
#include "tags/ogg_comment_writer.h"
#include "text/messages.h"

namespace {

using Failure = FormatFailure;

constexpr std::u16string_view kReadError = u"Error Reading FLAC File!";
constexpr std::u16string_view kWriteError = u"Error Writing file!";

constexpr Failure kReadingStart{kReadError, 2101, 1193};
constexpr Failure kReadingBlocks{kReadError, 2131, 1393};
constexpr Failure kNoStream{u"Error - No FLAC Stream in File!", 2153, 1193};
constexpr Failure kDamaged{u"Error - Damaged FLAC Metadata!", 2152, 1393};
constexpr Failure kTooLarge{u"Error - FLAC Metadata Too Large!", 2113, 1293};
constexpr Failure kWritingBlocks{kWriteError, 1094, 2993};
constexpr RewriteFailures kRewriteFailures{{kWriteError, 1495, 2993},
                                           {kReadError, 2331, 1393},
                                           {kWriteError, 1494, 2993},
                                           {kWriteError, 1496, 2993}};
constexpr int kCancelCloseCode = 1093;

using Outcome = std::optional<Failure>;  // none: it worked

// A block of the new metadata: its type and body (the last-block flags are set on rendering).
struct Block {
  FlacBlockType type;
  std::vector<uint8_t> body;
};

bool IsPadding(const Block& block) { return block.type == FlacBlockType::Padding; }

std::vector<uint8_t> RenderBlocks(const std::vector<Block>& blocks) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const FlacBlockHeader header{i + 1 == blocks.size(), blocks[i].type,
                                 static_cast<uint32_t>(blocks[i].body.size())};
    AppendBytes(out, RenderFlacBlockHeader(header));
    AppendBytes(out, blocks[i].body);
  }
  return out;
}

// The comment block's body with the song's values: the old list edited (vendor kept, the
// bytes after the list too), or a new list with ours as vendor when there was none.
std::optional<std::vector<uint8_t>> EditedCommentBody(const Block* old, const SongRecord& song) {
  VorbisComments comments;
  size_t end = 0;
  if (old != nullptr) {
    std::optional<VorbisComments> parsed = ParseVorbisCommentList(old->body, end);
    if (!parsed) return std::nullopt;
    comments = std::move(*parsed);
  } else {
    comments.vendor = "Marrowtune";
  }
  comments.comments = EditVorbisCommentList(comments.comments, song);
  std::vector<uint8_t> body;
  AppendVorbisCommentList(body, comments);
  if (old != nullptr) body.insert(body.end(), old->body.begin() + static_cast<ptrdiff_t>(end),
                                  old->body.end());
  return body;
}

// Gives `delta` bytes (taken when positive, given when negative) to the padding that follows
// the comment block at `comment` (else the last before it, else a new one after it). False
// when the padding has too little room (or would outgrow a block's length), or a padding block
// would be needed for fewer bytes than its header.
bool BalanceWithPadding(std::vector<Block>& blocks, size_t comment, int64_t delta) {
  std::optional<size_t> padding;
  for (size_t i = comment + 1; i < blocks.size() && !padding; ++i) {
    if (IsPadding(blocks[i])) padding = i;
  }
  for (size_t i = comment; i-- > 0 && !padding;) {
    if (IsPadding(blocks[i])) padding = i;
  }
  if (!padding) {
    if (delta == 0) return true;
    if (-delta < static_cast<int64_t>(kFlacBlockHeaderSize)) return false;
    blocks.insert(blocks.begin() + static_cast<ptrdiff_t>(comment) + 1,
                  Block{FlacBlockType::Padding,
                        std::vector<uint8_t>(static_cast<size_t>(-delta) - kFlacBlockHeaderSize)});
    return true;
  }
  std::vector<uint8_t>& room = blocks[*padding].body;
  const int64_t left = static_cast<int64_t>(room.size()) - delta;
  if (left < 0 || left > static_cast<int64_t>(kFlacMaxBlockLength)) return false;
  room.assign(static_cast<size_t>(left), 0);
  return true;
}

// Gives the rewritten file kFlacRewritePadding bytes of padding after its comments, in the
// padding block that follows them (added when there is none).
void LeaveRoom(std::vector<Block>& blocks, size_t comment) {
  for (size_t i = comment + 1; i < blocks.size(); ++i) {
    if (IsPadding(blocks[i])) {
      blocks[i].body.assign(kFlacRewritePadding, 0);
      return;
    }
  }
  blocks.insert(blocks.begin() + static_cast<ptrdiff_t>(comment) + 1,
                Block{FlacBlockType::Padding, std::vector<uint8_t>(kFlacRewritePadding)});
}

class FlacUpdate {
 public:
  FlacUpdate(platform::File& file, uint64_t fileSize, const SongRecord& song, bool ask)
      : file_(file), fileSize_(fileSize), song_(song), ask_(ask), window_(file) {}

  FormatUpdateResult Run();

 private:
  FormatUpdateResult Fail(const Failure& failure) { return FailFormatUpdate(file_, failure); }
  Outcome ReadBlocks(std::vector<Block>& blocks);
  Outcome Write(std::vector<uint8_t>&& blockBytes);

  platform::File& file_;
  uint64_t fileSize_;
  const SongRecord& song_;
  bool ask_;
  ByteWindow window_;
  FlacMetadata metadata_;
};

// Reads every metadata block whole. The stream must start with STREAMINFO and its blocks must
// end, with one marked last, inside the file.
Outcome FlacUpdate::ReadBlocks(std::vector<Block>& blocks) {
  std::optional<uint64_t> marker;
  if (!FindFlacMarker(window_, marker)) return kReadingStart;
  if (!marker) return kNoStream;
  if (!ReadFlacMetadata(window_, *marker, metadata_)) return kReadingBlocks;
  if (!metadata_.complete || metadata_.blocks.front().header.type != FlacBlockType::StreamInfo ||
      metadata_.AudioStart() > fileSize_) {
    return kDamaged;
  }
  if (metadata_.AudioStart() - metadata_.BlocksStart() > kMaxFlacMetadataBytes) return kTooLarge;
  for (const FlacBlock& block : metadata_.blocks) {
    Block read{block.header.type, {}};
    if (!window_.CopyOut(block.BodyStart(), block.header.length, read.body)) return kReadingBlocks;
    if (read.body.size() != block.header.length) return kDamaged;
    blocks.push_back(std::move(read));
  }
  return std::nullopt;
}

FormatUpdateResult FlacUpdate::Run() {
  std::vector<Block> blocks;
  if (Outcome failed = ReadBlocks(blocks)) return Fail(*failed);

  auto comment = std::find_if(blocks.begin(), blocks.end(), [](const Block& b) {
    return b.type == FlacBlockType::VorbisComment;
  });
  const bool had = comment != blocks.end();
  int64_t delta = 0;
  if (!had) {
    // A new comment block goes before the first padding block, which can give it room.
    comment = std::find_if(blocks.begin() + 1, blocks.end(), IsPadding);
    comment = blocks.insert(comment, Block{FlacBlockType::VorbisComment, {}});
    delta = kFlacBlockHeaderSize;
  }
  std::optional<std::vector<uint8_t>> body = EditedCommentBody(had ? &*comment : nullptr, song_);
  if (!body) return Fail(kDamaged);
  if (body->size() > kFlacMaxBlockLength) return Fail(kTooLarge);
  delta += static_cast<int64_t>(body->size()) - static_cast<int64_t>(comment->body.size());
  comment->body = std::move(*body);
  const auto at = static_cast<size_t>(comment - blocks.begin());

  if (BalanceWithPadding(blocks, at, delta)) {
    if (Outcome failed = Write(RenderBlocks(blocks))) return Fail(*failed);
    return FormatUpdateResult::Continue;
  }
  if (delta > 0 && !ConfirmFileRewrite(ask_)) return AbortFormatUpdate(file_, kCancelCloseCode);
  LeaveRoom(blocks, at);
  StartTagProgressBar();
  if (Outcome failed = Write(RenderBlocks(blocks))) return Fail(*failed);
  return FormatUpdateResult::Continue;
}

// The file with these metadata blocks: what comes before them (an ID3v2 tag, the marker), the
// blocks, and the audio frames as they are. Blocks of the old total size leave the audio in its
// place, and a change within one block of the disk is written where it is; anything else goes
// through the temporary copy, the original staying as it was until the copy is complete.
Outcome FlacUpdate::Write(std::vector<uint8_t>&& blockBytes) {
  SongImage image;
  image.Copy(0, metadata_.BlocksStart());
  image.Add(std::move(blockBytes));
  image.Copy(metadata_.AudioStart(), fileSize_);
  const SongWriteResult written = WriteSongImage(file_, fileSize_, image);
  if (written.Ok()) return std::nullopt;
  if (written.way == SongWriteWay::InPlace) {
    return written.failed == RewriteStep::Read ? kReadingBlocks : kWritingBlocks;
  }
  return kRewriteFailures.Of(written.failed);
}

}  // namespace

FormatUpdateResult UpdateFlacTags(platform::File& file, uint64_t fileSize, const SongRecord& song,
                                  bool ask, TagUpdateFlags& flags) {
  flags.IoOk = true;
  // The file as it is now: it may have changed since it was sized.
  uint64_t size = 0;
  if (file.Size(size)) fileSize = size;
  FlacUpdate update(file, fileSize, song, ask);
  return update.Run();
}
