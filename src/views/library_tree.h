#pragma once
// The Song Library page: the library tree in one of seven view orders, the order in which
// SongTable is sorted, and the tree's notifications (texts on demand, folder images).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/tables.h"
#include "platform/ui/ui_types.h"
#include "preferences/preferences.h"  // kViewOrderCount
#include "views/song_sort.h"

// The current view order, 0..6 (see the kView* values); any other value leaves the tree empty.
extern int32_t ViewOrder;
// The key SongTable is to be sorted by, 0..3 (see the kSortBy* values of song_sort.h).
extern int32_t SongSortKey;
// The key SongTable was last sorted by; -1 when it has not been sorted since load or rebuild.
extern int32_t AppliedSortKey;

inline constexpr int32_t kViewAlbumArtist = 0;
inline constexpr int32_t kViewGenreArtistAlbum = 1;
inline constexpr int32_t kViewArtistAlbum = 2;
inline constexpr int32_t kViewGenreAlbumArtist = 3;
inline constexpr int32_t kViewAlbumTitleOnly = 4;
inline constexpr int32_t kViewDirectoryFilename = 5;
inline constexpr int32_t kViewArtistOnly = 6;

// The view-order menu commands: view order -> command, and back (-1 for another command).
int ViewOrderCommand(int32_t view);
int32_t ViewOrderOfCommand(int command);
// "Album-Artist", "Genre-Artist-Album", ... (empty for a value outside 0..6).
std::u16string_view ViewOrderName(int32_t view);

// Node kinds are the node's image index in the tree's image list.
inline constexpr int kImageArtist = 0;
inline constexpr int kImageAlbum = 1;  // album or album title
inline constexpr int kImageSong = 2;
inline constexpr int kImageArtistMarked = 3;
inline constexpr int kImageAlbumMarked = 4;
inline constexpr int kImageSongMarked = 5;
inline constexpr int kImageGenre = 6;
inline constexpr int kImageGenreMarked = 7;
inline constexpr int kImageFolderClosed = 8;
inline constexpr int kImageFolderOpen = 9;
inline constexpr int kImageFolderMarkedClosed = 10;
inline constexpr int kImageFolderMarkedOpen = 11;

// The tree view control of the Song Library page.
inline constexpr int kLibraryTreeControlId = 1005;

// A node's parameter: its kind at insertion in the high 32 bits, the whole record index in the
// low 32 bits (SongTable, ArtistTable, AlbumTable or GenreTable by kind; an album-title node
// holds the first album of that title, a folder node the song that created it).
constexpr uint64_t NodeParameter(int kind, int32_t recordIndex) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(kind)) << 32) |
         static_cast<uint32_t>(recordIndex);
}
constexpr int NodeKind(uint64_t parameter) { return static_cast<int>(parameter >> 32); }
constexpr int32_t NodeRecordIndex(uint64_t parameter) {
  return static_cast<int32_t>(static_cast<uint32_t>(parameter));
}

// Clears the tree and fills it for ViewOrder, sorting SongTable first when SongSortKey differs
// from AppliedSortKey.
void BuildLibraryTree();
// The tables were filled anew (a load or a scan): the tree built when it exists; without one
// (the command line) SongTable still takes the order the tree would give it, so that a library
// saved without a window is the one the window would save.
void BuildTreeFromTables();
// Switches the view order: checks its menu item and rebuilds the tree.
void SetViewOrder(int32_t view);
// Exactly the view-order menu item of `view` checked (none for a value outside 0..6).
void CheckViewOrderMenuItem(int32_t view);

// The text a node shows, taken from the tables by its parameter (kinds below 8); empty for a
// folder or a record index outside its table.
std::u16string_view LibraryNodeText(uint64_t parameter);

// The songs a node stands for: a song node its song; any other node the songs below it, down
// to the eighth level under it, in tree order.
std::vector<int32_t> SongsUnderTreeNode(platform::WindowHandle tree, TreeItemHandle node);

// The Song Library page (a modeless dialog of the main window, made from template 117 with
// LibraryPageProc) and its tree view, control 1005; 0 while they do not exist.
extern platform::WindowHandle LibraryPage;
platform::WindowHandle LibraryTreeView();

// The page's procedure. Init: full-screen with the input panel down, creates the tree view
// (not when an icon of its image list is missing). Notify from the tree: HandleLibraryTreeNotify.
// Close goes to the main window, and so does activation; an input panel change resizes page
// and tree.
bool LibraryPageProc(platform::WindowHandle page, const platform::Message& message);
// The tree sized to the page's client area less 21 pixels at the bottom; the main window calls
// it once it has placed the page (the tree is made while the page still has full-screen size).
void FitLibraryTreeToPage();
// The input panel took or gave back room: a main window page takes the height left visible
// between the navigation bar and the menu bar (less the panel while it is up); with the panel
// down it gets back the 221 pixels start-up gave it, which keep the tab strip uncovered. The
// page's new place.
platform::Rect FitPageToVisibleScreen(platform::WindowHandle page);
// Folder images follow expanding and collapsing in view 5.
void HandleLibraryTreeNotify(const platform::Notification& notification);

// A node under `parent` (0: the root): its own text, or texts on demand with nullopt; the
// parameter is NodeParameter(image, recordIndex). Inserted last, or sorted with `sorted`.
TreeItemHandle InsertTreeNode(std::optional<std::u16string> text, TreeItemHandle parent, int image,
                              int selectedImage, int32_t recordIndex, bool sorted = false);

// Back to a run's start: the default view order and sort key, the table not sorted, no page,
// no marks refresh.
void ResetLibraryTreeState();

// Re-applies the Song List's marks to the tree after a rebuild (SetViewOrder, a tag edit);
// installed by the Song List once it exists.
void SetTreeMarksRefresh(std::function<void()> refresh);
// Runs the installed marks refresh (nothing while none is installed).
void RefreshLibraryTreeMarks();
