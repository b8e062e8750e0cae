#include "library/database_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "filedialog/library_file_requests.h"
#include "formats/line_buffer.h"
#include "library/tables.h"
#include "platform/code_page.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_model.h"
#include "preferences/preferences.h"
#include "resources/product.h"
#include "text/device_paths.h"
#include "text/messages.h"
#include "text/text_helpers.h"

namespace {

using platform::File;

// The file format version 1.0, then the version of the program that wrote the file.
constexpr char kVersionLine[] = "V\t1.0\t" MARROWTUNE_VERSION "\r\n";
constexpr char16_t kErrorWriting[] = u"Error Writing DB!";
constexpr char16_t kErrorReading[] = u"Error Reading file!";
// "S", eleven TABs and CR LF: no song line is shorter, which bounds the songs a file can hold.
constexpr uint64_t kShortestSongLine = 14;
constexpr size_t kReadChunk = 64 * 1024;
constexpr size_t kWriteChunk = 256 * 1024;

// ---- writing ----------------------------------------------------------------------------

// The save writes its song lines straight into its buffer through a cursor, with room for the
// bound of each line's length.

char* PutDecimal(char* at, int32_t value) { return std::to_chars(at, at + 11, value).ptr; }

bool SplitsLine(char c) { return c == '\t' || c == '\r' || c == '\n' || c == '\0'; }

// Copies the ASCII units of `text` from `i` up to the next unit outside ASCII (or the end),
// blanking the four that split a line; advances `i` past them.
char* PutAsciiRun(char* at, std::u16string_view text, size_t& i) {
#if defined(__SSE2__)
  // Eight units at a time while they are all ASCII: narrowed to bytes, the splitting ones
  // blanked in the same step.
  const __m128i nonAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
  const __m128i zero = _mm_setzero_si128();
  for (; i + 8 <= text.size(); i += 8, at += 8) {
    __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, nonAscii), zero)) != 0xFFFF) break;
    __m128i bytes = _mm_packus_epi16(units, units);
    __m128i splits = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')),
                     _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))),
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(bytes, zero)));
    bytes = _mm_or_si128(_mm_andnot_si128(splits, bytes),
                         _mm_and_si128(splits, _mm_set1_epi8(' ')));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(at), bytes);
  }
#endif
  for (; i < text.size() && text[i] < 0x80; ++i) {
    const char c = static_cast<char>(text[i]);
    *at++ = SplitsLine(c) ? ' ' : c;
  }
  return at;
}

// A text field; TAB, CR and LF would split the line and a NUL would end it early, so they
// become blanks. Most fields are ASCII, which the code page leaves as it is; each run of units
// outside it (never a split surrogate pair) is converted on its own, and its UTF-8 bytes are
// never one of those four.
char* PutField(char* at, std::u16string_view text) {
  size_t i = 0;
  for (;;) {
    at = PutAsciiRun(at, text, i);
    if (i == text.size()) return at;
    size_t end = i;
    while (end < text.size() && text[end] >= 0x80) ++end;
    at = platform::WideToNarrow(text.substr(i, end - i), at);
    i = end;
  }
}

// A name of a record that a song refers to; empty when the index names no record.
template <class Record>
std::u16string_view NameIn(const Table<Record>& table, int32_t index,
                           std::u16string Record::*field) {
  if (index < 0 || index >= table.count) return {};
  return table[index].*field;
}

struct SongLineTexts {
  std::u16string_view artist, album, title, fileType, genre, path;
};

SongLineTexts TextsOfSong(const SongRecord& song) {
  int32_t title = AlbumTable.Holds(song.AlbumIndex) ? AlbumTable[song.AlbumIndex].TitleIndex : -1;
  return {NameIn(ArtistTable, song.ArtistIndex, &ArtistRecord::Name),
          NameIn(AlbumTitleTable, title, &AlbumTitleRecord::Title),
          song.Title,
          song.FileType,
          NameIn(GenreTable, song.GenreIndex, &GenreRecord::Name),
          song.Path};
}

