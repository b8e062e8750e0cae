#include "scan/tag_cache.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <type_traits>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/device_config.h"
#include "text/text_helpers.h"

// The file: a header line naming the format and its version, the device root's host path,
// then one record per song in walk order. A record is its length, its bytes and a checksum of
// them. Its path is stored as the units it shares with the record before and the rest; then
// the host status, the track, the genre and the genre names the reader asked for, and the
// artist, album and title. Counts are LEB128 varints, the status and the other numbers fixed
// little-endian words, texts a count of UTF-16 units and the units, little-endian.

namespace {

// Raised whenever what the readers take from a file changes, so an older cache is not taken.
constexpr std::string_view kFormat = "Marrowtune tag cache 3\n";
constexpr size_t kLargestRecord = 64 * 1024;
constexpr size_t kBlock = 64 * 1024;
constexpr size_t kMostGenreLookups = 64;
// A file changed less than this before it was looked at may change again within the same
// tick of the host's file clock without its times showing it.
constexpr int64_t kSettleNanoseconds = 50'000'000;

constexpr bool kLittleEndianHost = std::endian::native == std::endian::little;

template <typename T>
T ByteSwapped(T value) {
  T swapped = 0;
  for (size_t i = 0; i < sizeof(T); ++i) {
    swapped = static_cast<T>((swapped << 8) | ((value >> (8 * i)) & 0xFF));
  }
  return swapped;
}

template <typename T>
T LoadLittle(const char* at) {
  std::make_unsigned_t<T> value;
  std::memcpy(&value, at, sizeof value);
  if constexpr (!kLittleEndianHost) value = ByteSwapped(value);
  return static_cast<T>(value);
}

template <typename T>
void PutLittle(std::string& out, T value) {
  auto bits = static_cast<std::make_unsigned_t<T>>(value);
  if constexpr (!kLittleEndianHost) bits = ByteSwapped(bits);
  out.append(reinterpret_cast<const char*>(&bits), sizeof bits);
}

// A 32-bit checksum of a record, taken eight bytes at a time (each step a bijection of the
// state, so any one changed word changes the result).
uint32_t Checksum(std::string_view bytes) {
  uint64_t hash = 0x9E3779B97F4A7C15ull ^ bytes.size();
  auto mix = [&hash](uint64_t word) {
    hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 29;
  };
  size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) mix(LoadLittle<uint64_t>(bytes.data() + i));
  if (i < bytes.size()) {
    char tail[8] = {};
    std::memcpy(tail, bytes.data() + i, bytes.size() - i);
    mix(LoadLittle<uint64_t>(tail));
  }
  return static_cast<uint32_t>(hash ^ (hash >> 32));
}

// What several records' checksums add up to, in order.
uint64_t Chained(uint64_t chain, uint32_t checksum) {
  return (chain ^ checksum) * 0x100000001B3ull + 1;
}

// ---- writing ----------------------------------------------------------------------------

void PutNumber(std::string& out, uint64_t value) {
  do {
    uint8_t byte = value & 0x7F;
    value >>= 7;
    if (value != 0) byte |= 0x80;
    out.push_back(static_cast<char>(byte));
  } while (value != 0);
}

