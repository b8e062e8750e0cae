#include "playlists/playlist_reader.h"

#include <algorithm>
#include <optional>
#include <functional>
#include <string_view>
#include <vector>

#include "library/tables.h"
#include "platform/file_system.h"
#include "platform/host_paths.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_model.h"
#include "playlists/playlist_entries.h"
#include "playlists/playlist_hooks.h"
#include "preferences/preferences.h"
#include "text/device_paths.h"
#include "text/messages.h"
#include "text/text_helpers.h"

namespace {

// An index from a key taken from each song's path (the path itself, or its file name) to the
// first song not removed with that key, in table order. Open addressing over one array of
// (hash, song) slots: the keys stay in the song table, and a lookup reads one slot per probe.
template <typename KeyOf>
class SongKeyIndex {
 public:
  void Build() {
    size_t wanted = 2 * static_cast<size_t>(std::max<int32_t>(SongTable.count, 1));
    size_t size = 16;
    while (size < wanted) size *= 2;
    slots_.assign(size, Slot{});
    mask_ = size - 1;
    for (int32_t i = 0; i < SongTable.count; ++i) {
      const SongRecord& song = SongTable[i];
      if (song.Removed) continue;
      std::u16string_view key = KeyOf{}(song.Path);
      size_t hash = std::hash<std::u16string_view>{}(key);
      size_t at = Probe(key, hash);
      if (slots_[at].song < 0) slots_[at] = Slot{hash, i};
    }
  }

  std::optional<int32_t> Find(std::u16string_view key) const {
    const Slot& slot = slots_[Probe(key, std::hash<std::u16string_view>{}(key))];
    return slot.song < 0 ? std::nullopt : std::optional<int32_t>(slot.song);
  }

 private:
  struct Slot {
    size_t hash = 0;
    int32_t song = -1;
  };

  // The slot holding `key`, or the empty one where it would go.
  size_t Probe(std::u16string_view key, size_t hash) const {
    for (size_t at = hash & mask_;; at = (at + 1) & mask_) {
      const Slot& slot = slots_[at];
      if (slot.song < 0) return at;
      if (slot.hash == hash && KeyOf{}(SongTable[slot.song].Path) == key) return at;
    }
  }

  std::vector<Slot> slots_;
  size_t mask_ = 0;
};

struct WholePath {
  std::u16string_view operator()(std::u16string_view path) const { return path; }
};

struct FileNameOfPath {
  std::u16string_view operator()(std::u16string_view path) const {
    return PathFileName(path);
  }
};

// Looks entries up among the songs that are not removed: first by the whole path, then by the
// file name (also with the entry's first three characters left off). Each index holds the
// first song in table order, so the result is the one a walk of the table would find. The name
// index is built only when a path is first missed: a playlist this program wrote needs none.
class SongMatcher {
 public:
  std::optional<int32_t> Find(std::u16string_view path, std::u16string_view name) {
    if (!pathsBuilt_) {
      pathsBuilt_ = true;
      byPath_.Build();
    }
    if (std::optional<int32_t> exact = byPath_.Find(path)) return exact;
    if (!namesBuilt_) {
      namesBuilt_ = true;
      byName_.Build();
    }
    std::optional<int32_t> found = byName_.Find(name);
    if (name.size() > 3) {
      if (std::optional<int32_t> shorter = byName_.Find(name.substr(3))) {
        found = std::min(found.value_or(*shorter), *shorter);
      }
    }
    return found;
  }

