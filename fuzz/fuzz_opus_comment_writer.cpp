// Fuzzes the Opus comment writer with whole files and one fixed edit: the writer either
// refuses the file and leaves it as it was, or the file reads back with the new values.

#include "scan/ogg_tags.h"
#include "tag_writer_fuzz.h"
#include "tags/ogg_comment_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::RunTagWriter(UpdateOpusComments, ReadOpusTags, fuzz::RefusedAndClosed, data, size,
                            "song.opus");
}
