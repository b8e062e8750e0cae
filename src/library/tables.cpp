#include "library/tables.h"

#include <algorithm>
#include <charconv>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "library/genre_list.h"
#include "library/library_hooks.h"
#include "platform/clock.h"
#include "platform/code_page.h"
#include "text/messages.h"
#include "text/text_helpers.h"

Table<SongRecord> SongTable;
Table<ArtistRecord> ArtistTable;
Table<AlbumTitleRecord> AlbumTitleTable;
Table<AlbumRecord> AlbumTable;
Table<GenreRecord> GenreTable;
Table<SongListEntry> SongListTable;
Table<PlaylistIndexRecord> PlaylistIndexTable;

std::array<int32_t, kSongTypeCount> SongTypeCounts{};
int32_t& Mp3Count = SongTypeCounts[SongTypeIndex(SongType::Mp3)];
int32_t& WmaCount = SongTypeCounts[SongTypeIndex(SongType::Wma)];
int32_t& OggCount = SongTypeCounts[SongTypeIndex(SongType::Ogg)];
int32_t& FlacCount = SongTypeCounts[SongTypeIndex(SongType::Flac)];
int32_t& OpusCount = SongTypeCounts[SongTypeIndex(SongType::Opus)];
int32_t RemovedCount = 0;
bool LibraryChanged = false;

int32_t& SongTypeCounter(SongType type) { return SongTypeCounts[SongTypeIndex(type)]; }

int64_t CountedSongs() {
  int64_t sum = 0;
  for (int32_t count : SongTypeCounts) sum += count;
  return sum;
}

namespace {

constexpr size_t kPrefixLength = 30;  // the length at which NamesMatch compares prefixes
constexpr char16_t kErrorReallocating[] = u"Error Reallocating Memory!";

// ---- allocation -------------------------------------------------------------------------

std::vector<uint32_t> injectedFailures;  // allocations to let pass before each failure

bool AllocationAllowed() {
  if (injectedFailures.empty()) return true;
  if (injectedFailures.front() > 0) {
    --injectedFailures.front();
    return true;
  }
  injectedFailures.erase(injectedFailures.begin());
  return false;
}

// Replaces the table by a new zero-filled one of `capacity` records.
template <class Record>
bool ReplaceTable(Table<Record>& table, int32_t capacity, int32_t growthStep) {
  if (!AllocationAllowed() || capacity < 0) return false;
  try {
    std::vector<Record> records(static_cast<size_t>(capacity));
    table.records = std::move(records);
  } catch (const std::bad_alloc&) {
    return false;
  }
  table.count = 0;
  table.capacity = capacity;
  table.growthStep = growthStep;
  table.currentIndex = 0;
  return true;
}

template <class Record>
void ReleaseTable(Table<Record>& table) {
  table = Table<Record>{};
}

// Makes room for one more record; a full table grows by its step (existing records keep their
// indices). False, with the table's error shown and the table unchanged, when it cannot grow.
template <class Record>
bool GrowIfFull(Table<Record>& table, int code) {
  if (table.count < table.capacity) return true;
  bool grown = false;
  if (AllocationAllowed()) {
    try {
      table.records.resize(static_cast<size_t>(table.capacity + table.growthStep));
      grown = true;
    } catch (const std::bad_alloc&) {
    }
  }
  if (!grown || table.growthStep <= 0) {
    ReportError(kErrorReallocating, code);
    return false;
  }
  table.capacity += table.growthStep;
  return true;
}

// ---- name indexes -----------------------------------------------------------------------

// Bumped whenever a stored name changes or an index is emptied: a remembered lookup is valid
// only within one generation. (Appending a record never changes an earlier answer: the first
// match stays first.)
uint64_t lookupGeneration = 0;

// The last lookup of a find-or-add operation; songs arrive folder by folder, so the same artist,
// album and genre come many times in a row.
struct LastLookup {
  std::u16string name;
  int32_t artist = -1;
  int32_t result = -1;
  uint64_t generation = ~0ull;

