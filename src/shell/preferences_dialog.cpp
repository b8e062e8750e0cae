#include "shell/preferences_dialog.h"

void RunPreferencesDialog() {}
