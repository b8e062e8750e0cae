/*
 * Starts host processes and tracks them by window number and title, so later calls can find,
 * signal or end them. The public start calls turn device paths into host paths and meet in Spawn,
 * which launches the process, hands it to a watcher thread and adds it to the started list. The
 * list and the window counter have no lock, and watcher threads never touch them: a thread and the
 * callers share only the ProcessState, whose mutex guards the ended flag. Entries of ended
 * processes stay listed until the next Spawn or EndStartedProcesses, so lookups that need a live
 * process check Ended as well.
 */
#include "platform/shell_execution.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.h"

extern char** environ;

namespace platform {

namespace {

constexpr auto kCloseGrace = std::chrono::seconds(5);
constexpr auto kKillGrace = std::chrono::seconds(2);

// What the reaper thread of one process and the program share.
struct ProcessState {
  std::mutex mutex;
  std::condition_variable endedSignal;
  bool ended = false;

  // Returns true as soon as the process has ended, false when the timeout passes first. The
  // predicate is tested before sleeping, so an end that came earlier is not missed, and a spurious
  // wake-up just waits on.
  bool WaitEnded(std::chrono::steady_clock::duration timeout) {
    std::unique_lock lock(mutex);
    return endedSignal.wait_for(lock, timeout, [this] { return ended; });
  }
  bool Ended() {
    std::lock_guard lock(mutex);
    return ended;
  }
};

struct StartedProcess {
  StartedWindow window = 0;
  pid_t pid = 0;
  std::u16string title;
  // Shared with the watcher thread, which may outlive this entry once the list is cleared.
  std::shared_ptr<ProcessState> state;
};

std::vector<StartedProcess> started;
StartedWindow lastWindow = 0;

// Each started process has a thread that waits for it: the process is reaped the moment it
// ends, whatever the program is doing then. It is marked ended before it is reaped, under the
// lock that signals take: a process number is free for another process only once it is reaped,
// so no signal meant for an ended process can reach one that got its number since.
void WatchProcess(pid_t pid, std::shared_ptr<ProcessState> state) {
  // The lambda holds its own reference to the state because the thread is detached and nothing
  // joins it.
  std::thread([pid, state] {
    siginfo_t info{};
    // WNOWAIT reports the exit but leaves the process unreaped, so its number stays taken until
    // waitpid below. This blocking wait runs without the lock; otherwise Signal and Ended would
    // hang for the life of the process.
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 &&
           errno == EINTR) {
    }
    std::lock_guard lock(state->mutex);
    state->ended = true;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    state->endedSignal.notify_all();
  }).detach();
}

// The host folder of a device working folder, when it is one.
std::optional<std::filesystem::path> HostFolder(std::u16string_view devicePath) {
  if (devicePath.empty()) return std::nullopt;
  // Trailing backslashes are dropped before resolving, so a path ending in "Music\\" is looked up
  // as "Music"; a path of one lone backslash is kept.
  std::u16string path(devicePath);
  while (path.size() > 1 && path.back() == u'\\') path.pop_back();
  std::optional<std::filesystem::path> host = ResolveDevicePath(path);
  std::error_code error;
  // The error_code overload makes an unreadable or missing folder count as no folder instead of
  // throwing.
  if (!host || !std::filesystem::is_directory(*host, error)) return std::nullopt;
  return host;
}

// Spawn settings: own process group, no signal blocked or ignored, stdin from /dev/null.
class SpawnSettings {
 public:
  explicit SpawnSettings(const std::optional<std::filesystem::path>& folder) {
    posix_spawnattr_init(&attributes_);
    posix_spawn_file_actions_init(&actions_);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes_, &none);
    posix_spawnattr_setsigdefault(&attributes_, &all);
    // Group 0 means a new group whose id equals the child's pid; Signal relies on this when it
    // negates the pid.
    posix_spawnattr_setpgroup(&attributes_, 0);
    posix_spawnattr_setflags(&attributes_,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (folder) posix_spawn_file_actions_addchdir_np(&actions_, folder->c_str());
  }
  ~SpawnSettings() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;

  const posix_spawnattr_t* Attributes() const { return &attributes_; }
  const posix_spawn_file_actions_t* Actions() const { return &actions_; }

