#pragma once
// The commands the main window handles: About, Quit, Rebuild Library, the view orders, Repeat,
// Shuffle, the Player formats and, on the Song List tab, the moves of the selection.

inline constexpr int kCommandAbout = 40003;
inline constexpr int kCommandQuit = 40007;
inline constexpr int kCommandRebuildLibrary = 40024;
inline constexpr int kCommandRepeat = 40050;
inline constexpr int kCommandShuffle = 40051;
// The fourth and fifth toolbar buttons; on the Song List tab they move the selection up and down.
inline constexpr int kToolbarButtonFour = 40040;
inline constexpr int kToolbarButtonFive = 40041;

// Runs the command; false when the main window has no handler for it.
bool HandleCommand(int command);

// The About box (dialog 103), owned by the current page.
void ShowAboutBox();
// The exit: menu bar destroyed, ShutDown, the quit message posted.
void QuitProgram();
// Tables reset, playlist search and song scan, the tree rebuilt.
void RebuildLibrary();
void ToggleRepeat();
void ToggleShuffle();
// `playlistType` set from the Player item, its check moved there, the preferences saved.
void ChoosePlayer(int command);
