#pragma once
// The commands on the Song List's playlist file: New Playlist (40018), Open Playlist (40019),
// Save As, labelled "Save Selected to Playlist" on the Song Library tab (40020), and Save
// Playlist (40023, the Song List tab's toolbar button 40029).

#include <string_view>

#include "resources/resource_ids.h"

// A Song List name counts as untitled when it begins with "Untitled" (case counts).
bool IsUntitledName(std::u16string_view name);

// Asks "The Song List contains %d items which will be erased ..." ("Clear Song List?") when the
// Song List has rows not saved since it was last saved or opened. True to go on (no such rows,
// or Yes).
bool MayDiscardSongList();

// From the Song Library and Playlists tabs: after MayDiscardSongList, to the Song List tab. On
// the Song List tab: after "Clear ALL items from list?". Then the Song List cleared and the Repeat and Shuffle marks
// taken off (the preferences keep their values).
void NewPlaylist();
// The Song List tab, a playlist chosen with the file browser, the Song List cleared and read
// from it; a file read becomes the Song List's name and its folder `defaultPlaylistPath`.
void OpenPlaylist();
// Song Library tab: the tree's selection saved as a playlist through a Song List of its own
// (after asking to erase the rows there are). Song List tab: the Song List saved under a name
// chosen with the file browser. Nothing on the Playlists tab.
void SaveAs();
// The Song List saved under its name with the player type's extension; an untitled one goes
// through the file browser. Only on the Song List tab.
void SavePlaylist();

// Runs these commands; false for any other.
bool HandlePlaylistFileCommand(int command);
