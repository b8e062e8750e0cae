#pragma once
// What the tag update and the three format writers (MP3, WMA, Ogg) share: the song being
// edited, the results and outcome flags of one file update, the progress dialog that shows the
// update, the rewrite question, and the rewrite of a whole song file through a temporary file
// beside it.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/tag_fields.h"
#include "library/tables.h"
#include "platform/file_system.h"
#include "platform/ui/ui_types.h"

// The working copy of the song being edited: one record for the whole program, overwritten by
// each edit. The editor sets Title, ArtistIndex, AlbumIndex, GenreIndex and (for a valid
// track) TrackNumber and TrackText; the driver sets Path before writing.
extern SongRecord EditedSong;

// Back to a run's start: an empty EditedSong, no progress dialog.
void ResetTagUpdateState();

// What a format update tells the driver. Aborted and Failed come after the format update has
// closed the file itself; on Continue the driver closes it.
enum class FormatUpdateResult { Continue, Aborted, Failed };

// What the update of one song file ends with. Only Done lets the library take the edit.
enum class TagUpdateResult { Done, Failed, Aborted };

// The outcome flags of one file update, both set once the file is open. The format updates
// clear them on failures; a failed close clears UpdateOk.
struct TagUpdateFlags {
  bool UpdateOk = true;
  bool IoOk = true;
};

// The form of the three format updates (UpdateMp3Tags, UpdateWmaTags, UpdateOggComments):
// the song file open for reading and writing without sharing, its size, the song holding the
// new values, whether to ask before the whole file is rewritten, and the outcome flags.
using FormatTagUpdate = FormatUpdateResult (*)(platform::File& file, uint64_t fileSize,
                                               const SongRecord& song, bool ask,
                                               TagUpdateFlags& flags);

// The texts of the song's values: the artist's name, the album's title and the genre's name
// (empty where the index names no record).
std::u16string ArtistNameOf(const SongRecord& song);
std::u16string AlbumTitleOf(const SongRecord& song);
std::u16string GenreNameOf(const SongRecord& song);

// ---- Fields an edit leaves as they are ----

// How a tag format's readers take a stored text.
struct StoredTextForm {
  bool genreNumbers = false;        // a genre may be its number: "(17)", "17", "(17)Rock"
  bool titleBlanksArePadding = false;  // trailing blanks of a title are dropped
};

// Whether a tag's stored text for `field` reads back as the song's value, the way the tag
// readers take it: a text as fitted into its record, a genre by its name without regard to
// case (or, where the form allows, by its number), a track by its leading number. An edit
// leaves such a field byte for byte as the file holds it.
bool StoredTextHolds(TagField field, std::u16string_view stored, const SongRecord& song,
                     StoredTextForm form = {});

// A format update's failure: its error box, and the code of the "Error Closing file!" box
// that follows when the file cannot be closed either.
struct FormatFailure {
  std::u16string_view text;
  int code;
  int closeCode;
};
// Closes the file (a failed close shows "Error Closing file!" with `closeCode`): Aborted.
FormatUpdateResult AbortFormatUpdate(platform::File& file, int closeCode);
// Shows the failure's error box, then closes the file as AbortFormatUpdate does.
FormatUpdateResult FailFormatUpdate(platform::File& file, const FormatFailure& failure);

// Closes the song file; a failure shows "Error Closing file!" (1093) and clears UpdateOk.
// False when the close failed.
bool CloseSongFile(platform::File& file, TagUpdateFlags& flags);

// ---- The progress dialog of a tag update (template 119) ----

// 0 while not shown.
extern platform::WindowHandle TagProgressDialog;

// Shows the dialog, owned by the main window: the heading "Updating Song File Tags of:", the
// subject (the song's old title), the status line "Opening File", the progress bar hidden.
void CreateTagProgressDialog(std::u16string_view subject);
void DestroyTagProgressDialog();
// The status line (control 1117), repainted.
void SetTagStatus(std::u16string_view text);
// The status line blanked and the progress bar (control 1118) shown at 0 of 0..100; it stays
// shown until the dialog goes.
void StartTagProgressBar();
// The progress bar at `percent` (0 to 100), repainted.
void SetTagProgress(int32_t percent);

// ---- Rewriting a whole song file ----

// When `ask` is set, asks whether the whole file may be rewritten ("New tags are larger than
// the old ones ...", caption "Song File Update", OK and Cancel) and, after OK, repaints the
// current page and the progress dialog. False for Cancel: the caller closes the file and ends
// with Aborted.
bool ConfirmFileRewrite(bool ask);

// Which step of a rewrite failed, so that each writer reports it with its own text and code.
enum class RewriteStep { None, Create, Read, Write, Stopped, Replace };

// ---- A song file's new content ----

// A piece of a song file's new content: `length` bytes of the original from `source`, or new
// bytes.
struct SongPiece {
  uint64_t source = 0;
  uint64_t length = 0;
  std::vector<uint8_t> bytes;
  bool IsCopy() const { return bytes.empty(); }
  uint64_t Size() const { return IsCopy() ? length : bytes.size(); }
};

