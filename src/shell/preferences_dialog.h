#pragma once
// The Preferences dialog (141): the switches, the song order, the four locations with their
// "Change" buttons, "Defaults", and the way to the advanced preferences.

#include "resources/resource_ids.h"

// Runs the dialog over the current page (command 40032, and at start-up with the Down key).
// OK takes the controls into the preferences and saves them; Cancel keeps what "Defaults"
// already reset. Returns 0 either way.
int RunPreferencesDialog();
