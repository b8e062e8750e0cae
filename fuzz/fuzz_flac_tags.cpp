// Fuzzes the FLAC reader with whole files.

#include "fuzz_support.h"
#include "scan/flac_tags.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::RunTagReader(ReadFlacTags, data, size, "song.flac");
}
