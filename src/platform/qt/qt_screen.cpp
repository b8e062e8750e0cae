#include "platform/qt/qt_screen.h"

#include <time.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QComboBox>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/qt/qt_controls.h"
#include "platform/qt/qt_focus_frame.h"
#include "platform/qt/qt_item_models.h"
#include "platform/qt/qt_menu_bar.h"
#include "platform/qt/qt_message_box.h"
#include "platform/qt/qt_text.h"
#include "platform/ui/ui_menu.h"
#include "platform/ui/ui_model.h"

namespace platform::qt {
namespace {

// What runs once a message loop first waits with nothing left to do (RunWhenIdle).
std::function<void()> idleAction;

// Called where a loop is about to wait for events: the action is armed to run once what is
// queued now (paints, timers due, posted events) has been handled.
void ArmIdleAction() {
  if (idleAction) QTimer::singleShot(0, std::exchange(idleAction, {}));
}

// Long work repaints and looks for taps at most this often.
constexpr qint64 kLongWorkIntervalMs = 33;

int VirtualKey(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return kKeyReturn;
    case Qt::Key_PageUp: return kKeyPrior;
    case Qt::Key_PageDown: return kKeyNext;
    case Qt::Key_Left: return kKeyLeft;
    case Qt::Key_Up: return kKeyUp;
    case Qt::Key_Right: return kKeyRight;
    case Qt::Key_Down: return kKeyDown;
    case Qt::Key_Control: return kKeyControl;
    case Qt::Key_Escape: return kKeyEscape;
    case Qt::Key_Delete: return kKeyDelete;
    default:
      if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return kKeyF1 + (qtKey - Qt::Key_F1);
      if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) {
        return qtKey;  // Qt's letter and digit codes are their ASCII capitals and digits
      }
      return 0;
  }
}

// The events that eventFilter withholds from widgets while long work runs. Paint, timer and other
// events are not listed, so the screen goes on drawing.
bool IsInputEvent(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
      return true;
    default:
      return false;
  }
}

// Milliseconds of the coarse monotonic clock (a few milliseconds' resolution): cheap enough to
// read at every stop check of long work, which looks at it twice per file.
int64_t CoarseMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  // The cast comes before the multiplication so that it is done in 64 bits. 12 s and 345,678,901
  // ns give 12,345.
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Keys with which an item view would move its own current item. KeyEvent keeps them from the view
// even when the model declines them.
bool IsNavigationKey(int key) {
  return key == kKeyUp || key == kKeyDown || key == kKeyLeft || key == kKeyRight ||
         key == kKeyPrior || key == kKeyNext;
}

// Edits keep the keys they type and move with but Escape; a one-line edit also passes on the
// keys that step its up-down control or press the default button.
bool TakesTyping(QWidget* widget, int key) {
  if (key == kKeyEscape || (key >= kKeyF1 && key <= kKeyF12)) return false;
  if (qobject_cast<QPlainTextEdit*>(widget) != nullptr) return true;
  if (qobject_cast<QLineEdit*>(widget) == nullptr) return false;
  return key != kKeyUp && key != kKeyDown && key != kKeyReturn;
}

// The screen: navigation bar, the windows of the model, menu bar.
class Screen : public QWidget {
 public:
  Screen() {
    setMinimumSize(kScreenWidth, kScreenHeight);
    resize(ScreenWidth(), ScreenHeight());
    setWindowTitle(QStringLiteral("Marrowtune"));
    setFont(FontOf(FontRole::Dialog));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    title_ = new QLabel(this);
    title_->setGeometry(6, 0, 190, kNavigationBarHeight);
    QFont font = FontOf(FontRole::Dialog);
    font.setPixelSize(13);
    font.setBold(true);
    title_->setFont(font);
    QPalette light = title_->palette();
    light.setColor(QPalette::WindowText, Qt::white);
    title_->setPalette(light);

    done_ = new QToolButton(this);
    done_->setText(QStringLiteral("ok"));
    done_->setFont(font);
    done_->setGeometry(width() - 30, 3, 26, kNavigationBarHeight - 6);
    done_->setAutoRaise(true);
    done_->setStyleSheet(QStringLiteral("QToolButton { color: white; border: none; }"));
    done_->setFocusPolicy(Qt::NoFocus);
    done_->hide();

    menuBar_ = new MenuBarWidget(this);
    menuBar_->setGeometry(0, height() - kMenuBarHeight, width(), kMenuBarHeight);
  }

