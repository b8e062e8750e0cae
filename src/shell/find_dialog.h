#pragma once
// The Find dialog (142): a search of the library tree for artists, albums or songs by a piece of
// their name, its hits listed with the names above them; one hit selected in the tree, or the
// songs of every hit copied into the Song List.

#include "platform/ui/ui_types.h"
#include "resources/resource_ids.h"

// Opens Find (owned by the current page) over the library tree and runs it until it closes.
// The main window is disabled meanwhile.
void RunFindDialog();

// The dialog's procedure.
bool FindDialogProc(platform::WindowHandle dialog, const platform::Message& message);
