#pragma once
// The program's wiring and its state as a whole.

// Installs the functions by which the library's loads and scans reach the pieces above them
// (LibraryHooks): the library tree, the Song List and Playlists views, the main window and the
// song scan. Every run calls it before the library is loaded.
void InstallProgramHooks();
