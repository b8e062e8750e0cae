/*
 * Builds Qt widgets from control records and keeps the two in step. MakeControlWidget picks a
 * widget by the record's kind and wires its signals to the model's User* calls; SyncControlWidget
 * then writes the record into the widget. Syncing runs under a SyncGuard, whose one shared flag
 * makes the signal handlers ignore changes that came from the model. After many user actions the
 * handler syncs again, so the widget shows what the model accepted and not what Qt did by itself.
 * Trees and lists read their items through adapter models and have separate functions for
 * expansion, caret and columns.
 */
#include "platform/qt/qt_controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "platform/qt/qt_images.h"
#include "platform/qt/qt_item_models.h"
#include "platform/qt/qt_text.h"
#include "platform/ui/ui_list_view.h"
#include "platform/ui/ui_tree_view.h"

namespace platform::qt {
namespace {

// One flag shared by SyncGuard and the signal handlers of all widgets. A plain bool is enough
// because Qt widgets live on the GUI thread.
bool& Syncing() {
  static bool syncing = false;
  return syncing;
}

// A static text or picture that reports taps when it notifies.
class TapLabel : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void()> onTap;

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (onTap && event->button() == Qt::LeftButton) {
      onTap();
      return;
    }
    QLabel::mousePressEvent(event);
  }
};

// The tab control: its tab strip along the bottom edge (or the top) of its area.
class TabControl : public QWidget {
 public:
  explicit TabControl(QWidget* parent) : QWidget(parent), bar_(new QTabBar(this)) {
    bar_->setDrawBase(false);
    bar_->setExpanding(false);
  }
  QTabBar* Bar() const { return bar_; }
  // Read when the control is resized, so it is set before the first geometry is given, as in
  // MakeTabs; a later change shows at the next resize.
  bool bottom = true;

 protected:
  void resizeEvent(QResizeEvent*) override {
    constexpr int kStripHeight = 20;
    bar_->setShape(bottom ? QTabBar::RoundedSouth : QTabBar::RoundedNorth);
    // In a control 200 pixels high the strip starts at y = 180 when it is at the bottom, and at 0
    // when it is at the top.
    bar_->setGeometry(0, bottom ? height() - kStripHeight : 0, width(), kStripHeight);
  }

 private:
  QTabBar* bar_;
};

// Two stacked arrow buttons that share the height. They refuse the focus, so stepping a value
// leaves it where it was, for example in an edit field.
class UpDownControl : public QWidget {
 public:
  explicit UpDownControl(QWidget* parent)
      : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton* button : {up_, down_}) {
      button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
      button->setFocusPolicy(Qt::NoFocus);
      layout->addWidget(button);
    }
  }
  QToolButton* Up() const { return up_; }
  QToolButton* Down() const { return down_; }

 private:
  QToolButton* up_;
  QToolButton* down_;
};

// Qt takes a single "&" in a button's text as a shortcut mark and hides it. Doubling it keeps it
// visible: "Cut & Paste" is passed as "Cut && Paste".
QString ButtonText(std::u16string_view text) {
  QString shown = DisplayText(text);
  shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
  return shown;
}

// Centre wins when the centre and right bits are both set, and left is the fallback. Multi-line
// text starts at the top.
Qt::Alignment TextAlignment(uint32_t style) {
  Qt::Alignment vertical = (style & kCsMultiline) ? Qt::AlignTop : Qt::AlignVCenter;
  if (style & kCsCentre) return Qt::AlignHCenter | vertical;
  if (style & kCsRight) return Qt::AlignRight | vertical;
  return Qt::AlignLeft | vertical;
}

// The picture of an image of the control's image list, looked up when drawn (the list may be
// set after the control is made).
ImageLookup ImagesFor(const Window& control) {
  // The lambda keeps the handle and not a reference to the record, so it may outlive `control`. An
  // index outside the list, such as -1 or 2 for two images, gives an empty pixmap.
  WindowHandle handle = control.handle;
  return [handle](int index) {
    const std::vector<ImageRef>& images = ImageList(handle);
    if (index < 0 || index >= static_cast<int>(images.size())) return QPixmap();
    const ImageRef& image = images[static_cast<size_t>(index)];
    return StripImage(image.resource, image.index);
  };
}

