#pragma once

#include <QStyledItemDelegate>

namespace huji::output {

// Paints a read-only grid's cells that only show a line of text the way the style would, with one
// text layout per cell instead of the style's three (for its size, its elision and its drawing):
// a list shows a screenful of such cells at every turn, some in a colour of their own. Selected and focused
// cells, and any cell with more than text and its colour to show, are left to the style.
class PlainCellDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace huji::output
