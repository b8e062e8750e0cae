// Fuzzes the MP3 tag writer with whole files and one fixed edit: the writer either refuses the
// file and leaves it as it was, or the file reads back with the new values.

#include "scan/mp3_tags.h"
#include "tag_writer_fuzz.h"
#include "tags/mp3_tag_writer.h"

namespace {

// A refusal clears both flags.
bool Refused(const fuzz::TagWriteOutcome& outcome) {
  return !outcome.flags.UpdateOk && !outcome.flags.IoOk;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::RunTagWriter(UpdateMp3Tags, ReadMp3Tags, Refused, data, size, "song.mp3");
}
