#pragma once
// The single-instance channel of the window program: a local socket per user and registry
// file. The first run listens on it; a later start connects, asks it to the front and ends.

#include <memory>

#include "platform/single_instance.h"

namespace platform::qt {

// Needs a QApplication; the socket is named for the user and the registry file in use.
std::unique_ptr<InstanceChannel> MakeLocalSocketInstanceChannel();

}  // namespace platform::qt
