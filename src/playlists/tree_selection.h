#pragma once
// The walk over the library tree's selected item: its record selected, or its songs appended to
// the Song List.

// Kinds reported by CollectTreeSelection without collecting.
inline constexpr int kSelectedArtist = 1;
inline constexpr int kSelectedAlbum = 2;
inline constexpr int kSelectedSong = 3;
inline constexpr int kSelectedGenre = 4;
inline constexpr int kSelectedOther = 5;

// The check images a collected Song List row gets.
inline constexpr int kCheckImageNormal = 0;
inline constexpr int kCheckImageTemporary = 3;

// The tree's selected item. With `collect`: appends every song under it (at most eight levels
// down) to the Song List with `checkImage`; 0, or 1 when nothing is selected. Without: selects
// the item's record in its table and returns its kind (kSelected*; 1 when nothing is selected).
int CollectTreeSelection(int checkImage, bool collect);
