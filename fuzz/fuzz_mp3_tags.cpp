// Fuzzes the MP3 tag reader with whole files.

#include "fuzz_support.h"
#include "scan/mp3_tags.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::RunTagReader(ReadMp3Tags, data, size, "song.mp3");
}