  void SetTitle(const QString& title) { title_->setText(title); }
  QToolButton* Done() const { return done_; }
  MenuBarWidget* MenuBarArea() const { return menuBar_; }
  // Keeps the bars above every window.
  void RaiseBars() {
    // Later siblings are drawn above earlier ones in Qt, so this has to run again after a window
    // is made or raised.
    title_->raise();
    done_->raise();
    menuBar_->raise();
  }

 protected:
  // The close box of the host window closes the main window, as its own close would.
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    if (ShownMessageBox() != nullptr) {
      CloseShownMessageBox();
      return;
    }
    Message close;
    close.kind = MessageKind::Close;
    if (!IsWindow(MainWindow()) || !SendWindowMessage(MainWindow(), close)) PostQuitMessage(0);
  }

  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(0, 0, width(), kNavigationBarHeight, QColor(0x10, 0x28, 0x70));
  }

  // A larger window is a larger device screen: the bars follow its edges and the model lays
  // its windows out for it.
  void resizeEvent(QResizeEvent*) override {
    done_->move(width() - 30, 3);
    menuBar_->setGeometry(0, height() - kMenuBarHeight, width(), kMenuBarHeight);
    SetScreenSize(width(), height());
    FlushChanges();
  }

 private:
  QLabel* title_;
  QToolButton* done_;
  MenuBarWidget* menuBar_;
};

class QtUiBackend;
// Not an owner: the backend belongs to whatever InstallUiBackend handed it to. The free functions
// and LongWorkPause reach it through this pointer and must allow for null.
QtUiBackend* g_backend = nullptr;
Screen* g_screen = nullptr;

class QtUiBackend : public QObject, public UiBackend {
 public:
  QtUiBackend() {
    idleFlush_.setSingleShot(true);
    idleFlush_.setInterval(0);
    QObject::connect(&idleFlush_, &QTimer::timeout, this, [this] { Flush(); });
    QObject::connect(g_screen->Done(), &QToolButton::clicked, this, [this] {
      if (doneDialog_ != 0) UserClose(doneDialog_);
    });
    QObject::connect(qApp, &QApplication::focusChanged, this,
                     [this](QWidget*, QWidget* now) { FocusMoved(now); });
    eventsAt_ = CoarseMilliseconds();
    sincePaint_.start();
    qApp->installEventFilter(this);
  }
  ~QtUiBackend() override { qApp->removeEventFilter(this); }

  // --- UiBackend ---------------------------------------------------------------------------

  void WindowCreated(WindowHandle handle) override {
    // A repeated notice for a handle that already has a widget does nothing. A top-level window is
    // made together with the controls its record lists.
    const Window* record = FindWindow(handle);
    if (record == nullptr || widgets_.count(handle)) return;
    if (record->role == WindowRole::Control) {
      auto container = containers_.find(record->parent);
      // The parent has no widget yet. Nothing is lost, because the parent's own WindowCreated
      // walks its children and makes this control then.
      if (container == containers_.end()) return;
      QWidget* widget = MakeControlWidget(*record, container->second);
      widgets_[handle] = widget;
      return;
    }
    // Has to come before the children: it registers the container in which they look for their
    // parent.
    MakeTopLevel(*record);
    for (WindowHandle child : record->children) WindowCreated(child);
    // A new window goes on top, and RefreshTopLevels reads this order from the back.
    order_.push_back(handle);
    RefreshTopLevels();
  }

