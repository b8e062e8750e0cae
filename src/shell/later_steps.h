#pragma once
// Steps of start-up and of the shell's commands whose work belongs to pieces of the program that
// do not exist yet: the Preferences dialog, the file browser, the Song List and Playlists pages.
// Each is one function so that its piece can fill it in; until then each does the simplest
// sound thing, named below.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui_types.h"

// The Preferences dialog offered at start-up when the Down key is held. Nothing yet.
void RunPreferencesDialog();

// The file browser's "Select Library File:" request at start-up ("Select" and "Rebuild"),
// starting in the folder of `currentPath` with its file name proposed. The chosen file, or
// nullopt for "Rebuild". Until the file browser exists the proposed file is kept when it exists
// (so a library holding edits is never rebuilt over unasked) and "Rebuild" is the answer when
// it does not.
std::optional<std::u16string> ChooseLibraryFileAtStartUp(std::u16string_view currentPath);

// The content of the Playlists and Song List pages, made when the page is created. Nothing yet.
void CreatePlaylistsPageContent(platform::WindowHandle page);
void CreateSongListPageContent(platform::WindowHandle page);

// The Playlists list sorted by name after the playlist search. Nothing yet.
void SortPlaylistsByName();

// The Song List cleared: its table emptied and its name back to "Untitled".
void ClearSongList();
// A song appended at the end of the Song List with the given check image. Until the Song List
// view exists only its table entry is made.
void AppendSongListRow(int32_t songIndex, int checkImage);