// Puts the model's state back into the widget after a User* call, undoing what Qt changed but the
// model did not accept. The record is looked up again because the action may have destroyed the
// control; in that case the widget pointer is not touched.
void AfterUserAction(WindowHandle handle, QWidget* widget) {
  if (const Window* record = FindWindow(handle)) SyncControlWidget(*record, widget);
}

QWidget* MakeText(const Window& control, QWidget* parent) {
  auto* label = new TapLabel(parent);
  label->setTextFormat(Qt::PlainText);
  if (control.style & kCsBorder) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  if (control.style & kCsNotify) {
    WindowHandle handle = control.handle;
    label->onTap = [handle] { UserTap(handle); };
  }
  return label;
}

// The cast holds because MakeText returns a TapLabel on every path, so its result and this
// function must change together.
QWidget* MakePicture(const Window& control, QWidget* parent) {
  auto* label = static_cast<TapLabel*>(MakeText(control, parent));
  label->setAlignment(Qt::AlignCenter);
  return label;
}

// The style's check and radio boxes are taller than the handheld's 13-pixel rows: this style
// draws them no taller than their control, so none is cut at the bottom.
class FittingIndicatorStyle : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    int value = QProxyStyle::pixelMetric(metric, option, widget);
    bool indicator = metric == PM_IndicatorWidth || metric == PM_IndicatorHeight ||
                     metric == PM_ExclusiveIndicatorWidth || metric == PM_ExclusiveIndicatorHeight;
    // The height caps the indicator's width too, so a square box stays square: 16 by 16 in a
    // control 13 pixels high becomes 13 by 13. Without a widget there is no height to compare, and
    // the base value stands.
    return indicator && widget != nullptr ? std::min(value, widget->height()) : value;
  }
};

// QWidget::setStyle takes no ownership, so the one shared style is owned by the application
// object. The QPointer turns null when that object deletes the style, and the next call makes a
// new one.
QStyle* CheckableStyle() {
  static QPointer<QStyle> style;
  if (style.isNull()) {
    style = new FittingIndicatorStyle;
    style->setParent(QCoreApplication::instance());
  }
  return style;
}

template <typename Button>
QWidget* MakeCheckable(const Window& control, QWidget* parent) {
  auto* button = new Button(parent);
  button->setStyle(CheckableStyle());
  // Otherwise Qt would uncheck the other radio buttons of the same parent by itself; which ones
  // are checked is for the model to decide.
  button->setAutoExclusive(false);
  WindowHandle handle = control.handle;
  QObject::connect(button, &QAbstractButton::clicked, button, [handle, button] {
    if (SyncingFromModel()) return;
    UserTap(handle);
    // Qt has already flipped the button when clicked arrives. With auto-exclusion off, tapping a
    // checked radio button unchecks it, and this sync checks it again if the record still says so.
    AfterUserAction(handle, button);
  });
  return button;
}

// A picture button gets the first image of its strip once, here; SyncKind later renews just the
// text. No sync follows a tap, since a push leaves no state on the widget that could differ from
// the record.
QWidget* MakeButton(const Window& control, QWidget* parent) {
  QAbstractButton* button = nullptr;
  if (control.kind == ControlKind::PictureButton) {
    auto* tool = new QToolButton(parent);
    tool->setIcon(StripIcon(control.image, 0));
    tool->setIconSize(QSize(16, 16));
    button = tool;
  } else {
    auto* push = new QPushButton(parent);
    push->setDefault(control.style & kCsDefaultButton);
    push->setAutoDefault(false);
    button = push;
  }
  WindowHandle handle = control.handle;
  QObject::connect(button, &QAbstractButton::clicked, button, [handle] {
    if (!SyncingFromModel()) UserTap(handle);
  });
  return button;
}

