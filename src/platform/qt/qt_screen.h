#pragma once
// The Qt backend of the user-interface model: one window that is a 240 by 320 Pocket PC
// screen (navigation bar with the title, the windows and dialogs of the model, the menu bar
// with its toolbar), scaled by a whole factor. A QApplication must exist before it is
// installed; QT_SCALE_FACTOR (set by the program from --scale) scales it.

#include <QWidget>
#include <functional>
#include <string>

#include "platform/qt/qt_window.h"
#include "platform/ui/ui_types.h"

namespace platform::qt {

inline constexpr int kScreenWidth = 240;
inline constexpr int kScreenHeight = 320;
inline constexpr int kNavigationBarHeight = 26;
inline constexpr int kMenuBarHeight = 26;

// Installs the Qt backend and the Qt message boxes, and makes the screen window (shown with
// `show`; offscreen runs and tests may leave it hidden).
void InstallQtBackend(bool show = true);
// Runs `action` once, when a message loop (the main one or a modal dialog's) first waits for
// the user with everything that was due done: the start-up's work, its paints and messages.
void RunWhenIdle(std::function<void()> action);
// Forgets every widget and deletes the screen (before the application goes).
void DeleteScreen();
// The screen widget; nullptr before InstallQtBackend.
QWidget* ScreenWidget();
// The widget that shows a window, dialog or control of the model; nullptr when none.
QWidget* WidgetOf(WindowHandle handle);

// While one of these lives (a message box over long work), input reaches the widgets again.
class LongWorkPause {
 public:
  LongWorkPause();
  ~LongWorkPause();
  LongWorkPause(const LongWorkPause&) = delete;
  LongWorkPause& operator=(const LongWorkPause&) = delete;

 private:
  bool was_;
};

}  // namespace platform::qt