void PutUnits(std::string& out, std::u16string_view text) {
  PutNumber(out, text.size());
  const size_t at = out.size();
  out.resize(at + 2 * text.size());
  if constexpr (kLittleEndianHost) {
    std::memcpy(out.data() + at, text.data(), 2 * text.size());
  } else {
    for (size_t i = 0; i < text.size(); ++i) {
      out[at + 2 * i] = static_cast<char>(text[i] & 0xFF);
      out[at + 2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
  }
}

// ---- reading ----------------------------------------------------------------------------

struct Cursor {
  const char* at;
  const char* end;
  bool ok = true;

  size_t Left() const { return static_cast<size_t>(end - at); }

  uint64_t Number() {
    if (at < end && (static_cast<uint8_t>(*at) & 0x80) == 0) return static_cast<uint8_t>(*at++);
    uint64_t value = 0;
    for (int shift = 0; shift < 64 && at < end; shift += 7) {
      const auto byte = static_cast<uint8_t>(*at++);
      value |= static_cast<uint64_t>(byte & 0x7F) << shift;
      if ((byte & 0x80) == 0) return value;
    }
    ok = false;
    return 0;
  }
  template <typename T>
  T Fixed() {
    if (Left() < sizeof(T)) {
      ok = false;
      return 0;
    }
    const T value = LoadLittle<T>(at);
    at += sizeof(T);
    return value;
  }
  // The count of a text of at most `most` units whose units follow whole.
  size_t Count(size_t most) {
    const uint64_t count = Number();
    if (!ok || count > most || count * 2 > Left()) {
      ok = false;
      return 0;
    }
    return count;
  }
  void SkipUnits(size_t most) { at += 2 * Count(most); }
  // A text already found whole.
  void Units(std::u16string& out) {
    out.clear();
    AppendUnits(out, Number());
  }
  // The `count` units at the cursor, after what `out` holds.
  void AppendUnits(std::u16string& out, size_t count) {
    const size_t old = out.size();
    out.resize(old + count);
    if constexpr (kLittleEndianHost) {
      std::memcpy(out.data() + old, at, 2 * count);
    } else {
      for (size_t i = 0; i < count; ++i) out[old + i] = LoadLittle<uint16_t>(at + 2 * i);
    }
    at += 2 * count;
  }
};

// Reads a cache file's records one by one through a buffer of bounded size.
class RecordStream {
 public:
  enum class Step { Record, End, Damaged };

  // Opens `file` and takes its header, which must be `header`.
  bool Open(const std::filesystem::path& file, std::string_view header) {
    if (!file_.Open(file)) return false;
    buffer_.resize(kBlock + kLargestRecord + 16);
    if (!Fill(header.size()) || std::string_view(buffer_.data(), header.size()) != header) {
      return false;
    }
    begin_ = header.size();
    return true;
  }

  // The next record: `record` its bytes, `frame` them with their length and checksum, valid
  // until the next call.
  Step Next() {
    if (!Fill(1)) return unreadable_ ? Step::Damaged : Step::End;
    Fill(10);
    Cursor in{buffer_.data() + begin_, buffer_.data() + end_};
    const uint64_t length = in.Number();
    if (!in.ok || length == 0 || length > kLargestRecord) return Step::Damaged;
    const auto headerSize = static_cast<size_t>(in.at - (buffer_.data() + begin_));
    const size_t frameSize = headerSize + length + 4;
    if (!Fill(frameSize)) return Step::Damaged;
    const char* start = buffer_.data() + begin_;
    record = std::string_view(start + headerSize, length);
    frame = std::string_view(start, frameSize);
    checksum = Checksum(record);
    if (LoadLittle<uint32_t>(start + headerSize + length) != checksum) return Step::Damaged;
    begin_ += frameSize;
    return Step::Record;
  }

  std::string_view record, frame;
  uint32_t checksum = 0;

 private:
  // At least `count` bytes from begin_ in the buffer, unless the file ends first.
  bool Fill(size_t count) {
    if (end_ - begin_ >= count) return true;
    if (begin_ != 0) {
      std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
    }
    while (end_ < count) {
      size_t got = 0;
      if (!file_.Read(buffer_.data() + end_, buffer_.size() - end_, got)) unreadable_ = true;
      if (got == 0) return false;
      end_ += got;
    }
    return true;
  }

  platform::HostFileReader file_;
  std::vector<char> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
  bool unreadable_ = false;  // a read failed: what follows is not known to be the end
};

// The old cache, read forward as the walk goes. Of the current record only its path and
// status are decoded until it is taken.
struct OldCache {
  RecordStream stream;
  bool open = false;  // false once it ended or proved damaged
  bool haveSong = false;
  bool found = false;  // the current record is the one of a path the walk met
  bool endedWhole = false;  // it ended after a whole record
  int64_t index = -1;       // of the current record
  std::u16string path;
  platform::HostFileStatus status;
  const char* rest = nullptr;  // the current record after its status
  const char* end = nullptr;

  // The next song; false at the end or at damage, after which nothing more is taken.
  bool Next() {
    haveSong = found = false;
    if (!open) return false;
    const RecordStream::Step step = stream.Next();
    if (step != RecordStream::Step::Record || !Decode(stream.record)) {
      open = false;
      endedWhole = step == RecordStream::Step::End;
      return false;
    }
    ++index;
    haveSong = true;
    return true;
  }

  // The path and status, and whether the rest of the record is whole.
  bool Decode(std::string_view record) {
    Cursor in{record.data(), record.data() + record.size()};
    const uint64_t shared = in.Number();
    if (!in.ok || shared > path.size()) return false;
    const size_t count = in.Count(kPathWidth);
    if (!in.ok) return false;
    path.resize(shared);
    in.AppendUnits(path, count);
    status.size = in.Fixed<uint64_t>();
    status.modified = in.Fixed<int64_t>();
    status.changed = in.Fixed<int64_t>();
    status.inode = in.Fixed<uint64_t>();
    status.device = in.Fixed<uint64_t>();
    status.lastWriteTime = in.Fixed<uint64_t>();
    rest = in.at;
    end = in.end;
    in.Fixed<int32_t>();  // track
    const int32_t genre = in.Fixed<int32_t>();
    const size_t lookups = in.Number();
    if (!in.ok || lookups > kMostGenreLookups) return false;
    for (size_t i = 0; i < lookups; ++i) in.SkipUnits(kGenreNameWidth);
    if (genre >= kPresetGenreCount || (genre < 0 && -1 - int64_t{genre} >= int64_t(lookups))) {
      return false;
    }
    for (int i = 0; i < 3; ++i) in.SkipUnits(kNameWidth);
    return in.ok && in.at == in.end;
  }
};

// The new cache. While it would begin with the old one's records unchanged it is not written
// at all: `prefixCount` counts those records (and `prefixChain` sums their checksums). Only
// when it parts from the old one is it begun, those records copied from the old file.
struct NewCache {
  bool active = false;  // a cache file is set for this pass
  bool begun = false;
  bool failed = false;
  platform::HostFileRewrite file;
  std::string header;
  std::string pending;  // written out whenever it reaches a block
  std::string record;   // one record being made
  std::u16string lastPath;
  // The old record whose path the last entry has (so the old record after it can be copied
  // as it is); -1 before the first entry, -2 after an entry of a path the old cache lacks.
  int64_t lastOld = -1;
  int64_t prefixCount = 0;
  uint64_t prefixChain = 0;
  int64_t now = 0;  // the host's time when last asked

  void Flush() {
    if (!pending.empty() && !failed && !file.Write(pending)) failed = true;
    pending.clear();
  }
  void Append(std::string_view bytes) {
    pending += bytes;
    if (pending.size() >= kBlock) Flush();
  }
};

// The genre names a taken record asks the genre table for, kept between records.
std::array<std::u16string, kMostGenreLookups> genreNames;

OldCache oldCache;
NewCache newCache;
std::unordered_set<std::u16string> forgotten;
TagCacheCounts counts;

std::string Header() {
  std::string header(kFormat);
  PutUnits(header, platform::NarrowToWide(platform::DeviceRoot().string()));
  return header;
}

void OpenOldCache(const std::filesystem::path& file) {
  oldCache = OldCache{};
  if (!oldCache.stream.Open(file, newCache.header)) {
    oldCache = OldCache{};
    return;
  }
  oldCache.open = true;
  oldCache.Next();
}

// Copies the old cache's first `prefixCount` records into the new one, from the file read
// anew; they must be the records the pass took (their checksums add up the same).
bool CopyPrefix() {
  RecordStream old;
  if (!old.Open(platform::TagCacheFile(), newCache.header)) return false;
  uint64_t chain = 0;
  for (int64_t i = 0; i < newCache.prefixCount; ++i) {
    if (old.Next() != RecordStream::Step::Record) return false;
    chain = Chained(chain, old.checksum);
    newCache.Append(old.frame);
  }
  return chain == newCache.prefixChain;
}

// Begins writing the new cache, when it parts from the old one.
void BeginNewCache() {
  if (newCache.begun) return;
  newCache.begun = true;
  const std::filesystem::path& file = platform::TagCacheFile();
  platform::MakeTagCacheFolder();
  if (!newCache.file.Begin(file)) {
    newCache.failed = true;
    return;
  }
  newCache.pending = newCache.header;
  if (newCache.prefixCount > 0 && !CopyPrefix()) newCache.failed = true;
}

// The order of the walk: name by name, each compared as the listings sort them (without
// regard to case, then exactly).
bool BeforeInWalk(std::u16string_view a, std::u16string_view b) {
  while (!a.empty() && !b.empty()) {
    const size_t endA = std::min(a.find(u'\\'), a.size());
    const size_t endB = std::min(b.find(u'\\'), b.size());
    const std::u16string_view nameA = a.substr(0, endA), nameB = b.substr(0, endB);
    if (nameA != nameB) {
      const std::u16string upperA = platform::UpperCase(nameA), upperB = platform::UpperCase(nameB);
      if (upperA != upperB) return upperA < upperB;
      return nameA < nameB;
    }
    a.remove_prefix(std::min(endA + 1, a.size()));
    b.remove_prefix(std::min(endB + 1, b.size()));
  }
  return a.size() < b.size();
}

// Whether two texts are the same, compared as bytes (the character traits compare unit by
// unit).
bool SameUnits(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), 2 * a.size()) == 0;
}