// The whole new content of a song file: ranges of the original and new bytes, in order. Memory
// holds only the new bytes; the original's are read when they are compared or written.
class SongImage {
 public:
  void Copy(uint64_t from, uint64_t to);
  void Add(std::span<const uint8_t> bytes);
  void Add(std::vector<uint8_t>&& bytes);
  void Append(const SongImage& other);
  uint64_t Size() const { return size_; }
  const std::vector<SongPiece>& Pieces() const { return pieces_; }

 private:
  std::vector<SongPiece> pieces_;
  uint64_t size_ = 0;
};

// Builds an image from an original walked front to back: the original's bytes from a cursor up
// to each change, the change's new bytes, then on past the bytes they replace.
class SongImageEditor {
 public:
  // The cursor starts at `start` of the original.
  explicit SongImageEditor(SongImage& image, uint64_t start = 0) : image_(image), cursor_(start) {}
  // The original's bytes from the cursor up to `end` (none when the cursor is past it).
  void CopyTo(uint64_t end);
  // The original up to `from`, then `bytes` in place of its bytes up to `to`.
  void Replace(uint64_t from, uint64_t to, std::vector<uint8_t>&& bytes);
  // New bytes at the cursor; the original's bytes there follow them.
  void Add(std::vector<uint8_t>&& bytes) { image_.Add(std::move(bytes)); }
  // The original's bytes before `source` (from the cursor) are left out.
  void StartAt(uint64_t source) { cursor_ = source; }

 private:
  SongImage& image_;
  uint64_t cursor_;
};

// The unit the host writes whole or not at all: a write inside one aligned block of this size
// is never seen half done, whatever kills the program.
inline constexpr uint64_t kAtomicWriteBlock = 4096;

// How a song file took its new content.
enum class SongWriteWay { Unchanged, InPlace, Copy };

struct SongWriteResult {
  SongWriteWay way = SongWriteWay::Unchanged;
  // The step that failed (None when it worked). Read also for a failed comparison with the
  // original; Write for a failed write in place.
  RewriteStep failed = RewriteStep::None;
  uint64_t bytesWritten = 0;  // of the new content, by a copy
  bool Ok() const { return failed == RewriteStep::None; }
};

// Gives the open song file (`fileSize` bytes) the content `image` describes, all or nothing:
// in place, with one write, when the image keeps the file's size and every byte it changes lies
// inside one aligned block of kAtomicWriteBlock bytes; otherwise through a SongFileRewrite
// (with `stoppable` the stop check is polled between chunks). Nothing is written when no byte
// changes. On any failure the file is as it was.
SongWriteResult WriteSongImage(platform::File& file, uint64_t fileSize, const SongImage& image,
                               bool stoppable = false);


// A writer's failures for the steps of a rewrite; any other step counts as `write`.
struct RewriteFailures {
  FormatFailure create;
  FormatFailure read;
  FormatFailure write;
  FormatFailure replace;
  const FormatFailure& Of(RewriteStep step) const {
    switch (step) {
      case RewriteStep::Create: return create;
      case RewriteStep::Read: return read;
      case RewriteStep::Replace: return replace;
      default: return write;
    }
  }
};

// The new content of a song file, written to a temporary file in the same folder, which takes
// the file's place only once it is complete and on disk. Until Commit succeeds the original
// stays byte for byte as it was (a failed write, a full disk or a killed process only leave a
// temporary file, removed here on every failure path).
//
// Content is appended piece by piece; CopyOriginal copies a range of the original in chunks of
// kChunkSize bytes, so memory does not depend on the file's size, and moves the progress bar
// by the share of `newSize` written (once per chunk).
class SongFileRewrite {
 public:
  static constexpr size_t kChunkSize = 64 * 1024;

  // `original` is the open song file; it must outlive the rewrite.
  explicit SongFileRewrite(platform::File& original);
  SongFileRewrite(const SongFileRewrite&) = delete;
  SongFileRewrite& operator=(const SongFileRewrite&) = delete;
  ~SongFileRewrite();

  // Creates the temporary file for a new content of `newSize` bytes (used for the progress).
  bool Begin(uint64_t newSize);
  bool Append(std::span<const uint8_t> bytes);
  // Copies `count` bytes of the original from `offset`. With `stoppable`, the stop check
  // (ContinueScan for file tags) is polled between chunks; a stop fails with Stopped.
  bool CopyOriginal(uint64_t offset, uint64_t count, bool stoppable = false);
  // Closes the original, puts the new content in its place and opens the file at the
  // original's path again into the original's File (read and write, no sharing), so that the
  // caller's last steps and its close work as before. False when the new content could not
  // take the original's place; the original is then opened again as it was.
  bool Commit();
  // Removes the temporary file; the original stays as it was.
  void Abandon();

  RewriteStep FailedStep() const { return failed_; }
  uint64_t BytesWritten() const { return written_; }

 private:
  bool Fail(RewriteStep step);
  void ShowProgress();

  platform::File& original_;
  std::u16string path_;
  platform::FileRewrite rewrite_;
  std::vector<uint8_t> chunk_;
  uint64_t newSize_ = 0;
  uint64_t written_ = 0;
  int32_t shownPercent_ = -1;
  RewriteStep failed_ = RewriteStep::None;
};
