/*
 * Compares a tag's stored texts with a song's values, shows the progress of a file update and puts
 * new content into a song file. A format writer describes that content as a SongImage, a list of
 * pieces usually built front to back by SongImageEditor, and hands it to WriteSongImage. That
 * function writes nothing, patches a few bytes in place, or copies everything through
 * SongFileRewrite. The order of a rewrite is Begin, then Append and CopyOriginal, then Commit; a
 * failure on the way records its step and drops the temporary file. The progress dialog is shared
 * through TagProgressDialog, and the progress calls do nothing while it is 0.
 */
#include "tags/tag_update.h"

#include <algorithm>

#include "library/scan_progress.h"
#include "platform/code_page.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_model.h"
#include "resources/resource_ids.h"
#include "scan/tag_reader.h"
#include "text/messages.h"
#include "text/text_helpers.h"

// The helpers below take the song as a parameter and do not read this record; here only
// ResetTagUpdateState writes it.
SongRecord EditedSong;
platform::WindowHandle TagProgressDialog = 0;

namespace {

constexpr std::u16string_view kRewriteQuestion =
    u"New tags are larger than the old ones and this file does not have any extra space - the "
    u"entire file must be re-written.  This can take quite a long time.";

// Paints pending changes at once instead of leaving them to the message loop, so each new status
// or percentage is visible while the file work goes on.
void RepaintTagProgress() {
  if (TagProgressDialog != 0) platform::UpdateWindow(TagProgressDialog);
}

platform::WindowHandle TagProgressBar() {
  return TagProgressDialog == 0 ? 0 : platform::DialogItem(TagProgressDialog, kSearchBar);
}

// Works on the handle passed in, because TagProgressDialog is assigned only after
// CreateDialogWindow has returned. The bar stays hidden until StartTagProgressBar, as an update
// that needs no full rewrite has no percentage to show.
bool TagProgressProc(platform::WindowHandle dialog, const platform::Message& message) {
  if (message.kind != platform::MessageKind::Init) return false;
  platform::SetItemText(dialog, kSearchHeading, u"Updating Song File Tags of:");
  platform::SetItemText(dialog, kSearchStatus, u"Opening File");
  platform::ShowWindow(platform::DialogItem(dialog, kSearchBar), false);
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

// Takes two lookups: the album record holds only an index into the title table. A missing record
// at either step gives an empty text.
std::u16string AlbumTitleOf(const SongRecord& song) {
  if (!AlbumTable.Holds(song.AlbumIndex)) return {};
  int32_t title = AlbumTable[SelectAlbum(song.AlbumIndex)].TitleIndex;
  return AlbumTitleTable.Holds(title) ? AlbumTitleTable[title].Title : std::u16string{};
}

std::u16string GenreNameOf(const SongRecord& song) {
  if (!GenreTable.Holds(song.GenreIndex)) return {};
  return GenreTable[SelectGenre(song.GenreIndex)].Name;
}

namespace {

bool SameWithoutCase(std::u16string_view a, std::u16string_view b) {
  std::u16string upperA;
  std::u16string upperB;
  platform::UpperCase(a, upperA);
  platform::UpperCase(b, upperB);
  return upperA == upperB;
}

// The genre number a stored ID3 genre names, as "(17)", "(17)Rock" or "17"; -1 for a name.
int32_t StoredGenreNumber(std::u16string_view stored) {
  std::u16string_view digits = stored;
  if (!stored.empty() && stored[0] == u'(') {
    const size_t close = stored.find(u')');
    // The closing bracket must stand at index 2 to 4, which allows one to three characters inside.
    // For "(17)Rock" it is at 3, so digits becomes "17". With "()" or no bracket at all, digits
    // stays the whole text, which is no decimal number, and the result is -1.
    if (close >= 2 && close <= 4) digits = stored.substr(1, close - 1);
  }
  return IsDecimalNumber(digits) ? LeadingNumber(digits) : -1;
}

bool StoredGenreHolds(std::u16string_view stored, const SongRecord& song, bool numbers) {
  const int32_t number = numbers ? StoredGenreNumber(stored) : -1;
  // Preset numbers serve directly as genre indexes, so 17 holds exactly when GenreIndex is 17. A
  // number past the presets is compared by the name "Genre ID:" plus the number.
  if (number >= 0 && number < kPresetGenreCount) return number == song.GenreIndex;
  if (number >= 0) return SameWithoutCase(u"Genre ID:" + DecimalText(number), GenreNameOf(song));
  return !stored.empty() &&
         SameWithoutCase(FittedView(stored, kGenreNameWidth), GenreNameOf(song));
}

// The stored text is cut to the record's width before the comparison, so a longer text in the file
// still holds when its fitted part equals the value. Trimming comes after the cut, since the cut
// itself can leave a blank at the end.
bool StoredNameHolds(std::u16string_view stored, std::u16string_view value, bool trimBlanks) {
  std::u16string_view fitted = FittedView(stored, kNameWidth);
  if (trimBlanks) {
    while (!fitted.empty() && fitted.back() == u' ') fitted.remove_suffix(1);
    while (!value.empty() && value.back() == u' ') value.remove_suffix(1);
  }
  return fitted == value;
}

}  // namespace

bool StoredTextHolds(TagField field, std::u16string_view stored, const SongRecord& song,
                     StoredTextForm form) {
  switch (field) {
    case TagField::Title: return StoredNameHolds(stored, song.Title, form.titleBlanksArePadding);
    case TagField::Artist: return StoredNameHolds(stored, ArtistNameOf(song), false);
    case TagField::Album: return StoredNameHolds(stored, AlbumTitleOf(song), false);
    case TagField::Genre: return StoredGenreHolds(stored, song, form.genreNumbers);
    case TagField::Track:
      // A negative TrackNumber means no valid track, and an empty text has no number to compare,
      // so neither holds. A stored "7/12" holds for track 7.
      return song.TrackNumber >= 0 && !stored.empty() && LeadingNumber(stored) == song.TrackNumber;
  }
  return false;
}

bool CloseSongFile(platform::File& file, TagUpdateFlags& flags) {
  if (file.Close()) return true;
  ReportError(u"Error Closing file!", 1093);
  flags.UpdateOk = false;
  return false;
}

// The file may already be closed here, for instance when Commit could not open it again; then
// there is nothing to close and no box appears.
FormatUpdateResult AbortFormatUpdate(platform::File& file, int closeCode) {
  if (file.IsOpen() && !file.Close()) ReportError(u"Error Closing file!", closeCode);
  return FormatUpdateResult::Aborted;
}

// The failure's own box comes first, then the one for a failed close if there is one. The result
// is Aborted, passed on from AbortFormatUpdate.
FormatUpdateResult FailFormatUpdate(platform::File& file, const FormatFailure& failure) {
  ReportError(failure.text, failure.code);
  return AbortFormatUpdate(file, failure.closeCode);
}

// ---- progress dialog ----

void CreateTagProgressDialog(std::u16string_view subject) {
  // Only one progress dialog exists at a time; an earlier one goes first, or its handle would be
  // lost.
  DestroyTagProgressDialog();
  TagProgressDialog = platform::CreateDialogWindow(kSearchDialog, platform::MainWindow(),
                                                   TagProgressProc);
  if (TagProgressDialog == 0) return;
  platform::SetItemText(TagProgressDialog, kSearchSubject, subject);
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
  platform::SetItemText(TagProgressDialog, kSearchStatus, text);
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
  // The message box may have covered the page and the dialog, and the rewrite that follows can
  // take long, so both are repainted now.
  RepaintCurrentPage();
  RepaintTagProgress();
  return true;
}

// The path is copied now because Commit closes the original and then needs the path to open it
// again.
SongFileRewrite::SongFileRewrite(platform::File& original)
    : original_(original), path_(original.DevicePath()) {}

SongFileRewrite::~SongFileRewrite() { Abandon(); }

// Abandon leaves failed_ alone, so FailedStep still names the step after the temporary file is
// gone.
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
  // No real percentage equals -1, so the first call of ShowProgress draws the bar even at 0.
  shownPercent_ = -1;
  if (!rewrite_.Begin(path_)) return Fail(RewriteStep::Create);
  return true;
}

void SongFileRewrite::ShowProgress() {
  if (newSize_ == 0) return;
  // With a newSize_ of 200000, the first chunk of 65536 bytes gives 6553600 / 200000 = 32. The cap
  // keeps the bar within its range when more is written than Begin was told.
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
    // A write that reports success but takes fewer bytes than asked counts as failed too.
    if (!rewrite_.Output().Write(bytes.data(), count, done) || done != count) {
      return Fail(RewriteStep::Write);
    }
    written_ += count;
    bytes = bytes.subspan(count);
    ShowProgress();
  }
  return true;
}