// Moves the old cache to the entry for `path`; true when there is one. The walk meets each
// path once, so an entry found is passed by the next seek without comparing.
bool SeekOldCache(std::u16string_view path) {
  if (oldCache.found) oldCache.Next();
  while (oldCache.haveSong && !SameUnits(oldCache.path, path)) {
    if (!BeforeInWalk(oldCache.path, path)) return false;
    oldCache.Next();
  }
  oldCache.found = oldCache.haveSong;
  return oldCache.haveSong;
}

// Asks the genre table again what the reader of the current old record asked it, in order;
// `genre` its genre index then, `code` as stored.
bool ReplayGenre(Cursor& in, int32_t& genre, int32_t& code, size_t& lookups) {
  code = in.Fixed<int32_t>();
  lookups = in.Number();
  int32_t result = kNoGenre;
  for (size_t i = 0; i < lookups; ++i) {
    in.Units(genreNames[i]);
    const int32_t found = FindOrAddGenre(genreNames[i]);
    if (static_cast<int64_t>(i) == -1 - int64_t{code}) result = found;
  }
  if (code >= 0) {
    genre = code;
    return true;
  }
  genre = result;
  return result >= 0 && result < GenreTable.count;
}

// Whether the new cache takes an entry for the file `lookup` looked at. A file that changed
// just before it was looked at is not entered (a change in the same clock tick would not show
// in its times).
bool TakesEntryOf(const TagCacheLookup& lookup) {
  if (!newCache.active || newCache.failed || !lookup.statusKnown) return false;
  auto settled = [&lookup] {
    const int64_t latest = newCache.now - kSettleNanoseconds;
    return lookup.status.changed <= latest && lookup.status.modified <= latest;
  };
  if (settled()) return true;
  newCache.now = platform::HostTimeNanoseconds();
  return settled();
}