QWidget* MakeEdit(const Window& control, QWidget* parent) {
  WindowHandle handle = control.handle;
  if (control.style & kCsMultiline) {
    auto* edit = new QPlainTextEdit(parent);
    edit->setVerticalScrollBarPolicy((control.style & kCsVScroll) ? Qt::ScrollBarAsNeeded
                                                                   : Qt::ScrollBarAlwaysOff);
    edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // textChanged also fires when a sync calls setPlainText, so the flag check is what keeps the
    // model's own text from coming back as typing.
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [handle, edit] {
      if (!SyncingFromModel()) UserSetText(handle, FromQString(edit->toPlainText()));
    });
    return edit;
  }
  auto* edit = new QLineEdit(parent);
  // textEdited reports typing but not setText. The sync afterwards shows the record's text if the
  // model altered what was typed.
  QObject::connect(edit, &QLineEdit::textEdited, edit, [handle, edit](const QString& text) {
    if (SyncingFromModel()) return;
    UserSetText(handle, FromQString(text));
    AfterUserAction(handle, edit);
  });
  return edit;
}

QWidget* MakeDropDown(const Window& control, QWidget* parent) {
  auto* combo = new QComboBox(parent);
  WindowHandle handle = control.handle;
  QObject::connect(combo, &QComboBox::activated, combo, [handle, combo](int index) {
    if (SyncingFromModel()) return;
    UserChooseItem(handle, index);
    AfterUserAction(handle, combo);
  });
  return combo;
}

QWidget* MakeListBox(const Window& control, QWidget* parent) {
  auto* list = new QListWidget(parent);
  list->setSelectionMode((control.style & kCsNoSelection) ? QAbstractItemView::NoSelection
                                                          : QAbstractItemView::SingleSelection);
  list->setHorizontalScrollBarPolicy((control.style & kCsHScroll) ? Qt::ScrollBarAsNeeded
                                                                  : Qt::ScrollBarAlwaysOff);
  list->setUniformItemSizes(true);
  WindowHandle handle = control.handle;
  // Clearing the list reports row -1, which is no choice. setCurrentRow in SyncItems raises this
  // signal too and is held off by the flag.
  QObject::connect(list, &QListWidget::currentRowChanged, list, [handle, list](int row) {
    if (SyncingFromModel() || row < 0) return;
    UserChooseItem(handle, row);
    AfterUserAction(handle, list);
  });
  QObject::connect(list, &QListWidget::doubleClicked, list, [handle, list](const QModelIndex& index) {
    if (SyncingFromModel() || !index.isValid()) return;
    UserDoubleTapListBoxItem(handle, index.row());
    if (IsWindow(handle)) AfterUserAction(handle, list);
  });
  return list;
}

QWidget* MakeTree(const Window& control, QWidget* parent) {
  auto* view = new QTreeView(parent);
  auto* model = new TreeModel(control.handle, ImagesFor(control), view);
  view->setModel(model);
  // This must follow setModel, which installs a selection model of its own; a selection model has
  // to work on the view's current model.
  view->setSelectionModel(new NoQtSelection(model, view));
  view->setHeaderHidden(true);
  view->setUniformRowHeights(true);
  // A double tap goes to the model through its own handler; if Qt opened the node as well,
  // `toggled` below would report an extra toggle.
  view->setExpandsOnDoubleClick(false);
  view->setIndentation(14);
  view->setIconSize(QSize(16, 16));
  view->setRootIsDecorated(control.style & (kCsLinesAtRoot | kCsHasButtons));
  // The caret is drawn from the model (the adapter's background role), never from Qt's own
  // selection, which Qt may set by itself when the view gets the focus.
  view->setSelectionMode(QAbstractItemView::NoSelection);
  view->setItemDelegate(new ModelSelectionDelegate(view));
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  WindowHandle handle = control.handle;
  QObject::connect(view, &QTreeView::pressed, view, [handle, view](const QModelIndex& index) {
    if (SyncingFromModel()) return;
    UserTapTreeItem(handle, TreeModel::ItemOf(index));
    SyncTreeSelection(handle, view);
  });
  QObject::connect(view, &QTreeView::doubleClicked, view,
                   [handle](const QModelIndex& index) {
                     if (!SyncingFromModel()) UserDoubleTapTreeItem(handle, TreeModel::ItemOf(index));
                   });
  // Qt has opened or closed the node by the time this runs. The model is told to toggle, then the
  // node is set to the model's answer, so a node the model keeps closed shuts again. That
  // correction raises the same signals, which the guard keeps from toggling once more.
  auto toggled = [handle, view](const QModelIndex& index) {
    if (SyncingFromModel()) return;
    UserToggleTreeItem(handle, TreeModel::ItemOf(index));
    SyncTreeNodeExpansion(handle, view, TreeModel::ItemOf(index));
  };
  QObject::connect(view, &QTreeView::expanded, view, toggled);
  QObject::connect(view, &QTreeView::collapsed, view, toggled);
  return view;
}

