#pragma once
// The commands the main window handles: About, Quit, Preferences, Rebuild Library, the view
// orders, Repeat, Shuffle, the Player formats, Find and Statistics and, on the Song List tab, the
// moves of the selection.

#include "resources/resource_ids.h"

// Runs the command; false when the main window has no handler for it.
bool HandleCommand(int command);

// The About box (dialog 103), owned by the current page.
void ShowAboutBox();
// The exit: menu bar destroyed, ShutDown, the quit message posted.
void QuitProgram();
// After the rebuild notice (unless it is switched off): tables reset, playlist search and song
// scan, the tree rebuilt.
void RebuildLibrary();
// The rebuild itself, without its notice (the user has asked for it already).
void RebuildLibraryNow();
void ToggleRepeat();
void ToggleShuffle();
// `playlistType` set from the Player item, its check moved there, the preferences saved.
void ChoosePlayer(int command);