// Appends the entry of one song to the new cache, made anew; `genre` as stored. False when it
// is not entered.
bool WriteEntry(std::u16string_view path, const platform::HostFileStatus& status,
                const SongInfo& song, std::span<const std::u16string> genreLookups,
                int32_t genre) {
  // Only what reads back whole is entered.
  if (genreLookups.size() > kMostGenreLookups || path.size() > kPathWidth) return false;
  for (const std::u16string& name : genreLookups) {
    if (name.size() > kGenreNameWidth) return false;
  }
  for (const std::u16string* text : {&song.artist, &song.album, &song.title}) {
    if (text->size() > kNameWidth) return false;
  }
  BeginNewCache();
  if (newCache.failed) return false;
  size_t shared = 0;
  const std::u16string& last = newCache.lastPath;
  while (shared < last.size() && shared < path.size() && last[shared] == path[shared]) ++shared;
  std::string& record = newCache.record;
  record.clear();
  PutNumber(record, shared);
  PutUnits(record, path.substr(shared));
  PutLittle(record, status.size);
  PutLittle(record, status.modified);
  PutLittle(record, status.changed);
  PutLittle(record, status.inode);
  PutLittle(record, status.device);
  PutLittle(record, status.lastWriteTime);
  PutLittle(record, song.trackNumber);
  PutLittle(record, genre);
  PutNumber(record, genreLookups.size());
  for (const std::u16string& name : genreLookups) PutUnits(record, name);
  PutUnits(record, song.artist);
  PutUnits(record, song.album);
  PutUnits(record, song.title);
  if (record.size() > kLargestRecord) return false;
  PutNumber(newCache.pending, record.size());
  newCache.pending += record;
  PutLittle(newCache.pending, Checksum(record));
  if (newCache.pending.size() >= kBlock) newCache.Flush();
  newCache.lastPath.assign(path);
  newCache.lastOld = oldCache.haveSong && oldCache.path == path ? oldCache.index : -2;
  return true;
}