  bool Holds(std::u16string_view given, int32_t givenArtist = -1) const {
    return generation == lookupGeneration && artist == givenArtist && name == given;
  }
  void Remember(std::u16string_view given, int32_t found, int32_t givenArtist = -1) {
    name.assign(given);
    artist = givenArtist;
    result = found;
    generation = lookupGeneration;
  }
};

LastLookup lastArtist;
LastLookup lastAlbum;
LastLookup lastGenre;

// A name upper-cased for looking it up in an index, in storage kept from lookup to lookup (valid
// until the next call).
const std::u16string& LookupKey(std::u16string_view name) {
  static std::u16string key;
  platform::UpperCase(name, key);
  return key;
}

// Finds the first record matching a name by NamesMatch without walking the table. `exact` maps
// each stored name, upper-cased, to its record; `prefixes` maps the first 30 upper-cased units
// of every stored name of 30 units or more to those records in table order.
struct NameIndex {
  std::unordered_map<std::u16string, int32_t> exact;
  std::unordered_map<std::u16string, std::vector<int32_t>> prefixes;

  void Clear() {
    exact.clear();
    prefixes.clear();
    ++lookupGeneration;
  }

  void Add(std::u16string_view name, int32_t index) {
    std::u16string key = platform::UpperCase(name);
    auto [it, inserted] = exact.try_emplace(key, index);
    if (!inserted && index < it->second) it->second = index;
    if (key.size() >= kPrefixLength) {
      std::vector<int32_t>& list = prefixes[key.substr(0, kPrefixLength)];
      list.insert(std::lower_bound(list.begin(), list.end(), index), index);
    }
  }

  void Remove(std::u16string_view name, int32_t index) {
    std::u16string key = platform::UpperCase(name);
    auto it = exact.find(key);
    if (it != exact.end() && it->second == index) exact.erase(it);
    if (key.size() >= kPrefixLength) {
      auto list = prefixes.find(key.substr(0, kPrefixLength));
      if (list == prefixes.end()) return;
      auto at = std::lower_bound(list->second.begin(), list->second.end(), index);
      if (at != list->second.end() && *at == index) list->second.erase(at);
      if (list->second.empty()) prefixes.erase(list);
    }
  }

  int32_t ExactMatch(const std::u16string& key) const {
    auto it = exact.find(key);
    return it == exact.end() ? -1 : it->second;
  }

  // The records of 30 units or more that begin with the 30-unit `key`, in table order.
  const std::vector<int32_t>* PrefixMatches(const std::u16string& key) const {
    auto it = prefixes.find(key);
    return it == prefixes.end() ? nullptr : &it->second;
  }

