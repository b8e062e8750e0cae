#include "qt_test_support.h"

#include <QMouseEvent>
#include <cstdlib>
#include <random>

#include "platform/ui/message_box.h"

namespace qttest {
namespace {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    application_ = new QApplication(argc_, argv_);
  }
  void TearDown() override {
    platform::qt::DeleteScreen();
    platform::ResetUiModel();
    delete application_;
    application_ = nullptr;
  }

 private:
  int argc_ = 1;
  char name_[16] = "test_qt";
  char* argv_[2] = {name_, nullptr};
  QApplication* application_ = nullptr;
};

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

std::filesystem::path QtTest::TempFile(const std::string& name) { return folder_ / name; }

void Tap(QWidget* widget, QPoint at) {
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

}  // namespace qttest
