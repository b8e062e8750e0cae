#pragma once
// Widgets for the model's controls: made from a control record, brought up to date with it,
// and reporting taps, typing and choices back as the model's User* actions.

#include <QFont>
#include <QWidget>

#include "platform/ui/ui_model.h"

class QLabel;

namespace platform::qt {

class TreeModel;
class ListModel;

// The font of a role (the template's dialog font, the bold title font, the small font).
QFont FontOf(FontRole role);

// A caption bar: `framed` drawn in the caption blue (its client area covers the rest), with
// the caption's text in white bold along its top.
inline constexpr int kCaptionHeight = 16;
QLabel* MakeCaptionBar(QWidget* framed, const QString& caption);

// Makes the widget of control `control` inside `parent`. Item views get their adapter models.
QWidget* MakeControlWidget(const Window& control, QWidget* parent);

// Brings the widget up to date with every property of its record but the items of trees and
// lists, which their adapters supply.
void SyncControlWidget(const Window& control, QWidget* widget);

// The adapters of a tree or list widget (nullptr for other widgets).
TreeModel* TreeModelOf(QWidget* widget);
ListModel* ListModelOf(QWidget* widget);

// Tree widgets: the expanded nodes and the caret as the model has them.
void SyncTreeExpansion(WindowHandle tree, QWidget* widget);
void SyncTreeSelection(WindowHandle tree, QWidget* widget);
void SyncTreeNodeExpansion(WindowHandle tree, QWidget* widget, TreeItemHandle item);
// List widgets: columns (titles, widths, header shown or not).
void SyncListColumns(WindowHandle list, QWidget* widget);

// True while widgets are being set from the model, so their signals are not taken as the
// user's doing.
bool SyncingFromModel();

class SyncGuard {
 public:
  SyncGuard();
  ~SyncGuard();
  SyncGuard(const SyncGuard&) = delete;
  SyncGuard& operator=(const SyncGuard&) = delete;

 private:
  bool was_;
};

}  // namespace platform::qt
