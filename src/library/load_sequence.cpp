#include "library/load_sequence.h"

#include <optional>
#include <string>

#include "filedialog/library_file_requests.h"
#include "library/database_file.h"
#include "library/library_hooks.h"
#include "library/tables.h"
#include "platform/file_system.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_model.h"
#include "preferences/preferences.h"
#include "resources/product.h"
#include "text/messages.h"
#include "text/text_helpers.h"

namespace {

// The counters of the totals line describe the whole file; when fewer songs were read (the
// user stopped the load, the file held fewer lines than it announced, or the table could not
// be had) they are counted again from the songs that are there, so that the library stays
// consistent and is saved as it is.
void RecountSongTypes() {
  if (CountedSongs() == SongTable.count - RemovedCount) return;
  SongTypeCounts.fill(0);
  for (int32_t i = 0; i < SongTable.count; ++i) {
    const SongRecord& song = SongTable[i];
    if (!song.Removed) ++SongTypeCounter(CountedSongType(song.FileType));
  }
}

// Reads the library from the open library database file; true when the file is corrupt.
bool ReadOpenLibraryFile(platform::File& file) {
  LibraryHeader header = ReadLibraryHeader(file);
  if (header.corrupt) return true;
  if (CreateProgressDialog(ProgressMode::Reading, 1044, header.total)) {
    platform::EnableWindow(ProgressDialog, false);
  }
  std::u16string subject = u"\r\nLibrary:";
  subject += Preferences.defaultPath;
  SetProgressSubject(subject);
  LibraryReadHooks hooks;
  hooks.continueReading = [] { return ContinueScan(ScanKind::Library); };
  hooks.songAdded = [](int32_t count) { MoveScanProgress(count); };
  if (ReadLibrarySongs(file, header.total, hooks)) return true;
  RecountSongTypes();
  return false;
}

platform::File OpenLibraryFile() {
  return platform::CreateFile(Preferences.defaultPath, platform::Access::Read,
                              platform::Share::None, platform::Disposition::OpenExisting);
}

void RebuildLibrary() {
  if (const auto& rebuild = InstalledLibraryHooks().rebuildLibrary) rebuild();
}

void RebuildAfterMessage(std::u16string_view text, std::u16string_view caption) {
  ShowMessage(text, caption, platform::kMbOk | platform::kMbIconInformation);
  RebuildLibrary();
}

}  // namespace

LibrarySource LoadSongLibrary(bool forceRebuild) {
  ResetSongList();
  platform::SetWaitCursor();
  if (Preferences.rebuild || forceRebuild) {
    RebuildLibrary();
    return LibrarySource::Scan;
  }
  platform::File file = OpenLibraryFile();
  bool corrupt = false;
  if (!file) {
    std::optional<std::u16string> chosen =
        RequestLibraryFile(LibraryFileRequest::NotFound, Preferences.defaultPath);
    if (!chosen) {
      platform::SetWaitCursor();
      RebuildAfterMessage(u"Library Database will be created.", kProductName);
      return LibrarySource::Scan;
    }
    Preferences.defaultPath = FitField(*chosen, kPreferencePathWidth);
    SavePreferences();
    file = OpenLibraryFile();
    corrupt = !file;
  }
  if (file) {
    RunLibraryHook(&LibraryHooks::forgetScanListings);
    corrupt = ReadOpenLibraryFile(file);
    if (!corrupt) {
      RunLibraryHook(&LibraryHooks::setSongListItemCount, SongListTable.count);
      RunLibraryHook(&LibraryHooks::buildTree);
    }
    bool closed = file.Close();
    DestroyScanDialogs();
    if (!closed) {
      ReportError(u"Error Closing file!", 1046);
      RunLibraryHook(&LibraryHooks::setSongListRedraw, true);
      platform::SetArrowCursor();
      return LibrarySource::File;
    }
  } else {
    DestroyScanDialogs();
  }
  if (corrupt) {
    RebuildAfterMessage(u"Library Database is corrupt or does not exist and will be rebuilt.",
                        u"Warning");
  }
  RunLibraryHook(&LibraryHooks::setSongListRedraw, true);
  platform::SetArrowCursor();
  return corrupt ? LibrarySource::Scan : LibrarySource::File;
}
