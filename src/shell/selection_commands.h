#pragma once
// The commands on the selection of the tab shown: Copy Selection (40035, toolbar 40025 on the
// Song Library and Playlists tabs), Delete Selection (40036, toolbar 40028) and Select/Deselect
// All, labelled "Copy All Songs to Song List" on the Song Library tab (40037, toolbar 40030).

#include <cstdint>
#include <filesystem>

#include "resources/resource_ids.h"

inline constexpr int kErrorDeletingSongFile = 1016;

// Song Library tab: the songs under the tree's selected item appended to the Song List.
// Playlists tab: the songs of the checked playlists. Nothing on the Song List tab.
void CopySelection();

// Song Library tab: the selected song's file deleted after asking, and the song taken out of
// the library (DeleteSelectedSongFile). Playlists tab: the checked playlists' files deleted.
// Song List tab: the checked rows removed. Each asks first.
void DeleteSelection();

// How a deletion of the selected song ended.
enum class SongDeletion {
  NotASong,  // the selection is no song: "No Songs Were Selected!" (or nothing selected)
  Declined,  // the user answered No
  Deleted,   // the file is gone and the song out of the library
  Failed,    // the file could not be deleted ("Couldn't Delete File!"): the song stays
};
// The song selected in the library tree: "Delete File <path>?", its file moved to the desktop
// trash (deleted for good where no trash can be had), its record
// marked removed with the counters brought in line, its tree item deleted and the library
// marked changed. A file that could not be deleted leaves the library as it was.
SongDeletion DeleteSelectedSongFile();
// Where the file of the last song deleted went in the trash; empty when it was deleted for good.
const std::filesystem::path& TrashedSongFile();
// The song record taken out of the library: its type's counter down by one, its Removed flag
// set, RemovedCount up, LibraryChanged set. Nothing for a record already removed.
void RemoveSongFromLibrary(int32_t song);

// Song Library tab: every song of the tree into the Song List. Playlists and Song List tabs:
// the Select dialog, then every row of the tab's list checked or cleared.
void SelectOrCopyAll();

// Runs these commands (the toolbar's numbers as the tabs map them); false for any other
// command, or one another piece handles on this tab.
bool HandleSelectionCommand(int command);
