#pragma once
// The gallery: every dialog template and the main screen with sample content, saved as PNG
// files for review.

#include <string>

// Writes main_library.png, main_playlists.png, main_song_list.png and dialog_<number>.png
// into `folder` (made when missing). Returns 0, or 1 when a file could not be written.
int RunGallery(const std::string& folder);
