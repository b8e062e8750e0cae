#include "scan/song_intake.h"

#include <iterator>
#include <vector>

#include "formats/playlist_types.h"
#include "formats/song_types.h"
#include "library/library_hooks.h"
#include "library/tables.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/ui/message_box.h"
#include "preferences/preferences.h"
#include "scan/file_prefetch.h"
#include "scan/flac_tags.h"
#include "scan/mp3_tags.h"
#include "scan/ogg_tags.h"
#include "scan/tag_cache.h"
#include "scan/wma_tags.h"
#include "text/device_paths.h"
#include "text/messages.h"
#include "text/text_helpers.h"

namespace {

// The tag reader of each song type, by its row in kSongTypes.
constexpr TagReaderCore kTagReaders[] = {ReadMp3TagCore, ReadWmaTagCore, ReadOggTagCore,
                                         ReadFlacTagCore, ReadOpusTagCore};
static_assert(std::size(kTagReaders) == kSongTypeCount);

bool SameName(std::u16string_view a, std::u16string_view b) {
  return !b.empty() && platform::EqualNoCase(a, b);
}

int TakePlaylistFile(std::u16string_view path, std::u16string_view fileName,
                     std::u16string_view type) {
  if (PlaylistFormatOfExtension(type) && !IsLeftOutOfPlaylistIndex(fileName, type)) {
    AddPlaylistToIndex(path, fileName);
  }
  return 1;
}

// Opens a song file for the reading pass, from its folder when the walk tells where it is.
// Reading shares the file with other readers but not with a writer holding it (its lock
// refuses ours). When it cannot be opened and warnings are on, the user may retry; a closed
// file means the song is given up.
platform::File OpenFromWhereFound(std::u16string_view path, const FoundFile* where) {
  if (where != nullptr && where->ahead != nullptr && where->ahead->opened) {
    // The I/O pool's open stands for the first one; a retry opens the file again here.
    where->ahead->opened = false;
    platform::SetLastError(platform::kErrorSuccess);
    return std::move(where->ahead->file);
  }
  return where != nullptr
             ? where->folder.OpenFile(where->listing, where->entry, path, platform::Share::Read)
             : platform::CreateFile(path, platform::Access::Read, platform::Share::Read,
                                    platform::Disposition::OpenExisting);
}

platform::File OpenSongFile(std::u16string_view path, std::u16string_view fileName,
                            const FoundFile* where) {
  for (;;) {
    platform::File file = OpenFromWhereFound(path, where);
    if (file || !Preferences.showWarnings) return file;
    std::u16string text = u"File does not exist or is in use!\r\nPath:";
    text += fileName;
    SetScanDialogsEnabled(false);
    // Cancel is the default button, so a user who only confirms (and the command line, which
    // answers every box that way) gives the file up instead of retrying for ever.
    int answer = ShowMessage(text, u"File Access Error",
                             platform::kMbRetryCancel | platform::kMbIconWarning |
                                 platform::kMbDefaultButton2);
    SetScanDialogsEnabled(true);
    if (answer != platform::kIdRetry) return file;
  }
}

// The names for which a too-short file is skipped without a warning: the sample file of
// Windows Media, and names beginning "." or with "_" second (resource forks and the like that
// other systems leave beside songs).
bool WarnWhenTooShort(std::u16string_view fileName) {
  if (platform::EqualNoCase(fileName, u"Welcome To Windows Media.wma")) return false;
  if (!fileName.empty() && fileName[0] == u'.') return false;
  if (fileName.size() > 1 && fileName[1] == u'_') return false;
  return true;
}

bool ReadSongTags(SongType type, platform::File& file, std::u16string_view path, SongInfo& info,
                  PrefetchedFile* ahead) {
  const TagReaderCore core = kTagReaders[SongTypeIndex(type)];
  if (ahead != nullptr && ahead->firstBytes) {
    ByteWindow window(file, std::move(ahead->firstBytes), ahead->held);
    return ReadTagsWith(core, window, path, info, DiscardedFoundTags());
  }
  ByteWindow window(file);
  return ReadTagsWith(core, window, path, info, DiscardedFoundTags());
}

// The song the tag cache holds unchanged, added without opening its file.
void AddCachedSong(const SongTypeRow& song, std::u16string_view path, std::u16string_view type,
                   int32_t sortOrder, SongInfo& info) {
  AssignFitted(info.path, path, kPathWidth);
  AssignFitted(info.fileType, type, kFileTypeWidth);
  info.sortOrder = sortOrder;
  if (!AddSong(info)) --SongTypeCounter(song.type);
}

// Reads the tags with the genre table's lookups noted for the tag cache.
bool ReadSongTagsNoted(SongType type, platform::File& file, std::u16string_view path,
                       SongInfo& info, std::vector<std::u16string>& genreLookups,
                       PrefetchedFile* ahead) {
  genreLookups.clear();
  GenreLookupLog = &genreLookups;
  const bool yielded = ReadSongTags(type, file, path, info, ahead);
  GenreLookupLog = nullptr;
  return yielded;
}

int ReadSongFile(const SongTypeRow& song, std::u16string_view path, std::u16string_view fileName,
                 std::u16string_view type, int32_t sortOrder, SongInfo& info,
                 const FoundFile* where) {
  ShowSongBeingRead(path, SongTable.count);
  TagCacheLookup lookup;
  PrefetchedFile* ahead = where != nullptr ? where->ahead : nullptr;
  const bool statusTaken = ahead != nullptr && ahead->statusTaken;
  if (statusTaken) lookup = {ahead->statusKnown, ahead->status};
  // The cache writes into `info` only once it takes the song.
  if (where != nullptr && TakeFromTagCache(path, *where, info, lookup, statusTaken)) {
    AddCachedSong(song, path, type, sortOrder, info);
    return 1;
  }
  const uint64_t messagesBefore = MessagesShown();
  platform::File file = OpenSongFile(path, fileName, where);
  if (!file) {
    --SongTypeCounter(song.type);
    return 1;
  }
  platform::FileInformation information;
  bool known = file.Information(information);
  info.fileTime = known ? information.lastWriteTime : 0;
  if (!known || information.size < kMinimumSongFileSize) {
    --SongTypeCounter(song.type);
    if (Preferences.showWarnings && WarnWhenTooShort(fileName)) {
      std::u16string text = u"File:";
      text += path;
      text += u" - Too short and will be skipped!  ";
      ShowMessage(text, u"Warning", platform::kMbOk | platform::kMbIconInformation);
    }
    file.Close();
    return 1;
  }
  // Song files beyond 4 GB keep the low 32 bits of their size, as the record holds.
  info.fileSize = static_cast<uint32_t>(information.size);
  AssignFitted(info.path, path, kPathWidth);
  AssignFitted(info.fileType, type, kFileTypeWidth);
  info.sortOrder = sortOrder;
  // A song the table has no room for (a file that appeared after the counting pass) is not
  // counted either, so the counters keep adding up to the songs in the table.
  thread_local std::vector<std::u16string> genreLookups;
  if (ReadSongTagsNoted(song.type, file, path, info, genreLookups, ahead) && AddSong(info)) {
    // A file whose reading showed a message is read again next time, and shows it again.
    if (MessagesShown() == messagesBefore) RecordInTagCache(path, lookup, info, genreLookups);
  } else {
    --SongTypeCounter(song.type);
  }
  if (!file.Close()) {
    ReportError(u"Error Closing file!", 1056);
    return 0;
  }
  return 1;
}

// The record a song file is read into, for one file after another: its texts keep their
// storage, so that reading a file allocates nothing for them once they have grown.
SongInfo& FreshSongInfo() {
  thread_local SongInfo info;
  for (std::u16string* text :
       {&info.artist, &info.album, &info.title, &info.fileType, &info.path}) {
    text->clear();
  }
  static const SongInfo kNew;
  info.genreIndex = kNew.genreIndex;
  info.fileSize = kNew.fileSize;
  info.fileTime = kNew.fileTime;
  info.sortOrder = kNew.sortOrder;
  info.trackNumber = kNew.trackNumber;
  return info;
}

int TakeSongFile(bool countingPass, std::u16string_view path, std::u16string_view fileName,
                 std::u16string_view type, int32_t sortOrder, const FoundFile* where) {
  const SongTypeRow* song = FindSongType(type);
  if (song == nullptr || SameName(fileName, song->leftOut)) return 1;
  ++SongTypeCounter(song->type);
  if (countingPass) {
    ShowFoundCount(static_cast<int32_t>(CountedSongs()));
    return 1;
  }
  return ReadSongFile(*song, path, fileName, type, sortOrder, FreshSongInfo(), where);
}

}  // namespace

