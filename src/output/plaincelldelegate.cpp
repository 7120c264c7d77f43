/*
 * Decides cell by cell whether a grid cell is simple enough to draw directly. leftToTheStyle is
 * asked before anything is drawn, and a cell it claims goes whole to QStyledItemDelegate::paint.
 * The others get their alternate-row band, then one laid-out line of text, elided when it is wider
 * than the cell. Band and text take their palette colours from the group colorGroupOf picks, and
 * nothing is remembered from one cell to the next.
 */
#include "output/plaincelldelegate.h"

#include <QApplication>
#include <QBrush>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

namespace huji::output {

namespace {

// The roles are asked of the model itself, and any valid value counts, even one equal to the
// default. ForegroundRole is not tested because paint handles it.
bool leftToTheStyle(const QStyleOptionViewItem& option, const QModelIndex& index) {
    constexpr QStyle::State kMarked = QStyle::State_Selected | QStyle::State_HasFocus;
    return (option.state & kMarked) != 0 || option.direction != Qt::LeftToRight ||
           index.data(Qt::DecorationRole).isValid() || index.data(Qt::CheckStateRole).isValid() ||
           index.data(Qt::BackgroundRole).isValid() || index.data(Qt::FontRole).isValid() ||
           index.data(Qt::TextAlignmentRole).isValid();
}

// Disabled is tested first, so a disabled grid looks disabled even in the active window.
QPalette::ColorGroup colorGroupOf(const QStyleOptionViewItem& option) {
    if ((option.state & QStyle::State_Enabled) == 0) {
        return QPalette::Disabled;
    }
    return (option.state & QStyle::State_Active) != 0 ? QPalette::Normal : QPalette::Inactive;
}

}  // namespace

void PlainCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (leftToTheStyle(option, index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QWidget* widget = option.widget;
    const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    // The band comes before the empty-text return, so that a cell without text still carries its
    // row's stripe.
    if ((option.features & QStyleOptionViewItem::Alternate) != 0) {
        painter->fillRect(option.rect, option.palette.brush(colorGroupOf(option), QPalette::AlternateBase));
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty()) {
        return;
    }
    // The style's own text rectangle: its focus frame margin and one pixel on either side.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect box = option.rect.adjusted(margin, 0, -margin, 0);
    QTextLayout line(text, option.font);
    QTextOption single;
    single.setWrapMode(QTextOption::NoWrap);
    line.setTextOption(single);
    line.beginLayout();
    // Without wrapping, this one line holds the whole text, and its natural width can exceed the
    // box; that is how overflow is detected below.
    QTextLine only = line.createLine();
    only.setLineWidth(box.width());
    line.endLayout();
    painter->save();
    // A text colour of the row's own (a moved-out row's grey) stands in for the palette's, as the style's does.
    const QVariant foreground = index.data(Qt::ForegroundRole);
    painter->setPen(foreground.isValid() ? qvariant_cast<QBrush>(foreground).color()
                                         : option.palette.color(colorGroupOf(option), QPalette::Text));
    painter->setClipRect(option.rect, Qt::IntersectClip);
    const QSize size(static_cast<int>(only.naturalTextWidth()), static_cast<int>(only.height()));
    // Gives the vertical place for both branches: vertically centred, text 16 high in a row 30
    // high starts 7 below the top.
    const QRect placed = QStyle::alignedRect(Qt::LeftToRight, option.displayAlignment, size, box);
    if (only.naturalTextWidth() <= box.width()) {
        only.draw(painter, placed.topLeft());
    } else {
        // Only the top of `placed` is used here. Its left edge can lie outside the box:
        // right-aligned text 120 wide in a box of 100 would start 20 too far left.
        const QString elided = option.fontMetrics.elidedText(text, option.textElideMode, box.width());
        painter->setFont(option.font);
        painter->drawText(QRect(box.left(), placed.top(), box.width(), size.height()),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, elided);
    }
    painter->restore();
}

}  // namespace huji::output