  // The first record whose name matches `name` by NamesMatch; -1 when none does.
  int32_t FirstMatch(std::u16string_view name) const {
    const std::u16string& key = LookupKey(name);
    if (name.size() == kPrefixLength) {
      // A 30-unit name matches every stored name that begins with it.
      const std::vector<int32_t>* list = PrefixMatches(key);
      return list ? list->front() : -1;
    }
    int32_t found = ExactMatch(key);
    if (name.size() > kPrefixLength) {
      // A longer name also matches a stored name of exactly 30 units that it begins with.
      int32_t shortOne = ExactMatch(key.substr(0, kPrefixLength));
      if (shortOne >= 0 && (found < 0 || shortOne < found)) found = shortOne;
    }
    return found;
  }
};

NameIndex artistIndex;
NameIndex titleIndex;
std::unordered_map<std::u16string, int32_t> genreIndex;  // upper-cased name -> first genre
// Album per (artist, title record); and the albums of each artist in table order.
std::unordered_map<uint64_t, int32_t> albumByArtistAndTitle;
std::vector<std::vector<int32_t>> albumsByArtist;

uint64_t AlbumKey(int32_t artist, int32_t title) {
  return (uint64_t(uint32_t(artist)) << 32) | uint32_t(title);
}

void IndexAlbum(int32_t album) {
  const AlbumRecord& record = AlbumTable[album];
  albumByArtistAndTitle.try_emplace(AlbumKey(record.ArtistIndex, record.TitleIndex), album);
  if (record.ArtistIndex < 0) return;
  size_t artist = static_cast<size_t>(record.ArtistIndex);
  if (albumsByArtist.size() <= artist) albumsByArtist.resize(artist + 1);
  albumsByArtist[artist].push_back(album);
}

void ClearAlbumIndex() {
  albumByArtistAndTitle.clear();
  albumsByArtist.clear();
  ++lookupGeneration;
}

void IndexGenre(int32_t genre) {
  genreIndex.try_emplace(platform::UpperCase(GenreTable[genre].Name), genre);
}

// Replaces a stored spelling by a longer one that matched it.
void Respell(NameIndex& index, std::u16string& stored, int32_t record, std::u16string_view name) {
  index.Remove(stored, record);
  stored = std::u16string(name);
  index.Add(stored, record);
  ++lookupGeneration;
}

// The title record of an album, or nullptr when its TitleIndex names none.
AlbumTitleRecord* TitleOfAlbum(int32_t album) {
  int32_t title = AlbumTable[album].TitleIndex;
  if (!AlbumTitleTable.Holds(title)) return nullptr;
  return &AlbumTitleTable[title];
}

int32_t AlbumOf(int32_t artist, int32_t title) {
  auto it = albumByArtistAndTitle.find(AlbumKey(artist, title));
  return it == albumByArtistAndTitle.end() ? -1 : it->second;
}

// The first album of `artist` whose title matches `title` by NamesMatch; -1 when none.
int32_t FirstMatchingAlbum(std::u16string_view title, int32_t artist) {
  const std::u16string& key = LookupKey(title);
  if (title.size() == kPrefixLength) {
    // Many titles can begin with a 30-unit title: look at whichever list is shorter.
    const std::vector<int32_t>* titles = titleIndex.PrefixMatches(key);
    if (!titles) return -1;
    std::span<const int32_t> albums = AlbumsOfArtist(artist);
    int32_t found = -1;
    if (albums.size() < titles->size()) {
      for (int32_t album : albums) {
        const AlbumTitleRecord* record = TitleOfAlbum(album);
        if (record && NamesMatch(title, record->Title)) return album;
      }
      return -1;
    }
    for (int32_t t : *titles) {
      int32_t album = AlbumOf(artist, t);
      if (album >= 0 && (found < 0 || album < found)) found = album;
    }
    return found;
  }
  int32_t found = -1;
  auto consider = [&](int32_t t) {
    if (t < 0) return;
    int32_t album = AlbumOf(artist, t);
    if (album >= 0 && (found < 0 || album < found)) found = album;
  };
  consider(titleIndex.ExactMatch(key));
  if (title.size() > kPrefixLength) consider(titleIndex.ExactMatch(key.substr(0, kPrefixLength)));
  return found;
}

// FindOrAddArtist and FindOrAddAlbumTitle: the first match, respelt when the new name is
// longer, else a new record.
template <class Record>
int32_t FindOrAddName(Table<Record>& table, NameIndex& index, std::u16string Record::*field,
                      std::u16string_view given, int growthCode) {
  std::u16string_view name = FittedView(given, kNameWidth);
  int32_t found = index.FirstMatch(name);
  if (found >= 0) {
    std::u16string& stored = table[found].*field;
    if (name.size() > stored.size()) Respell(index, stored, found, name);
    return found;
  }
  if (!GrowIfFull(table, growthCode)) return table.count;
  int32_t added = table.count++;
  table[added] = Record{};
  table[added].*field = name;
  index.Add(name, added);
  return added;
}

// Writes "%0<digits>d" of a number below 10^digits at `at`; returns the end.
char16_t* PutDigits(char16_t* at, unsigned value, int digits) {
  for (int i = digits - 1; i >= 0; --i, value /= 10) at[i] = static_cast<char16_t>(u'0' + value % 10);
  return at + digits;
}

int DigitCount(unsigned value) {
  int digits = 1;
  for (; value >= 10; value /= 10) ++digits;
  return digits;
}

// Puts `text` in a record's field: in its own storage when that is large enough (a reused
// record), else in storage of exactly the text's size.
void AssignText(std::u16string& field, std::u16string_view text) {
  if (field.capacity() >= text.size()) {
    field.assign(text);
  } else {
    field = std::u16string(text);
  }
}

// "%d" of a number, cut to a field of `width` units.
void AssignDecimal(std::u16string& out, int32_t value, size_t width) {
  char digits[12];
  char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  size_t length = std::min(static_cast<size_t>(end - digits), width - 1);
  char16_t text[12];
  std::copy(digits, digits + length, text);
  out.assign(text, length);
}

// "%02d/%02d/%04d  %02d:%02d" of month, day, year, hour and minute, into `out`.
void AssignDateText(InlineText<kDateTextWidth>& out, uint64_t fileTime) {
  platform::SystemTime time;
  if (!platform::FileTimeToSystemTime(fileTime, time)) {
    out.clear();
    return;
  }
  char16_t text[kDateTextWidth];
  char16_t* end = PutDigits(text, time.month, 2);
  *end++ = u'/';
  end = PutDigits(end, time.day, 2);
  *end++ = u'/';
  end = PutDigits(end, time.year, time.year >= 10000 ? 5 : 4);
  *end++ = u' ';
  *end++ = u' ';
  end = PutDigits(end, time.hour, 2);
  *end++ = u':';
  end = PutDigits(end, time.minute, 2);
  out.assign(std::u16string_view(text, static_cast<size_t>(end - text)));
}

}  // namespace