// The most bytes the song line of record `i` can take.
size_t SongLineBound(int32_t i) {
  const SongLineTexts t = TextsOfSong(SongTable[i]);
  const size_t units = t.artist.size() + t.album.size() + t.title.size() + t.fileType.size() +
                       t.genre.size() + t.path.size();
  // "S", eleven TABs, CR LF and five decimals of at most 11 characters.
  return units * platform::kNarrowBytesPerUnit + 14 + 5 * 11;
}

// The song line of record `i` written at `at`, which has room for its bound; returns its end.
char* PutSongLine(char* at, int32_t i) {
  const SongRecord& song = SongTable[i];
  const SongLineTexts t = TextsOfSong(song);
  *at++ = 'S';
  for (std::u16string_view text : {t.artist, t.album, t.title}) {
    *at++ = '\t';
    at = PutField(at, text);
  }
  for (int32_t value :
       {static_cast<int32_t>(song.FileSize), static_cast<int32_t>(song.FileTime >> 32),
        static_cast<int32_t>(song.FileTime & 0xFFFFFFFF)}) {
    *at++ = '\t';
    at = PutDecimal(at, value);
  }
  *at++ = '\t';
  at = PutField(at, t.fileType);
  for (int32_t value : {song.SortOrder, song.TrackNumber}) {
    *at++ = '\t';
    at = PutDecimal(at, value);
  }
  for (std::u16string_view text : {t.genre, t.path}) {
    *at++ = '\t';
    at = PutField(at, text);
  }
  *at++ = '\r';
  *at++ = '\n';
  return at;
}

bool WriteAll(File& file, std::string_view bytes) {
  uint32_t written = 0;
  return file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()), written) &&
         written == bytes.size();
}

std::u16string FileNamePart(std::u16string_view path) { return std::u16string(PathFileName(path)); }

// The rewrite of the file at defaultPath, or at a path the user chooses when it cannot be
// created there.
bool BeginLibraryRewrite(platform::FileRewrite& rewrite) {
  if (rewrite.Begin(Preferences.defaultPath)) return true;
  if (std::optional<std::u16string> chosen =
          RequestLibraryFile(LibraryFileRequest::Save, Preferences.defaultPath)) {
    Preferences.defaultPath = *chosen;
    if (!rewrite.Begin(Preferences.defaultPath)) return false;
    SavePreferences();
    return true;
  }
  return false;
}

int32_t LiveSongCount() { return SongTable.count - RemovedCount; }

// Makes the counters describe the records kept, so that the totals line adds up and announces
// exactly the lines written.
void RecountLibraryCounters() {
  SongTypeCounts.fill(0);
  RemovedCount = 0;
  for (int32_t i = 0; i < SongTable.count; ++i) {
    const SongRecord& song = SongTable[i];
    if (song.Removed) {
      ++RemovedCount;
    } else {
      ++SongTypeCounter(CountedSongType(song.FileType));
    }
  }
}

void CheckCounters() {
  const int64_t sum = CountedSongs();
  if (sum == LiveSongCount()) return;
  ShowMessage(
      u"The Total Files Counter does not match the sum of the MP3 and WMA files.  It will be "
      u"adjusted before writing library.",
      u"Warning: Counters Inconsistent", platform::kMbOk | platform::kMbIconWarning);
  // Records beyond the counters' sum are no longer part of the library; the table is never
  // extended to records that hold no song.
  int64_t adjusted = sum + RemovedCount;
  if (adjusted >= 0 && adjusted < SongTable.count) SongTable.count = static_cast<int32_t>(adjusted);
  RecountLibraryCounters();
}

