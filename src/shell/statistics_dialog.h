#pragma once
// The Statistics dialog (131): the library's counts and the songs of each genre, shown only.

inline constexpr int kStatisticsDialog = 131;

// Opens Statistics (owned by the current page) and runs it until OK; the main window is
// disabled meanwhile.
void RunStatisticsDialog();