// ---- select -----------------------------------------------------------------------------

int32_t SelectSong(int32_t i) { return SongTable.currentIndex = i; }
int32_t SelectArtist(int32_t i) { return ArtistTable.currentIndex = i; }
int32_t SelectAlbumTitle(int32_t i) { return AlbumTitleTable.currentIndex = i; }
int32_t SelectGenre(int32_t i) { return GenreTable.currentIndex = i; }
int32_t SelectSongListEntry(int32_t i) { return SongListTable.currentIndex = i; }
int32_t SelectPlaylistEntry(int32_t i) { return PlaylistIndexTable.currentIndex = i; }

int32_t SelectAlbum(int32_t i) {
  AlbumTable.currentIndex = i;
  if (i >= 0 && i < AlbumTable.capacity) {
    int32_t title = AlbumTable[i].TitleIndex;
    if (AlbumTitleTable.Holds(title)) SelectAlbumTitle(title);
  }
  return i;
}

// ---- resets -----------------------------------------------------------------------------

bool ResetAllTables() {
  struct Step {
    bool (*make)();
    int code;
  };
  static const Step steps[] = {
      {[] { return ReplaceTable(SongTable, 0, 0); }, 1601},
      {[] { return ReplaceTable(ArtistTable, 10, 10); }, 1002},
      {[] { return ReplaceTable(AlbumTable, 15, 15); }, 1003},
      {[] { return ReplaceTable(PlaylistIndexTable, 10, 10); }, 1004},
      {[] { return ReplaceTable(SongListTable, 25, 25); }, 2004},
      {[] { return ReplaceTable(GenreTable, 159, 10); }, 3004},
      {[] { return ReplaceTable(AlbumTitleTable, 15, 15); }, 4004},
  };
  for (const Step& step : steps) {
    if (!step.make()) {
      ReportError(u"Couldn't allocate memory!", step.code);
      ReleaseTable(SongTable);
      ReleaseTable(ArtistTable);
      ReleaseTable(AlbumTable);
      ReleaseTable(PlaylistIndexTable);
      ReleaseTable(SongListTable);
      ReleaseTable(GenreTable);
      ReleaseTable(AlbumTitleTable);
      RebuildNameIndexes();
      return false;
    }
  }
  GenreTable.count = kPresetGenreCount;
  PresetGenres();
  SongTypeCounts.fill(0);
  RemovedCount = 0;
  RebuildNameIndexes();
  return true;
}

bool ResetArtistsAndAlbums() {
  if (!ReplaceTable(ArtistTable, 10, 10)) {
    ReportError(kErrorReallocating, 1018);
    return false;
  }
  artistIndex.Clear();
  if (!ReplaceTable(AlbumTable, 15, 15)) {
    ReportError(kErrorReallocating, 1019);
    return false;
  }
  ClearAlbumIndex();
  for (int32_t i = 0; i < GenreTable.count; ++i) GenreTable[i].SongCount = 0;
  return true;
}

void ResetLibraryTables() {
  ReleaseTable(SongTable);
  ReleaseTable(ArtistTable);
  ReleaseTable(AlbumTitleTable);
  ReleaseTable(AlbumTable);
  ReleaseTable(GenreTable);
  ReleaseTable(SongListTable);
  ReleaseTable(PlaylistIndexTable);
  RebuildNameIndexes();
  SongTypeCounts.fill(0);
  RemovedCount = 0;
  LibraryChanged = false;
  ClearAllocationFailures();
}

bool ResetSongList() {
  RunLibraryHook(&LibraryHooks::resetSongListRows);
  if (!ReplaceTable(SongListTable, 25, 25)) {
    ReportError(kErrorReallocating, 1018);
    return false;
  }
  return true;
}

