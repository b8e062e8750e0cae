#pragma once
// What the three tag readers share: the flags of the values a tag gave, the defaults for the
// values it did not give, the run of a reader's core over a window of the file's bytes, and
// the number texts the tags hold.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "formats/byte_window.h"
#include "library/tables.h"
#include "platform/file_system.h"

// Which of the five values a reader found in the file's tags.
struct FoundTags {
  bool title = false;
  bool artist = false;
  bool album = false;
  bool genre = false;
  bool track = false;
  bool AllButTrack() const { return title && artist && album && genre; }
  bool All() const { return AllButTrack() && track; }
};

inline constexpr std::u16string_view kUnknownName = u"Unknown";

// The most bytes of one tag text that are decoded: enough for a full name field in any of the
// encodings (4 bytes per character in UTF-8), so a longer text costs no more than this.
inline constexpr size_t kMaxTextBytes = 4 * kNameWidth + 4;

// Fills every value the tags did not give with its default: artist and album "Unknown", the
// title from the file name (without its extension: the last four characters are cut when the
// fourth from the end is ".", else the last five when the fifth is), genre "  None", track -1.
void ApplyTagDefaults(SongInfo& song, const FoundTags& found, std::u16string_view path);

// Whether the per-file warnings of the scan are shown (the `showWarnings` preference).
bool ShowScanWarnings();

// A reader's core: reads the tags from the bytes of the song file at device path `path` into
// `song`, marking in `found` (empty at the start) what they gave. False when the file yields no
// song, after reporting why.
using TagReaderCore = bool (*)(ByteWindow& window, std::u16string_view path, SongInfo& song,
                               FoundTags& found);

// Where the readers' callers that do not ask what the tags gave let them mark it.
FoundTags& DiscardedFoundTags();

// Runs a reader's core over the bytes and gives the values the tags did not give their
// defaults. False when the file yields no song.
bool ReadTagsWith(TagReaderCore core, ByteWindow& window, std::u16string_view path,
                  SongInfo& song, FoundTags& found);
// The same over the open file.
bool ReadTagsWith(TagReaderCore core, platform::File& file, SongInfo& song, FoundTags& found);

// The first `count` bytes of the file (fewer when it is shorter), for the reader's first look at
// it; none after a read failure, reported with `failure` and `code`.
std::optional<std::span<const uint8_t>> ViewFileStart(ByteWindow& window, size_t count,
                                                      std::u16string_view failure, int code);

// The decimal value of the leading digits after any blanks (0 when there are none); values
// beyond 9 digits are held at 999999999.
int32_t LeadingNumber(std::u16string_view text);
// True when `text` is 1 to 9 decimal digits and nothing else.
bool IsDecimalNumber(std::u16string_view text);
