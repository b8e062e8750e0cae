#pragma once
// The Preferences dialog.

// Runs the Preferences dialog (offered at start-up when the Down key is held). Nothing yet.
void RunPreferencesDialog();
