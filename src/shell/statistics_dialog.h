#pragma once
// The Statistics dialog (131): the library's counts and the songs of each genre, shown only.

#include "resources/resource_ids.h"

// Opens Statistics (owned by the current page) and runs it until OK; the main window is
// disabled meanwhile.
void RunStatisticsDialog();