  void WindowDestroyed(WindowHandle handle) override {
    auto found = widgets_.find(handle);
    if (found == widgets_.end()) return;
    QWidget* widget = found->second;
    // The handle leaves all tables first, so events caused by hiding the widget no longer find it.
    Forget(handle);
    widget->hide();
    // A widget may be destroyed from inside its own signal (a tap on OK ends the dialog).
    widget->deleteLater();
    // For a control this removes nothing, since order_ holds top-level windows only.
    order_.erase(std::remove(order_.begin(), order_.end(), handle), order_.end());
    RefreshTopLevels();
  }

  void WindowChanged(WindowHandle handle, Change change, int64_t item) override {
    if (!widgets_.count(handle)) return;
    const Window* record = FindWindow(handle);
    if (record == nullptr) return;
    // Trees and lists record which items changed, so one changed row need not reset the whole Qt
    // model. Other widgets are synced whole from their record and need only their handle noted.
    bool view = record->kind == ControlKind::TreeView || record->kind == ControlKind::ListView;
    if (record->role == WindowRole::Control && view) {
      ViewChanged(handle, change, item);
    } else {
      dirty_.insert(handle);
    }
    if (change == Change::State || change == Change::Geometry || change == Change::Text) {
      // The title, the Done button and the menu buttons depend on the text and visibility of
      // top-level windows, so these changes also need RefreshTopLevels.
      if (record->role != WindowRole::Control) topLevelsDirty_ = true;
    }
    ScheduleFlush();
  }

  void UpdateWindow(WindowHandle handle) override {
    // Long work asks for a paint after every file; paints are merged to about 30 a second.
    // A window's first paint is never put off: a progress dialog shows as soon as it is made.
    bool first = paintedOnce_.insert(handle).second;
    // A request dropped here loses no change: the handle stays in dirty_ or views_ until the next
    // flush.
    if (!first && sincePaint_.elapsed() < kLongWorkIntervalMs) return;
    sincePaint_.restart();
    Flush();
    auto found = widgets_.find(handle);
    // repaint() draws before it returns. update() would wait for an event loop that long work may
    // not reach soon.
    if (found != widgets_.end()) found->second->repaint();
  }

  void RunModal(WindowHandle dialog) override {
    LongWorkPause pause;
    auto found = widgets_.find(dialog);
    if (found != widgets_.end()) found->second->raise();
    RefreshTopLevels();
    while (!QuitRequested()) {
      const Window* record = FindWindow(dialog);
      if (record == nullptr || record->ended) break;
      Flush();
      ArmIdleAction();
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      DispatchPostedMessages();
    }
  }

