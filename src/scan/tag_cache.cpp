#include "scan/tag_cache.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/device_config.h"
#include "text/text_helpers.h"

// The file: a header line naming the format and its version, the device root's host path,
// then one record per song in walk order. A record is its length, its bytes and a checksum of
// them; its path is stored as the units it shares with the record before and the rest.
// Numbers are LEB128 varints (signed ones zigzagged), texts a count of UTF-16 units and the
// units, little-endian.

namespace {

// Raised whenever what the readers take from a file changes, so an older cache is not taken.
constexpr std::string_view kFormat = "Marrowtune tag cache 1\n";
constexpr size_t kLargestRecord = 64 * 1024;
constexpr size_t kReadBlock = 64 * 1024;
// A file changed less than this before it was looked at may change again within the same
// tick of the host's file clock without its times showing it.
constexpr int64_t kSettleNanoseconds = 50'000'000;

uint32_t Checksum(std::string_view bytes) {
  uint32_t hash = 2166136261u;  // FNV-1a
  for (unsigned char c : bytes) hash = (hash ^ c) * 16777619u;
  return hash;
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

void PutSigned(std::string& out, int64_t value) {
  PutNumber(out, (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63));
}

void PutUnits(std::string& out, std::u16string_view text) {
  PutNumber(out, text.size());
  size_t at = out.size();
  out.resize(at + 2 * text.size());
  for (char16_t c : text) {
    out[at++] = static_cast<char>(c & 0xFF);
    out[at++] = static_cast<char>(c >> 8);
  }
}

// ---- reading ----------------------------------------------------------------------------

struct Cursor {
  std::string_view bytes;
  bool ok = true;

  uint64_t Number() {
    uint64_t value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (bytes.empty()) break;
      const auto byte = static_cast<uint8_t>(bytes.front());
      bytes.remove_prefix(1);
      value |= static_cast<uint64_t>(byte & 0x7F) << shift;
      if ((byte & 0x80) == 0) return value;
    }
    ok = false;
    return 0;
  }
  int64_t Signed() {
    const uint64_t value = Number();
    return static_cast<int64_t>(value >> 1) ^ -static_cast<int64_t>(value & 1);
  }
  void Units(std::u16string& out, size_t most) {
    const uint64_t count = Number();
    if (!ok || count > most || count * 2 > bytes.size()) {
      ok = false;
      return;
    }
    out.resize(count);
    for (size_t i = 0; i < count; ++i) {
      out[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                     static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
    }
    bytes.remove_prefix(count * 2);
  }
};

struct CachedSong {
  std::u16string path;
  platform::HostFileStatus status;
  std::u16string artist, album, title;
  int32_t track = -1;
  std::vector<std::u16string> genreLookups;
  size_t lookupCount = 0;
  int64_t genre = kNoGenre;  // a preset index, or -1 - k for the result of lookup k
};

bool ReadSong(std::string_view record, CachedSong& song) {
  Cursor in{record};
  const uint64_t shared = in.Number();
  if (!in.ok || shared > song.path.size()) return false;
  song.path.resize(shared);
  std::u16string rest;
  in.Units(rest, kPathWidth);
  song.path += rest;
  song.status.size = in.Number();
  song.status.modified = in.Signed();
  song.status.changed = in.Signed();
  song.status.inode = in.Number();
  song.status.device = in.Number();
  song.status.lastWriteTime = in.Number();
  in.Units(song.artist, kNameWidth);
  in.Units(song.album, kNameWidth);
  in.Units(song.title, kNameWidth);
  song.track = static_cast<int32_t>(in.Signed());
  song.lookupCount = in.Number();
  if (!in.ok || song.lookupCount > 64) return false;
  if (song.genreLookups.size() < song.lookupCount) song.genreLookups.resize(song.lookupCount);
  for (size_t i = 0; i < song.lookupCount; ++i) in.Units(song.genreLookups[i], kGenreNameWidth);
  song.genre = in.Signed();
  return in.ok && in.bytes.empty();
}

// The old cache, read forward as the walk goes.
struct OldCache {
  platform::HostFileReader file;
  std::string buffer;
  size_t at = 0;
  bool open = false;  // false once it ended or proved damaged
  bool haveSong = false;
  CachedSong song;

  // At least `count` bytes from `at` in the buffer, unless the file ends first.
  bool Fill(size_t count) {
    if (buffer.size() - at >= count) return true;
    buffer.erase(0, at);
    at = 0;
    while (buffer.size() < count) {
      const size_t old = buffer.size();
      buffer.resize(old + kReadBlock);
      size_t got = 0;
      if (!file.Read(buffer.data() + old, kReadBlock, got)) got = 0;
      buffer.resize(old + got);
      if (got == 0) return false;
    }
    return true;
  }

  // The next song; false at the end or at damage, after which nothing more is taken.
  bool Next() {
    haveSong = false;
    if (!open) return false;
    size_t headerSize = 0;
    uint64_t length = 0;
    if (Fill(10)) {
      Cursor in{std::string_view(buffer).substr(at, 10)};
      length = in.Number();
      headerSize = 10 - in.bytes.size();
      if (!in.ok) length = 0;
    } else if (buffer.size() - at > 0) {
      Cursor in{std::string_view(buffer).substr(at)};
      length = in.Number();
      headerSize = buffer.size() - at - in.bytes.size();
      if (!in.ok) length = 0;
    }
    if (length == 0 || length > kLargestRecord || !Fill(headerSize + length + 4)) {
      open = false;
      return false;
    }
    const std::string_view record = std::string_view(buffer).substr(at + headerSize, length);
    uint32_t stored = 0;
    std::memcpy(&stored, buffer.data() + at + headerSize + length, 4);
    at += headerSize + length + 4;
    if (stored != Checksum(record) || !ReadSong(record, song)) {
      open = false;
      return false;
    }
    haveSong = true;
    return true;
  }
};

struct NewCache {
  platform::HostFileRewrite file;
  std::string pending;
  std::u16string lastPath;
  bool failed = false;

  void Flush() {
    if (!pending.empty() && !failed && !file.Write(pending)) failed = true;
    pending.clear();
  }
};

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
  if (!oldCache.file.Open(file)) return;
  const std::string header = Header();
  oldCache.open = true;
  if (!oldCache.Fill(header.size()) ||
      std::string_view(oldCache.buffer).substr(0, header.size()) != header) {
    oldCache = OldCache{};
    return;
  }
  oldCache.at = header.size();
  oldCache.Next();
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

// Moves the old cache to the entry for `path`; true when there is one.
bool SeekOldCache(std::u16string_view path) {
  while (oldCache.haveSong && oldCache.song.path != path) {
    if (!BeforeInWalk(oldCache.song.path, path)) return false;
    oldCache.Next();
  }
  return oldCache.haveSong;
}

// Asks the genre table again what the reader asked it; the song's genre index then.
bool ReplayGenre(const CachedSong& cached, int32_t& genre) {
  std::vector<int32_t> results;
  results.reserve(cached.lookupCount);
  for (size_t i = 0; i < cached.lookupCount; ++i) {
    results.push_back(FindOrAddGenre(cached.genreLookups[i]));
  }
  if (cached.genre >= 0) {
    genre = static_cast<int32_t>(cached.genre);
    return genre < kPresetGenreCount;
  }
  const uint64_t k = static_cast<uint64_t>(-1 - cached.genre);
  if (k >= results.size() || results[k] < 0 || results[k] >= GenreTable.count) return false;
  genre = results[k];
  return true;
}

// Whether the new cache takes an entry for the file `lookup` looked at. A file that changed
// just before it was looked at is not entered (a change in the same clock tick would not show
// in its times).
bool TakesEntryOf(const TagCacheLookup& lookup) {
  if (!newCache.file.IsOpen() || newCache.failed || !lookup.statusKnown) return false;
  const int64_t now = platform::HostTimeNanoseconds();
  return lookup.status.changed <= now - kSettleNanoseconds &&
         lookup.status.modified <= now - kSettleNanoseconds;
}

// Appends the entry of one song to the new cache; `genre` as CachedSong::genre.
void WriteEntry(std::u16string_view path, const TagCacheLookup& lookup, const SongInfo& song,
                std::span<const std::u16string> genreLookups, int64_t genre) {
  size_t shared = 0;
  const std::u16string& last = newCache.lastPath;
  while (shared < last.size() && shared < path.size() && last[shared] == path[shared]) ++shared;
  // One buffer for every record of the pass: a record costs no allocation of its own.
  static std::string record;
  record.clear();
  PutNumber(record, shared);
  PutUnits(record, path.substr(shared));
  PutNumber(record, lookup.status.size);
  PutSigned(record, lookup.status.modified);
  PutSigned(record, lookup.status.changed);
  PutNumber(record, lookup.status.inode);
  PutNumber(record, lookup.status.device);
  PutNumber(record, lookup.status.lastWriteTime);
  PutUnits(record, song.artist);
  PutUnits(record, song.album);
  PutUnits(record, song.title);
  PutSigned(record, song.trackNumber);
  PutNumber(record, genreLookups.size());
  for (const std::u16string& name : genreLookups) PutUnits(record, name);
  PutSigned(record, genre);
  if (record.size() > kLargestRecord) return;
  PutNumber(newCache.pending, record.size());
  newCache.pending += record;
  const uint32_t checksum = Checksum(record);
  newCache.pending.append(reinterpret_cast<const char*>(&checksum), 4);
  newCache.lastPath.assign(path);
  if (!forgotten.empty()) forgotten.erase(std::u16string(path));  // read anew: its entry holds
  ++counts.recorded;
  if (newCache.pending.size() >= kReadBlock) newCache.Flush();
}


}  // namespace

void BeginTagCacheRebuild() {
  oldCache = OldCache{};
  newCache = NewCache{};
  counts = {};
  const std::filesystem::path& file = platform::TagCacheFile();
  if (file.empty()) return;
  OpenOldCache(file);
  std::error_code ignored;
  std::filesystem::create_directories(file.parent_path(), ignored);
  if (!newCache.file.Begin(file)) {
    newCache.failed = true;
    return;
  }
  newCache.pending = Header();
}

void EndTagCacheRebuild(bool completed) {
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

bool TakeFromTagCache(std::u16string_view path, const FoundFile& where, SongInfo& song,
                      TagCacheLookup& lookup) {
  lookup = {};
  if (!newCache.file.IsOpen()) return false;
  lookup.statusKnown = where.folder.FileStatus(where.listing, where.entry, lookup.status);
  if (!lookup.statusKnown || !SeekOldCache(path)) return false;
  const CachedSong& cached = oldCache.song;
  if (!(cached.status == lookup.status)) return false;
  if (!forgotten.empty() && forgotten.count(cached.path) != 0) return false;
  int32_t genre = kNoGenre;
  if (!ReplayGenre(cached, genre)) return false;
  song.artist = cached.artist;
  song.album = cached.album;
  song.title = cached.title;
  song.genreIndex = genre;
  song.trackNumber = cached.track;
  song.fileTime = lookup.status.lastWriteTime;
  song.fileSize = static_cast<uint32_t>(lookup.status.size);
  ++counts.taken;
  // Entered again as it was: its genre is the one just replayed.
  if (TakesEntryOf(lookup)) {
    WriteEntry(path, lookup, song, std::span(cached.genreLookups).first(cached.lookupCount),
               cached.genre);
  }
  return true;
}

void RecordInTagCache(std::u16string_view path, const TagCacheLookup& lookup,
                      const SongInfo& song, std::span<const std::u16string> genreLookups) {
  if (!TakesEntryOf(lookup)) return;
  int64_t genre = song.genreIndex;
  if (genre >= kPresetGenreCount || genre < 0) {
    // The genre came from the last lookup that names it.
    if (genre < 0 || genre >= GenreTable.count) return;
    const std::u16string& name = GenreTable[song.genreIndex].Name;
    genre = 0;
    for (size_t k = genreLookups.size(); k-- > 0;) {
      if (platform::EqualNoCase(FitField(genreLookups[k], kGenreNameWidth), name)) {
        genre = -1 - static_cast<int64_t>(k);
        break;
      }
    }
    if (genre >= 0) return;
  }
  WriteEntry(path, lookup, song, genreLookups, genre);
}

void ForgetTagCacheEntry(std::u16string_view path) { forgotten.emplace(path); }

TagCacheCounts LastTagCacheCounts() { return counts; }

void ResetTagCache() {
  oldCache = OldCache{};
  newCache = NewCache{};
  counts = {};
  forgotten.clear();
}
