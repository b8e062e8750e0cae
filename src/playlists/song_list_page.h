#pragma once
// The Song List page: its list view with the twelve columns and the check images, the
// list's notifications (header taps, taps on the check and "Sort" columns, drags), the drag
// selection with the stylus, and the layout when the input panel comes and goes.

#include "platform/ui/ui_types.h"

// Makes the list view on `page` (nothing when a step fails: no list is shown).
void CreateSongListPageContent(platform::WindowHandle page);

// The page's own messages: Init (the content made, the page remembered), the list's
// notifications, the stylus moving and lifting during a drag selection, the input panel.
bool SongListPageProc(platform::WindowHandle page, const platform::Message& message);

// The stylus down on the main window while the Song List tab shows (`x`, `y` in the main
// window's client pixels): a drag selection starts at the row there, which is selected.
void BeginSongListDragAt(int x, int y);
bool SongListDragging();

// No drag selection under way.
void ResetSongListDrag();
