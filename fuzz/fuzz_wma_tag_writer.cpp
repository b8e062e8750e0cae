// Fuzzes the WMA tag writer with whole files and one fixed edit: the writer either refuses the
// file and leaves it as it was, or the file reads back with the new values.

#include <span>

#include "formats/asf.h"
#include "scan/wma_tags.h"
#include "tag_writer_fuzz.h"
#include "tags/wma_tag_writer.h"

namespace {

// A file that is no ASF file is left alone although the library may take the edit.
bool Refused(const fuzz::TagWriteOutcome& outcome) {
  const bool asf = StartsWithGuid(
      std::span(reinterpret_cast<const uint8_t*>(outcome.before.data()), outcome.before.size()),
      kAsfHeaderObject);
  return outcome.result != FormatUpdateResult::Continue || !asf ||
         (!outcome.flags.UpdateOk && !outcome.flags.IoOk);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::RunTagWriter(UpdateWmaTags, ReadWmaTags, Refused, data, size, "song.wma");
}
