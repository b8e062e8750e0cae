/*
 * Looks song types up in kSongTypes and decides how many counters are in use; that number is a
 * prefix of the table, which the compile-time check on row order keeps meaningful.
 */
#include "formats/song_types.h"

#include "platform/code_page.h"
#include "text/device_paths.h"

namespace {

constexpr bool RowsInTypeOrder() {
  for (size_t i = 0; i < kSongTypeCount; ++i) {
    if (SongTypeIndex(kSongTypes[i].type) != i) return false;
    if (i >= AlwaysCountedSongTypes() && kSongTypes[i].alwaysCounted) return false;
  }
  return true;
}
static_assert(RowsInTypeOrder(), "each row sits at its type's index, always-counted rows first");

bool AnyOptionalCounted(const std::array<int32_t, kSongTypeCount>& counts) {
  for (size_t i = AlwaysCountedSongTypes(); i < kSongTypeCount; ++i) {
    // A negative counter counts as in use too.
    if (counts[i] != 0) return true;
  }
  return false;
}

}  // namespace

const SongTypeRow* FindSongType(std::u16string_view typeText) {
  for (const SongTypeRow& row : kSongTypes) {
    // The pointer is into the constant table, so it stays valid and is not freed.
    if (platform::EqualNoCase(typeText, row.typeText)) return &row;
  }
  return nullptr;
}

SongType CountedSongType(std::u16string_view fileType) {
  const SongTypeRow* row = FindSongType(fileType);
  return row != nullptr ? row->type : SongType::Mp3;
}

const SongTypeRow* SongTypeOfFileName(std::u16string_view fileName) {
  const std::optional<std::u16string_view> extension = PathExtension(fileName);
  return extension ? FindSongType(*extension) : nullptr;
}

size_t CountersWritten(const std::array<int32_t, kSongTypeCount>& counts) {
  // All or nothing: counts of {10, 0, 2, 0, 1} give 5, zero FLAC counter included, and {10, 0, 2,
  // 0, 0} give 3.
  return AnyOptionalCounted(counts) ? kSongTypeCount : AlwaysCountedSongTypes();
}

bool SongTypeShown(SongType type, const std::array<int32_t, kSongTypeCount>& counts) {
  return SongTypeIndex(type) < CountersWritten(counts);
}
