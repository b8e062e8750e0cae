/*
 * Keeps one QApplication alive for the whole test run and, around each test, drops the Qt screen
 * before the model, so windows, logged messages and scripted answers do not pass from one test to
 * the next. Tap and Press deliver their events before they return, while WhileOpen queues the
 * user's part and then opens the dialog. RunProcess works apart from all this: it runs a separate
 * program and collects its output through a temporary file.
 */
#include "qt_test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

#include "platform/ui/message_box.h"

namespace qttest {
namespace {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The final 0 keeps a platform already chosen in the environment. This must come before
    // QApplication is constructed, which is when Qt loads its platform plugin.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    application_ = new QApplication(argc_, argv_);
  }
  void TearDown() override {
    // Widgets must be gone before the QApplication they depend on is deleted.
    platform::qt::DeleteScreen();
    platform::ResetUiModel();
    delete application_;
    application_ = nullptr;
  }

 private:
  // QApplication refers to argc and argv for its whole life, so they are members and not locals of
  // SetUp.
  int argc_ = 1;
  char name_[16] = "test_qt";
  char* argv_[2] = {name_, nullptr};
  QApplication* application_ = nullptr;
};

// The initialiser registers the environment before main runs the tests; googletest then owns and
// deletes it.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

void QtTest::SetUp() {
  platform::qt::DeleteScreen();
  platform::ResetUiModel();
  platform::ClearMessageLog();
  platform::ClearScriptedAnswers();
  InstallProgramResources();
  platform::qt::InstallQtBackend(false);
  std::random_device seed;
  folder_ = std::filesystem::temp_directory_path() /
            ("marrowtune_qt_" + std::to_string(seed()) + std::to_string(seed()));
  std::filesystem::create_directories(folder_);
}

void QtTest::TearDown() {
  platform::qt::DeleteScreen();
  platform::ResetUiModel();
  // With an error code remove_all reports failure without throwing, so a leftover folder does not
  // fail the test.
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

platform::WindowHandle QtTest::ShowDialog(int number, platform::WindowProc proc) {
  if (!proc) proc = [](platform::WindowHandle, const platform::Message&) { return false; };
  platform::WindowHandle dialog = platform::CreateDialogWindow(number, 0, proc);
  platform::ShowWindow(dialog, true);
  platform::qt::FlushChanges();
  return dialog;
}

platform::WindowHandle OpenModalDialog(int number) {
  // Searching from 4096 down means that of two matching dialogs with handles 5 and 9, 9 is
  // returned; handles above 4096 are not looked at.
  for (platform::WindowHandle handle = 4096; handle > 0; --handle) {
    const platform::Window* window = platform::FindWindow(handle);
    if (window && window->role == platform::WindowRole::Dialog && window->id == number &&
        window->modal && !window->ended) {
      return handle;
    }
  }
  return 0;
}

void WhileOpen(int number, const std::function<void()>& open,
               const std::function<void(platform::WindowHandle)>& user) {
  // Queued first because `open` may not return until the dialog closes; the timer fires in the
  // dialog's event loop.
  QTimer::singleShot(0, [number, user] {
    platform::WindowHandle dialog = OpenModalDialog(number);
    ASSERT_NE(dialog, 0u) << number;
    platform::qt::FlushChanges();
    user(dialog);
    if (OpenModalDialog(number) == dialog) platform::EndDialog(dialog, platform::kIdCancel);
  });
  open();
  platform::qt::FlushChanges();
}

std::filesystem::path QtTest::TempFile(const std::string& name) { return folder_ / name; }

ProcessResult RunProcess(const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment) {
  ProcessResult result;
  std::random_device seed;
  std::filesystem::path output = std::filesystem::temp_directory_path() /
                                 ("marrowtune_run_" + std::to_string(seed()) + ".txt");
  std::vector<std::string> argv = arguments;
  std::vector<char*> pointers;
  for (std::string& argument : argv) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  // putenv keeps the pointer it is given, so the child needs writable strings that live until
  // execv.
  std::vector<std::string> settings = environment;
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    int in = open("/dev/null", O_RDONLY);
    int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Exit status 126 means the child could not open its files, and 127 below that execv failed.
    if (in < 0 || out < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    for (std::string& setting : settings) putenv(setting.data());
    execv(pointers[0], pointers.data());
    _exit(127);
  }
  if (child < 0) return result;
  int status = 0;
  result.status = -1;
  // 6000 waits of 10 ms make the one-minute limit. A child ended by a signal gives -3, which stays
  // distinct from -1 for the timeout and -2 for a failed fork.
  for (int i = 0; i < 6000; ++i) {
    if (waitpid(child, &status, WNOHANG) == child) {
      result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -3;
      break;
    }
    usleep(10000);
  }
  if (result.status == -1) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  std::ifstream in(output);
  result.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  std::error_code ignored;
  std::filesystem::remove(output, ignored);
  return result;
}

void Tap(QWidget* widget, QPoint at) {
  // Only x is tested for the default: on an 80 by 20 widget (-1, -1) becomes (39, 9).
  if (at.x() < 0) at = widget->rect().center();
  QPointF local(at);
  QPointF global(widget->mapToGlobal(at));
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
}

void Press(QWidget* widget, int qtKey, Qt::KeyboardModifiers modifiers) {
  // The event carries no text, so it suits keys handled by code, not typing characters into an
  // edit field.
  QKeyEvent press(QEvent::KeyPress, qtKey, modifiers);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers);
  QApplication::sendEvent(widget, &release);
}

}  // namespace qttest