  void RunMessageLoop() override {
    LongWorkPause pause;
    while (!QuitRequested()) {
      Flush();
      DispatchPostedMessages();
      if (QuitRequested()) break;
      ArmIdleAction();
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
  }

  // Called from the stop checks of long work, so it returns at once when events were processed
  // less than 33 ms ago. With the last pass at 1000, a call at 1020 does nothing and one at 1036
  // runs.
  void ProcessPendingEvents() override {
    const int64_t now = CoarseMilliseconds();
    if (now - eventsAt_ < kLongWorkIntervalMs) return;
    // Set before events are handled, so a nested call from one of their handlers normally returns
    // at once.
    eventsAt_ = now;
    Flush();
    bool was = inLongWork_;
    // Makes eventFilter swallow input during this pass. The former value is put back afterwards,
    // since passes and pauses can nest.
    inLongWork_ = true;
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
    inLongWork_ = was;
  }

  // Reading clears the mark, so a tap is reported once and several taps between two polls count as
  // one. A tap that falls within the interval is picked up by a later poll.
  bool PollTap() override {
    ProcessPendingEvents();
    bool tapped = tapped_;
    tapped_ = false;
    return tapped;
  }

  // Answers from the set KeyEvent keeps, so a key counts as held only after its press event has
  // been processed.
  bool IsKeyDown(int key) override { return heldKeys_.count(key) > 0; }

  void CursorChanged(Cursor cursor) override {
    // Qt stacks override cursors. Taking the old one off first keeps at most one of ours on the
    // stack, however often Wait is set.
    if (overridden_) QApplication::restoreOverrideCursor();
    overridden_ = cursor == Cursor::Wait;
    if (overridden_) QApplication::setOverrideCursor(Qt::WaitCursor);
  }

  // Brings the Qt timers in line with the model's whole list: missing ones are made, changed ones
  // restarted and those no longer listed deleted.
  void TimersChanged() override {
    std::set<std::pair<WindowHandle, int>> live;
    for (const Timer& timer : Timers()) {
      auto key = std::make_pair(timer.window, timer.id);
      live.insert(key);
      // A new key is inserted with a null pointer, and the reference lets the code below fill it
      // in place.
      QTimer*& qtTimer = timers_[key];
      if (qtTimer == nullptr) {
        qtTimer = new QTimer(this);
        WindowHandle window = timer.window;
        int id = timer.id;
        QObject::connect(qtTimer, &QTimer::timeout, this, [window, id] { FireTimer(window, id); });
      }
      // A running timer with an unchanged interval is left alone. Restarting it would begin its
      // wait anew whenever another timer changed.
      if (qtTimer->interval() != timer.intervalMs || !qtTimer->isActive()) {
        qtTimer->start(timer.intervalMs);
      }
    }
    for (auto it = timers_.begin(); it != timers_.end();) {
      if (live.count(it->first)) {
        ++it;
      } else {
        delete it->second;
        it = timers_.erase(it);
      }
    }
  }

  void MenuBarChanged() override { g_screen->MenuBarArea()->Rebuild(); }

  void ScreenSizeChanged() override {
    if (g_screen == nullptr) return;
    const QSize wanted(ScreenWidth(), ScreenHeight());
    // A size remembered from a larger display, or asked for, is cut to what this display
    // holds at the scale in use (an offscreen run has no display to fit).
    QScreen* display = g_screen->screen();
    if (display != nullptr && QGuiApplication::platformName() != QStringLiteral("offscreen")) {
      QSize fits = wanted.boundedTo(display->availableGeometry().size())
                       .expandedTo(QSize(kScreenWidth, kScreenHeight));
      if (fits != wanted) {
        SetScreenSize(fits.width(), fits.height());
        return;
      }
    }
    if (g_screen->size() != wanted) g_screen->resize(wanted);
  }

  int MeasureText(std::u16string_view text, FontRole font) override {
    return QFontMetrics(FontOf(font)).horizontalAdvance(ToQString(text));
  }

  // --- Flushing ------------------------------------------------------------------------------

  void Flush() {
    idleFlush_.stop();
    std::set<WindowHandle> dirty;
    dirty.swap(dirty_);
    for (WindowHandle handle : dirty) SyncWindow(handle);
    std::map<WindowHandle, ViewPending> views;
    views.swap(views_);
    for (auto& [handle, pending] : views) SyncView(handle, pending);
    if (topLevelsDirty_) RefreshTopLevels();
    ApplyFocus();
  }

  QWidget* WidgetFor(WindowHandle handle) const {
    auto found = widgets_.find(handle);
    return found == widgets_.end() ? nullptr : found->second;
  }

  // Public because LongWorkPause clears and restores it.
  bool inLongWork_ = false;

 protected:
  bool eventFilter(QObject* target, QEvent* event) override {
    QEvent::Type type = event->type();
    if (inLongWork_ && IsInputEvent(type)) {
      // During long work a tap only asks the stop check; nothing else sees it.
      if (type == QEvent::MouseButtonPress || type == QEvent::TouchBegin) tapped_ = true;
      return true;
    }
    if (ShownMessageBox() != nullptr && IsInputEvent(type)) return ToMessageBox(target, event);
    if (type == QEvent::ShortcutOverride) {
      // An open drop-down list takes Return (or Escape) at this stage and closes; the key
      // press that follows is then its, not the dialog's below.
      // (The override goes to the window, the list and its frame in turn: the popup is gone
      // by the last of them.)
      int key = static_cast<QKeyEvent*>(event)->key();
      if (QApplication::activePopupWidget() != nullptr) {
        popupKey_ = key;
      } else if (key != popupKey_) {
        popupKey_ = 0;
      }
    }
    if (type == QEvent::KeyPress && popupKey_ != 0) {
      bool popupsKey = static_cast<QKeyEvent*>(event)->key() == popupKey_;
      popupKey_ = 0;
      if (popupsKey && QApplication::activePopupWidget() == nullptr) return true;
    }
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
      return KeyEvent(static_cast<QKeyEvent*>(event), type == QEvent::KeyPress,
                      qobject_cast<QWidget*>(target));
    }
    return QObject::eventFilter(target, event);
  }

