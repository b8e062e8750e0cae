#pragma once
// The tag cache: what the tag readers took from each song file in the last rebuild, kept in a
// host file (platform::TagCacheFile) and keyed by the file's device path and host status (size,
// modification and status-change times in nanoseconds, inode and device). A rebuild takes an
// unchanged file's values from it without opening the file, and the library it builds is the
// one a full read builds: the cache holds the genre names the reader asked the genre table for,
// and asks them again in the same order.
//
// The cache is read as the reading pass walks (its entries are in walk order) and the new one
// is written beside it as the pass goes, so neither costs memory that grows with the library.
// A pass that takes every entry in order and adds none leaves the file as it is.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "library/tables.h"
#include "platform/file_system.h"
#include "scan/song_intake.h"

// Starts the reading pass's use of the cache: the old cache, when it is whole and of this
// version and device, is opened for reading, and the new one begun. Nothing when no cache file
// is set.
void BeginTagCacheRebuild();
// Puts the new cache in the old one's place when the pass `completed`, else drops it.
void EndTagCacheRebuild(bool completed);

// One song file of the reading pass, before it is opened.
struct TagCacheLookup {
  bool statusKnown = false;
  platform::HostFileStatus status;  // taken before the file is read
};
// Fills artist, album, title, genre, track, file size and time of `song` from the cache when it
// holds the file at `path` unchanged; true then. Otherwise `song` is left as it was and
// `lookup` tells what to record.
// `statusTaken`: `lookup` holds the file's status already, taken ahead by the I/O pool.
bool TakeFromTagCache(std::u16string_view path, const FoundFile& where, SongInfo& song,
                      TagCacheLookup& lookup, bool statusTaken = false);
// Whether the reading pass takes each file's status for the cache (a cache file is in use).
bool TagCacheTakesStatus();
// Whether the old cache still holds songs the walk has not passed: a file met now may be taken
// from it without being opened.
bool TagCacheMayHoldMore();
// Enters a song read from its file in the new cache: `genreLookups` are the names the reader
// asked the genre table for. A file that changed just before it was looked at is not entered
// (a change in the same clock tick would not show in its times).
void RecordInTagCache(std::u16string_view path, const TagCacheLookup& lookup,
                      const SongInfo& song, std::span<const std::u16string> genreLookups);

// For the tag writers: the file at `path` was rewritten, so what the cache holds of it is not
// taken again, in this run or the next.
void ForgetTagCacheEntry(std::u16string_view path);

// How the last reading pass used the cache (for tests and benchmarks).
struct TagCacheCounts {
  int64_t taken = 0;
  int64_t recorded = 0;
};
TagCacheCounts LastTagCacheCounts();

// Back to no cache in use (the program's reset).
void ResetTagCache();