// Stylus moves with the button down and lifts over a list go to the window that holds it, in
// that window's client pixels (the Song List page extends a drag selection with them). A press
// on a row followed by a move beyond the drag distance begins a drag of that row first; the
// lift that ends a drag is no tap.
class StylusForwarder : public QObject {
 public:
  StylusForwarder(WindowHandle list, QTableView* view)
      : QObject(view->viewport()), list_(list), view_(view) {}
  // Keeps its value from the lift until the next press, because the view sends clicked after this
  // filter has seen the release. MakeList reads it there to drop the tap.
  bool EndedADrag() const { return endedDrag_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress && !SyncingFromModel()) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      pressAt_ = mouse->position().toPoint();
      // Empty space gives row -1 from indexAt, and so does any button but the left; no drag can
      // start from either.
      pressRow_ = mouse->button() == Qt::LeftButton ? view_->indexAt(pressAt_).row() : -1;
      dragging_ = false;
      endedDrag_ = false;
    }
    bool move = event->type() == QEvent::MouseMove;
    bool up = event->type() == QEvent::MouseButtonRelease;
    if ((move || up) && !SyncingFromModel()) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // Pressed at (10, 10) on row 3 and moved to (16, 15), the distance is 6 + 5 = 11. That
      // reaches a drag distance of 10, so row 3 begins its drag, and dragging_ keeps later moves
      // from beginning it again.
      if (move && pressRow_ >= 0 && !dragging_ && (mouse->buttons() & Qt::LeftButton) &&
          (mouse->position().toPoint() - pressAt_).manhattanLength() >=
              QApplication::startDragDistance()) {
        dragging_ = true;
        UserBeginListDrag(list_, pressRow_);
      }
      if (up) {
        endedDrag_ = dragging_;
        dragging_ = false;
        pressRow_ = -1;
      }
      WindowHandle holder = ParentOf(list_);
      const Window* list = FindWindow(list_);
      auto* viewport = static_cast<QWidget*>(watched);
      if (list != nullptr && holder != 0 && (up || (mouse->buttons() & Qt::LeftButton))) {
        // Mouse positions are in viewport pixels, which start below the header. mapTo turns them
        // into view pixels, and the list's rect is added to get the holder's: a list at (5, 40)
        // and a view point (10, 30) give (15, 70).
        QPoint inList = viewport->mapTo(viewport->parentWidget(), mouse->position().toPoint());
        int x = list->rect.x + inList.x();
        int y = list->rect.y + inList.y();
        if (move) UserMouseMove(holder, x, y);
        if (up) UserButtonUp(holder, x, y);
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  WindowHandle list_;
  QTableView* view_;
  QPoint pressAt_;
  int pressRow_ = -1;
  bool dragging_ = false;
  bool endedDrag_ = false;
};

