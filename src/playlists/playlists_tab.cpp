#include "playlists/playlists_tab.h"

#include "platform/ui/ui_model.h"

platform::WindowHandle PlaylistsPage = 0;

void CreatePlaylistsPageContent(platform::WindowHandle /*page*/) {}

void ClearPlaylistsList() {
  // The list view is not made yet; its page is repainted all the same.
  if (PlaylistsPage != 0) platform::UpdateWindow(PlaylistsPage);
}

void AddPlaylistRow(int32_t /*index*/) {}

void SortPlaylistsByName() {}

void ResetPlaylistsTabState() { PlaylistsPage = 0; }