namespace {

// Empties a song record but keeps its texts' storage for the next song put there.
void ClearKeepingStorage(SongRecord& song) {
  for (std::u16string* text : {&song.Title, &song.Path, &song.SortOrderText, &song.TrackText}) {
    text->clear();
  }
  song.FileType.clear();
  song.SizeText.clear();
  song.DateText.clear();
  song.ArtistIndex = song.AlbumIndex = 0;
  song.FileSize = 0;
  song.FileTime = 0;
  song.SortOrder = song.GenreIndex = song.TrackNumber = 0;
  song.TreeItem = 0;
  song.Removed = 0;
}

// A table no larger than the old one is made from the old records, emptied in place: the
// library read again after a rebuild or a load then needs no storage released and allocated
// anew for each song.
bool ReuseSongTable(int32_t capacity) {
  if (!AllocationAllowed()) return false;
  SongTable.records.resize(static_cast<size_t>(capacity));
  SongTable.records.shrink_to_fit();
  for (SongRecord& song : SongTable.records) ClearKeepingStorage(song);
  SongTable.count = 0;
  SongTable.capacity = capacity;
  SongTable.growthStep = 0;
  SongTable.currentIndex = 0;
  return true;
}

}  // namespace

bool AllocateSongTable(int32_t capacity) {
  bool fitsOldTable = capacity >= 0 && static_cast<size_t>(capacity) <= SongTable.records.size();
  if (fitsOldTable ? ReuseSongTable(capacity) : ReplaceTable(SongTable, capacity, 0)) return true;
  ReleaseTable(SongTable);
  return false;
}

void ReorderSongTable(std::span<const int32_t> order) {
  // Each cycle of the permutation is followed from its first place: the record there is held
  // aside while every other record of the cycle moves into the place that wants it.
  std::vector<bool> placed(order.size());
  for (size_t start = 0; start < order.size(); ++start) {
    if (placed[start]) continue;
    SongRecord held = std::move(SongTable.records[start]);
    size_t place = start;
    for (;;) {
      placed[place] = true;
      const size_t from = static_cast<size_t>(order[place]);
      if (from == start || from >= order.size() || placed[from]) break;
      SongTable.records[place] = std::move(SongTable.records[from]);
      place = from;
    }
    SongTable.records[place] = std::move(held);
  }
}

bool GrowTableIfFull(Table<SongListEntry>& table, int code) { return GrowIfFull(table, code); }
bool GrowTableIfFull(Table<PlaylistIndexRecord>& table, int code) {
  return GrowIfFull(table, code);
}

void InjectAllocationFailure(uint32_t skip) { injectedFailures.push_back(skip); }
void ClearAllocationFailures() { injectedFailures.clear(); }

// ---- find-or-add ------------------------------------------------------------------------

bool NamesMatch(std::u16string_view newName, std::u16string_view storedName) {
  std::u16string k = platform::UpperCase(newName);
  std::u16string s = platform::UpperCase(storedName);
  if (newName.size() == kPrefixLength && s.size() > kPrefixLength) s.resize(kPrefixLength);
  if (storedName.size() == kPrefixLength && k.size() > kPrefixLength) k.resize(kPrefixLength);
  return k == s;
}

int32_t FindOrAddArtist(std::u16string_view name) {
  if (lastArtist.Holds(name)) return lastArtist.result;
  int32_t found = FindOrAddName(ArtistTable, artistIndex, &ArtistRecord::Name, name, 1057);
  if (found < ArtistTable.count) lastArtist.Remember(name, found);
  return found;
}

int32_t FindOrAddAlbumTitle(std::u16string_view title) {
  return FindOrAddName(AlbumTitleTable, titleIndex, &AlbumTitleRecord::Title, title, 2058);
}

namespace {

// FindOrAddAlbum without the remembered last lookup.
int32_t FindOrAddAlbumOnce(std::u16string_view given, int32_t artist) {
  std::u16string_view title = FittedView(given, kNameWidth);
  int32_t found = FirstMatchingAlbum(title, artist);
  if (found >= 0) {
    AlbumTitleRecord* record = TitleOfAlbum(found);
    if (record && title.size() > record->Title.size()) {
      Respell(titleIndex, record->Title, AlbumTable[found].TitleIndex, title);
    }
    return found;
  }
  if (!GrowIfFull(AlbumTable, 1058)) return AlbumTable.count;
  int32_t titleRecord = FindOrAddAlbumTitle(title);
  if (titleRecord >= AlbumTitleTable.count) return AlbumTable.count;
  int32_t added = AlbumTable.count++;
  AlbumTable[added] = AlbumRecord{titleRecord, artist, 0};
  IndexAlbum(added);
  return added;
}

}  // namespace

int32_t FindOrAddAlbum(std::u16string_view given, int32_t artist) {
  if (lastAlbum.Holds(given, artist)) return lastAlbum.result;
  int32_t found = FindOrAddAlbumOnce(given, artist);
  if (found < AlbumTable.count) lastAlbum.Remember(given, found, artist);
  return found;
}