QWidget* MakeList(const Window& control, QWidget* parent) {
  auto* view = new QTableView(parent);
  auto* model = new ListModel(control.handle, ImagesFor(control), view);
  view->setModel(model);
  view->setSelectionModel(new NoQtSelection(model, view));
  view->setShowGrid(false);
  view->setWordWrap(false);
  view->setIconSize(QSize(16, 16));
  view->setSelectionMode(QAbstractItemView::NoSelection);
  view->setItemDelegate(new ModelSelectionDelegate(view));
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->verticalHeader()->hide();
  view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view->verticalHeader()->setDefaultSectionSize(kListRowHeight);
  view->horizontalHeader()->setFixedHeight(kListHeaderHeight);
  view->horizontalHeader()->setHighlightSections(false);
  // Lets SyncListColumns make a column only a few pixels wide; the style's own minimum could widen
  // it.
  view->horizontalHeader()->setMinimumSectionSize(0);
  view->horizontalHeader()->setSectionsClickable(true);
  WindowHandle handle = control.handle;
  auto* stylus = new StylusForwarder(handle, view);
  view->viewport()->installEventFilter(stylus);
  QObject::connect(view, &QTableView::clicked, view, [handle, stylus](const QModelIndex& index) {
    if (!SyncingFromModel() && !stylus->EndedADrag()) {
      UserTapListRow(handle, index.row(), index.column());
    }
  });
  QObject::connect(view, &QTableView::doubleClicked, view, [handle](const QModelIndex& index) {
    if (!SyncingFromModel()) UserDoubleTapListRow(handle, index.row(), index.column());
  });
  QObject::connect(view->horizontalHeader(), &QHeaderView::sectionClicked, view,
                   [handle](int column) {
                     if (!SyncingFromModel()) UserTapListColumn(handle, column);
                   });
  return view;
}

QWidget* MakeTabs(const Window& control, QWidget* parent) {
  auto* tabs = new TabControl(parent);
  tabs->bottom = control.style & kCsTabsBottom;
  WindowHandle handle = control.handle;
  // currentChanged also fires as tabs come and go, with 0 for the first one added and -1 once none
  // is left. The checks keep both from being taken as a user's choice.
  QObject::connect(tabs->Bar(), &QTabBar::currentChanged, tabs, [handle, tabs](int index) {
    if (SyncingFromModel() || index < 0) return;
    UserChooseTab(handle, index);
    AfterUserAction(handle, tabs);
  });
  return tabs;
}

QWidget* MakeUpDown(const Window& control, QWidget* parent) {
  auto* upDown = new UpDownControl(parent);
  WindowHandle handle = control.handle;
  QObject::connect(upDown->Up(), &QToolButton::clicked, upDown, [handle] {
    if (!SyncingFromModel()) UserStepUpDown(handle, 1);
  });
  QObject::connect(upDown->Down(), &QToolButton::clicked, upDown, [handle] {
    if (!SyncingFromModel()) UserStepUpDown(handle, -1);
  });
  return upDown;
}

// SyncKind casts by the same kinds, mostly without a check, so the two switches must change
// together. A kind not listed here gets a bare QWidget.
QWidget* MakeWidget(const Window& control, QWidget* parent) {
  switch (control.kind) {
    case ControlKind::Text: return MakeText(control, parent);
    case ControlKind::Picture: return MakePicture(control, parent);
    case ControlKind::Button:
    case ControlKind::PictureButton: return MakeButton(control, parent);
    case ControlKind::CheckBox: return MakeCheckable<QCheckBox>(control, parent);
    case ControlKind::RadioButton: return MakeCheckable<QRadioButton>(control, parent);
    case ControlKind::GroupBox: {
      auto* group = new QGroupBox(parent);
      // Presses pass through the frame to sibling widgets that lie inside it.
      group->setAttribute(Qt::WA_TransparentForMouseEvents);
      return group;
    }
    case ControlKind::Edit: return MakeEdit(control, parent);
    case ControlKind::DropDownList: return MakeDropDown(control, parent);
    case ControlKind::ListBox: return MakeListBox(control, parent);
    case ControlKind::TreeView: return MakeTree(control, parent);
    case ControlKind::ListView: return MakeList(control, parent);
    case ControlKind::TabControl: return MakeTabs(control, parent);
    case ControlKind::ProgressBar: {
      auto* bar = new QProgressBar(parent);
      bar->setTextVisible(false);
      return bar;
    }
    case ControlKind::UpDown: return MakeUpDown(control, parent);
  }
  return new QWidget(parent);
}

