#pragma once
// The program's wiring and its state as a whole.

// Installs the functions by which the library's loads and scans reach the pieces above them
// (LibraryHooks): the library tree, the Song List and Playlists views, the main window and the
// song scan. Every run calls it before the library is loaded.
void InstallProgramHooks();

// Everything back to how a new run finds it, each piece by its owner's reset: the library
// tables and counters, LibraryChanged, the scan dialogs and StopFlag, the preferences and the
// platform flag, the file browser's request, the view order and sort keys, the pages, tab
// control and menus, the exit sequence, the user-interface model with its scripts and logs,
// the message log and scripted answers, the installed resources and backends, file and
// allocation faults, the fake clock. The device root and the registry store are left alone (a
// test's device sets them). Ends with the program's hooks installed.
void ResetProgramState();
