#pragma once
// The commands the main window handles: About, Quit, Preferences, Rebuild Library, the view
// orders, Repeat, Shuffle, the Player formats, Find and Statistics and, on the Song List tab, the
// moves of the selection.

inline constexpr int kCommandAbout = 40003;
inline constexpr int kCommandQuit = 40007;
inline constexpr int kCommandRebuildLibrary = 40024;
inline constexpr int kCommandRepeat = 40050;
inline constexpr int kCommandShuffle = 40051;
// The toolbar's fourth and fifth buttons: Edit Song File Tags and Find on the Song Library tab
// (the fourth as the Tools menu's kCommandViewFileData, playlists_tab_commands.h, is there), and
// on the Song List tab Move Selection Up and Down.
inline constexpr int kCommandToolbarFourth = 40040;
inline constexpr int kCommandToolbarFifth = 40041;
inline constexpr int kCommandStatistics = 40031;
inline constexpr int kCommandFind = 40042;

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
