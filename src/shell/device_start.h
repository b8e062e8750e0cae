#pragma once
// A program's first step: the device root, registry and storage card of its options made
// ready, with what that made or refused said.

#include <string_view>

#include "platform/device_config.h"

// Applies `config`. A named root that does not exist is reported as "Error Finding First
// File!" (1049); other problems are printed after `program`'s name. The device folders made
// are told in one line on standard error. 0 when the device is ready, else the exit status.
int StartDevice(const platform::DeviceConfig& config, std::string_view program);
