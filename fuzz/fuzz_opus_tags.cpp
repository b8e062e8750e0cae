// Fuzzes the Opus comment reader with whole files.

#include "fuzz_support.h"
#include "scan/ogg_tags.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::RunTagReader(ReadOpusTags, data, size, "song.opus");
}
