// The icons and image strips, drawn as XPM text by tools/make_icons.py.

#include "resources/program_resources.h"

namespace {

#include "resources/icons/album.xpm"
#include "resources/icons/album_marked.xpm"
#include "resources/icons/artist.xpm"
#include "resources/icons/artist_marked.xpm"
#include "resources/icons/browser_entries.xpm"
#include "resources/icons/check_off.xpm"
#include "resources/icons/check_on.xpm"
#include "resources/icons/fb_new_folder.xpm"
#include "resources/icons/fb_up_folder.xpm"
#include "resources/icons/folder_closed.xpm"
#include "resources/icons/folder_closed_marked.xpm"
#include "resources/icons/folder_open.xpm"
#include "resources/icons/folder_open_marked.xpm"
#include "resources/icons/genre.xpm"
#include "resources/icons/genre_marked.xpm"
#include "resources/icons/no_sign.xpm"
#include "resources/icons/program.xpm"
#include "resources/icons/song.xpm"
#include "resources/icons/song_marked.xpm"
#include "resources/icons/toolbar_library.xpm"
#include "resources/icons/toolbar_playlists.xpm"
#include "resources/icons/toolbar_song_list.xpm"
#include "resources/icons/two_notes.xpm"

using platform::ImageTemplate;

// This describes a single 16 by 16 picture. The size and count are stated here and not read from
// the XPM text, so a picture redrawn at another size needs its numbers changed as well.
constexpr ImageTemplate Icon(int number, std::span<const char* const> xpm) {
  return {number, 16, 16, 1, xpm};
}

// Icons and bitmaps share this table, so their numbers must not collide. Dialogs have a table of
// their own, which is why 116 can be both the progress dialog and the playlists strip. The strips
// are written out because they hold several pictures: seven for a toolbar, matching the image
// indexes 0 to 6 of the menu-bar buttons, and five of 16 by 15 for the file browser.
constexpr ImageTemplate kImages[] = {
    Icon(kIconProgram, program_xpm),
    Icon(kIconAlbum, album_xpm),
    Icon(kIconSong, song_xpm),
    Icon(kIconArtist, artist_xpm),
    Icon(kIconSongMarked, song_marked_xpm),
    Icon(kIconAlbumMarked, album_marked_xpm),
    Icon(kIconArtistMarked, artist_marked_xpm),
    Icon(kIconGenre, genre_xpm),
    Icon(kIconGenreMarked, genre_marked_xpm),
    Icon(kIconFolderClosed, folder_closed_xpm),
    Icon(kIconFolderOpen, folder_open_xpm),
    Icon(kIconFolderClosedMarked, folder_closed_marked_xpm),
    Icon(kIconFolderOpenMarked, folder_open_marked_xpm),
    Icon(kIconCheckOn, check_on_xpm),
    Icon(kIconCheckOff, check_off_xpm),
    Icon(kIconNoSign, no_sign_xpm),
    Icon(kIconTwoNotes, two_notes_xpm),
    {kBitmapToolbarLibrary, 16, 16, 7, toolbar_library_xpm},
    {kBitmapToolbarSongList, 16, 16, 7, toolbar_song_list_xpm},
    {kBitmapToolbarPlaylists, 16, 16, 7, toolbar_playlists_xpm},
    Icon(kBitmapNewFolder, fb_new_folder_xpm),
    Icon(kBitmapUpFolder, fb_up_folder_xpm),
    {kBitmapBrowserEntries, 16, 15, 5, browser_entries_xpm},
};

}  // namespace

std::span<const platform::ImageTemplate> ProgramImages() { return kImages; }

const platform::ResourceSet& ProgramResources() {
  // The set is built on the first call and kept, so each caller gets a reference to the same
  // object. The braces are positional: the six calls must stay in the order of the fields of
  // ResourceSet.
  static const platform::ResourceSet resources{ProgramDialogs(), ProgramMenus(),
                                               ProgramMenuBars(), ProgramStrings(),
                                               ProgramAccelerators(), ProgramImages()};
  return resources;
}

// The argument is the static set, so the reference remains good after this call returns.
void InstallProgramResources() { platform::InstallResources(ProgramResources()); }
