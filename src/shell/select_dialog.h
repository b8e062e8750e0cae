#pragma once
// The Select dialog (130) of Select/Deselect All: "Select All" or "Clear all ".

#include "platform/ui/ui_types.h"

enum class SelectChoice { SelectAll = 0, ClearAll = 1, Cancel = 2 };

// Runs the dialog over `owner` (the current page); the main window is disabled meanwhile.
SelectChoice RunSelectDialog(platform::WindowHandle owner);
