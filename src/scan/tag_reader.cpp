/*
 * Runs a tag reader's core over a file's bytes, then completes the song with defaults.
 * ReadTagsWith clears the flags, calls the core, and lets ApplyTagDefaults go by the flags alone,
 * so a core must mark each value it stores or the default overwrites it. When the core fails, no
 * defaults are applied.
 */
#include "scan/tag_reader.h"

#include <algorithm>

#include "preferences/preferences.h"
#include "text/device_paths.h"
#include "text/messages.h"
#include "text/text_helpers.h"

namespace {

// The file name without its extension: three letters (".mp3") or four (".flac", ".opus").
std::u16string_view DefaultTitleView(std::u16string_view path) {
  std::u16string_view name = PathFileName(path);
  // "song.flac" has no dot fourth from the end but one fifth from it, so five characters go and
  // "song" stays.
  for (const size_t cut : {4, 5}) {
    if (name.size() >= cut && name[name.size() - cut] == u'.') {
      name.remove_suffix(cut);
      break;
    }
  }
  return name;
}

}  // namespace

void ApplyTagDefaults(SongInfo& song, const FoundTags& found, std::u16string_view path) {
  if (!found.artist) song.artist = kUnknownName;
  if (!found.album) song.album = kUnknownName;
  if (!found.title) AssignFitted(song.title, DefaultTitleView(path), kNameWidth);
  if (!found.genre) song.genreIndex = kNoGenre;
  if (!found.track) song.trackNumber = -1;
}

bool ShowScanWarnings() { return Preferences.showWarnings; }

FoundTags& DiscardedFoundTags() {
  thread_local FoundTags discarded;
  return discarded;
}

bool ReadTagsWith(TagReaderCore core, ByteWindow& window, std::u16string_view path,
                  SongInfo& song, FoundTags& found) {
  // Callers may pass the same flags again, as DiscardedFoundTags does; a flag left set would
  // suppress a default.
  found = {};
  if (!core(window, path, song, found)) return false;
  ApplyTagDefaults(song, found, path);
  return true;
}

bool ReadTagsWith(TagReaderCore core, platform::File& file, SongInfo& song, FoundTags& found) {
  ByteWindow window(file);
  return ReadTagsWith(core, window, file.DevicePath(), song, found);
}

std::optional<std::span<const uint8_t>> ViewFileStart(ByteWindow& window, size_t count,
                                                      std::u16string_view failure, int code) {
  std::span<const uint8_t> bytes;
  if (window.View(0, count, bytes)) return bytes;
  ReportError(failure, code);
  return std::nullopt;
}

int32_t LeadingNumber(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  int32_t value = 0;
  for (size_t digits = 0; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    // Returning at the tenth digit, before multiplying, keeps the value inside int32_t. "7/12"
    // stops at the slash and gives 7.
    if (++digits > 9) return 999999999;
    value = value * 10 + (text[i] - u'0');
  }
  return value;
}

bool IsDecimalNumber(std::u16string_view text) {
  // The empty check is needed because all_of is true for an empty range.
  return !text.empty() && text.size() <= 9 &&
         std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}
