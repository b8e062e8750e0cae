#pragma once
// The song tag editor (dialog 136): the song's artist, album, genre, title and track, picked
// from the names the library knows, with "Add New Artist" (dialog 139) and "Add Album"
// (dialog 140) to add names to the tables on the spot. The editor never touches the song's
// record: on OK it leaves the chosen values in EditedSong.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "resources/resource_ids.h"

// Controls of the editor.
inline constexpr int kEditorPathLine1 = 1034;
inline constexpr int kEditorPathLine2 = 1035;
inline constexpr int kEditorPathLine3 = 1036;
inline constexpr int kEditorArtistButton = 1037;
inline constexpr int kEditorArtistList = 1010;
inline constexpr int kEditorAlbumButton = 1038;
inline constexpr int kEditorAlbumList = 1011;
inline constexpr int kEditorGenreList = 1031;
inline constexpr int kEditorTitle = 1030;
inline constexpr int kEditorTrack = 1124;
inline constexpr int kEditorTrackUpDown = 1125;

// Controls of dialogs 139 and 140.
inline constexpr int kAddNameList = 1041;  // existing artists (139) or album titles (140)
inline constexpr int kAddNameEdit = 1042;
inline constexpr int kAddAlbumArtistList = 1045;
inline constexpr int kAddOkButton = 1005;
inline constexpr int kAddCancelButton = 1006;

// The highest track number the editor takes.
inline constexpr int32_t kHighestEditorTrack = 32;

inline constexpr std::u16string_view kAlbumRequiredText =
    u"This artist does not have any associated albums.  Please pick another artist or add an "
    u"album.";
inline constexpr std::u16string_view kAlbumRequiredCaption = u"Album Title Required";

// Shows the editor for song `song` of SongTable, modally over the current page. 1 for OK (the
// chosen values are in EditedSong: Title, ArtistIndex, AlbumIndex, GenreIndex, and TrackNumber
// with TrackText for a track of 0 to 32), 0 for Cancel. Artists and albums added on the way
// stay in the tables either way.
int RunSongTagEditor(int32_t song);

// A path broken into three lines that each fit `width` pixels in the dialog font: the first
// takes as many characters as fit, the second as many of the rest, the third whatever is left
// (it may be wider than the line).
std::array<std::u16string, 3> BreakPathIntoLines(std::u16string_view path, int width);
