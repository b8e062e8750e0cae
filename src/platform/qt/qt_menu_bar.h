#pragma once
// The menu bar along the bottom of the screen: text buttons with drop-down menus and the
// toolbar's image buttons, rebuilt from the model's menu bar whenever it changes.

#include <QWidget>

namespace platform::qt {

class MenuBarWidget : public QWidget {
 public:
  explicit MenuBarWidget(QWidget* parent);
  // Rebuilds the buttons from CurrentMenuBar() (none when there is no menu bar or it is hidden).
  void Rebuild();
  // Dialogs over the main window hide the buttons, as their own empty menu bar would.
  void ShowButtons(bool shown);
  // Opens the menu of the first button with one (File), as a tap on it does; false when the
  // buttons are hidden or none has a menu.
  bool OpenFirstMenu();

 private:
  bool buttonsShown_ = true;
};

}  // namespace platform::qt
