#pragma once
// The gallery: the program's real main window over a small sample library (on a temporary
// device of its own), its three tabs, and every dialog template with sample content, saved as
// PNG files for review.

#include <string>

// Writes main_library.png, main_playlists.png, main_song_list.png and dialog_<number>.png
// into `folder` (made when missing). Returns 0, or 1 when a file could not be written or the
// main window could not be started.
int RunGallery(const std::string& folder);
