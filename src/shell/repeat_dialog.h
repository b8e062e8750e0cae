#pragma once
// The Repeat dialog (135): how many times a written playlist repeats the Song List, 1 to 25.

#include "platform/ui/ui_types.h"

// Modal, owned by `owner`. 1 (OK, `repeatCount` holds the chosen number) or 0 (Cancel).
int RunRepeatDialog(platform::WindowHandle owner);
