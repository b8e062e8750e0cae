#pragma once
// Qt model/view adapters over the model's tree and list views. They hold nothing but the
// control's handle: row counts, texts and images are asked of the model when Qt paints, so a
// control of 100,000 rows costs only what is on screen.

#include <QAbstractItemModel>
#include <QAbstractTableModel>
#include <QItemSelectionModel>
#include <QStyledItemDelegate>
#include <functional>

#include "platform/ui/ui_types.h"

namespace platform::qt {

// The picture of image `index` of a control's image list.
using ImageLookup = std::function<QPixmap(int index)>;

class TreeModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  TreeModel(WindowHandle tree, ImageLookup images, QObject* parent);

  QModelIndex index(int row, int column, const QModelIndex& parent) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent) const override;
  int columnCount(const QModelIndex& parent) const override;
  bool hasChildren(const QModelIndex& parent) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  QModelIndex IndexOf(TreeItemHandle item) const;
  static TreeItemHandle ItemOf(const QModelIndex& index);
  void Reset();
  void ItemChanged(TreeItemHandle item);

 private:
  WindowHandle tree_;
  ImageLookup images_;
};

class ListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  ListModel(WindowHandle list, ImageLookup images, QObject* parent);

  int rowCount(const QModelIndex& parent) const override;
  int columnCount(const QModelIndex& parent) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  void Reset();
  void RowChanged(int row);

 private:
  WindowHandle list_;
  ImageLookup images_;
};

// A selection model that never selects: Qt may select a row by itself (when the view gets the
// focus, or after a reset), and a row Qt holds selected is drawn highlighted in places the
// delegate does not reach (a tree's branch area). The views show the model's selection only.
class NoQtSelection : public QItemSelectionModel {
  Q_OBJECT
 public:
  using QItemSelectionModel::QItemSelectionModel;
  void select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override;
  void select(const QItemSelection& selection,
              QItemSelectionModel::SelectionFlags command) override;
};

// Draws the rows of a tree or list as their model's roles say and never by Qt's own selection
// or current row: the highlight comes from the adapters' background role, which follows the
// model's selection alone.
class ModelSelectionDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

}  // namespace platform::qt
