#pragma once

#include <QWidget>

#include "statistics/figures.h"

class QChartView;
class QTableWidget;
class QPainter;

namespace huji::statistics {

// One tab of the statistics screen: a figure's table of counts and its chart beside it.
class FigurePage : public QWidget {
    Q_OBJECT

  public:
    explicit FigurePage(const QString& name, QWidget* parent = nullptr);

    void setFigure(const Figure& figure);
    const Figure& figure() const { return figure_; }

    // The chart as a picture at twice the screen's pixels, sharp when printed or enlarged.
    QImage chartImage() const;
    // The caption, the chart and the table on one page of `page`'s size.
    void paintSheet(QPainter& painter, const QRectF& page) const;

  private:
    void fillTable();
    void paintTable(QPainter& painter, const QRectF& area) const;

    Figure figure_;
    QTableWidget* table_;
    QChartView* chartView_;
};

}  // namespace huji::statistics
