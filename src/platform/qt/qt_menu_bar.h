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
};

}  // namespace platform::qt
