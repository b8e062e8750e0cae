#pragma once
// Map Network Connection: the connection dialog (152), which asks for a share name and the
// folder of this computer it stands for and maps it as "\NETWORK\<name>", and the notice of
// success.

#include "resources/resource_ids.h"

// The connection dialog, owned by the current page: 0 when a share was mapped, 1 when the
// user cancelled (as the platform's connection dialog answers).
int RunNetworkConnectionDialog();

// Command 40043: the dialog, then "Network Connection has been successfully mapped." after a
// mapping.
void MapNetworkConnection();