 private:
  // Changes of one tree or list since its last sync. items holds tree item handles or list row
  // numbers, and is ignored once reset is set.
  struct ViewPending {
    bool reset = false;
    bool selection = false;
    bool columns = false;
    std::set<int64_t> items;
  };

  // While a box is up it gets every key, and taps reach only its own widgets. An event for a
  // window (not a widget) passes: Qt hands it on to a widget, and it comes by here again.
  bool ToMessageBox(QObject* target, QEvent* event) {
    QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
      auto* key = static_cast<QKeyEvent*>(event);
      NoteHeldKey(VirtualKey(key->key()), key);
      if (type == QEvent::KeyPress) MessageBoxKey(key->key(), key->modifiers());
      return true;
    }
    if (type == QEvent::ShortcutOverride || type == QEvent::Shortcut) return true;
    auto* widget = qobject_cast<QWidget*>(target);
    if (widget == nullptr) return false;
    QWidget* box = ShownMessageBox();
    return widget != box && !box->isAncestorOf(widget);
  }

  void NoteHeldKey(int key, QKeyEvent* event) {
    if (key == 0 || event->isAutoRepeat()) return;
    if (event->type() == QEvent::KeyPress) {
      heldKeys_.insert(key);
    } else {
      heldKeys_.erase(key);
    }
  }

  // Alt pressed and let go alone, or F10, opens the first menu of the menu bar (File) while no
  // dialog is over the main window.
  bool MenuKey(QKeyEvent* event, bool press) {
    if (event->isAutoRepeat()) return false;
    bool alt = event->key() == Qt::Key_Alt;
    if (press) {
      altAlone_ = alt;
      if (alt || event->key() != Qt::Key_F10 || event->modifiers() != Qt::NoModifier) return false;
    } else if (!alt || !std::exchange(altAlone_, false)) {
      return false;
    }
    if (QApplication::activePopupWidget() != nullptr) return false;
    return g_screen->MenuBarArea()->OpenFirstMenu();
  }

  bool KeyEvent(QKeyEvent* event, bool press, QWidget* target) {
    if (MenuKey(event, press)) return true;
    if (press && event->key() != Qt::Key_Alt) altAlone_ = false;
    int key = VirtualKey(event->key());
    if (key == 0) return false;
    NoteHeldKey(key, event);
    if (!press) return false;
    QWidget* focus = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : target;
    bool control = event->modifiers() & Qt::ControlModifier;
    if (!control && TakesTyping(focus, key)) return false;
    if (QApplication::activePopupWidget() != nullptr) return false;
    uint32_t modifiers = (control ? kModControl : 0) |
                         ((event->modifiers() & Qt::ShiftModifier) ? kModShift : 0);
    // The model moves a focused tree's caret itself, so it must know which control Qt
    // focused, and the view must not move on its own as well.
    bool itemView = qobject_cast<QAbstractItemView*>(focus) != nullptr;
    if (focus != nullptr) {
      auto handle = focus->property("mt_handle").value<WindowHandle>();
      if (handle != 0 && IsWindow(handle) && FindWindow(ParentOf(handle)) != nullptr &&
          FocusedControl(ParentOf(handle)) != handle) {
        SetFocus(handle);
      }
    }
    bool taken = UserKey(key, modifiers);
    Flush();
    return taken || (itemView && IsNavigationKey(key));
  }

  // The model's focus of the topmost window goes to its widget when it changes there (the
  // program moved it) or when another window comes on top; the user's own moves of the focus
  // (a tap, Tab) are told to the model by FocusMoved, so they are not undone here.
  void ApplyFocus() {
    if (ShownMessageBox() != nullptr) return;
    WindowHandle top = 0;
    for (auto it = order_.rbegin(); it != order_.rend() && top == 0; ++it) {
      const Window* record = FindWindow(*it);
      if (record != nullptr && record->visible) top = *it;
    }
    const Window* record = FindWindow(top);
    if (record == nullptr || !IsWindow(record->focus)) return;
    if (focusTop_ == top && appliedFocus_[top] == record->focus) return;
    QWidget* widget = WidgetFor(record->focus);
    if (widget == nullptr || !widget->isVisibleTo(g_screen) || !widget->isEnabled()) return;
    focusTop_ = top;
    appliedFocus_[top] = record->focus;
    if (!widget->hasFocus()) widget->setFocus(Qt::OtherFocusReason);
  }

  void FocusMoved(QWidget* now) {
    FrameFocus(g_screen, now);
    if (now == nullptr || SyncingFromModel()) return;
    auto handle = now->property("mt_handle").value<WindowHandle>();
    WindowHandle parent = ParentOf(handle);
    if (handle == 0 || !IsWindow(handle) || FindWindow(parent) == nullptr) return;
    appliedFocus_[parent] = handle;
    if (FocusedControl(parent) != handle) SetFocus(handle);
  }

  void ScheduleFlush() {
    if (!idleFlush_.isActive()) idleFlush_.start();
  }

  // Merges one change into what is already pending for the view, so the sync does the least work
  // that covers them all.
  void ViewChanged(WindowHandle handle, Change change, int64_t item) {
    ViewPending& pending = views_[handle];
    switch (change) {
      case Change::Items:
      case Change::Redraw:
        // A reset rebuilds everything, so single items noted before or after it no longer matter.
        pending.reset = true;
        pending.columns = true;
        break;
      case Change::ItemData:
        if (!pending.reset) pending.items.insert(item);
        break;
      case Change::Selection:
        pending.selection = true;
        // A negative item stands for no particular one; the selection is then synced without
        // refreshing an item.
        if (!pending.reset && item >= 0) pending.items.insert(item);
        break;
      default:
        // Any other kind of change is handled as for a plain control, by SyncWindow.
        dirty_.insert(handle);
        break;
    }
  }

  void SyncView(WindowHandle handle, ViewPending& pending) {
    const Window* record = FindWindow(handle);
    QWidget* widget = WidgetFor(handle);
    if (record == nullptr || widget == nullptr) return;
    if (!record->redraw) {
      views_[handle] = pending;  // kept until redrawing is switched back on
      return;
    }
    if (TreeModel* tree = TreeModelOf(widget)) {
      if (pending.reset) {
        // Resetting a Qt model makes its view drop expansion and selection, so both are applied
        // again from the model.
        tree->Reset();
        SyncTreeExpansion(handle, widget);
        pending.selection = true;
      } else {
        for (int64_t item : pending.items) {
          tree->ItemChanged(static_cast<TreeItemHandle>(item));
          SyncTreeNodeExpansion(handle, widget, static_cast<TreeItemHandle>(item));
        }
      }
      if (pending.selection) SyncTreeSelection(handle, widget);
    } else if (ListModel* list = ListModelOf(widget)) {
      if (pending.reset) {
        list->Reset();
      } else {
        for (int64_t row : pending.items) list->RowChanged(static_cast<int>(row));
      }
      if (pending.columns) SyncListColumns(handle, widget);
      // The selection is not copied into the widget here; the list is just drawn again.
      if (pending.selection) widget->update();
    }
  }

  void SyncWindow(WindowHandle handle) {
    const Window* record = FindWindow(handle);
    QWidget* widget = WidgetFor(handle);
    // The window may have gone since it was marked dirty, so both lookups can fail.
    if (record == nullptr || widget == nullptr) return;
    if (record->role == WindowRole::Control) {
      SyncControlWidget(*record, widget);
      return;
    }
    PlaceTopLevel(*record, widget);
  }

  void MakeTopLevel(const Window& record) {
    auto* outer = new QWidget(g_screen);
    outer->setAutoFillBackground(true);
    QPalette palette = outer->palette();
    palette.setColor(QPalette::Window,
                     record.role == WindowRole::Main ? QColor(0xC0, 0xC0, 0xC0) : Qt::white);
    outer->setPalette(palette);
    outer->setFont(FontOf(FontRole::Dialog));
    QWidget* client = outer;
    if (Framed(record)) {
      QLabel* caption = MakeCaptionBar(outer, ToQString(record.text));
      caption->setGeometry(4, 0, record.rect.width - 4, kCaptionHeight);
      client = new QWidget(outer);
      client->setAutoFillBackground(true);
      client->setPalette(palette);
    }
    widgets_[record.handle] = outer;
    containers_[record.handle] = client;
    PlaceTopLevel(record, outer);
    outer->raise();
    g_screen->RaiseBars();
  }

  // Judged once, when the widgets are made. Afterwards a framed dialog is told by its client being
  // a different widget from the outer one.
  static bool Framed(const Window& record) {
    return record.role == WindowRole::Dialog && !(record.style & kDsFullScreen) &&
           !(record.style & kDsPopup) && !(record.style & kDsNoCaption) && !record.text.empty();
  }

  void PlaceTopLevel(const Window& record, QWidget* outer) {
    const Rect& r = record.rect;
    QWidget* client = containers_[record.handle];
    if (client != outer) {
      // The record's rectangle is the client area, so the frame is added around it. A client of
      // 200 by 100 at (20, 60) gives an outer widget of 202 by 118 at (19, 43), with the client at
      // (1, 17) inside it.
      outer->setGeometry(r.x - 1, r.y - kCaptionHeight - 1, r.width + 2, r.height + kCaptionHeight + 2);
      client->setGeometry(1, kCaptionHeight + 1, r.width, r.height);
      if (auto* caption = outer->findChild<QLabel*>(QStringLiteral("caption"))) {
        caption->setText(ToQString(record.text));
      }
    } else {
      outer->setGeometry(r.x, r.y, r.width, r.height);
    }
    outer->setEnabled(record.enabled);
    outer->setVisible(record.visible);
  }

  // The title and the Done button follow the topmost visible window.
  void RefreshTopLevels() {
    topLevelsDirty_ = false;
    QString title = QStringLiteral("Marrowtune");
    doneDialog_ = 0;
    bool dialogOnTop = false;
    // Walks from the top and stops at the first window that counts. Hidden windows and popup
    // dialogs are passed over, so the window beneath them keeps the title.
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
      const Window* record = FindWindow(*it);
      if (record == nullptr || !record->visible) continue;
      if (record->role == WindowRole::Dialog && (record->style & kDsPopup)) continue;
      if (!(record->style & kDsNoCaption) && !record->text.empty()) title = ToQString(record->text);
      if (record->role == WindowRole::Dialog && (record->style & kDsDoneButton)) {
        doneDialog_ = *it;
      }
      dialogOnTop = record->role == WindowRole::Dialog;
      // The main window's text is the title even when its style has the no-caption bit, which the
      // test above would refuse.
      if (record->role == WindowRole::Main && !record->text.empty()) title = ToQString(record->text);
      break;
    }
    g_screen->SetTitle(title);
    g_screen->Done()->setVisible(doneDialog_ != 0);
    g_screen->MenuBarArea()->ShowButtons(!dialogOnTop);
    g_screen->RaiseBars();
  }

  void Forget(WindowHandle handle) {
    if (const Window* record = FindWindow(handle)) {
      for (WindowHandle child : record->children) Forget(child);
    }
    widgets_.erase(handle);
    containers_.erase(handle);
    dirty_.erase(handle);
    views_.erase(handle);
    paintedOnce_.erase(handle);
    appliedFocus_.erase(handle);
    if (focusTop_ == handle) focusTop_ = 0;
    if (doneDialog_ == handle) doneDialog_ = 0;
  }

  std::unordered_map<WindowHandle, QWidget*> widgets_;
  std::unordered_map<WindowHandle, QWidget*> containers_;
  std::vector<WindowHandle> order_;  // top-level windows, bottom to top
  std::set<WindowHandle> dirty_;
  std::map<WindowHandle, ViewPending> views_;
  std::map<std::pair<WindowHandle, int>, QTimer*> timers_;
  std::set<int> heldKeys_;
  std::set<WindowHandle> paintedOnce_;
  QTimer idleFlush_;
  int64_t eventsAt_ = 0;  // CoarseMilliseconds() when long work last processed events
  QElapsedTimer sincePaint_;
  WindowHandle doneDialog_ = 0;
  std::unordered_map<WindowHandle, WindowHandle> appliedFocus_;  // per window, last focus given
  WindowHandle focusTop_ = 0;  // the window whose focus was given last
  bool topLevelsDirty_ = false;
  bool tapped_ = false;
  bool overridden_ = false;
  bool altAlone_ = false;  // Alt is down and no other key came since
  int popupKey_ = 0;       // a key a popup saw first (its shortcut override); 0 for none
};

}  // namespace

