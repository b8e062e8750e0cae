#pragma once
// Shell execution: documents opened through the host's opener and programs started at their
// device paths, and the windows of the players started that way.
//
// A document goes to the opener, `xdg-open`, or the command in MARROWTUNE_OPEN when that is
// set (its words split at spaces and tabs, no shell involved), with the document's host path
// as one more argument. A program is the host file at its device path, started only when it
// is executable. Either way the working folder is a device path mapped to the host (left as
// the program's own when it does not resolve to a folder), and the process gets its own
// process group. A missing opener or program is no error: nothing starts and nothing is shown.
//
// Every process started is remembered with the window title the caller gives it, so that a
// later launch can find the player's window and close it. A process is reaped as soon as it
// ends, so none is ever left as a zombie; its window is gone from then on.

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace platform {

// The window of a process started here; 0 is none. Never reused within a run.
using StartedWindow = uint32_t;

// Opens the document at `devicePath` with the host's opener. The window of the opener's
// process, or 0 when the path does not resolve or the opener could not be started.
StartedWindow OpenDocument(std::u16string_view devicePath, std::u16string_view workingFolder = {},
                  std::u16string_view windowTitle = {});
// The same for a file that lives outside the device (a translated copy made for the host).
StartedWindow OpenHostDocument(const std::filesystem::path& hostFile,
                      std::u16string_view workingFolder = {},
                      std::u16string_view windowTitle = {});
// Starts the program at `programPath` (no arguments) when its host file is an executable
// regular file. 0 when it is missing, not executable or could not be started.
StartedWindow StartProgram(std::u16string_view programPath, std::u16string_view workingFolder,
                  std::u16string_view windowTitle);

// FindWindowW: the live started process whose window title is exactly `title`.
StartedWindow FindStartedWindow(std::u16string_view title);
// EnumWindows: the first live started process whose title is at least `minimumLength`
// characters long and contains `text`.
StartedWindow FindStartedWindowContaining(std::u16string_view text, size_t minimumLength);

enum class CloseRequest {
  Send,  // SendMessage: asks the process to end and waits until it has
  Post,  // PostMessage: asks and goes on at once
};
// WM_CLOSE: SIGTERM to the window's process group. A sent close that is not obeyed within a
// few seconds ends the group with SIGKILL, so the caller never waits for ever.
void CloseStartedWindow(StartedWindow window, CloseRequest request);

// The host process id of a started window (0 when unknown), and whether it still runs.
int StartedProcessId(StartedWindow window);
bool StartedWindowAlive(StartedWindow window);

// Ends every process started here that still runs and forgets them all (at a reset).
void EndStartedProcesses();

}  // namespace platform
