/*
 * Turns one Figure into a QChart that the caller owns. chartOf makes a bare chart with caption and
 * fonts, then hands it to the builder that figure.chart selects, which adds the series and the
 * axes. Plotted rows are the first chartedRows of the figure, so a total or a row that could not
 * be placed stays out of the drawing. Qt wants a series and an axis both added to the chart before
 * the two are attached to each other, and the builders keep to that order.
 */
#include "statistics/charts.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QHorizontalStackedBarSeries>
#include <QLegend>
#include <QLineSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "statistics/figures.h"

namespace huji::statistics {

namespace {

QFont labelFont() {
    return QFont(QStringLiteral("宋体"), 9);
}

QFont titleFont() {
    QFont font(QStringLiteral("宋体"), 11);
    font.setBold(true);
    return font;
}

// Labels and plotted values are matched by position alone, so both walk the charted rows in the
// same order. The labels of one figure must differ: a category axis drops a repeated one, and the
// bars after it would stand under the wrong names.
QStringList chartedLabels(const Figure& figure) {
    QStringList labels;
    for (int row = 0; row < figure.chartedRows; ++row) {
        labels << figure.rows[row].label;
    }
    return labels;
}

// `column` indexes the counts, which is one less than the index of its heading. Without charted
// rows the answer is 0, and the callers raise that to 1 before they set a range.
qint64 largestCharted(const Figure& figure, int column) {
    qint64 largest = 0;
    for (int row = 0; row < figure.chartedRows; ++row) {
        largest = std::max(largest, figure.rows[row].counts[column]);
    }
    return largest;
}

template <typename Axis>
Axis* styledAxis(Axis* axis) {
    axis->setLabelsFont(labelFont());
    axis->setTitleFont(labelFont());
    return axis;
}

// An axis from 0 to 0 would have no extent, so its upper end is at least 1 even when nothing was
// counted.
QValueAxis* countAxis(qint64 largest) {
    auto* axis = styledAxis(new QValueAxis());
    axis->setRange(0, static_cast<qreal>(std::max<qint64>(largest, 1)));
    axis->applyNiceNumbers();
    axis->setLabelFormat(QStringLiteral("%d"));
    axis->setTitleText(QStringLiteral("数量"));
    return axis;
}

QChart* newChart(const Figure& figure) {
    auto* chart = new QChart();
    // An animated series passes through half-grown states, which a picture or a print taken at
    // that moment would catch.
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setTitle(figure.caption);
    chart->setTitleFont(titleFont());
    chart->legend()->setFont(labelFont());
    return chart;
}

void addBars(QChart* chart, const Figure& figure) {
    auto* bars = new QBarSet(figure.headings.value(1));
    for (int row = 0; row < figure.chartedRows; ++row) {
        *bars << static_cast<qreal>(figure.rows[row].counts[0]);
    }
    auto* series = new QBarSeries();
    series->append(bars);
    series->setLabelsVisible(true);
    series->setLabelsFormat(QStringLiteral("@value"));
    chart->addSeries(series);
    auto* categories = styledAxis(new QBarCategoryAxis());
    categories->append(chartedLabels(figure));
    chart->addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);
    QValueAxis* counts = countAxis(largestCharted(figure, 0));
    chart->addAxis(counts, Qt::AlignLeft);
    series->attachAxis(counts);
    chart->legend()->hide();
}

// Men to the left of the middle line, women to the right; the axis reads the counts either way.
void addPyramid(QChart* chart, const Figure& figure) {
    // The men's counts go in as negative numbers, which is what places them left of zero; the axis
    // labels below take the sign away again.
    auto* men = new QBarSet(figure.headings.value(1));
    auto* women = new QBarSet(figure.headings.value(2));
    men->setColor(QColor(70, 110, 190));
    women->setColor(QColor(210, 90, 90));
    for (int row = 0; row < figure.chartedRows; ++row) {
        *men << -static_cast<qreal>(figure.rows[row].counts[0]);
        *women << static_cast<qreal>(figure.rows[row].counts[1]);
    }
    // Stacking piles negative and positive values away from zero in opposite directions, so both
    // sexes of an age group share one bar line.
    auto* series = new QHorizontalStackedBarSeries();
    series->append(men);
    series->append(women);
    series->setBarWidth(0.9);
    chart->addSeries(series);
    auto* groups = styledAxis(new QBarCategoryAxis());
    groups->append(chartedLabels(figure));
    chart->addAxis(groups, Qt::AlignLeft);
    series->attachAxis(groups);

    // This axis never joins the chart; it only lets Qt work out a round upper end. The larger of
    // the two sexes decides it, so both halves have the same scale.
    QValueAxis nice;
    nice.setRange(0, static_cast<qreal>(std::max<qint64>({largestCharted(figure, 0), largestCharted(figure, 1), 1})));
    nice.applyNiceNumbers();
    // A reach the four ticks on either side divide into whole persons.
    const int ticks = 4;
    // If the round end is 50, 50 / 4 = 12.5 goes up to 13 and the reach becomes 52, with ticks at
    // 13, 26, 39 and 52.
    const qreal reach = std::ceil(nice.max() / ticks) * ticks;
    auto* counts = styledAxis(new QCategoryAxis());
    counts->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    counts->setRange(-reach, reach);
    // Labels of an axis must differ, so the women's side carries a trailing space nobody sees.
    for (int tick = -ticks; tick <= ticks; ++tick) {
        // With a reach of 52, tick -1 stands at -13 and reads "13", while tick 1 stands at 13 and
        // reads "13 ". The values must rise from one append to the next, because the axis refuses
        // a category that ends before the previous one.
        const qreal value = reach * tick / ticks;
        const QString label = QString::number(static_cast<qint64>(std::abs(value)));
        counts->append(tick > 0 ? label + QLatin1Char(' ') : label, value);
    }
    counts->setStartValue(-reach);
    counts->setTitleText(QStringLiteral("人数"));
    chart->addAxis(counts, Qt::AlignBottom);
    series->attachAxis(counts);
    chart->legend()->setAlignment(Qt::AlignBottom);
}

void addLines(QChart* chart, const Figure& figure) {
    // The month names as category labels: a value axis' number format cannot carry Chinese text.
    auto* months = styledAxis(new QCategoryAxis());
    months->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Row 0 is plotted at 1, so the axis runs from 1 to chartedRows and each label sits exactly
    // under its points.
    months->setRange(1, figure.chartedRows);
    for (int row = 0; row < figure.chartedRows; ++row) {
        months->append(figure.rows[row].label, row + 1);
    }
    chart->addAxis(months, Qt::AlignBottom);
    qint64 largest = 0;
    for (int column = 0; column + 1 < figure.headings.size(); ++column) {
        largest = std::max(largest, largestCharted(figure, column));
    }
    // All lines share this axis, so the largest count over every column has to be known before it
    // is made.
    QValueAxis* counts = countAxis(largest);
    chart->addAxis(counts, Qt::AlignLeft);
    for (int column = 0; column + 1 < figure.headings.size(); ++column) {
        auto* line = new QLineSeries();
        // Heading 0 names the label column, hence the heading of counts column 0 is number 1.
        line->setName(figure.headings[column + 1]);
        line->setPointsVisible(true);
        for (int row = 0; row < figure.chartedRows; ++row) {
            line->append(row + 1, static_cast<qreal>(figure.rows[row].counts[column]));
        }
        chart->addSeries(line);
        line->attachAxis(months);
        line->attachAxis(counts);
    }
    chart->legend()->setAlignment(Qt::AlignBottom);
}

}  // namespace

QChart* chartOf(const Figure& figure) {
    QChart* chart = newChart(figure);
    switch (figure.chart) {
        case Figure::Chart::Bars:
            addBars(chart, figure);
            break;
        case Figure::Chart::Pyramid:
            addPyramid(chart, figure);
            break;
        case Figure::Chart::Lines:
            addLines(chart, figure);
            break;
    }
    return chart;
}

}  // namespace huji::statistics