void RunWhenIdle(std::function<void()> action) { idleAction = std::move(action); }

void InstallQtBackend(bool show) {
  if (g_screen == nullptr) g_screen = new Screen();
  auto backend = std::make_unique<QtUiBackend>();
  g_backend = backend.get();
  InstallUiBackend(std::move(backend));
  InstallMessageBackend(MakeQtMessageBackend());
  g_backend->ScreenSizeChanged();  // fitted to the display
  if (show) g_screen->show();
}

void DeleteScreen() {
  // The backend is uninstalled before the screen is deleted, because it uses g_screen and its
  // widgets are children of the screen.
  InstallUiBackend(nullptr);
  InstallMessageBackend(nullptr);
  g_backend = nullptr;
  delete g_screen;
  g_screen = nullptr;
}

QWidget* ScreenWidget() { return g_screen; }

QWidget* WidgetOf(WindowHandle handle) {
  return g_backend != nullptr ? g_backend->WidgetFor(handle) : nullptr;
}

void FlushChanges() {
  if (g_backend != nullptr) g_backend->Flush();
}

bool SaveScreenshot(const std::string& file) {
  if (g_screen == nullptr) return false;
  // grab() draws the widgets as they stand, so pending changes have to be applied first. It also
  // works on a screen that was never shown.
  FlushChanges();
  QPixmap picture = g_screen->grab();
  DrawAnsweredMessageBox(picture);
  return picture.save(QString::fromStdString(file), "PNG");
}

bool SaveWindowScreenshot(WindowHandle window, const std::string& file) {
  FlushChanges();
  QWidget* widget = WidgetOf(window);
  if (widget == nullptr) return false;
  return widget->grab().save(QString::fromStdString(file), "PNG");
}

// Remembers the former state, so nested pauses end in reverse order and long work is resumed only
// by the outermost one.
LongWorkPause::LongWorkPause() : was_(g_backend != nullptr && g_backend->inLongWork_) {
  if (g_backend != nullptr) g_backend->inLongWork_ = false;
}

LongWorkPause::~LongWorkPause() {
  if (g_backend != nullptr) g_backend->inLongWork_ = was_;
}

}  // namespace platform::qt