// Version, totals and song lines; false (with the message shown) at the first failed write.
bool WriteLibraryLines(File& file) {
  if (!WriteAll(file, kVersionLine)) {
    ReportError(kErrorWriting, 1021);
    return false;
  }
  CheckCounters();
  // "T", then a TAB and at most 11 characters per number, then CR LF.
  char totals[3 + 12 * (1 + kSongTypeCount)] = "T";
  char* end = totals + 1;
  *end++ = '\t';
  end = PutDecimal(end, LiveSongCount());
  const size_t counters = CountersWritten(SongTypeCounts);
  for (size_t type = 0; type < counters; ++type) {
    *end++ = '\t';
    end = PutDecimal(end, SongTypeCounts[type]);
  }
  *end++ = '\r';
  *end++ = '\n';
  if (!WriteAll(file, std::string_view(totals, static_cast<size_t>(end - totals)))) {
    ReportError(kErrorWriting, 1022);
    return false;
  }
  std::vector<char> chunk(kWriteChunk);
  size_t used = 0;
  for (int32_t i = 0; i < SongTable.count; ++i) {
    if (SongTable[i].Removed) continue;
    const size_t bound = SongLineBound(i);
    if (chunk.size() - used < bound) {
      if (!WriteAll(file, std::string_view(chunk.data(), used))) {
        ReportError(kErrorWriting, 1026);
        return false;
      }
      used = 0;
      if (chunk.size() < bound) chunk.resize(bound);
    }
    used = static_cast<size_t>(PutSongLine(chunk.data() + used, i) - chunk.data());
  }
  if (used > 0 && !WriteAll(file, std::string_view(chunk.data(), used))) {
    ReportError(kErrorWriting, 1026);
    return false;
  }
  return true;
}

// Ends and closes the new file, then puts it in place of the old one when all of it was written.
bool FinishLibraryFile(platform::FileRewrite& rewrite, bool complete) {
  File& file = rewrite.Output();
  if (!file.SetEnd()) {
    ReportError(u"Error Truncating file!", 1038);
    complete = false;
  }
  if (!file.Close()) {
    ReportError(u"Error Closing file!", 1039);
    complete = false;
  }
  // The new file is flushed to disk before it takes the old one's place: a failure there is a
  // failed write too.
  if (complete && !rewrite.Commit()) {
    ReportError(kErrorWriting, 1027);
    complete = false;
  }
  if (!complete) rewrite.Abandon();
  return complete;
}

// ---- reading ----------------------------------------------------------------------------

// Reads a file line by line from an offset through a buffer. A line ends at its LF, which must
// come within kLibraryLineLimit bytes of the line's start.
class LineReader {
 public:
  enum class Status { Line, End, Failed, Corrupt };

  explicit LineReader(File& file) : lines_(ChunksOf(file), kReadChunk), offset_(file.Position()) {}

  Status Next(std::string_view& line) {
    switch (lines_.Next(line, kLibraryLineLimit)) {
      case LineBuffer<1>::Status::Line: break;
      case LineBuffer<1>::Status::End: return Status::End;
      case LineBuffer<1>::Status::Failed: return Status::Failed;
      case LineBuffer<1>::Status::TooLong:
      case LineBuffer<1>::Status::Unended: return Status::Corrupt;
    }
    offset_ += line.size() + 1;
    // A NUL ends the line's text, as it ends a C string.
    line = line.substr(0, line.find('\0'));
    return Status::Line;
  }

  // The offset just after the last line returned.
  uint64_t Offset() const { return offset_; }

 private:
  static ReadChunk ChunksOf(File& file) {
    return [&file](void* buffer, uint32_t count, uint32_t& got) { return file.Read(buffer, count, got); };
  }

  LineBuffer<1> lines_;
  uint64_t offset_ = 0;
};

// A decimal integer as the 32-bit value it wraps to; a leading minus sign allowed; it ends at
// the first character that is not a digit (none gives 0).
int32_t DecimalValue(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  uint32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + static_cast<uint32_t>(text[i] - '0');
  }
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

// The totals line "T<TAB>total<TAB>mp3<TAB>wma<TAB>ogg", then the counters of the other song
// types when the line holds them: the values found are stored; true when the TABs before every
// always-counted counter were there. The last of those runs to the next TAB or the line end.
bool ReadTotalsLine(std::string_view line, int64_t& total) {
  constexpr size_t required = AlwaysCountedSongTypes();
  size_t tab = line.find('\t');
  for (size_t field = 0; field <= kSongTypeCount; ++field) {
    if (tab == std::string_view::npos) return field > required;
    size_t next = line.find('\t', tab + 1);
    if (field < required && next == std::string_view::npos) {
      // The value before a missing TAB is not taken: it has no end.
      return false;
    }
    const int32_t value = DecimalValue(line.substr(tab + 1, next == std::string_view::npos
                                                                ? std::string_view::npos
                                                                : next - tab - 1));
    if (field == 0) {
      total = value;
    } else {
      SongTypeCounts[field - 1] = value;
    }
    tab = next;
  }
  return true;
}