// Rebuilds the entries only if the count or a text differs. Counts are compared before the loop,
// so indexing control.items stays in range. The selection is set last because clear() and
// addItem() move the current index; -1 shows no choice.
void SyncItems(const Window& control, QComboBox* combo) {
  bool same = combo->count() == static_cast<int>(control.items.size());
  for (int i = 0; same && i < combo->count(); ++i) {
    same = combo->itemText(i) == ToQString(control.items[static_cast<size_t>(i)].text);
  }
  if (!same) {
    combo->clear();
    for (const ListItem& item : control.items) combo->addItem(ToQString(item.text));
  }
  combo->setCurrentIndex(control.selectedItem);
}

// Compares before rebuilding, as the combo box version does; a needless clear() would also lose
// the scroll position.
void SyncItems(const Window& control, QListWidget* list) {
  bool same = list->count() == static_cast<int>(control.items.size());
  for (int i = 0; same && i < list->count(); ++i) {
    same = list->item(i)->text() == ToQString(control.items[static_cast<size_t>(i)].text);
  }
  if (!same) {
    list->clear();
    for (const ListItem& item : control.items) list->addItem(ToQString(item.text));
  }
  if (!(control.style & kCsNoSelection)) list->setCurrentRow(control.selectedItem);
}

// Going from tabs A, B, C to A, D removes the last tab and renames B to D; missing tabs are
// appended. The current tab is set at the end, when its index exists.
void SyncTabs(const Window& control, TabControl* tabs) {
  QTabBar* bar = tabs->Bar();
  while (bar->count() > static_cast<int>(control.tabs.size())) bar->removeTab(bar->count() - 1);
  for (size_t i = 0; i < control.tabs.size(); ++i) {
    int index = static_cast<int>(i);
    QString text = ToQString(control.tabs[i].text);
    if (index >= bar->count()) {
      bar->addTab(text);
    } else if (bar->tabText(index) != text) {
      bar->setTabText(index, text);
    }
  }
  bar->setCurrentIndex(control.currentTab);
}

void SyncPicture(const Window& control, QLabel* label) {
  const ImageTemplate* image = FindImageTemplate(control.image);
  if (image == nullptr) {
    label->clear();
    return;
  }
  label->setPixmap(StripImage(control.image, 0));
}

// The casts rely on `widget` having been made by MakeWidget for this kind. Edit needs a runtime
// check, because the multi-line style chose between two classes.
void SyncKind(const Window& control, QWidget* widget) {
  switch (control.kind) {
    case ControlKind::Text: {
      auto* label = static_cast<QLabel*>(widget);
      label->setAlignment(TextAlignment(control.style));
      label->setWordWrap(control.style & kCsMultiline);
      label->setText(DisplayText(control.text));
      break;
    }
    case ControlKind::Picture:
      SyncPicture(control, static_cast<QLabel*>(widget));
      break;
    case ControlKind::Button:
    case ControlKind::PictureButton:
      static_cast<QAbstractButton*>(widget)->setText(ButtonText(control.text));
      break;
    case ControlKind::CheckBox:
    case ControlKind::RadioButton: {
      auto* button = static_cast<QAbstractButton*>(widget);
      button->setText(ButtonText(control.text));
      button->setCheckable(true);
      button->setChecked(control.checked);
      break;
    }
    case ControlKind::GroupBox:
      static_cast<QGroupBox*>(widget)->setTitle(ToQString(control.text));
      break;
    case ControlKind::Edit:
      if (auto* multi = qobject_cast<QPlainTextEdit*>(widget)) {
        QString text = DisplayText(control.text);
        // setPlainText resets the cursor and the undo history, so it runs only on a real
        // difference. The line edit below compares too, since setText moves the cursor to the end.
        if (multi->toPlainText() != text) multi->setPlainText(text);
        multi->setReadOnly(control.readOnly || (control.style & kCsReadOnly));
      } else {
        auto* edit = static_cast<QLineEdit*>(widget);
        QString text = ToQString(control.text);
        if (edit->text() != text) edit->setText(text);
        edit->setReadOnly(control.readOnly);
        // A limit of 0 or less leaves QLineEdit's default of 32767.
        edit->setMaxLength(control.textLimit > 0 ? control.textLimit : 32767);
        edit->setAlignment((control.style & kCsRight) ? Qt::AlignRight : Qt::AlignLeft);
      }
      break;
    case ControlKind::DropDownList:
      SyncItems(control, static_cast<QComboBox*>(widget));
      break;
    case ControlKind::ListBox:
      SyncItems(control, static_cast<QListWidget*>(widget));
      break;
    case ControlKind::TabControl:
      SyncTabs(control, static_cast<TabControl*>(widget));
      break;
    case ControlKind::ProgressBar: {
      auto* bar = static_cast<QProgressBar*>(widget);
      // The range goes first, since QProgressBar ignores a value outside it. A high end below the
      // low one is raised to it: low 10 and high 5 give 10 to 10.
      bar->setRange(control.low, control.high > control.low ? control.high : control.low);
      bar->setValue(control.position);
      break;
    }
    case ControlKind::TreeView:
    case ControlKind::ListView:
    case ControlKind::UpDown:
      break;
  }
}

