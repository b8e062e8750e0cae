#pragma once
// The exit sequence.

// The save question for a changed library, `viewOrder` stored, the preferences saved, the
// tables freed. Runs once per run.
void ShutDown();
// The exit sequence has run in this run.
bool ShutDownDone();
// Back to a run's start: the exit sequence not run.
void ResetShutDown();
