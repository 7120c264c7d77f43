/*
 * Shows one figure on screen as a table beside its chart, and draws the same figure again for a
 * picture or a printed page. setFigure keeps a copy of the figure, and the table, the printed
 * table and the caption are filled from that copy. The picture and the printed chart come from the
 * live chart view instead, so they take its proportions and show whatever chart setFigure last put
 * there.
 */
#include "statistics/figurepage.h"

#include <QChartView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QTableWidget>

#include "statistics/charts.h"

namespace huji::statistics {

namespace {

constexpr double kChartShare = 0.62;  // of the sheet's height below the caption
constexpr int kChartImageScale = 2;

QFont sheetFont(int points, bool bold = false) {
    QFont font(QStringLiteral("宋体"), points);
    font.setBold(bold);
    return font;
}

}  // namespace

// Both widgets are children of the page, which deletes them. The layout shares the width 2 to 3:
// of 1000 free pixels the table gets about 400 and the chart 600.
FigurePage::FigurePage(const QString& name, QWidget* parent)
    : QWidget(parent), table_(new QTableWidget(this)), chartView_(new QChartView(this)) {
    setObjectName(name);
    table_->setObjectName(QStringLiteral("DataGrid1"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->setFont(sheetFont(9));
    table_->horizontalHeader()->setFont(sheetFont(9));
    chartView_->setObjectName(QStringLiteral("Chart1"));
    chartView_->setRenderHint(QPainter::Antialiasing);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(table_, 2);
    layout->addWidget(chartView_, 3);
}

void FigurePage::setFigure(const Figure& figure) {
    figure_ = figure;
    // fillTable and chartOf read figure_, so the copy has to be made before either runs.
    fillTable();
    // The view owns its chart and deletes the one it showed before.
    QChart* previous = chartView_->chart();
    chartView_->setChart(chartOf(figure_));
    // setChart releases the previous chart to its caller, so it is deleted here, once the view no
    // longer shows it.
    delete previous;
}

void FigurePage::fillTable() {
    table_->clear();
    // clear() keeps the old row and column numbers, so both are set anew. The columns come before
    // the heading labels, which need existing columns to land in.
    table_->setColumnCount(static_cast<int>(figure_.headings.size()));
    table_->setHorizontalHeaderLabels(figure_.headings);
    table_->setRowCount(static_cast<int>(figure_.rows.size()));
    for (int row = 0; row < figure_.rows.size(); ++row) {
        const FigureRow& line = figure_.rows[row];
        table_->setItem(row, 0, new QTableWidgetItem(line.label));
        for (int column = 0; column < line.counts.size(); ++column) {
            auto* cell = new QTableWidgetItem(countText(line.counts[column]));
            cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table_->setItem(row, column + 1, cell);
        }
    }
    // The labels keep their width; the counts share what is left.
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // This must follow the call for all columns, which would otherwise set column 0 back to
    // Stretch.
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
}

QImage FigurePage::chartImage() const {
    // A view of 600 by 400 gives 1200 by 800 pixels. The device pixel ratio lets the painter go on
    // counting in the view's own units, so the chart fills the image.
    QImage image(chartView_->size() * kChartImageScale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kChartImageScale);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    chartView_->render(&painter);
    return image;
}

void FigurePage::paintSheet(QPainter& painter, const QRectF& page) const {
    painter.save();
    painter.setFont(sheetFont(14, true));
    // The metrics are those of the device painted on, so the font has to be set first and the
    // caption's height fits screen, printer and PDF alike.
    const QRectF caption(page.left(), page.top(), page.width(), painter.fontMetrics().height() * 1.6);
    painter.drawText(caption, Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("人口统计：%1").arg(figure_.caption));
    const QRectF body(page.left(), caption.bottom(), page.width(), page.bottom() - caption.bottom());
    const QRectF chartArea(body.left(), body.top(), body.width(), body.height() * kChartShare);
    // The scene is drawn as it is shown, scaled to the area: lines and letters stay vectors on paper.
    chartView_->scene()->render(&painter, chartArea, chartView_->sceneRect(), Qt::KeepAspectRatio);
    paintTable(painter, QRectF(body.left(), chartArea.bottom(), body.width(), body.bottom() - chartArea.bottom()));
    painter.restore();
}

// One line is added for the headings. Lines shrink below their usual height when the table would
// not fit: 14 rows make 15 lines, so an area 300 high allows at most 20 for each.
void FigurePage::paintTable(QPainter& painter, const QRectF& area) const {
    const auto lines = static_cast<qreal>(figure_.rows.size() + 1);
    painter.setFont(sheetFont(9));
    const qreal lineHeight = std::min<qreal>(painter.fontMetrics().height() * 1.4, area.height() / lines);
    const qreal labelWidth = area.width() * 0.28;
    // The count columns share the 72% left by the labels, so five of them get 14.4% each. The
    // lower bound of 1 avoids dividing by zero when there is no count column.
    const qreal countWidth =
        (area.width() - labelWidth) / static_cast<qreal>(std::max<qsizetype>(figure_.headings.size() - 1, 1));
    const auto cell = [&](int line, int column) {
        const qreal left = column == 0 ? area.left() : area.left() + labelWidth + (column - 1) * countWidth;
        return QRectF(left, area.top() + line * lineHeight, column == 0 ? labelWidth : countWidth, lineHeight);
    };
    for (int column = 0; column < figure_.headings.size(); ++column) {
        painter.setFont(sheetFont(9, true));
        painter.drawText(cell(0, column), Qt::AlignCenter, figure_.headings[column]);
    }
    painter.setFont(sheetFont(9));
    for (int row = 0; row < figure_.rows.size(); ++row) {
        const FigureRow& line = figure_.rows[row];
        painter.drawText(cell(row + 1, 0), Qt::AlignLeft | Qt::AlignVCenter, line.label);
        for (int column = 0; column < line.counts.size(); ++column) {
            painter.drawText(cell(row + 1, column + 1), Qt::AlignCenter, countText(line.counts[column]));
        }
    }
    painter.drawLine(cell(1, 0).topLeft(), QPointF(area.right(), cell(1, 0).top()));
}

}  // namespace huji::statistics
