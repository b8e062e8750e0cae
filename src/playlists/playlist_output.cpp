/*
 * Collects lines in a buffer and passes them on in one write once the chunk size is reached. There
 * is no write on destruction, so the owner must call Flush after the last Put or the rest is lost.
 */
#include "playlists/playlist_output.h"

#include "text/messages.h"

namespace {

constexpr size_t kDefaultChunk = 64 * 1024;
size_t OutputChunk = kDefaultChunk;

}  // namespace

void SetPlaylistOutputChunk(size_t bytes) { OutputChunk = bytes == 0 ? kDefaultChunk : bytes; }

PlaylistOutput::PlaylistOutput(platform::File& file) : file_(&file) {
  buffer_.reserve(OutputChunk + 1024);
}

PlaylistOutput::PlaylistOutput(std::string& bytes) : memory_(&bytes) {}

bool PlaylistOutput::Put(std::string_view bytes, int code) {
  if (failed_) return false;
  buffer_ += bytes;
  lines_.emplace_back(buffer_.size(), code);
  return buffer_.size() < OutputChunk || Flush();
}

bool PlaylistOutput::Flush() {
  if (failed_) return false;
  if (buffer_.empty()) return true;
  if (memory_) {
    *memory_ += buffer_;
    buffer_.clear();
    lines_.clear();
    return true;
  }
  uint32_t written = 0;
  bool ok = file_->Write(buffer_.data(), static_cast<uint32_t>(buffer_.size()), written) &&
            written == buffer_.size();
  if (!ok) {
    // The first line that did not reach the file is the one that failed.
    int code = lines_.back().second;
    for (const auto& [end, lineCode] : lines_) {
      // The ends are offsets from the start of the buffer, as is `written`. With lines ending at
      // 10, 25 and 40 and 25 bytes written, the first two are complete and the third line's code
      // is reported.
      if (end > written) {
        code = lineCode;
        break;
      }
    }
    ReportError(u"Error Writing file!", code);
    failed_ = true;
  }
  buffer_.clear();
  lines_.clear();
  return ok;
}
