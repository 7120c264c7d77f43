#pragma once

#include <QString>

class QChart;

namespace huji::statistics {

struct Figure;

// The chart beside a figure's table, drawn from its charted rows: bars for the categories, a
// population pyramid for the age groups by sex, a line per kind of move over the months. Every label
// in the program's Chinese font. The caller owns the chart.
QChart* chartOf(const Figure& figure);

// A count as the charts and the shown tables write it, the way a Chinese office does: "1,234,567".
// Exported tables keep plain numbers.
QString countText(qint64 count);

}  // namespace huji::statistics