constexpr size_t kSongLineTabs = 11;  // the TABs before fields 1 to 11

// The positions of the first `limit` TABs of a line (fewer when it has fewer); returns how many.
size_t FindTabs(std::string_view line, size_t* positions, size_t limit) {
  size_t found = 0;
  size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time: the fields are short, so one compare often covers several TABs.
  const __m128i tab = _mm_set1_epi8('\t');
  for (; i + 16 <= line.size() && found < limit; i += 16) {
    __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + i));
    auto tabs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, tab)));
    for (; tabs != 0 && found < limit; tabs &= tabs - 1) {
      positions[found++] = i + static_cast<size_t>(std::countr_zero(tabs));
    }
  }
#endif
  for (; i < line.size() && found < limit; ++i) {
    if (line[i] == '\t') positions[found++] = i;
  }
  return found;
}

// Fields 1 to 11 of a song line from the positions of its eleven TABs; false when the CR that
// ends field 11 is missing.
bool SplitSongLine(std::string_view line, const size_t (&tabs)[kSongLineTabs],
                   std::array<std::string_view, 12>& fields) {
  for (size_t field = 1; field < kSongLineTabs; ++field) {
    fields[field] = line.substr(tabs[field - 1] + 1, tabs[field] - tabs[field - 1] - 1);
  }
  size_t start = tabs[kSongLineTabs - 1] + 1;
  size_t cr = line.find('\r', start);
  if (cr == std::string_view::npos) return false;
  fields[11] = line.substr(start, cr - start);
  return true;
}

enum class LineOutcome { Added, Skipped, Corrupt };

// The song being read, kept from line to line: songs come folder by folder, so the artist,
// album and genre fields often repeat and need not be converted again.
struct SongBeingRead {
  SongInfo info;
  std::string artistBytes, albumBytes, genreBytes;
  bool known = false;  // the kept fields belong to an earlier line of this read
};

LineOutcome AddSongLine(std::string_view line, SongBeingRead& song) {
  if (line.empty() || line[0] != 'S') return LineOutcome::Corrupt;
  size_t tabs[kSongLineTabs];
  size_t tabCount = FindTabs(line, tabs, kSongLineTabs);
  if (tabCount == 0) return LineOutcome::Skipped;
  std::array<std::string_view, 12> fields;
  if (tabCount < kSongLineTabs || !SplitSongLine(line, tabs, fields)) return LineOutcome::Corrupt;
  // The table holds exactly the songs the totals line announced.
  if (SongTable.count >= SongTable.capacity) return LineOutcome::Corrupt;
  SongInfo& info = song.info;
  if (!song.known || fields[1] != song.artistBytes) {
    song.artistBytes = fields[1];
    AssignWideText(info.artist, fields[1]);
  }
  if (!song.known || fields[2] != song.albumBytes) {
    song.albumBytes = fields[2];
    AssignWideText(info.album, fields[2]);
  }
  if (!song.known || fields[10] != song.genreBytes) {
    song.genreBytes = fields[10];
    info.genreIndex = FindOrAddGenre(ToWideText(fields[10]));
  }
  song.known = info.genreIndex < GenreTable.count;
  if (!song.known) return LineOutcome::Corrupt;
  AssignWideText(info.title, fields[3]);
  info.fileSize = static_cast<uint32_t>(DecimalValue(fields[4]));
  info.fileTime = (uint64_t(uint32_t(DecimalValue(fields[5]))) << 32) |
                  uint32_t(DecimalValue(fields[6]));
  AssignWideText(info.fileType, fields[7]);
  info.sortOrder = DecimalValue(fields[8]);
  info.trackNumber = DecimalValue(fields[9]);
  AssignWideText(info.path, fields[11]);
  return AddSong(info) ? LineOutcome::Added : LineOutcome::Corrupt;
}

