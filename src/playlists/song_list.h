#pragma once
// The Song List: its page (the Song List tab) with the name label, its rows and its name.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/ui_types.h"

inline constexpr int kSongListNameLabel = 1016;
// The widest the Song List's name may be drawn, in pixels.
inline constexpr int kSongListNameWidth = 220;

// The Song List page; 0 while it does not exist.
extern platform::WindowHandle SongListPage;

// The page's content, made when the page is created. Nothing yet.
void CreateSongListPageContent(platform::WindowHandle page);

// The Song List cleared: its table emptied and its name back to "Untitled".
void ClearSongList();
// A song appended at the end of the Song List with the given check image. Until the Song List
// view exists only its table entry is made.
void AppendSongListRow(int32_t songIndex, int checkImage);
// The Song List view: its item count (LVM_SETITEMCOUNT) and its redrawing (WM_SETREDRAW).
// Nothing until the view exists.
void SetSongListItemCount(int32_t count);
void SetSongListRedraw(bool on);

// The Song List's file name ("Untitled" without a file), kept and shown in label 1016.
void SetSongListName(std::u16string_view name);
const std::u16string& SongListName();
// Shows the end of `name` in label 1016, cut from the front to fit 220 pixels.
void ShowSongListName(std::u16string_view name);
// The part of `name` ShowSongListName shows.
std::u16string FittedSongListName(std::u16string_view name);

// Back to a run's start: no page, the name "Untitled".
void ResetSongListState();
