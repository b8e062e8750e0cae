#include "playlists/playlist_reader.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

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

// Looks entries up among the songs that are not removed: first by the whole path, then by the
// file name (also with the entry's first three characters left off). Each index holds the
// first song in table order, so the result is the one a walk of the table would find.
class SongMatcher {
 public:
  std::optional<int32_t> Find(std::u16string_view path, std::u16string_view name) {
    if (!built_) Build();
    if (auto exact = byPath_.find(path); exact != byPath_.end()) return exact->second;
    std::optional<int32_t> found;
    if (auto same = byName_.find(name); same != byName_.end()) found = same->second;
    if (name.size() > 3) {
      if (auto shorter = byName_.find(name.substr(3)); shorter != byName_.end()) {
        found = std::min(found.value_or(shorter->second), shorter->second);
      }
    }
    return found;
  }

 private:
  void Build() {
    built_ = true;
    byPath_.reserve(static_cast<size_t>(SongTable.count));
    byName_.reserve(static_cast<size_t>(SongTable.count));
    for (int32_t i = 0; i < SongTable.count; ++i) {
      const SongRecord& song = SongTable[i];
      if (song.Removed) continue;
      std::u16string_view path = song.Path;
      byPath_.try_emplace(path, i);
      byName_.try_emplace(PathFileName(path), i);
    }
  }

  bool built_ = false;
  std::unordered_map<std::u16string_view, int32_t> byPath_;
  std::unordered_map<std::u16string_view, int32_t> byName_;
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
