#include "statistics/charts.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QHorizontalStackedBarSeries>
#include <QLegend>
#include <QLineSeries>
#include <QLocale>
#include <algorithm>
#include <array>
#include <cstdlib>

#include "statistics/figures.h"

namespace huji::statistics {

namespace {

// Ticks up to the largest count: at most this many steps on a count axis, four on either side of the pyramid.
constexpr int kCountSteps = 5;
constexpr int kPyramidSteps = 4;
// Bar labels show every digit of a count: Qt's default of six significant digits writes 1234567 as 1.23457e+06.
constexpr int kLabelDigits = 15;

QFont labelFont() {
    return QFont(QStringLiteral("宋体"), 9);
}

QFont titleFont() {
    QFont font(QStringLiteral("宋体"), 11);
    font.setBold(true);
    return font;
}

const QLocale& countLocale() {
    static const QLocale locale(QLocale::Chinese, QLocale::China);
    return locale;
}

// The smallest round step (1, 2 or 5 times a power of ten, never under one person) that reaches the
// largest count in at most `steps` steps.
qint64 roundStep(qint64 largest, int steps) {
    for (qint64 power = 1;; power *= 10) {
        for (const qint64 factor : {1, 2, 5}) {
            if (factor * power * steps >= largest) {
                return factor * power;
            }
        }
    }
}

struct Ticks {
    qint64 step = 1;
    int count = 1;  // steps from zero to the axis' end

    qint64 reach() const { return step * count; }
};

Ticks ticksFor(qint64 largest, int steps) {
    const qint64 step = roundStep(largest, steps);
    return {step, static_cast<int>(std::max<qint64>((largest + step - 1) / step, 1))};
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

// A count axis labels its ticks itself: a value axis' printf format knows no thousands separator and
// would print a fraction of a person as "0".
QCategoryAxis* countAxis(const Ticks& ticks, const QString& title) {
    auto* axis = styledAxis(new QCategoryAxis());
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setStartValue(0);
    for (int tick = 0; tick <= ticks.count; ++tick) {
        axis->append(countText(ticks.step * tick), static_cast<qreal>(ticks.step * tick));
    }
    axis->setRange(0, static_cast<qreal>(ticks.reach()));
    axis->setTitleText(title);
    return axis;
}

QChart* newChart(const Figure& figure) {
    auto* chart = new QChart();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setTitle(figure.caption);
    chart->setTitleFont(titleFont());
    chart->legend()->setFont(labelFont());
    chart->setLocale(countLocale());
    chart->setLocalizeNumbers(true);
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
    series->setLabelsPrecision(kLabelDigits);
    chart->addSeries(series);
    auto* categories = styledAxis(new QBarCategoryAxis());
    categories->append(chartedLabels(figure));
    chart->addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);
    QCategoryAxis* counts = countAxis(ticksFor(largestCharted(figure, 0), kCountSteps), QStringLiteral("数量"));
    chart->addAxis(counts, Qt::AlignLeft);
    series->attachAxis(counts);
    chart->legend()->hide();
}

// Men to the left of the middle line, women to the right; the axis reads the counts either way.
void addPyramid(QChart* chart, const Figure& figure) {
    auto* men = new QBarSet(figure.headings.value(1));
    auto* women = new QBarSet(figure.headings.value(2));
    men->setColor(QColor(70, 110, 190));
    women->setColor(QColor(210, 90, 90));
    for (int row = 0; row < figure.chartedRows; ++row) {
        *men << -static_cast<qreal>(figure.rows[row].counts[0]);
        *women << static_cast<qreal>(figure.rows[row].counts[1]);
    }
    auto* series = new QHorizontalStackedBarSeries();
    series->append(men);
    series->append(women);
    series->setBarWidth(0.9);
    chart->addSeries(series);
    auto* groups = styledAxis(new QBarCategoryAxis());
    groups->append(chartedLabels(figure));
    chart->addAxis(groups, Qt::AlignLeft);
    series->attachAxis(groups);

    const Ticks ticks = ticksFor(std::max(largestCharted(figure, 0), largestCharted(figure, 1)), kPyramidSteps);
    const auto reach = static_cast<qreal>(ticks.reach());
    auto* counts = styledAxis(new QCategoryAxis());
    counts->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    counts->setStartValue(-reach);
    // Labels of an axis must differ, so the women's side carries a trailing space nobody sees.
    for (int tick = -ticks.count; tick <= ticks.count; ++tick) {
        const QString label = countText(ticks.step * std::abs(tick));
        counts->append(tick > 0 ? label + QLatin1Char(' ') : label, static_cast<qreal>(ticks.step * tick));
    }
    counts->setRange(-reach, reach);
    counts->setTitleText(QStringLiteral("人数"));
    chart->addAxis(counts, Qt::AlignBottom);
    series->attachAxis(counts);
    chart->legend()->setAlignment(Qt::AlignBottom);
}

// Lines that run together stay apart to the eye: each is drawn narrower than the ones before it, so
// every line lying on another shows as a stripe of its own colour inside it.
struct LineLook {
    QColor colour;
    qreal width;
};
const std::array<LineLook, 5> kLineLooks = {{{QColor(31, 119, 180), 7.0},
                                             {QColor(255, 127, 14), 5.5},
                                             {QColor(44, 160, 44), 4.0},
                                             {QColor(214, 39, 40), 2.6},
                                             {QColor(20, 20, 20), 1.2}}};
// Room around the plot so that a line at zero, at the largest count or in January and December is
// drawn whole rather than cut in half at the plot's edge.
constexpr qreal kCountMargin = 0.03;  // of the axis' reach
constexpr qreal kMonthMargin = 0.3;

QLineSeries* lineOf(const Figure& figure, int column) {
    auto* line = new QLineSeries();
    line->setName(figure.headings[column + 1]);
    const LineLook& look = kLineLooks[static_cast<std::size_t>(column) % kLineLooks.size()];
    QPen pen(look.colour, look.width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    line->setPen(pen);
    line->setColor(look.colour);
    line->setPointsVisible(true);
    line->setMarkerSize(look.width + 2);
    for (int row = 0; row < figure.chartedRows; ++row) {
        line->append(row + 1, static_cast<qreal>(figure.rows[row].counts[column]));
    }
    return line;
}

void addLines(QChart* chart, const Figure& figure) {
    // The month names as category labels: a value axis' number format cannot carry Chinese text.
    auto* months = styledAxis(new QCategoryAxis());
    months->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    months->setRange(1 - kMonthMargin, figure.chartedRows + kMonthMargin);
    for (int row = 0; row < figure.chartedRows; ++row) {
        months->append(figure.rows[row].label, row + 1);
    }
    chart->addAxis(months, Qt::AlignBottom);
    qint64 largest = 0;
    for (int column = 0; column + 1 < figure.headings.size(); ++column) {
        largest = std::max(largest, largestCharted(figure, column));
    }
    const Ticks ticks = ticksFor(largest, kCountSteps);
    QCategoryAxis* counts = countAxis(ticks, QStringLiteral("数量"));
    const qreal margin = static_cast<qreal>(ticks.reach()) * kCountMargin;
    counts->setRange(-margin, static_cast<qreal>(ticks.reach()) + margin);
    chart->addAxis(counts, Qt::AlignLeft);
    for (int column = 0; column + 1 < figure.headings.size(); ++column) {
        QLineSeries* line = lineOf(figure, column);
        chart->addSeries(line);
        line->attachAxis(months);
        line->attachAxis(counts);
    }
    chart->legend()->setAlignment(Qt::AlignBottom);
}

}  // namespace

QString countText(qint64 count) {
    return countLocale().toString(count);
}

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