bool SongFileRewrite::CopyOriginal(uint64_t offset, uint64_t count, bool stoppable) {
  if (!rewrite_.IsOpen()) return Fail(RewriteStep::Write);
  // One seek is enough: the reads below follow each other, and Append writes to the temporary
  // file, which leaves the original's position alone.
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
    // Append has already recorded the failed step and abandoned the rewrite, so the result is just
    // passed on.
    if (!Append(std::span<const uint8_t>(chunk_.data(), got))) return false;
    count -= got;
  }
  return true;
}

bool SongFileRewrite::Commit() {
  if (!rewrite_.IsOpen()) return Fail(RewriteStep::Write);
  // Closed and checked before the original is touched, so an error that shows only at the close
  // still leaves the original in place.
  if (!rewrite_.Output().Close()) return Fail(RewriteStep::Write);
  // The original is held without sharing, and a held file is not replaced: let it go for the
  // replace and take it again afterwards, whether the replace worked or not.
  original_.Close();
  const bool replaced = rewrite_.Commit();
  // Taken before CreateFile, which can overwrite the error of the replace.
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

// ---- a song file's new content ----

void SongImage::Copy(uint64_t from, uint64_t to) {
  // An empty or reversed range adds nothing. A range that starts where the last copied one ends
  // extends it: [0,100) followed by [100,300) becomes one piece of 300 bytes.
  if (to <= from) return;
  if (!pieces_.empty() && pieces_.back().IsCopy() &&
      pieces_.back().source + pieces_.back().length == from) {
    pieces_.back().length += to - from;
  } else {
    pieces_.push_back({from, to - from, {}});
  }
  size_ += to - from;
}

void SongImage::Add(std::span<const uint8_t> bytes) {
  Add(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

void SongImage::Add(std::vector<uint8_t>&& bytes) {
  // A piece without bytes would count as a copy, since IsCopy goes by the vector being empty. The
  // size is added before the move, which empties the vector.
  if (bytes.empty()) return;
  size_ += bytes.size();
  pieces_.push_back({0, 0, std::move(bytes)});
}

// Goes through Copy and Add, so size_ stays right and ranges that meet at the seam are joined.
void SongImage::Append(const SongImage& other) {
  for (const SongPiece& piece : other.pieces_) {
    if (piece.IsCopy()) Copy(piece.source, piece.source + piece.length);
    else Add(piece.bytes);
  }
}

void SongImageEditor::CopyTo(uint64_t end) {
  image_.Copy(cursor_, end);
  cursor_ = std::max(cursor_, end);
}

// Changes must come in ascending order, and a last CopyTo up to the file's end is needed, or the
// tail is left out. From cursor 0, Replace(100, 120) with 30 bytes gives 100 old and 30 new bytes
// and moves the cursor to 120; CopyTo(500) then adds 380 more, 510 in all. Equal bounds insert;
// empty bytes delete.
void SongImageEditor::Replace(uint64_t from, uint64_t to, std::vector<uint8_t>&& bytes) {
  CopyTo(from);
  Add(std::move(bytes));
  cursor_ = to;
}

namespace {

bool ReadOriginal(platform::File& file, uint64_t offset, size_t count, std::vector<uint8_t>& out) {
  out.resize(count);
  uint32_t got = 0;
  return file.Seek(static_cast<int64_t>(offset), platform::SeekOrigin::Begin) &&
         file.Read(out.data(), static_cast<uint32_t>(count), got) && got == count;
}

// The bytes an image changes: from the first to the last that differ from the original.
struct ChangedBytes {
  bool any = false;
  bool oneBlock = true;
  uint64_t from = 0;
  uint64_t to = 0;  // after the last
  void Note(uint64_t at) {
    from = any ? std::min(from, at) : at;
    to = any ? std::max(to, at + 1) : at + 1;
    any = true;
    // The span only grows, so once false this stays false. Changes at 4090 and 4100 lie in blocks
    // 0 and 1, although they are only ten bytes apart.
    oneBlock = from / kAtomicWriteBlock == (to - 1) / kAtomicWriteBlock;
  }
};

// Compares the image (of the original's size) with the original, up to the point where the
// changes are known to reach beyond one block. False on a read failure.
bool FindChangedBytes(platform::File& file, const SongImage& image, ChangedBytes& change) {
  std::vector<uint8_t> old;
  std::vector<uint8_t> copied;
  uint64_t at = 0;
  for (const SongPiece& piece : image.Pieces()) {
    const uint64_t size = piece.Size();
    // A range copied to its own offset cannot differ, so it is skipped without reading. This keeps
    // the comparison short for large files.
    if (piece.IsCopy() && piece.source == at) {
      at += size;
      continue;
    }
    for (uint64_t done = 0; done < size && change.oneBlock;) {
      const auto count = static_cast<size_t>(std::min<uint64_t>(size - done, kAtomicWriteBlock));
      if (!ReadOriginal(file, at + done, count, old)) return false;
      std::span<const uint8_t> now;
      if (piece.IsCopy()) {
        if (!ReadOriginal(file, piece.source + done, count, copied)) return false;
        now = copied;
      } else {
        now = std::span(piece.bytes).subspan(static_cast<size_t>(done), count);
      }
      const auto first = std::mismatch(now.begin(), now.end(), old.begin()).first;
      if (first != now.end()) {
        change.Note(at + done + static_cast<uint64_t>(first - now.begin()));
        // The scan back needs no lower bound, because a difference at `first` is already known and
        // stops it. Noting the first and last difference is enough, as only the outer ends of the
        // change matter.
        size_t last = count;
        while (now[last - 1] == old[last - 1]) --last;
        change.Note(at + done + last - 1);
      }
      done += count;
    }
    if (!change.oneBlock) return true;
    at += size;
  }
  return true;
}

// The image's bytes from `from` to `to`.
bool ImageBytes(platform::File& file, const SongImage& image, uint64_t from, uint64_t to,
                std::vector<uint8_t>& out) {
  out.clear();
  std::vector<uint8_t> copied;
  uint64_t at = 0;
  for (const SongPiece& piece : image.Pieces()) {
    const uint64_t end = at + piece.Size();
    if (end > from && at < to) {
      const uint64_t skip = from > at ? from - at : 0;
      // For bytes 150 to 180, a piece covering 100 to 160 has skip 50 and keep 160 - 100 - 50 =
      // 10; the next piece, from 160, has skip 0 and supplies the other 20.
      const auto keep = static_cast<size_t>(std::min(end, to) - at - skip);
      if (piece.IsCopy()) {
        if (!ReadOriginal(file, piece.source + skip, keep, copied)) return false;
        out.insert(out.end(), copied.begin(), copied.end());
      } else {
        const auto start = piece.bytes.begin() + static_cast<ptrdiff_t>(skip);
        out.insert(out.end(), start, start + static_cast<ptrdiff_t>(keep));
      }
    }
    at = end;
  }
  return true;
}

SongWriteResult WriteThroughCopy(platform::File& file, const SongImage& image, bool stoppable) {
  SongFileRewrite rewrite(file);
  bool ok = rewrite.Begin(image.Size());
  for (const SongPiece& piece : image.Pieces()) {
    // Stops at the first failure; a further Append on the abandoned rewrite would replace the
    // recorded step with Write.
    if (!ok) break;
    ok = piece.IsCopy() ? rewrite.CopyOriginal(piece.source, piece.length, stoppable)
                        : rewrite.Append(piece.bytes);
  }
  ok = ok && rewrite.Commit();
  return {SongWriteWay::Copy, ok ? RewriteStep::None : rewrite.FailedStep(),
          rewrite.BytesWritten()};
}

}  // namespace

SongWriteResult WriteSongImage(platform::File& file, uint64_t fileSize, const SongImage& image,
                               bool stoppable) {
  // Content of another size moves the file's end, so it cannot be a patch in place. The comparison
  // below also relies on equal sizes, since it reads the original at the image's offsets.
  if (image.Size() != fileSize) return WriteThroughCopy(file, image, stoppable);
  ChangedBytes change;
  if (!FindChangedBytes(file, image, change)) {
    return {SongWriteWay::InPlace, RewriteStep::Read};
  }
  if (!change.any) return {};
  if (!change.oneBlock) return WriteThroughCopy(file, image, stoppable);
  std::vector<uint8_t> bytes;
  // All bytes are gathered before the write, because copied pieces are read from the very file
  // about to change. Unchanged bytes between the first and last difference are written again with
  // their old values, which keeps it to a single write.
  if (!ImageBytes(file, image, change.from, change.to, bytes)) {
    return {SongWriteWay::InPlace, RewriteStep::Read};
  }
  uint32_t written = 0;
  const bool ok = file.Seek(static_cast<int64_t>(change.from), platform::SeekOrigin::Begin) &&
                  file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()), written) &&
                  written == bytes.size();
  return {SongWriteWay::InPlace, ok ? RewriteStep::None : RewriteStep::Write};
}
