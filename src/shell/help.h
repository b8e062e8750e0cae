#pragma once
// Help: the help document at `defaultHelpPath` opened through the host's opener, after the
// notice unless it was switched off.

#include "resources/resource_ids.h"

void ShowHelp();