 private:
  bool pathsBuilt_ = false;
  bool namesBuilt_ = false;
  SongKeyIndex<WholePath> byPath_;
  SongKeyIndex<FileNameOfPath> byName_;
};

// Asks about a song that is not in the library (when warnings are on); false stops the reading.
bool GoOnWithoutSong(std::u16string_view path) {
  if (!Preferences.showWarnings) return true;
  std::u16string text = u"Path:" + std::u16string(path);
  return ShowMessage(text, u"File Not In Library",
                     platform::kMbOkCancel | platform::kMbIconInformation) != platform::kIdCancel;
}

struct EntryMatch {
  SongMatcher& matcher;
  std::u16string_view playlistPath;
  int checkImage;
  bool otherProgramsFormat;
  PlaylistReading& reading;
};

std::optional<int32_t> FindSong(SongMatcher& matcher, std::u16string_view path) {
  return matcher.Find(path, PathFileName(path));
}

// Song List mode for one entry: the song appended, or the user told; false stops the reading.
// The formats of other programs come with their entries already taken as device paths, and an
// entry without a "." there is one more song not found, not the end of the list.
bool MatchEntry(EntryMatch& match, std::u16string_view path, std::u16string_view asWritten) {
  PlaylistReading& reading = match.reading;
  ++reading.entries;
  if (!match.otherProgramsFormat && PathFileName(path).find(u'.') == std::u16string_view::npos) {
    reading.stop = ReadingStop::NoFileName;
    reading.stopEntry = asWritten;
    return false;
  }
  std::optional<int32_t> song = FindSong(match.matcher, path);
  if (!song && !match.otherProgramsFormat) {
    std::optional<std::u16string> device =
        platform::DevicePathForPlaylistEntry(match.playlistPath, path);
    if (device) song = FindSong(match.matcher, *device);
  }
  if (song) {
    ++reading.songs;
    const auto& append = CurrentPlaylistHooks().appendSongListRow;
    if (append) append(*song, match.checkImage);
    return true;
  }
  if (GoOnWithoutSong(path)) return true;
  reading.stop = ReadingStop::Cancelled;
  reading.stopEntry = asWritten;
  return false;
}

// View mode is kept only when the file's size can be read (the text is never longer than the
// file's size in units).
bool ViewPossible(platform::File& file, std::u16string_view path) {
  uint64_t size = 0;
  if (file.Size(size)) return true;
  ReportError(std::u16string(path) + u" could not be read!", 1062);
  return false;
}

// The common course of both modes; `view` is null in Song List mode.
int ReadPlaylistFile(std::u16string_view path, int checkImage,
                     std::vector<std::u16string>* view, PlaylistReading& reading) {
  if (path.empty()) return 0;
  platform::File file = platform::CreateFile(path, platform::Access::Read, platform::Share::None,
                                             platform::Disposition::OpenExisting);
  if (!file) {
    ReportError(std::u16string(path) + u" does not exist!", 1061);
    return 0;
  }
  if (view && !ViewPossible(file, path)) view = nullptr;
  // Unlike PathExtension, any "." counts here, one in a folder's name too: "\Folder.v2\list"
  // is read as of the unknown type "v2\list" (result 1); only a path without a "." gives 0.
  size_t dot = path.rfind(u'.');
  if (dot == std::u16string_view::npos) return 0;
  std::u16string_view extension = path.substr(dot + 1);

  bool stopped = false;
  if (std::optional<PlaylistFormat> format = PlaylistFormatOfExtension(extension)) {
    SongMatcher matcher;
    const bool hostEntries = IsOtherProgramsFormat(*format);
    EntryMatch match{matcher, path, checkImage, hostEntries, reading};
    ReadBytes read = [&file](void* buffer, uint32_t count, uint32_t& got) {
      return file.Read(buffer, count, got);
    };
    TakeEntry take = [&](std::u16string_view entry) {
      std::optional<std::u16string> device;
      if (hostEntries) device = platform::DevicePathForPlaylistEntry(path, entry);
      std::u16string_view used = device ? std::u16string_view(*device) : entry;
      if (view) {
        view->emplace_back(used);
        return true;
      }
      return MatchEntry(match, used, entry);
    };
    EntriesEnd end = EntryFinderOf(*format)(read, take);
    stopped = end == EntriesEnd::Stopped;
    if (end == EntriesEnd::ReadFailed) ReportError(u"Error Reading file!", 1064);
    if (end == EntriesEnd::BadHeader) ReportError(u"Error Reading file header", 1069);
  }
  if (!file.Close()) {
    ReportError(u"Error Closing file!", 1065);
    return 0;
  }
  return stopped ? 0 : 1;
}

}  // namespace

int ReadPlaylist(std::u16string_view path, int checkImage, platform::WindowHandle textControl) {
  PlaylistReading reading;
  if (textControl == 0) return ReadPlaylistFile(path, checkImage, nullptr, reading);
  std::vector<std::u16string> paths;
  int result = ReadPlaylistFile(path, checkImage, &paths, reading);
  std::u16string text;
  for (const std::u16string& entry : paths) {
    text += entry;
    text += u"\r\n";
  }
  platform::SetWindowText(textControl, text);
  return result;
}

int ReadPlaylistPaths(std::u16string_view path, std::vector<std::u16string>& paths) {
  PlaylistReading reading;
  return ReadPlaylistFile(path, 0, &paths, reading);
}

int ReadPlaylistToSongList(std::u16string_view path, int checkImage, PlaylistReading& reading) {
  reading = PlaylistReading{};
  return ReadPlaylistFile(path, checkImage, nullptr, reading);
}
