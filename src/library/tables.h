#pragma once
// The seven in-memory library tables, their records, select, find-or-add and reset operations.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/song_types.h"
#include "library/inline_text.h"
#include "platform/ui/ui_types.h"  // TreeItemHandle

// Field widths in UTF-16 units, terminator included.
inline constexpr size_t kNameWidth = 128;
inline constexpr size_t kFileTypeWidth = 5;  // "FLAC", "OPUS"
inline constexpr size_t kPathWidth = 512;
inline constexpr size_t kGenreNameWidth = 26;
inline constexpr size_t kSizeTextWidth = 11;
inline constexpr size_t kSortOrderTextWidth = 4;
inline constexpr size_t kDateTextWidth = 24;
inline constexpr size_t kTrackTextWidth = 4;
inline constexpr size_t kPositionTextWidth = 8;

inline constexpr int32_t kPresetGenreCount = 149;
inline constexpr int32_t kNoGenre = 148;  // "  None"

// The members are ordered largest first so that the record holds no padding; the short texts
// the program makes itself are kept inside the record.
struct SongRecord {
  std::u16string Title;
  std::u16string Path;
  std::u16string SortOrderText;
  std::u16string TrackText;
  uint64_t FileTime = 0;
  TreeItemHandle TreeItem = 0;
  int32_t ArtistIndex = 0;
  int32_t AlbumIndex = 0;
  uint32_t FileSize = 0;
  int32_t SortOrder = 0;
  int32_t GenreIndex = 0;
  int32_t TrackNumber = 0;
  InlineText<kDateTextWidth> DateText;
  InlineText<kSizeTextWidth> SizeText;
  InlineText<kFileTypeWidth> FileType;
  uint8_t Removed = 0;
};

struct ArtistRecord {
  std::u16string Name;
  TreeItemHandle TreeItem = 0;
};

struct AlbumTitleRecord {
  std::u16string Title;
  TreeItemHandle TreeItem = 0;
};

struct AlbumRecord {
  int32_t TitleIndex = 0;
  int32_t ArtistIndex = 0;
  TreeItemHandle TreeItem = 0;
};

struct GenreRecord {
  std::u16string Name;
  int32_t SongCount = 0;
};

struct SongListEntry {
  int32_t SongIndex = 0;
  int32_t Position = 0;
  std::u16string PositionText;
};

struct PlaylistIndexRecord {
  std::u16string Name;
  std::u16string Path;
  uint8_t Removed = 0;
};

// One table: `records` holds `capacity` records, of which the first `count` are in use.
// The current record is `records[currentIndex]` (set by the select operations).
template <class Record>
struct Table {
  std::vector<Record> records;
  int32_t count = 0;
  int32_t capacity = 0;
  int32_t growthStep = 0;
  int32_t currentIndex = 0;
  Record& Current() { return records[static_cast<size_t>(currentIndex)]; }
  // True when `index` names one of the table's records (0 to count - 1).
  bool Holds(int64_t index) const { return index >= 0 && index < count; }
  Record& operator[](int32_t i) { return records[static_cast<size_t>(i)]; }
  const Record& operator[](int32_t i) const { return records[static_cast<size_t>(i)]; }
};

extern Table<SongRecord> SongTable;
extern Table<ArtistRecord> ArtistTable;
extern Table<AlbumTitleRecord> AlbumTitleTable;
extern Table<AlbumRecord> AlbumTable;
extern Table<GenreRecord> GenreTable;
extern Table<SongListEntry> SongListTable;
extern Table<PlaylistIndexRecord> PlaylistIndexTable;

// Live songs per song type, indexed by the row of kSongTypes; Mp3Count, WmaCount, OggCount,
// FlacCount and OpusCount name its elements.
extern std::array<int32_t, kSongTypeCount> SongTypeCounts;
extern int32_t& Mp3Count;
extern int32_t& WmaCount;
extern int32_t& OggCount;
extern int32_t& FlacCount;
extern int32_t& OpusCount;
int32_t& SongTypeCounter(SongType type);
// The sum of the per-type counters: the live songs when the counters add up.
int64_t CountedSongs();
extern int32_t RemovedCount;
extern bool LibraryChanged;