// Gives a drop-down list at most 22 pixels: a height of 80 becomes 22, while 14 stays 14. Other
// kinds keep their rectangle.
QRect ControlGeometry(const Window& control) {
  int height = control.rect.height;
  // A drop-down list's height in the template includes its open list.
  if (control.kind == ControlKind::DropDownList && height > 22) height = 22;
  return QRect(control.rect.x, control.rect.y, control.rect.width, height);
}

}  // namespace

bool SyncingFromModel() { return Syncing(); }

// Saves the earlier value so that guards can nest: when the guard in SyncControlWidget ends inside
// MakeControlWidget, the flag stays true until the outer one ends.
SyncGuard::SyncGuard() : was_(Syncing()) { Syncing() = true; }
SyncGuard::~SyncGuard() { Syncing() = was_; }

// Sizes are in pixels, like the controls' rectangles, so the text's fit does not depend on the
// screen's DPI.
QFont FontOf(FontRole role) {
  QFont font;
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans Condensed"),
                    QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
  switch (role) {
    case FontRole::Dialog:
      font.setPixelSize(11);
      break;
    case FontRole::Title:
      font.setPixelSize(13);
      font.setWeight(QFont::ExtraBold);
      break;
    case FontRole::Normal:
      font.setPixelSize(10);
      break;
  }
  return font;
}

// `framed` owns the label. Its geometry is not set here, so the caller has to place it along the
// top.
QLabel* MakeCaptionBar(QWidget* framed, const QString& caption) {
  QPalette frame = framed->palette();
  frame.setColor(QPalette::Window, QColor(0x10, 0x28, 0x70));
  framed->setPalette(frame);
  auto* label = new QLabel(caption, framed);
  label->setObjectName(QStringLiteral("caption"));
  QFont font = FontOf(FontRole::Dialog);
  font.setBold(true);
  label->setFont(font);
  QPalette light = label->palette();
  light.setColor(QPalette::WindowText, Qt::white);
  label->setPalette(light);
  return label;
}

// The handle is kept as a property, so the widget can be traced back to its record. List columns
// are set here because SyncControlWidget leaves them out; later column changes need their own
// SyncListColumns call.
QWidget* MakeControlWidget(const Window& control, QWidget* parent) {
  QWidget* widget = MakeWidget(control, parent);
  widget->setProperty("mt_handle", QVariant::fromValue(control.handle));
  SyncGuard guard;
  SyncControlWidget(control, widget);
  if (control.kind == ControlKind::ListView) SyncListColumns(control.handle, widget);
  return widget;
}

