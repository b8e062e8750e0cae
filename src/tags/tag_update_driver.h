#pragma once
// Edit Song File Tags: the song selected in the library tree is edited in the tag editor,
// confirmed in the verify dialog (137), written into its file when `tags` is on, and then taken
// by the library: the song's record, the genre counts, the tree, LibraryChanged. Also the common
// entry of the three format writers, UpdateSongFileTags.

#include <cstdint>
#include <string_view>

#include "library/tables.h"
#include "resources/resource_ids.h"
#include "tags/tag_update.h"

inline constexpr int kVerifyFileName = 1046;

// One line of the verify dialog: its label and the controls of the old and the new value.
struct VerifyRow {
  std::u16string_view label;
  int original;
  int edited;
};
inline constexpr VerifyRow kVerifyRows[] = {
    {u"Title", 1041, 1045}, {u"Artist", 1038, 1042}, {u"Album", 1039, 1043},
    {u"Genre", 1040, 1044}, {u"Track", 1127, 1128},
};

// How an edit ended.
enum class TagEditOutcome {
  NoSong,     // the tree's selection is not a song (or there is none): nothing happened
  Cancelled,  // the editor or the verify dialog was cancelled
  NotTaken,   // the file update failed or was aborted: the library keeps the old values
  Taken,      // the library holds the new values
};

// The command of Edit Song File Tags on the Song Library tab.
TagEditOutcome EditSongTags();

// The verify dialog for song `song` of SongTable against EditedSong, modally over the current
// page: 1 for OK, 0 for Cancel.
int RunVerifyDialog(int32_t song);

// Writes the values of `song` (EditedSong with its Path set) into the file at its path, through
// the format update of its extension; `ask` says whether to ask before a whole file is
// rewritten. Done at once when the `tags` preference is off.
TagUpdateResult UpdateSongFileTags(const SongRecord& song, bool ask);

// The format update for a file extension (without its dot): its song type's, and the Ogg
// update for an extension of no song type.
FormatTagUpdate FormatUpdateFor(std::u16string_view extension);
