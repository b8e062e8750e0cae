#pragma once
// The bytes of a playlist on their way into its file: gathered in chunks, so that a long list
// costs a few writes, while a failed write still reports the code of the line it struck.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_system.h"

class PlaylistOutput {
 public:
  explicit PlaylistOutput(platform::File& file);
  // Gathers the bytes into `bytes` instead of a file (a format's bytes without a device).
  explicit PlaylistOutput(std::string& bytes);

  // Adds one line (or record) of the file; `code` is reported with "Error Writing file!" when
  // its bytes cannot be written. False once any write has failed (reported once).
  bool Put(std::string_view bytes, int code);
  // Writes what is gathered.
  bool Flush();
  bool Failed() const { return failed_; }

 private:
  platform::File* file_ = nullptr;
  std::string* memory_ = nullptr;
  std::string buffer_;
  // The end of each line in buffer_ and its code.
  std::vector<std::pair<size_t, int>> lines_;
  bool failed_ = false;
};

// Test hook: how many bytes are gathered before they are written (1 writes every line on its
// own). The default is 64 KiB.
void SetPlaylistOutputChunk(size_t bytes);
