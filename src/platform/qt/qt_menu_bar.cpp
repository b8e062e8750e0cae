/*
 * Turns the model's menu bar record into a row of tool buttons and turns taps on them back into
 * model commands. Rebuild lays the buttons out from left to right in the record's order, and
 * OpenFirstMenu relies on that order to match buttons to entries again. A button with a menu goes
 * through OpenMenu and AddItems, which read the model afresh at each opening; a button without one
 * sends its command straight to the model. A command may rebuild the bar while a button's click is
 * still running, so nothing here touches a button after its menu has closed.
 */
#include "platform/qt/qt_menu_bar.h"

#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <algorithm>
#include <vector>

#include "platform/qt/qt_controls.h"
#include "platform/qt/qt_images.h"
#include "platform/qt/qt_text.h"
#include "platform/ui/ui_menu.h"
#include "platform/ui/ui_model.h"

namespace platform::qt {
namespace {

constexpr int kImageButtonWidth = 21;
constexpr int kMenuArrowWidth = 6;

QString KeyName(int key) {
  // Counts from F1, so kKeyF1 + 4 gives "F5".
  if (key >= kKeyF1 && key <= kKeyF12) return QStringLiteral("F%1").arg(key - kKeyF1 + 1);
  if (key == kKeyDelete) return QStringLiteral("Del");
  return QString(QChar(key));
}

// As the desktop writes a shortcut beside a menu item: "Ctrl+Shift+S".
QString ShortcutText(const AcceleratorEntry& key) {
  QString text;
  if (key.modifiers & kModControl) text += QStringLiteral("Ctrl+");
  if (key.modifiers & kModShift) text += QStringLiteral("Shift+");
  return text + KeyName(key.key);
}

// Fills the menu from the model's record and calls itself for submenus. An unknown handle leaves
// the menu empty.
void AddItems(QMenu* menu, MenuHandle handle) {
  const Menu* record = FindMenu(handle);
  if (record == nullptr) return;
  for (const MenuItem& item : record->items) {
    if (item.separator) {
      menu->addSeparator();
      continue;
    }
    QString text = ToQString(item.text);
    // QMenu takes a single ampersand as the mark of an access key; doubled, it shows as itself.
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    if (const AcceleratorEntry* key = AcceleratorOf(item.command)) {
      // QMenu sets what follows the tab in the shortcut column. It is text alone: no shortcut is
      // registered with Qt, so the key still goes through the model.
      text += QLatin1Char('\t') + ShortcutText(*key);
    }
    if (item.subMenu != 0) {
      QMenu* sub = menu->addMenu(text);
      AddItems(sub, item.subMenu);
      continue;
    }
    QAction* action = menu->addAction(text);
    // Checkable only while checked, so that an unchecked item shows no empty box.
    action->setCheckable(item.checked);
    action->setChecked(item.checked);
    action->setEnabled(!item.grayed);
    // Copied, because the lambda must not hold on to the model's item.
    int command = item.command;
    QObject::connect(action, &QAction::triggered, menu, [command] { UserChooseMenuItem(command); });
  }
}

// Opens the button's menu upwards, built afresh so that it shows the items' current state.
void OpenMenu(QToolButton* button, MenuHandle handle) {
  // Not a child of the button: a command chosen here may rebuild the menu bar, button and all.
  QMenu menu;
  // The font comes before the items and the size hint, as the height decides where the menu opens.
  menu.setFont(FontOf(FontRole::Dialog));
  AddItems(&menu, handle);
  QSize size = menu.sizeHint();
  // A menu 100 high gets its top 100 above the button's top, so its lower edge meets the button.
  QPoint at = button->mapToGlobal(QPoint(0, -size.height()));
  menu.exec(at);
}

// A toolbar image with the small arrow of a drop-down button beside it.
QIcon DropDownIcon(const QPixmap& image) {
  int scale = ImageScale();
  // The size is in device pixels: at scale 2 the 22 by 16 icon takes 44 by 32. Once the ratio is
  // set below, the painter works in unscaled units, so the arrow's coordinates hold at every
  // scale.
  QPixmap icon(QSize(16 + kMenuArrowWidth, 16) * scale);
  icon.fill(Qt::transparent);
  icon.setDevicePixelRatio(scale);
  QPainter painter(&icon);
  painter.drawPixmap(0, 0, image);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::black);
  const QPointF arrow[] = {{17.0, 9.0}, {22.0, 9.0}, {19.5, 12.0}};
  painter.drawPolygon(arrow, 3);
  return QIcon(icon);
}

// An image button is 21 wide, or 27 with a menu arrow; a caption 30 wide gives 40. The metrics
// must be those of the bold font the buttons use.
int ButtonWidth(const MenuBarButton& button, const QFontMetrics& metrics) {
  int width = button.caption.empty() ? kImageButtonWidth
                                     : metrics.horizontalAdvance(ToQString(button.caption)) + 10;
  if (button.subMenu != 0 && button.caption.empty()) width += kMenuArrowWidth;
  return width;
}

}  // namespace

