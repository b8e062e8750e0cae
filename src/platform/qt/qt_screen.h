#pragma once
// The Qt backend of the user-interface model: one window that is a 240 by 320 Pocket PC
// screen (navigation bar with the title, the windows and dialogs of the model, the menu bar
// with its toolbar), scaled by a whole factor. A QApplication must exist before it is
// installed; QT_SCALE_FACTOR (set by the program from --scale) scales it.

#include <QWidget>
#include <string>

#include "platform/ui_types.h"

namespace platform::qt {

inline constexpr int kScreenWidth = 240;
inline constexpr int kScreenHeight = 320;
inline constexpr int kNavigationBarHeight = 26;
inline constexpr int kMenuBarHeight = 26;

// Installs the Qt backend and the Qt message boxes, and makes the screen window (shown with
// `show`; offscreen runs and tests may leave it hidden).
void InstallQtBackend(bool show = true);
// The screen widget; nullptr before InstallQtBackend.
QWidget* ScreenWidget();
// The widget that shows a window, dialog or control of the model; nullptr when none.
QWidget* WidgetOf(WindowHandle handle);

// Brings every widget up to date with the model now (changes are otherwise merged and applied
// when the event loop runs or at the next paint).
void FlushChanges();

// Saves a PNG of the whole screen, or of one window or dialog. False when it cannot be written.
bool SaveScreenshot(const std::string& file);
bool SaveWindowScreenshot(WindowHandle window, const std::string& file);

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
