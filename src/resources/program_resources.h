#pragma once
// The program's resources as constant data: dialog templates, menu 102 and its menu bar, the
// string table, accelerator table 3 and the images. Install them once with
// InstallProgramResources() and reach each by number through platform/dialog_template.h.

#include <span>
#include <string_view>

#include "platform/ui/dialog_template.h"
#include "resources/resource_ids.h"

// Image resource numbers. The tree's twelve icons and the program icon carry the numbers the
// tree and the About box ask for; the others are this program's own.
inline constexpr int kIconProgram = 101;
inline constexpr int kIconAlbum = 120;
inline constexpr int kIconSong = 121;
inline constexpr int kIconArtist = 122;
inline constexpr int kIconSongMarked = 125;
inline constexpr int kIconAlbumMarked = 126;
inline constexpr int kIconArtistMarked = 127;
inline constexpr int kIconGenre = 128;
inline constexpr int kIconGenreMarked = 129;
inline constexpr int kIconFolderClosed = 130;
inline constexpr int kIconFolderOpen = 131;
inline constexpr int kIconFolderClosedMarked = 132;
inline constexpr int kIconFolderOpenMarked = 133;
// The list views' check images, in image-list order: ticked box, empty box, "no" sign, notes.
inline constexpr int kIconCheckOn = 134;
inline constexpr int kIconCheckOff = 135;
inline constexpr int kIconNoSign = 136;
inline constexpr int kIconTwoNotes = 137;
// Toolbar strips of seven images, one per tab.
inline constexpr int kBitmapToolbarLibrary = 114;
inline constexpr int kBitmapToolbarSongList = 115;
inline constexpr int kBitmapToolbarPlaylists = 116;
// File browser: the pictures "new folder" (control 1079) and "up one level" (control 1084),
// and the strip of five entry images (16 by 15): note, folder, open book, two notes, page.
inline constexpr int kBitmapNewFolder = 143;
inline constexpr int kBitmapUpFolder = 144;
inline constexpr int kBitmapBrowserEntries = 147;

// The tree's image list in image-index order (image 0 artist ... 11 marked folder open).
inline constexpr int kTreeIcons[12] = {
    kIconArtist,       kIconAlbum,        kIconSong,         kIconArtistMarked,
    kIconAlbumMarked,  kIconSongMarked,   kIconGenre,        kIconGenreMarked,
    kIconFolderClosed, kIconFolderOpen,   kIconFolderClosedMarked, kIconFolderOpenMarked};
// The Song List's image list in image-index order; the Playlists list uses the first two.
inline constexpr int kListIcons[4] = {kIconCheckOn, kIconCheckOff, kIconNoSign, kIconTwoNotes};

const platform::ResourceSet& ProgramResources();
void InstallProgramResources();

// The nine toolbar tooltips, in button order, of the tab that uses the toolbar bitmap
// (114, 115 or 116); empty for any other number.
std::span<const std::u16string_view> ToolbarTooltips(int bitmap);

// The pieces ProgramResources() is made of (one file each).
std::span<const platform::DialogTemplate> ProgramDialogs();
std::span<const platform::ImageTemplate> ProgramImages();
std::span<const platform::MenuTemplate> ProgramMenus();
std::span<const platform::MenuBarTemplate> ProgramMenuBars();
std::span<const platform::StringTemplate> ProgramStrings();
std::span<const platform::AcceleratorTemplate> ProgramAccelerators();