MenuBarWidget::MenuBarWidget(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(0xD8, 0xD8, 0xD8));
  setPalette(palette);
}

void MenuBarWidget::ShowButtons(bool shown) {
  // Kept for Rebuild, so that buttons made while a dialog is up stay hidden too.
  buttonsShown_ = shown;
  for (QObject* child : children()) {
    if (auto* widget = qobject_cast<QWidget*>(child)) widget->setVisible(shown);
  }
}

bool MenuBarWidget::OpenFirstMenu() {
  const MenuBar* bar = CurrentMenuBar();
  if (!buttonsShown_ || bar == nullptr || !bar->visible) return false;
  std::vector<QToolButton*> buttons;
  for (QObject* child : children()) {
    auto* button = qobject_cast<QToolButton*>(child);
    if (button != nullptr && button->isVisibleTo(this)) buttons.push_back(button);
  }
  // Sorted by position, button i belongs to entry i of the record.
  std::sort(buttons.begin(), buttons.end(),
            [](QToolButton* a, QToolButton* b) { return a->x() < b->x(); });
  for (size_t i = 0; i < bar->buttons.size() && i < buttons.size(); ++i) {
    if (bar->buttons[i].subMenu != 0 && buttons[i]->isEnabled()) {
      OpenMenu(buttons[i], bar->buttons[i].subMenu);
      // Returns at once: the chosen command may have replaced both the buttons and the record.
      return true;
    }
  }
  return false;
}

void MenuBarWidget::Rebuild() {
  // The old buttons may be inside their own click or menu: they go once that has returned.
  const QObjectList old = children();
  // Walks a copy, as detaching a child changes children(). Detached buttons are out of that list
  // before they are deleted, so the other methods meet the new ones alone.
  for (QObject* child : old) {
    if (auto* widget = qobject_cast<QWidget*>(child)) widget->hide();
    child->setParent(nullptr);
    child->deleteLater();
  }
  const MenuBar* bar = CurrentMenuBar();
  if (bar == nullptr || !bar->visible) return;
  QFont font = FontOf(FontRole::Dialog);
  font.setBold(true);
  QFontMetrics metrics(font);
  int x = 2;
  for (const MenuBarButton& button : bar->buttons) {
    auto* widget = new QToolButton(this);
    widget->setFont(font);
    widget->setAutoRaise(true);
    // A tap on the bar leaves the keyboard focus with the control that has it.
    widget->setFocusPolicy(Qt::NoFocus);
    widget->setEnabled(button.enabled);
    if (!button.tooltip.empty()) widget->setToolTip(ToQString(button.tooltip));
    if (button.caption.empty() && button.subMenu != 0) {
      widget->setIcon(DropDownIcon(StripImage(bar->bitmap, button.image)));
      widget->setIconSize(QSize(16 + kMenuArrowWidth, 16));
    } else if (button.caption.empty()) {
      widget->setIcon(StripIcon(bar->bitmap, button.image));
      widget->setIconSize(QSize(16, 16));
    } else {
      widget->setText(ToQString(button.caption));
    }
    int width = ButtonWidth(button, metrics);
    widget->setGeometry(x, 2, width, height() - 4);
    // One pixel between buttons: after a first button of 21 at 2, the next starts at 24.
    x += width + 1;
    int command = button.command;
    MenuHandle menu = button.subMenu;
    QObject::connect(widget, &QToolButton::clicked, this, [widget, command, menu] {
      if (menu != 0) {
        OpenMenu(widget, menu);
      } else {
        UserTapMenuBarButton(command);
      }
    });
    // A child added to a parent already on screen stays hidden until it is shown explicitly.
    widget->setVisible(buttonsShown_);
  }
}

}  // namespace platform::qt
