/*
 * Writes the Song List rows that carry one check image to a playlist file, to be kept or played.
 * WritePlaylist settles repeat and shuffle, begins a FileRewrite, has WriteContent send header,
 * passes and footer through a PlaylistOutput, and lets FinishFile close and commit the result. The
 * song tables and the list view are shared state: shuffling reorders the list view itself, and a
 * save ends by reloading the Song List from the new file. Errors are reported where they occur, so
 * callers just pass the failure on.
 */
#include "playlists/playlist_writer.h"

#include <numeric>
#include <optional>
#include <random>
#include <vector>

#include "formats/playlist_types.h"
#include "library/tables.h"
#include "platform/file_system.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_list_view.h"
#include "playlists/playlist_formats.h"
#include "playlists/playlist_hooks.h"
#include "playlists/playlist_output.h"
#include "playlists/playlist_reader.h"
#include "resources/filler_ogg.h"
#include "scan/song_intake.h"
#include "preferences/preferences.h"
#include "text/device_paths.h"
#include "text/messages.h"
#include "text/text_helpers.h"

namespace {

constexpr int kCheckedImage = 0;
constexpr int kTemporaryImage = 3;

// How often the rows are written and whether they are shuffled before each pass. The defaults mean
// the list as it stands, once.
struct Passes {
  int32_t count = 1;
  bool shuffle = false;
};

std::u16string OnOff(bool on) { return on ? u"ON." : u"OFF."; }

// Asks whether repeat and shuffle apply to a saved file; nullopt when the save is cancelled.
std::optional<Passes> AskRepeatAndShuffle(const Passes& asSet) {
  std::u16string text = u"Repeat Flag (" + DecimalText(Preferences.repeatCount) + u"X) is " +
                        OnOff(Preferences.repeat) + u"\r\nShuffle Flag is " +
                        OnOff(Preferences.shuffle) +
                        u"\r\n\r\nSelect:\r\nYes - Apply to file\r\nNo - Save file as-is\r\n"
                        u"Cancel - Skip save of file";
  int answer = ShowMessage(text, u"Use Repeat/Shuffle?",
                           platform::kMbYesNoCancel | platform::kMbIconQuestion);
  if (answer == platform::kIdCancel) return std::nullopt;
  // "No" gives the default Passes, one pass in the list's order, whatever the preferences say.
  if (answer == platform::kIdNo) return Passes{};
  return asSet;
}

std::optional<Passes> DecidePasses(WriteMode mode) {
  // The repeat count is the number of extra passes: a count of 2 writes the rows three times. The
  // play modes use this without asking; the question comes up only for a save with at least one of
  // the flags on.
  Passes asSet{Preferences.repeat ? Preferences.repeatCount + 1 : 1, Preferences.shuffle};
  if (mode == WriteMode::Save && (Preferences.repeat || Preferences.shuffle)) {
    return AskRepeatAndShuffle(asSet);
  }
  return asSet;
}

// The song of a Song List row when the row can be read and names an entry and a song.
std::optional<int32_t> SongOfRow(platform::WindowHandle list, int row) {
  uint64_t entry = platform::ListRowParam(list, row);
  // Compared as an unsigned 64-bit value before the cast, so a large parameter cannot wrap round
  // into a valid index.
  if (entry >= static_cast<uint64_t>(SongListTable.count)) return std::nullopt;
  int32_t song = SongListTable[SelectSongListEntry(static_cast<int32_t>(entry))].SongIndex;
  if (!SongTable.Holds(song)) return std::nullopt;
  return SelectSong(song);
}

void ReportUnreadableRow() { ReportError(u"Error Getting Item!", 1073); }

// The rows with the wanted image, counted once.
int32_t CountRows(platform::WindowHandle list, int wantedImage) {
  int32_t count = 0;
  int rows = list ? platform::ListRowCount(list) : 0;
  for (int row = 0; row < rows; ++row) {
    int image = platform::ListRowImage(list, row);
    // A negative image means that the row could not be read. It is reported and passed over, and
    // the count goes on.
    if (image < 0) {
      ReportUnreadableRow();
    } else if (image == wantedImage) {
      ++count;
    }
  }
  return count;
}

// One pass over the rows; the number of entries written, nullopt when a write failed.
std::optional<int32_t> WritePass(PlaylistOutput& out, const PlaylistFormatWriter& format,
                                 int wantedImage) {
  // Without a list view the pass has no rows and returns 0, which is a success; nullopt is kept
  // for a failed entry and ends the whole save.
  platform::WindowHandle list = SongListView();
  int rows = list ? platform::ListRowCount(list) : 0;
  int32_t written = 0;
  for (int row = 0; row < rows; ++row) {
    int image = platform::ListRowImage(list, row);
    if (image < 0) {
      ReportUnreadableRow();
      continue;
    }
    if (image != wantedImage) continue;
    std::optional<int32_t> song = SongOfRow(list, row);
    // An unreadable row costs its own entry and not the save: it is reported, left uncounted, and
    // the next row is tried.
    if (!song) {
      ReportUnreadableRow();
      continue;
    }
    ++written;
    if (!format.entry(out, SongTable[*song])) return std::nullopt;
  }
  return written;
}

// Writes the whole content into `file`; false when a write failed (reported).
bool WriteContent(platform::File& file, std::u16string_view path, PlaylistFormat format,
                  const Passes& passes, int wantedImage, int32_t entryCount,
                  int32_t& lastPassCount) {
  const PlaylistFormatWriter& writer = FormatWriterOf(format);
  PlaylistOutput out(file);
  if (!writer.header(out, path, entryCount)) return false;
  for (int32_t pass = 0; pass < passes.count; ++pass) {
    // Done before each pass and not once, so repeated passes are shuffled separately. WritePass
    // then simply follows the new row order.
    if (passes.shuffle) ShuffleSongList();
    std::optional<int32_t> written = WritePass(out, writer, wantedImage);
    if (!written) return false;
    lastPassCount = *written;
  }
  if (!writer.footer(out)) return false;
  // A PDL list whose last pass wrote a single entry gets the filler file as one more line, after
  // all passes: one song with three passes gives three lines and the filler. If the filler cannot
  // be created, the && skips the line and the save goes on; only a failed write of that line ends
  // it.
  if (format == PlaylistFormat::Pdl && lastPassCount == 1) {
    std::u16string filler;
    if (CreateFiller(filler) && !PutPdlLine(out, filler)) return false;
  }
  // Bytes below the chunk size are still in memory here, so this must come before FinishFile sets
  // the end of the file and closes it.
  return out.Flush();
}

std::u16string CouldNotOpen(std::u16string_view path) {
  return u"Couldn't open " + std::u16string(path) + u"!\r\nError Code " +
         DecimalText(platform::LastError());
}

// Ends the new content and puts it in the playlist's place; false when that failed (reported).
// On failure the rewrite, when it goes, takes its temporary file with it.
bool FinishFile(platform::FileRewrite& rewrite, std::u16string_view path) {
  platform::File& file = rewrite.Output();
  // The order matters: the end is set while the file is open, and the commit needs a closed file.
  // Close is tried even after SetEnd failed, but either failure rules out the commit, so the
  // previous playlist stays.
  bool ended = file.SetEnd();
  if (!ended) ReportError(u"Error Truncating file!", 1078);
  if (!file.Close()) {
    ReportError(u"Error Closing file!", 1079);
    ended = false;
  }
  if (ended && !rewrite.Commit()) {
    ReportError(CouldNotOpen(path), 1066);
    ended = false;
  }
  return ended;
}

bool ShownOnPlaylistsTab(std::u16string_view path) {
  const PlaylistHooks& hooks = CurrentPlaylistHooks();
  // Three sources in order: the hook that answers directly, the index when there is no list view,
  // else the rows of the view. Paths are compared exactly, so a different letter case counts as
  // another playlist.
  if (hooks.playlistListed) return hooks.playlistListed(path);
  platform::WindowHandle list = hooks.playlistsView ? hooks.playlistsView() : 0;
  if (list == 0) {
    for (int32_t i = 0; i < PlaylistIndexTable.count; ++i) {
      if (!PlaylistIndexTable[i].Removed && PlaylistIndexTable[i].Path == path) return true;
    }
    return false;
  }
  int rows = platform::ListRowCount(list);
  for (int row = 0; row < rows; ++row) {
    uint64_t index = platform::ListRowParam(list, row);
    if (index >= static_cast<uint64_t>(PlaylistIndexTable.count)) {
      ReportError(u"Error Getting Item!", 1080);
      continue;
    }
    if (PlaylistIndexTable[static_cast<int32_t>(index)].Path == path) return true;
  }
  return false;
}

// After a save: the file joins the playlist index and the Song List becomes what it holds.
void AfterSave(std::u16string_view path) {
  const PlaylistHooks& hooks = CurrentPlaylistHooks();
  if (!ShownOnPlaylistsTab(path)) {
    AddPlaylistToIndex(path, PathFileName(path));
    if (hooks.sortPlaylistsByName) hooks.sortPlaylistsByName();
  }
  // Reading appends rows, so the old ones must go first. Clearing also resets the name, which is
  // why the name is set after it, and only when the reading ran to its end.
  if (hooks.clearSongList) hooks.clearSongList();
  if (ReadPlaylist(path, kCheckedImage) == 1 && hooks.setSongListName) hooks.setSongListName(path);
  if (hooks.refreshTreeMarks) hooks.refreshTreeMarks();
}

std::mt19937& ShuffleGenerator() {
  // Seeded once, at the first shuffle. Later calls continue the same sequence and do not start it
  // again.
  static std::mt19937 generator{std::random_device{}()};
  return generator;
}

}  // namespace

