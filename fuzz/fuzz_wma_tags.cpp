// Fuzzes the WMA tag reader with whole files.

#include "fuzz_support.h"
#include "scan/wma_tags.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::RunTagReader(ReadWmaTags, data, size, "song.wma");
}
