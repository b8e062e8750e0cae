#pragma once
// The advanced preferences dialog (151): the device's documents and programs folders and the
// three player programs.

#include "platform/ui/ui_types.h"

// Runs the dialog over `owner` (the Preferences dialog). 1 for OK (the five values taken and
// saved), 2 for Cancel (what "Defaults" reset stays reset).
int RunAdvancedPreferencesDialog(platform::WindowHandle owner);