int WritePlaylist(std::u16string_view path, WriteMode mode) {
  if (path.empty()) return 0;
  // Decided before the rewrite begins, so that Cancel leaves the disk untouched.
  std::optional<Passes> passes = DecidePasses(mode);
  if (!passes) return 0;

  // The new content goes to a temporary file beside the playlist, which takes its place only
  // once complete; any failure keeps the previous playlist.
  platform::FileRewrite rewrite;
  if (!rewrite.Begin(path)) {
    ReportError(CouldNotOpen(path), 1066);
    return 0;
  }
  platform::File& file = rewrite.Output();
  const int wantedImage = mode == WriteMode::PlayTemporaryRows ? kTemporaryImage : kCheckedImage;
  const PlaylistFormat format = PlaylistTypeOf(Preferences.playlistType).format;
  int32_t entryCount = 0;
  // The PLT header comes before the entries and holds their count, so the rows are counted ahead.
  // With none, the save ends as a failure; the other formats write a list without entries.
  if (format == PlaylistFormat::Plt) {
    entryCount = CountRows(SongListView(), wantedImage);
    if (entryCount == 0) ReportError(u"No Files Selected!", 1071);
  }
  int32_t lastPassCount = 0;
  bool complete = (format != PlaylistFormat::Plt || entryCount > 0) &&
                  WriteContent(file, path, format, *passes, wantedImage, entryCount, lastPassCount);
  // Returning without Commit drops the new content as `rewrite` goes out of scope.
  if (!complete) return 0;
  if (!FinishFile(rewrite, path)) return 0;
  if (mode == WriteMode::Save) AfterSave(path);
  // 2 tells the caller that the file was written but no checked row went into it, so there is
  // nothing to play; 1 is plain success and 0 a failure or a cancelled save.
  return mode == WriteMode::PlayCheckedRows && lastPassCount == 0 ? 2 : 1;
}

