#pragma once
// The song types the library holds, one row each: what a file of the type is called, the
// name left out of a scan, and how it is counted. The rows are in the order of the library
// file's totals line; everything that decides a song's type asks this table, and the layers
// above keep their own per-type hooks (tag readers, tag writers, counters) in arrays indexed
// by the row.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

enum class SongType : uint8_t { Mp3, Wma, Ogg, Flac, Opus };

struct SongTypeRow {
  SongType type;
  // The type text: the file extension upper-cased ("MP3"); a record's FileType and a file's
  // extension are compared with it without regard to case.
  std::u16string_view typeText;
  // A file of this name is neither counted nor read ("" for none).
  std::u16string_view leftOut;
  // The label of its counter in Statistics and the scan progress ("MP3 Files:").
  std::u16string_view filesLabel;
  // Counted in the totals line and shown in Statistics even at 0. Types without it appear
  // (all of them together, after the others) only when one of them holds a song, so that a
  // library of the original types is saved and shown exactly as before.
  bool alwaysCounted;
};

inline constexpr std::array<SongTypeRow, 5> kSongTypes{{
    {SongType::Mp3, u"MP3", u"", u"MP3 Files:", true},
    {SongType::Wma, u"WMA", u"wm_start.wma", u"WMA Files:", true},
    {SongType::Ogg, u"OGG", u"PocketMVPFiller.ogg", u"OGG Files:", true},
    {SongType::Flac, u"FLAC", u"", u"FLAC Files:", false},
    {SongType::Opus, u"OPUS", u"", u"Opus Files:", false},
}};

inline constexpr size_t kSongTypeCount = kSongTypes.size();

// The row's place in kSongTypes (and in every per-type array above this layer).
constexpr size_t SongTypeIndex(SongType type) { return static_cast<size_t>(type); }

constexpr const SongTypeRow& SongTypeRowOf(SongType type) {
  return kSongTypes[SongTypeIndex(type)];
}

// How many rows, from the first, are always counted (the always-counted rows come first, so that
// a totals line of those types is a prefix of a longer one).
constexpr size_t AlwaysCountedSongTypes() {
  size_t rows = 0;
  while (rows < kSongTypeCount && kSongTypes[rows].alwaysCounted) ++rows;
  return rows;
}

// The row whose type text is `typeText` (a file extension without its dot, or a record's
// FileType), compared without regard to case; nullptr for any other text.
const SongTypeRow* FindSongType(std::u16string_view typeText);

// The type a song record counts as: its FileType's row, and MP3 for a text no row has (the
// library file may hold any text there).
SongType CountedSongType(std::u16string_view fileType);

// The row of a file name's extension (the text after its last "."); nullptr when the name has
// no "." or the extension is no song type's.
const SongTypeRow* SongTypeOfFileName(std::u16string_view fileName);

// How many of the counters (in row order) the totals line holds: the always-counted ones, and
// all of the others as soon as one of them is not 0. `counts` is indexed by row.
size_t CountersWritten(const std::array<int32_t, kSongTypeCount>& counts);

// Whether the row's counter is shown (in Statistics, the command line's counts) for these
// counts: the always-counted ones, and the others when any of them is not 0.
bool SongTypeShown(SongType type, const std::array<int32_t, kSongTypeCount>& counts);
