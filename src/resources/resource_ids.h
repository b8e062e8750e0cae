#pragma once
// The numbers by which the templates (dialogs.cpp, menus.cpp) and the procedures reach the
// program's dialogs, controls, commands and strings, each named once.

// Menu 102 with its menu bar, and accelerator table 3.
inline constexpr int kMenuMain = 102;
inline constexpr int kAcceleratorsMain = 3;

// Menu commands (and the accelerators that send them).
inline constexpr int kCommandAbout = 40003;
inline constexpr int kCommandQuit = 40007;
inline constexpr int kCommandNewPlaylist = 40018;
inline constexpr int kCommandOpenPlaylist = 40019;
inline constexpr int kCommandSaveAs = 40020;
inline constexpr int kCommandPlaySelection = 40022;
inline constexpr int kCommandSavePlaylist = 40023;
inline constexpr int kCommandRebuildLibrary = 40024;
inline constexpr int kCommandStatistics = 40031;
inline constexpr int kCommandPreferences = 40032;
inline constexpr int kCommandViewFileData = 40033;
inline constexpr int kCommandHelp = 40034;
inline constexpr int kCommandCopySelection = 40035;
inline constexpr int kCommandDeleteSelection = 40036;
inline constexpr int kCommandSelectAll = 40037;
inline constexpr int kCommandRenamePlaylist = 40038;
inline constexpr int kCommandFind = 40042;
inline constexpr int kCommandMapNetwork = 40043;
inline constexpr int kCommandRepeat = 40050;
inline constexpr int kCommandShuffle = 40051;

// The menu bar's buttons, in order. The first three open the File, Tools and view-order menus;
// the toolbar's buttons after them mean, on the Song Library / Playlists / Song List tab:
inline constexpr int kFileMenuButton = 40001;
inline constexpr int kToolsMenuButton = 40009;
inline constexpr int kViewOrderMenuButton = 40039;
// Edit Song File Tags / Rename Playlist / Move Selection Up.
inline constexpr int kToolbarFourth = 40040;
// Find / View Playlist Contents / Move Selection Down.
inline constexpr int kToolbarFifth = 40041;
// Play Selection / Play Selection / Save Playlist.
inline constexpr int kToolbarSixth = 40029;
// Copy Selection / Copy Selection / Play Selection.
inline constexpr int kToolbarSeventh = 40025;
// Delete Selection on every tab.
inline constexpr int kToolbarEighth = 40028;
// Copy All Songs to Song List / Select/Deselect All / Select/Deselect All.
inline constexpr int kToolbarNinth = 40030;

// Strings: the Tools and File menus' labels, and the first tab's caption (the other two
// follow it).
inline constexpr int kStringToolsMenu = 104;
inline constexpr int kStringFileMenu = 40004;
inline constexpr int kStringFirstTabCaption = 40007;

// The main window: the template of its three pages (1016 the Song List's name label) and its
// tab control.
inline constexpr int kPageTemplate = 117;
inline constexpr int kSongListNameLabel = 1016;
inline constexpr int kTabControlId = 1006;

// The dialogs, each named by its procedure's piece.
inline constexpr int kAboutDialog = 103;
inline constexpr int kSelectDialog = 130;
inline constexpr int kStatisticsDialog = 131;
inline constexpr int kPlaylistContentsDialog = 132;
inline constexpr int kRepeatDialog = 135;
inline constexpr int kTagEditorDialog = 136;
inline constexpr int kVerifyDialog = 137;
inline constexpr int kAddArtistDialog = 139;
inline constexpr int kAddAlbumDialog = 140;
inline constexpr int kPreferencesDialog = 141;
inline constexpr int kFindDialog = 142;
inline constexpr int kBrowserDialog = 143;
inline constexpr int kNewFolderDialog = 144;
inline constexpr int kNoticeDialog = 149;
inline constexpr int kAdvancedDialog = 151;
inline constexpr int kNetworkDialog = 152;

// Controls that several dialogs share.
inline constexpr int kVersionText = 1026;

// 103: About.
inline constexpr int kAboutTitle = 1072;
inline constexpr int kAboutBuild = 1137;

// 116: the progress dialog (reading the library file, reading song files).
inline constexpr int kProgressDialog = 116;
inline constexpr int kProgressProduct = 1030;
inline constexpr int kProgressMp3 = 1007;
inline constexpr int kProgressWma = 1008;
inline constexpr int kProgressOgg = 1012;
inline constexpr int kProgressTotal = 1009;
inline constexpr int kProgressFlacLabel = 1013;
inline constexpr int kProgressFlac = 1014;
inline constexpr int kProgressOpusLabel = 1015;
inline constexpr int kProgressOpus = 1016;
inline constexpr int kProgressTotalLabel = 1017;
inline constexpr int kProgressBar = 1010;
inline constexpr int kProgressHeading = 1011;
inline constexpr int kProgressSubject = 1055;
inline constexpr int kProgressStopHint = 1118;

// 119: the search dialog (looking for playlists, counting song files), which the tag update
// shows as its progress too: heading, subject, hint or status, progress bar.
inline constexpr int kSearchDialog = 119;
inline constexpr int kSearchProduct = 1031;
inline constexpr int kSearchHeading = 1030;
inline constexpr int kSearchSubject = 1116;
inline constexpr int kSearchStatus = 1117;
inline constexpr int kSearchBar = 1118;