void ShuffleSongList() {
  platform::WindowHandle list = SongListView();
  if (list == 0) return;
  int rows = platform::ListRowCount(list);
  // A random permutation of the places: every order equally likely, no two rows tied.
  std::vector<int32_t> places(static_cast<size_t>(rows));
  std::iota(places.begin(), places.end(), 0);
  std::shuffle(places.begin(), places.end(), ShuffleGenerator());
  for (int row = 0; row < rows; ++row) {
    uint64_t entry = platform::ListRowParam(list, row);
    if (entry >= static_cast<uint64_t>(SongListTable.count)) continue;
    SongListEntry& record = SongListTable[static_cast<int32_t>(entry)];
    // Positions go into the table first and the rows are sorted by them afterwards: rows A, B, C
    // with places 2, 0, 1 end up as B, C, A. The text is changed along with the number so that the
    // two agree.
    record.Position = places[static_cast<size_t>(row)];
    record.PositionText = DecimalText(record.Position);
  }
  // The comparison receives row parameters, which are table indexes, and not row numbers. A
  // parameter outside the table sorts as position 0 and is not used as an index.
  platform::ListSortRows(list, [](uint64_t a, uint64_t b) {
    auto position = [](uint64_t entry) {
      return entry < static_cast<uint64_t>(SongListTable.count)
                 ? SongListTable[static_cast<int32_t>(entry)].Position
                 : 0;
    };
    return position(a) < position(b) ? -1 : position(a) > position(b) ? 1 : 0;
  });
  // Runs after the sort, when the row order is final, since it takes the positions from the rows'
  // places.
  if (const auto& renumber = CurrentPlaylistHooks().renumberSongList) renumber();
}

bool CreateFiller(std::u16string& fillerPath) {
  const std::u16string& library = Preferences.defaultPath;
  // Set before the file exists, so the caller's string is changed even when the result is false.
  fillerPath = std::u16string(PathFolder(library)) + std::u16string(kFillerOggName);
  platform::File file = platform::CreateFile(fillerPath, platform::Access::Write,
                                             platform::Share::None,
                                             platform::Disposition::CreateAlways);
  if (!file) {
    ReportError(u"Couldn't create Dummy Ogg file!\r\nError Code " +
                    DecimalText(platform::LastError()),
                3066);
    return false;
  }
  std::span<const uint8_t> bytes = FillerOggBytes();
  uint32_t written = 0;
  // A short write counts as a failure too. This file is written in place, so unlike the playlist
  // it has no earlier content to fall back on.
  if (!file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()), written) ||
      written != bytes.size()) {
    ReportError(u"Error Writing file!", 3069);
    return false;
  }
  if (!file.SetEnd()) {
    ReportError(u"Error Truncating file!", 3078);
    return false;
  }
  if (!file.Close()) {
    ReportError(u"Error Closing file!", 3079);
    return false;
  }
  return true;
}
