#pragma once
// The Ogg Vorbis (and Opus) comment writer: puts the edited song's artist, title, album, genre and track
// into the Vorbis comment header (the stream's second packet), in UTF-8. A packet that comes
// out shorter is padded back to its old size (blanks after the title, or a "FILLER=" comment of
// blanks) and written where it is; a packet that must grow goes through a rewrite of the file
// in a temporary copy, with the header pages laid out anew and the later pages moved (and
// renumbered when the header takes a different number of pages).

#include <cstdint>
#include <string>
#include <vector>

#include "library/tables.h"
#include "platform/file_system.h"
#include "tags/tag_update.h"

// A comment header with this many comments or more is not edited.
inline constexpr uint32_t kMaxOggComments = 50;
// A shrunken packet freed of fewer bytes than this gets them as blanks after the title, of
// more as a "FILLER=" comment.
inline constexpr uint64_t kOggFillerMinimum = 12;
// The header pages (comment and setup packets) are edited in memory up to this size.
inline constexpr uint64_t kMaxOggHeaderBytes = 16u << 20;

// Writes the song's values into the open Ogg Vorbis file of `fileSize` bytes (see
// FormatTagUpdate). Every failure shows its error box, closes the file and ends with Aborted,
// the file left as it was; otherwise Continue.
FormatUpdateResult UpdateOggComments(platform::File& file, uint64_t fileSize,
                                     const SongRecord& song, bool ask, TagUpdateFlags& flags);
// The same for an Ogg Opus file: its OpusTags packet. Padding after the comment list gives
// longer comments their room and takes the bytes shorter ones free; data there is kept.
FormatUpdateResult UpdateOpusComments(platform::File& file, uint64_t fileSize,
                                      const SongRecord& song, bool ask, TagUpdateFlags& flags);

// The comment list with the song's values, as this writer edits it (without the padding): the
// FLAC writer edits its VORBIS_COMMENT block's list the same way.
std::vector<std::string> EditVorbisCommentList(const std::vector<std::string>& comments,
                                               const SongRecord& song);