// The scratch record that the database reader and the scan fill for AddSong.
struct SongInfo {
  std::u16string artist;
  std::u16string album;
  std::u16string title;
  std::u16string fileType;
  std::u16string path;
  int32_t genreIndex = kNoGenre;
  uint32_t fileSize = 0;
  uint64_t fileTime = 0;
  int32_t sortOrder = 1;
  int32_t trackNumber = -1;
};

int32_t SelectSong(int32_t i);
int32_t SelectArtist(int32_t i);
int32_t SelectAlbumTitle(int32_t i);
int32_t SelectAlbum(int32_t i);  // also selects its title record
int32_t SelectGenre(int32_t i);
int32_t SelectSongListEntry(int32_t i);
int32_t SelectPlaylistEntry(int32_t i);

// False when an allocation failed (the error was shown). After a failed ResetAllTables every
// table is empty and the caller ends the program.
bool ResetAllTables();
bool ResetArtistsAndAlbums();
// Empties SongListTable (25 records). The Song List's own reset (its name, its list view) is
// run first (LibraryHooks::resetSongListRows).
bool ResetSongList();
// Replaces SongTable by a zero-filled table of exactly `capacity` records (count 0). False, with
// no message and an empty table, when it cannot be allocated: the caller reports its own code.
bool AllocateSongTable(int32_t capacity);
// Moves SongTable's first order.size() records into the order given: the record at
// `order[place]` goes to `place` (`order` names each of those records once). Done in place, one
// record held aside at a time, so a sort of the table needs no second table.
void ReorderSongTable(std::span<const int32_t> order);

// Equal without regard to case, except that a name of exactly 30 units matches every name that
// begins with it.
bool NamesMatch(std::u16string_view newName, std::u16string_view storedName);
// The first record matching the name (respelt when the new name is longer), else a new one.
// Texts longer than the field are cut first. A result equal to the table's count names no
// record: the table could not grow and its error was shown.
int32_t FindOrAddArtist(std::u16string_view name);
int32_t FindOrAddAlbumTitle(std::u16string_view title);
int32_t FindOrAddAlbum(std::u16string_view title, int32_t artistIndex);
int32_t FindOrAddGenre(std::u16string_view name);
// While set, FindOrAddGenre appends to it every name it is asked for, in order: what a tag
// reader asked of the genre table, which the tag cache asks again for a cached song.
extern std::vector<std::u16string>* GenreLookupLog;

// The albums of one artist, in AlbumTable order.
std::span<const int32_t> AlbumsOfArtist(int32_t artistIndex);
// The find-or-add operations keep indexes of the names; code that changes a Name or Title
// other than through them calls this afterwards.
void RebuildNameIndexes();

void TrimTrailingBlanks(std::u16string& text);
std::u16string FormatSizeText(uint32_t size);
// Appends the song to SongTable, which the caller has sized for it. False (nothing appended)
// when the table is full or the song's artist or album could not be added.
bool AddSong(SongInfo& info);

// Makes room for one more record in a full table by its growth step; false (with "Error
// Reallocating Memory!" and `code` shown, the table unchanged) when it could not grow. Used by
// the Song List and the playlist index before they append.
bool GrowTableIfFull(Table<SongListEntry>& table, int code);
bool GrowTableIfFull(Table<PlaylistIndexRecord>& table, int code);

// Test hook: make the `skip`+1-th table allocation from now fail (a reset's table, a growth or
// AllocateSongTable each count as one allocation).
void InjectAllocationFailure(uint32_t skip = 0);
void ClearAllocationFailures();

// Back to a run's start: every table released, the counters at 0, LibraryChanged off, no Song
// List reset hook and no injected allocation failure.
void ResetLibraryTables();