// Visibility comes last, so a widget being shown appears with its place, font and content already
// set.
void SyncControlWidget(const Window& control, QWidget* widget) {
  SyncGuard guard;
  widget->setGeometry(ControlGeometry(control));
  widget->setFont(FontOf(control.font));
  widget->setEnabled(control.enabled);
  SyncKind(control, widget);
  widget->setVisible(control.visible);
}

TreeModel* TreeModelOf(QWidget* widget) {
  auto* view = qobject_cast<QTreeView*>(widget);
  return view != nullptr ? qobject_cast<TreeModel*>(view->model()) : nullptr;
}

ListModel* ListModelOf(QWidget* widget) {
  auto* view = qobject_cast<QTableView*>(widget);
  return view != nullptr ? qobject_cast<ListModel*>(view->model()) : nullptr;
}

// Sets the node either way, open or closed. An item without a valid index in the adapter leaves
// the view as it is.
void SyncTreeNodeExpansion(WindowHandle tree, QWidget* widget, TreeItemHandle item) {
  auto* view = qobject_cast<QTreeView*>(widget);
  TreeModel* model = TreeModelOf(widget);
  if (view == nullptr || model == nullptr) return;
  QModelIndex index = model->IndexOf(item);
  if (!index.isValid()) return;
  SyncGuard guard;
  view->setExpanded(index, TreeIsExpanded(tree, item));
}

// Walks down from the root, handle 0, opening each expanded node before its children are visited.
// It only opens nodes; SyncTreeNodeExpansion can also close one.
void SyncTreeExpansion(WindowHandle tree, QWidget* widget) {
  auto* view = qobject_cast<QTreeView*>(widget);
  TreeModel* model = TreeModelOf(widget);
  if (view == nullptr || model == nullptr) return;
  SyncGuard guard;
  // Only expanded nodes are walked into, so a large collapsed tree costs its top level.
  std::vector<TreeItemHandle> pending = {0};
  while (!pending.empty()) {
    TreeItemHandle parent = pending.back();
    pending.pop_back();
    int count = TreeChildCount(tree, parent);
    for (int row = 0; row < count; ++row) {
      TreeItemHandle child = TreeChildAt(tree, parent, row);
      // Handle 0 stands for the root in this walk, so pushing it would start the walk over without
      // end.
      if (child != 0 && TreeIsExpanded(tree, child)) {
        view->setExpanded(model->IndexOf(child), true);
        pending.push_back(child);
      }
    }
  }
}

void SyncTreeSelection(WindowHandle tree, QWidget* widget) {
  auto* view = qobject_cast<QTreeView*>(widget);
  TreeModel* model = TreeModelOf(widget);
  if (view == nullptr || model == nullptr) return;
  SyncGuard guard;
  TreeItemHandle caret = TreeSelection(tree);
  // The row drawn as the caret before and the one now: both are drawn again.
  auto drawn = view->property("mt_drawnCaret").value<TreeItemHandle>();
  if (drawn != caret) model->ItemChanged(drawn);
  model->ItemChanged(caret);
  view->setProperty("mt_drawnCaret", QVariant::fromValue(caret));
  QModelIndex index = model->IndexOf(caret);
  if (index.isValid()) {
    // NoUpdate moves Qt's current row to the caret without selecting it.
    view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    view->scrollTo(index);
  } else {
    view->selectionModel()->clear();
  }
}

// Widths of 80, 0 and 40 show the first and third columns and hide the second. Each call sets the
// hidden state both ways, so a column returns once its width is positive.
void SyncListColumns(WindowHandle list, QWidget* widget) {
  auto* view = qobject_cast<QTableView*>(widget);
  const Window* record = FindWindow(list);
  if (view == nullptr || record == nullptr) return;
  SyncGuard guard;
  view->horizontalHeader()->setVisible(!(record->style & kCsNoColumnHeader));
  int columns = ListColumnCount(list);
  for (int column = 0; column < columns; ++column) {
    int width = ListColumnAt(list, column).width;
    view->setColumnHidden(column, width <= 0);
    if (width > 0) view->setColumnWidth(column, width);
  }
}

}  // namespace platform::qt