bool ReadSongLines(File& file, const LibraryReadHooks& hooks) {
  LineReader reader(file);
  SongBeingRead song;
  for (;;) {
    if (hooks.continueReading && !hooks.continueReading()) return false;
    std::string_view line;
    switch (reader.Next(line)) {
      case LineReader::Status::End: return false;
      case LineReader::Status::Corrupt: return true;
      case LineReader::Status::Failed:
        ReportError(kErrorReading, 1045);
        return false;
      case LineReader::Status::Line: break;
    }
    switch (AddSongLine(line, song)) {
      case LineOutcome::Corrupt: return true;
      case LineOutcome::Skipped: continue;
      case LineOutcome::Added: break;
    }
    if (hooks.songAdded) hooks.songAdded(SongTable.count);
  }
}

}  // namespace

std::string SongLine(int32_t i) {
  std::string line;
  AppendSongLine(line, i);
  return line;
}

void AppendSongLine(std::string& line, int32_t i) {
  const size_t start = line.size();
  line.resize(start + SongLineBound(i));
  line.resize(static_cast<size_t>(PutSongLine(line.data() + start, i) - line.data()));
}

void SaveLibrary() {
  if (LiveSongCount() < 1) return;
  platform::Cursor previous = platform::SetWaitCursor();
  platform::FileRewrite rewrite;
  if (!BeginLibraryRewrite(rewrite)) {
    ReportError(u"Couldn't open or create " + FileNamePart(Preferences.defaultPath) +
                    u"! Library has not been saved.  Change Library Location in Preferences",
                1020);
    platform::SetCursor(previous);
    return;
  }
  bool complete = false;
  try {
    complete = WriteLibraryLines(rewrite.Output());
  } catch (...) {
    ReportError(kErrorWriting, 1026);
  }
  if (FinishLibraryFile(rewrite, complete)) LibraryChanged = false;
  platform::SetCursor(previous);
}

LibraryHeader ReadLibraryHeader(File& file) {
  LibraryHeader header;
  SongTable.count = 0;
  SongTypeCounts.fill(0);
  RemovedCount = 0;
  uint64_t size = 0;
  if (!file.Seek(0, platform::SeekOrigin::Begin) || !file.Size(size)) {
    ReportError(kErrorReading, 1040);
    return header;
  }
  LineReader reader(file);
  int64_t total = 0;
  bool complete = false;  // a totals line with all four TABs was read
  while (!complete) {
    std::string_view line;
    LineReader::Status status = reader.Next(line);
    if (status == LineReader::Status::Failed) ReportError(kErrorReading, 1040);
    if (status != LineReader::Status::Line) break;
    if (!line.empty() && line[0] == 'V') continue;
    if (line.empty() || line[0] != 'T') break;
    complete = ReadTotalsLine(line, total);
  }
  const int64_t sum = CountedSongs();
  bool fits = static_cast<uint64_t>(total) <= size / kShortestSongLine;
  if (!complete || total <= 0 || total != sum || !fits) return header;
  if (!file.Seek(static_cast<int64_t>(reader.Offset()), platform::SeekOrigin::Begin)) {
    ReportError(kErrorReading, 1040);
    return header;
  }
  header.corrupt = false;
  header.total = static_cast<int32_t>(total);
  return header;
}

bool ReadLibrarySongs(File& file, int32_t total, const LibraryReadHooks& hooks) {
  if (!AllocateSongTable(total)) {
    ReportError(u"Error Allocating Song Memory!", 1043);
    return false;
  }
  // Whatever goes wrong while the song lines are read makes the file count as corrupt.
  try {
    if (!ResetArtistsAndAlbums()) return true;
    SongTable.count = 0;
    RemovedCount = 0;
    return ReadSongLines(file, hooks);
  } catch (...) {
    return true;
  }
}

bool ReadLibraryFile(File& file, const LibraryReadHooks& hooks) {
  LibraryHeader header = ReadLibraryHeader(file);
  if (header.corrupt) return true;
  return ReadLibrarySongs(file, header.total, hooks);
}