 private:
  posix_spawnattr_t attributes_;
  posix_spawn_file_actions_t actions_;
};

// Erasing moves the entries, so a pointer obtained from Find must not be kept across a Spawn.
void ForgetEndedProcesses() {
  std::erase_if(started, [](const StartedProcess& process) { return process.state->Ended(); });
}

// Starts `arguments` (the first is the program: searched on PATH when it has no "/").
StartedWindow Spawn(const std::vector<std::string>& arguments, std::u16string_view workingFolder,
                    std::u16string_view windowTitle) {
  if (arguments.empty()) return 0;
  ForgetEndedProcesses();
  std::vector<char*> argv;
  // The pointers borrow from the strings in arguments, which must stay alive and unchanged until
  // the spawn call returns.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  SpawnSettings settings(HostFolder(workingFolder));
  pid_t pid = 0;
  int result = arguments[0].find('/') == std::string::npos
                   ? posix_spawnp(&pid, argv[0], settings.Actions(), settings.Attributes(),
                                  argv.data(), environ)
                   : posix_spawn(&pid, argv[0], settings.Actions(), settings.Attributes(),
                                 argv.data(), environ);
  if (result != 0) return 0;
  // The counter is raised before use, so the first window is 1 and 0 stays free to mean none. A
  // failed spawn has already returned and uses up no number.
  StartedProcess process{++lastWindow, pid, std::u16string(windowTitle),
                         std::make_shared<ProcessState>()};
  WatchProcess(pid, process.state);
  started.push_back(std::move(process));
  return lastWindow;
}

// The opener's words: MARROWTUNE_OPEN split at spaces and tabs, else xdg-open.
std::vector<std::string> OpenerCommand() {
  std::vector<std::string> words;
  if (const char* command = std::getenv("MARROWTUNE_OPEN")) {
    std::string word;
    // The terminating null is handled as a separator too, so the last word is stored before the
    // loop ends. For "a  b" the second space finds an empty word and adds nothing, giving "a" and
    // "b".
    for (const char* c = command;; ++c) {
      if (*c == ' ' || *c == '\t' || *c == '\0') {
        if (!word.empty()) words.push_back(std::move(word));
        word.clear();
        if (*c == '\0') break;
      } else {
        word += *c;
      }
    }
  }
  if (words.empty()) words.push_back("xdg-open");
  return words;
}

StartedProcess* Find(StartedWindow window) {
  for (StartedProcess& process : started) {
    if (process.window == window) return &process;
  }
  return nullptr;
}

// Signals the process group, or the process alone when it has left its group; nothing once
// the process has ended.
void Signal(const StartedProcess& process, int signal) {
  // Held across the kill calls, so the watcher cannot reap the process between the check and the
  // signal.
  std::lock_guard lock(process.state->mutex);
  if (process.state->ended) return;
  if (kill(-process.pid, signal) != 0) kill(process.pid, signal);
}

}  // namespace

StartedWindow OpenDocument(std::u16string_view devicePath, std::u16string_view workingFolder,
                           std::u16string_view windowTitle) {
  std::optional<std::filesystem::path> host = ResolveDevicePath(devicePath);
  if (!host) return 0;
  return OpenHostDocument(*host, workingFolder, windowTitle);
}

StartedWindow OpenHostDocument(const std::filesystem::path& hostFile,
                               std::u16string_view workingFolder,
                               std::u16string_view windowTitle) {
  std::vector<std::string> arguments = OpenerCommand();
  arguments.push_back(hostFile.string());
  return Spawn(arguments, workingFolder, windowTitle);
}

StartedWindow StartProgram(std::u16string_view programPath, std::u16string_view workingFolder,
                           std::u16string_view windowTitle) {
  std::optional<std::filesystem::path> host = ResolveDevicePath(programPath);
  if (!host) return 0;
  struct stat info {};
  if (stat(host->c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
      access(host->c_str(), X_OK) != 0) {
    return 0;
  }
  // Made absolute because the child changes to the working folder before the program is executed,
  // and a relative path would then be looked up from there. It also contains a slash, so Spawn
  // skips the PATH search.
  return Spawn({std::filesystem::absolute(*host).string()}, workingFolder, windowTitle);
}

StartedWindow FindStartedWindow(std::u16string_view title) {
  for (const StartedProcess& process : started) {
    if (process.title == title && !process.state->Ended()) return process.window;
  }
  return 0;
}

// Entries are tried in start order, so the oldest match wins. An empty text matches every title
// that is long enough.
StartedWindow FindStartedWindowContaining(std::u16string_view text, size_t minimumLength) {
  for (const StartedProcess& process : started) {
    if (process.title.size() >= minimumLength &&
        process.title.find(text) != std::u16string::npos && !process.state->Ended()) {
      return process.window;
    }
  }
  return 0;
}

void CloseStartedWindow(StartedWindow window, CloseRequest request) {
  StartedProcess* process = Find(window);
  if (process == nullptr || process->state->Ended()) return;
  Signal(*process, SIGTERM);
  if (request == CloseRequest::Post) return;
  // A sent close blocks for at most about 7 seconds: 5 for SIGTERM to work, then 2 after SIGKILL.
  if (process->state->WaitEnded(kCloseGrace)) return;
  Signal(*process, SIGKILL);
  process->state->WaitEnded(kKillGrace);
}

int StartedProcessId(StartedWindow window) {
  const StartedProcess* process = Find(window);
  return process != nullptr ? process->pid : 0;
}

bool StartedWindowAlive(StartedWindow window) {
  const StartedProcess* process = Find(window);
  return process != nullptr && !process->state->Ended();
}

void EndStartedProcesses() {
  // All are signalled before any is waited for, so they end side by side rather than one after
  // another.
  for (const StartedProcess& process : started) {
    if (!process.state->Ended()) Signal(process, SIGKILL);
  }
  for (const StartedProcess& process : started) process.state->WaitEnded(kKillGrace);
  started.clear();
}

}  // namespace platform
