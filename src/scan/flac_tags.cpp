#include "scan/flac_tags.h"

#include <optional>

#include "formats/flac.h"
#include "scan/ogg_tags.h"
#include "text/messages.h"

namespace {

constexpr int kReadErrorCode = 2101;

// False on a read failure; `present` tells whether the file is a FLAC stream.
bool ReadFlacComments(ByteWindow& window, SongInfo& song, FoundTags& found, bool& present) {
  present = false;
  std::optional<uint64_t> marker;
  if (!FindFlacMarker(window, marker)) return false;
  if (!marker) return true;
  present = true;
  FlacMetadata metadata;
  if (!ReadFlacMetadata(window, *marker, metadata)) return false;
  // The first comment block counts; a stream cut inside it gives what came before the cut.
  for (const FlacBlock& block : metadata.blocks) {
    if (block.header.type != FlacBlockType::VorbisComment) continue;
    ByteWindowStream comments(window, block.BodyStart(), block.End());
    return ReadVorbisCommentList(comments, song, found);
  }
  return true;
}

}  // namespace

bool ReadFlacTagCore(ByteWindow& window, std::u16string_view, SongInfo& song, FoundTags& found) {
  bool present = false;
  if (!ReadFlacComments(window, song, found, present)) {
    ReportError(u"Error Reading FLAC File!", kReadErrorCode);
    return false;
  }
  return present;
}

bool ReadFlacTags(platform::File& file, SongInfo& song, FoundTags& found) {
  return ReadTagsWith(ReadFlacTagCore, file, song, found);
}