// Enters the current old record, just taken, in the new cache. When the entry before it is
// the old record before it, its bytes are the ones it would be made of anew.
void EnterTakenRecord(std::u16string_view path, const SongInfo& song, int32_t genre,
                      size_t lookups) {
  if (newCache.lastOld != oldCache.index - 1) {
    WriteEntry(path, oldCache.status, song, std::span(genreNames).first(lookups), genre);
    return;
  }
  if (newCache.begun) {
    if (newCache.failed) return;
    newCache.Append(oldCache.stream.frame);
  } else {
    ++newCache.prefixCount;
    newCache.prefixChain = Chained(newCache.prefixChain, oldCache.stream.checksum);
  }
  newCache.lastPath.assign(path);
  newCache.lastOld = oldCache.index;
}

// Whether the new cache would hold exactly the old one's records.
bool NewCacheIsTheOld() {
  if (newCache.begun || oldCache.index + 1 != newCache.prefixCount) return false;
  if (oldCache.haveSong) oldCache.Next();
  return oldCache.endedWhole;
}

}  // namespace

void BeginTagCacheRebuild() {
  oldCache = OldCache{};
  newCache = NewCache{};
  counts = {};
  const std::filesystem::path& file = platform::TagCacheFile();
  if (file.empty()) return;
  // A killed rebuild's temporary file goes now, even when this one leaves the cache as it is.
  platform::RemoveAbandonedTemporaries(file.has_parent_path() ? file.parent_path() : ".");
  newCache.active = true;
  newCache.header = Header();
  newCache.now = platform::HostTimeNanoseconds();
  OpenOldCache(file);
}

void EndTagCacheRebuild(bool completed) {
  if (newCache.active && completed && !NewCacheIsTheOld()) BeginNewCache();
  oldCache = OldCache{};
  if (newCache.file.IsOpen()) {
    newCache.Flush();
    if (completed && !newCache.failed) {
      newCache.file.Commit();
    } else {
      newCache.file.Abandon();
    }
  }
  newCache = NewCache{};
}

bool TagCacheTakesStatus() { return newCache.active; }

bool TagCacheMayHoldMore() { return newCache.active && oldCache.haveSong; }

bool TakeFromTagCache(std::u16string_view path, const FoundFile& where, SongInfo& song,
                      TagCacheLookup& lookup, bool statusTaken) {
  if (!statusTaken) lookup = {};
  if (!newCache.active) return false;
  if (!statusTaken) {
    lookup.statusKnown = where.folder.FileStatus(where.listing, where.entry, lookup.status);
  }
  if (!lookup.statusKnown || !SeekOldCache(path)) return false;
  if (!(oldCache.status == lookup.status)) return false;
  if (!forgotten.empty() && forgotten.count(oldCache.path) != 0) return false;
  Cursor in{oldCache.rest, oldCache.end};
  const auto track = in.Fixed<int32_t>();
  int32_t genre = kNoGenre, code = kNoGenre;
  size_t lookups = 0;
  if (!ReplayGenre(in, genre, code, lookups)) return false;
  in.Units(song.artist);
  in.Units(song.album);
  in.Units(song.title);
  song.genreIndex = genre;
  song.trackNumber = track;
  song.fileTime = lookup.status.lastWriteTime;
  song.fileSize = static_cast<uint32_t>(lookup.status.size);
  ++counts.taken;
  if (TakesEntryOf(lookup)) EnterTakenRecord(path, song, code, lookups);
  return true;
}

void RecordInTagCache(std::u16string_view path, const TagCacheLookup& lookup,
                      const SongInfo& song, std::span<const std::u16string> genreLookups) {
  if (!TakesEntryOf(lookup)) return;
  int32_t genre = song.genreIndex;
  if (genre >= kPresetGenreCount || genre < 0) {
    // The genre came from the last lookup that names it.
    if (genre < 0 || genre >= GenreTable.count) return;
    const std::u16string& name = GenreTable[song.genreIndex].Name;
    genre = 0;
    for (size_t k = genreLookups.size(); k-- > 0;) {
      if (platform::EqualNoCase(FitField(genreLookups[k], kGenreNameWidth), name)) {
        genre = -1 - static_cast<int32_t>(k);
        break;
      }
    }
    if (genre >= 0) return;
  }
  if (!WriteEntry(path, lookup.status, song, genreLookups, genre)) return;
  if (!forgotten.empty()) forgotten.erase(std::u16string(path));  // read anew: its entry holds
  ++counts.recorded;
}

void ForgetTagCacheEntry(std::u16string_view path) { forgotten.emplace(path); }

TagCacheCounts LastTagCacheCounts() { return counts; }

void ResetTagCache() {
  oldCache = OldCache{};
  newCache = NewCache{};
  counts = {};
  forgotten.clear();
}
