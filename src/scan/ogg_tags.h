#pragma once
// The Ogg Vorbis and Opus comment readers: artist, album, title, genre and track from the
// stream's comment header (Vorbis's, or Opus's "OpusTags"), read across as many Ogg pages as
// it spans; and the walk over a Vorbis comment list that the FLAC reader shares.

#include <string_view>

#include "formats/byte_window.h"
#include "library/tables.h"
#include "platform/file_system.h"
#include "scan/tag_reader.h"

// Fills `song` from the open file and marks in `found` what the comments gave; the
// rest gets the defaults. False when the file yields no song: a read failure (reported with
// its code) or no comment header of the stream's kind (silently).
bool ReadOggTags(platform::File& file, SongInfo& song, FoundTags& found = DiscardedFoundTags());
bool ReadOpusTags(platform::File& file, SongInfo& song, FoundTags& found = DiscardedFoundTags());
// The same over bytes, through ReadTagsWith: the readers' cores, which leave the defaults to
// it. `path` is the file's device path.
bool ReadOggTagCore(ByteWindow& window, std::u16string_view path, SongInfo& song,
                    FoundTags& found);
bool ReadOpusTagCore(ByteWindow& window, std::u16string_view path, SongInfo& song,
                     FoundTags& found);

// Reads a Vorbis comment list (vendor string, count, "KEY=value" comments) from the stream
// (an OggPacketReader or a ByteWindowStream) into `song`, as far as the stream goes. False on
// a read failure.
template <class Stream>
bool ReadVorbisCommentList(Stream& stream, SongInfo& song, FoundTags& found);
