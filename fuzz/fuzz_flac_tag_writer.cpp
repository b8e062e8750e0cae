// Fuzzes the FLAC tag writer with whole files and one fixed edit: the writer either refuses
// the file and leaves it as it was, or the file reads back with the new values.

#include "scan/flac_tags.h"
#include "tag_writer_fuzz.h"
#include "tags/flac_tag_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::RunTagWriter(UpdateFlacTags, ReadFlacTags, fuzz::RefusedAndClosed, data, size,
                            "song.flac");
}
