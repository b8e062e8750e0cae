#include "tags/tag_update.h"

#include <algorithm>

#include "library/scan_progress.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_model.h"
#include "text/messages.h"

SongRecord EditedSong;
platform::WindowHandle TagProgressDialog = 0;

namespace {

constexpr int kTagProgressTemplate = 119;
constexpr int kHeading = 1030;
constexpr int kSubject = 1116;
constexpr int kStatus = 1117;
constexpr int kProgressBar = 1118;

constexpr std::u16string_view kRewriteQuestion =
    u"New tags are larger than the old ones and this file does not have any extra space - the "
    u"entire file must be re-written.  This can take quite a long time.";

void RepaintTagProgress() {
  if (TagProgressDialog != 0) platform::UpdateWindow(TagProgressDialog);
}

platform::WindowHandle TagProgressBar() {
  return TagProgressDialog == 0 ? 0 : platform::DialogItem(TagProgressDialog, kProgressBar);
}

bool TagProgressProc(platform::WindowHandle dialog, const platform::Message& message) {
  if (message.kind != platform::MessageKind::Init) return false;
  platform::SetItemText(dialog, kHeading, u"Updating Song File Tags of:");
  platform::SetItemText(dialog, kStatus, u"Opening File");
  platform::ShowWindow(platform::DialogItem(dialog, kProgressBar), false);
  return true;
}

}  // namespace

void ResetTagUpdateState() {
  EditedSong = SongRecord{};
  TagProgressDialog = 0;  // the user-interface model's reset removes every window
}

std::u16string ArtistNameOf(const SongRecord& song) {
  if (!ArtistTable.Holds(song.ArtistIndex)) return {};
  return ArtistTable[SelectArtist(song.ArtistIndex)].Name;
}

std::u16string AlbumTitleOf(const SongRecord& song) {
  if (!AlbumTable.Holds(song.AlbumIndex)) return {};
  int32_t title = AlbumTable[SelectAlbum(song.AlbumIndex)].TitleIndex;
  return AlbumTitleTable.Holds(title) ? AlbumTitleTable[title].Title : std::u16string{};
}

std::u16string GenreNameOf(const SongRecord& song) {
  if (!GenreTable.Holds(song.GenreIndex)) return {};
  return GenreTable[SelectGenre(song.GenreIndex)].Name;
}

bool CloseSongFile(platform::File& file, TagUpdateFlags& flags) {
  if (file.Close()) return true;
  ReportError(u"Error Closing file!", 1093);
  flags.UpdateOk = false;
  return false;
}

// ---- progress dialog ----

void CreateTagProgressDialog(std::u16string_view subject) {
  DestroyTagProgressDialog();
  TagProgressDialog = platform::CreateDialogWindow(kTagProgressTemplate, platform::MainWindow(),
                                                   TagProgressProc);
  if (TagProgressDialog == 0) return;
  platform::SetItemText(TagProgressDialog, kSubject, subject);
  platform::ShowWindow(TagProgressDialog, true);
  RepaintTagProgress();
}

void DestroyTagProgressDialog() {
  if (TagProgressDialog == 0) return;
  platform::DestroyWindow(TagProgressDialog);
  TagProgressDialog = 0;
}

void SetTagStatus(std::u16string_view text) {
  if (TagProgressDialog == 0) return;
  platform::SetItemText(TagProgressDialog, kStatus, text);
  RepaintTagProgress();
}

void StartTagProgressBar() {
  SetTagStatus(u" ");
  platform::WindowHandle bar = TagProgressBar();
  if (bar == 0) return;
  platform::ShowWindow(bar, true);
  platform::SetProgressRange(bar, 0, 100);
  platform::SetProgressPosition(bar, 0);
  RepaintTagProgress();
}

void SetTagProgress(int32_t percent) {
  platform::WindowHandle bar = TagProgressBar();
  if (bar == 0) return;
  platform::SetProgressPosition(bar, percent);
  RepaintTagProgress();
}

// ---- rewriting ----

bool ConfirmFileRewrite(bool ask) {
  if (!ask) return true;
  int answer = ShowMessage(kRewriteQuestion, u"Song File Update",
                           platform::kMbOkCancel | platform::kMbIconWarning);
  if (answer != platform::kIdOk) return false;
  RepaintCurrentPage();
  RepaintTagProgress();
  return true;
}

SongFileRewrite::SongFileRewrite(platform::File& original)
    : original_(original), path_(original.DevicePath()) {}

SongFileRewrite::~SongFileRewrite() { Abandon(); }

bool SongFileRewrite::Fail(RewriteStep step) {
  failed_ = step;
  Abandon();
  return false;
}

bool SongFileRewrite::Begin(uint64_t newSize) {
  Abandon();
  failed_ = RewriteStep::None;
  newSize_ = newSize;
  written_ = 0;
  shownPercent_ = -1;
  if (!rewrite_.Begin(path_)) return Fail(RewriteStep::Create);
  return true;
}

void SongFileRewrite::ShowProgress() {
  if (newSize_ == 0) return;
  auto percent = static_cast<int32_t>(std::min<uint64_t>(written_ * 100 / newSize_, 100));
  if (percent == shownPercent_) return;
  shownPercent_ = percent;
  SetTagProgress(percent);
}

bool SongFileRewrite::Append(std::span<const uint8_t> bytes) {
  if (!rewrite_.IsOpen()) return Fail(RewriteStep::Write);
  while (!bytes.empty()) {
    auto count = static_cast<uint32_t>(std::min<size_t>(bytes.size(), kChunkSize));
    uint32_t done = 0;
    if (!rewrite_.Output().Write(bytes.data(), count, done) || done != count) {
      return Fail(RewriteStep::Write);
    }
    written_ += count;
    bytes = bytes.subspan(count);
  }
  return true;
}

bool SongFileRewrite::CopyOriginal(uint64_t offset, uint64_t count, bool stoppable) {
  if (!rewrite_.IsOpen()) return Fail(RewriteStep::Write);
  if (!original_.Seek(static_cast<int64_t>(offset), platform::SeekOrigin::Begin)) {
    return Fail(RewriteStep::Read);
  }
  chunk_.resize(kChunkSize);
  while (count > 0) {
    if (stoppable && !ContinueScan(ScanKind::FileTags)) return Fail(RewriteStep::Stopped);
    auto want = static_cast<uint32_t>(std::min<uint64_t>(count, kChunkSize));
    uint32_t got = 0;
    // A file that ended early (it shrank since it was sized) is a failed read too.
    if (!original_.Read(chunk_.data(), want, got) || got != want) {
      return Fail(RewriteStep::Read);
    }
    if (!Append(std::span<const uint8_t>(chunk_.data(), got))) return false;
    count -= got;
    ShowProgress();
  }
  return true;
}

bool SongFileRewrite::Commit() {
  if (!rewrite_.IsOpen()) return Fail(RewriteStep::Write);
  if (!rewrite_.Output().Close()) return Fail(RewriteStep::Write);
  // The original is held without sharing, and a held file is not replaced: let it go for the
  // replace and take it again afterwards, whether the replace worked or not.
  original_.Close();
  const bool replaced = rewrite_.Commit();
  const uint32_t error = platform::LastError();
  original_ = platform::CreateFile(path_, platform::Access::ReadWrite, platform::Share::None,
                                   platform::Disposition::OpenExisting);
  if (!replaced) {
    platform::SetLastError(error);
    return Fail(RewriteStep::Replace);
  }
  return true;
}

void SongFileRewrite::Abandon() {
  rewrite_.Abandon();
  chunk_.clear();
  chunk_.shrink_to_fit();
}