std::u16string_view FileTypeOf(std::u16string_view fileName) {
  return PathExtension(fileName).value_or(std::u16string_view());
}

bool IsSongFileName(std::u16string_view fileName) {
  const SongTypeRow* song = SongTypeOfFileName(fileName);
  return song != nullptr && !SameName(fileName, song->leftOut);
}

int TakeFile(ScanKind kind, bool countingPass, std::u16string_view path,
             std::u16string_view fileName, int32_t /*firstValue*/, int32_t sortOrder,
             const FoundFile* where) {
  // The type is found from the end of the name, where its dot is.
  const std::optional<std::u16string_view> extension = PathExtension(fileName);
  if (!extension) return 1;
  const std::u16string_view type = *extension;
  switch (kind) {
    case ScanKind::Playlists: return TakePlaylistFile(path, fileName, type);
    case ScanKind::Library:
      return TakeSongFile(countingPass, path, fileName, type, sortOrder, where);
    case ScanKind::FileTags: break;
  }
  return 1;
}

int32_t AddPlaylistToIndex(std::u16string_view path, std::u16string_view fileName) {
  if (!GrowTableIfFull(PlaylistIndexTable, 1060)) return PlaylistIndexTable.count;
  int32_t index = PlaylistIndexTable.count++;
  PlaylistIndexRecord& record = PlaylistIndexTable[index];
  record.Path = FitField(path, kPathWidth);
  record.Name = FitField(PathWithoutExtension(fileName), kNameWidth);
  record.Removed = 0;
  RunLibraryHook(&LibraryHooks::addPlaylistRow, index);
  return PlaylistIndexTable.count;
}