std::vector<std::u16string>* GenreLookupLog = nullptr;

int32_t FindOrAddGenre(std::u16string_view given) {
  if (GenreLookupLog != nullptr) GenreLookupLog->emplace_back(given);
  if (lastGenre.Holds(given)) return lastGenre.result;
  std::u16string_view name = FittedView(given, kGenreNameWidth);
  auto it = genreIndex.find(LookupKey(name));
  if (it != genreIndex.end()) {
    lastGenre.Remember(given, it->second);
    return it->second;
  }
  if (!GrowIfFull(GenreTable, 2057)) return GenreTable.count;
  int32_t added = GenreTable.count++;
  GenreTable[added] = GenreRecord{std::u16string(name), 0};
  IndexGenre(added);
  return added;
}

std::span<const int32_t> AlbumsOfArtist(int32_t artist) {
  if (artist < 0 || static_cast<size_t>(artist) >= albumsByArtist.size()) return {};
  return albumsByArtist[static_cast<size_t>(artist)];
}

void RebuildNameIndexes() {
  artistIndex.Clear();
  for (int32_t i = 0; i < ArtistTable.count; ++i) artistIndex.Add(ArtistTable[i].Name, i);
  titleIndex.Clear();
  for (int32_t i = 0; i < AlbumTitleTable.count; ++i) {
    titleIndex.Add(AlbumTitleTable[i].Title, i);
  }
  ClearAlbumIndex();
  for (int32_t i = 0; i < AlbumTable.count; ++i) IndexAlbum(i);
  genreIndex.clear();
  for (int32_t i = 0; i < GenreTable.count; ++i) IndexGenre(i);
  ++lookupGeneration;
}

// ---- songs ------------------------------------------------------------------------------

void TrimTrailingBlanks(std::u16string& text) {
  size_t end = text.find_last_not_of(u' ');
  text.resize(end == std::u16string::npos ? 0 : end + 1);
}

std::u16string FormatSizeText(uint32_t size) {
  if (size == 0) return u"NA";
  // "%d.%02dMB"; the divisor 10485 (not 10486) makes the last 75 bytes of a megabyte show
  // as ".100".
  unsigned fraction = (size & 0xFFFFF) / 10485;
  unsigned whole = size >> 20;
  char16_t text[kSizeTextWidth];
  char16_t* end = PutDigits(text, whole, DigitCount(whole));
  *end++ = u'.';
  end = PutDigits(end, fraction, fraction >= 100 ? 3 : 2);
  *end++ = u'M';
  *end++ = u'B';
  return std::u16string(text, static_cast<size_t>(end - text));
}

bool AddSong(SongInfo& info) {
  if (SongTable.count >= SongTable.capacity) return false;
  TrimTrailingBlanks(info.artist);
  TrimTrailingBlanks(info.album);
  int32_t artist = FindOrAddArtist(info.artist);
  if (artist >= ArtistTable.count) return false;
  int32_t album = FindOrAddAlbum(info.album, artist);
  if (album >= AlbumTable.count) return false;

  int32_t i = SongTable.count++;
  SelectSong(i);
  SongRecord& song = SongTable[i];
  song.ArtistIndex = artist;
  // A genre that could not be added (its index names no record) counts as none.
  bool genreKnown = GenreTable.Holds(info.genreIndex);
  song.GenreIndex = genreKnown ? info.genreIndex : kNoGenre;
  song.AlbumIndex = album;
  AssignText(song.Path, FittedView(info.path, kPathWidth));
  AssignText(song.Title, FittedView(info.title, kNameWidth));
  song.FileType = info.fileType;
  song.FileSize = info.fileSize;
  song.SortOrder = info.sortOrder;
  if (song.GenreIndex < GenreTable.count) GenreTable[song.GenreIndex].SongCount += 1;
  AssignDecimal(song.SortOrderText, info.sortOrder, kSortOrderTextWidth);
  song.SizeText = FormatSizeText(info.fileSize);
  song.TrackNumber = info.trackNumber;
  if (info.trackNumber == -1) {
    song.TrackText = u"na";
  } else {
    AssignDecimal(song.TrackText, info.trackNumber, kTrackTextWidth);
  }
  song.TreeItem = 0;
  song.Removed = 0;
  // Kept to whole milliseconds, as a round trip through calendar fields leaves it.
  song.FileTime = info.fileTime - info.fileTime % 10000;
  AssignDateText(song.DateText, song.FileTime);
  return true;
}
