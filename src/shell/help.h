#pragma once
// Help: the help document at `defaultHelpPath` opened through the host's opener, after the
// notice unless it was switched off.

inline constexpr int kCommandHelp = 40034;

void ShowHelp();
