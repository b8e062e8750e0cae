// Fuzzes the Ogg Vorbis comment writer with whole files and one fixed edit: the writer either
// refuses the file and leaves it as it was, or the file reads back with the new values.

#include "scan/ogg_tags.h"
#include "tag_writer_fuzz.h"
#include "tags/ogg_comment_writer.h"

namespace {

// The writer refuses by its result, and closes the file it refuses.
bool Refused(const fuzz::TagWriteOutcome& outcome) {
  if (outcome.result == FormatUpdateResult::Continue) return false;
  if (outcome.openAfterWrite) __builtin_trap();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::RunTagWriter(UpdateOggComments, ReadOggTags, Refused, data, size,
                            "song.ogg");
}
