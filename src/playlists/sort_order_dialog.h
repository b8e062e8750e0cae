#pragma once
// The Sort Order dialog (101): the sort order of one song, typed as a number from 1 to 999.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/ui_types.h"

// Shows `text` in the edit. OK (1): when the first four characters typed are a whole number
// from 1 to 999, `text` becomes that number without leading zeros; any other input leaves it.
// Cancel (0) leaves it too. The main window is disabled while the dialog is up.
int RunSortOrderDialog(std::u16string& text, platform::WindowHandle owner);

// The number of a sort order typed: digits only, 1 to 999 (nullopt for anything else).
std::optional<int32_t> ParseSortOrder(std::u16string_view typed);
// The number a stored sort order text stands for, read as a decimal number from its start
// (blanks and a sign allowed first; 0 when no digit follows).
int32_t SortOrderValue(std::u16string_view text);
