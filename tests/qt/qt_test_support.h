#pragma once
// The Qt tests' surroundings: one QApplication for the test program (offscreen), and a fresh
// model, resource set and Qt screen for each test.

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/qt/qt_screen.h"
#include "platform/ui/ui_model.h"
#include "resources/program_resources.h"
#include "support/program_test.h"

namespace qttest {

class QtTest : public test::ProgramTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A dialog from the program's template, shown, with every change applied to its widgets.
  platform::WindowHandle ShowDialog(int number, platform::WindowProc proc = {});
  // The widget of control `id` of `dialog`, cast to the widget class expected.
  template <typename Widget>
  Widget* ControlWidget(platform::WindowHandle dialog, int id) {
    platform::qt::FlushChanges();
    return qobject_cast<Widget*>(platform::qt::WidgetOf(platform::DialogItem(dialog, id)));
  }
  std::filesystem::path TempFile(const std::string& name);

 private:
  std::filesystem::path folder_;
};

// The modal dialog `number` that is open now, the topmost of that number (0 when none).
platform::WindowHandle OpenModalDialog(int number);
// Once dialog `number` is up (brought up by `open`), `user` acts on it through the widgets; a
// dialog the user left open (a check failed halfway) is ended, so the test ends.
void WhileOpen(int number, const std::function<void()>& open,
               const std::function<void(platform::WindowHandle)>& user);

// A program run to its end: its exit status (-1 when it had not ended after a minute and was
// killed) and what it wrote to standard output and standard error.
struct ProcessResult {
  int status = -2;
  std::string output;
};
// `arguments[0]` is the program's path; `environment` holds "NAME=VALUE" entries added to ours.
ProcessResult RunProcess(const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment);

// Sends a real press and release of the left button at the widget's centre (or `at`).
void Tap(QWidget* widget, QPoint at = QPoint(-1, -1));
// Sends a real press and release of the key to the widget (through the program's key filter).
void Press(QWidget* widget, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

}  // namespace qttest
