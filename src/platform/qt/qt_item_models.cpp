/*
 * Answers Qt's questions about a tree or list by asking the model afresh each time. A tree index
 * carries its item handle as the internal id, so ItemOf and IndexOf translate between the two,
 * with 0 standing for the root that Qt sees as an invalid index. The highlight comes from the
 * background and foreground roles, while NoQtSelection and ModelSelectionDelegate keep Qt's own
 * selection out of the drawing. Since no data is kept here, a change in the model reaches the
 * views through Reset, ItemChanged or RowChanged.
 */
#include "platform/qt/qt_item_models.h"

#include <QApplication>
#include <QPalette>
#include <QPixmap>

#include "platform/qt/qt_text.h"
#include "platform/ui/ui_list_view.h"
#include "platform/ui/ui_tree_view.h"

namespace platform::qt {

TreeModel::TreeModel(WindowHandle tree, ImageLookup images, QObject* parent)
    : QAbstractItemModel(parent), tree_(tree), images_(std::move(images)) {}

QModelIndex TreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0 || row < 0) return {};
  // An invalid parent gives handle 0, so this fetches a top-level item in that case.
  TreeItemHandle child = TreeChildAt(tree_, ItemOf(parent), row);
  if (child == 0) return {};
  return createIndex(row, 0, static_cast<quintptr>(child));
}

QModelIndex TreeModel::parent(const QModelIndex& child) const {
  if (!child.isValid()) return {};
  TreeItemHandle up = TreeParent(tree_, ItemOf(child));
  if (up == 0) return {};
  // Qt compares indexes by row, column and id, so the parent needs its row among its own siblings,
  // exactly as index() would make it.
  int row = TreeRowOf(tree_, up);
  if (row < 0) return {};
  return createIndex(row, 0, static_cast<quintptr>(up));
}

int TreeModel::rowCount(const QModelIndex& parent) const {
  // Children hang from column 0 alone, by Qt's convention for trees.
  if (parent.column() > 0) return 0;
  return TreeChildCount(tree_, ItemOf(parent));
}

int TreeModel::columnCount(const QModelIndex&) const { return 1; }

bool TreeModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QVariant TreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  TreeItemHandle item = ItemOf(index);
  switch (role) {
    case Qt::DisplayRole:
      return ToQString(TreeItemText(tree_, item));
    case Qt::DecorationRole: {
      int image = TreeSelection(tree_) == item ? TreeItemSelectedImage(tree_, item)
                                               : TreeItemImage(tree_, item);
      QPixmap pixmap = images_(image);
      return pixmap.isNull() ? QVariant() : QVariant(pixmap);
    }
    case Qt::BackgroundRole:
      if (TreeSelection(tree_) == item) return QApplication::palette().highlight();
      return {};
    case Qt::ForegroundRole:
      if (TreeSelection(tree_) == item) return QApplication::palette().highlightedText();
      return {};
    default:
      return {};
  }
}

QModelIndex TreeModel::IndexOf(TreeItemHandle item) const {
  // The existence test comes first, so a handle whose item is gone gives an invalid index and
  // ItemChanged then emits nothing.
  if (item == 0 || !TreeItemExists(tree_, item)) return {};
  int row = TreeRowOf(tree_, item);
  if (row < 0) return {};
  return createIndex(row, 0, static_cast<quintptr>(item));
}

TreeItemHandle TreeModel::ItemOf(const QModelIndex& index) {
  return index.isValid() ? static_cast<TreeItemHandle>(index.internalId()) : 0;
}

void TreeModel::Reset() {
  // Nothing changes between the two calls because the data lives elsewhere; the pair only tells
  // the views to drop what they know. A tree view also forgets its expanded nodes, which have to
  // be set again afterwards.
  beginResetModel();
  endResetModel();
}

void TreeModel::ItemChanged(TreeItemHandle item) {
  QModelIndex at = IndexOf(item);
  if (at.isValid()) emit dataChanged(at, at);
}

ListModel::ListModel(WindowHandle list, ImageLookup images, QObject* parent)
    : QAbstractTableModel(parent), list_(list), images_(std::move(images)) {}

int ListModel::rowCount(const QModelIndex& parent) const {
  // A table's cells have no children, so a valid parent counts none.
  return parent.isValid() ? 0 : ListRowCount(list_);
}

int ListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ListColumnCount(list_);
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  int row = index.row();
  int column = index.column();
  switch (role) {
    case Qt::DisplayRole: {
      // An image column shows its picture alone; text and decoration exclude each other by this
      // flag.
      if (ListColumnAt(list_, column).image) return {};
      return ToQString(ListCellText(list_, row, column));
    }
    case Qt::DecorationRole: {
      if (!ListColumnAt(list_, column).image) return {};
      QPixmap pixmap = images_(ListRowImage(list_, row));
      return pixmap.isNull() ? QVariant() : QVariant(pixmap);
    }
    case Qt::TextAlignmentRole: {
      Alignment alignment = ListColumnAt(list_, column).alignment;
      Qt::Alignment horizontal = alignment == Alignment::Right    ? Qt::AlignRight
                                 : alignment == Alignment::Centre ? Qt::AlignHCenter
                                                                  : Qt::AlignLeft;
      return QVariant::fromValue(Qt::Alignment(horizontal | Qt::AlignVCenter));
    }
    case Qt::BackgroundRole:
      if (ListRowSelected(list_, row)) return QApplication::palette().highlight();
      return {};
    case Qt::ForegroundRole:
      if (ListRowSelected(list_, row)) return QApplication::palette().highlightedText();
      return {};
    default:
      return {};
  }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return ToQString(ListColumnAt(list_, section).title);
}

void ListModel::Reset() {
  beginResetModel();
  endResetModel();
}

void ListModel::RowChanged(int row) {
  if (row < 0 || row >= ListRowCount(list_)) return;
  // With 3 columns this covers columns 0 to 2, since the highlight spans the whole row.
  emit dataChanged(index(row, 0), index(row, columnCount({}) - 1));
}

namespace {

QItemSelectionModel::SelectionFlags WithoutSelecting(QItemSelectionModel::SelectionFlags command) {
  // The other flags pass through: ClearAndSelect becomes plain Clear, so an existing selection can
  // still be removed.
  return command & ~(QItemSelectionModel::Select | QItemSelectionModel::Toggle);
}

}  // namespace

// Moving the current index also arrives here, and still works because only the selecting part is
// taken out. Both overloads are overridden because Qt's views may call either one directly.
void NoQtSelection::select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) {
  QItemSelectionModel::select(index, WithoutSelecting(command));
}

void NoQtSelection::select(const QItemSelection& selection,
                           QItemSelectionModel::SelectionFlags command) {
  QItemSelectionModel::select(selection, WithoutSelecting(command));
}

void ModelSelectionDelegate::initStyleOption(QStyleOptionViewItem* option,
                                             const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  // The view sets these flags for its own selected and current rows. Left in, the style would
  // paint its highlight or focus frame on rows the model does not have selected.
  option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
}

}  // namespace platform::qt
