#pragma once

#include <QFont>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace huji::output {

// One control of a report section, placed in centimetres from the left of the printable area and
// from the top of its section.
struct ReportControl {
    enum class Kind { Caption, Field, Total };
    QString name;  // Label1, Text3, Function1
    Kind kind = Kind::Caption;
    QString text;    // a caption's fixed text
    QString column;  // the column a field shows or a total counts the values of
    double left = 0;
    double top = 0;
    double width = 2.0;
    double height = 0.42;
    QFont font;
};

struct ReportSection {
    QString name;  // Section1 ... Section5
    double height = 0;
    QList<ReportControl> controls;
};

// A banded report: the report header on the first page only, the page header and footer on every
// page, one detail band per row, the report footer after the last row.
struct ReportLayout {
    QString name;     // DataReport1
    QString caption;  // the preview window's caption
    double width = 0;
    double margin = 2.54;
    QSizeF paper{21.0, 29.7};  // A4
    ReportSection reportHeader;
    ReportSection pageHeader;
    ReportSection detail;
    ReportSection pageFooter;
    ReportSection reportFooter;
};

// The width in centimetres that `text` takes in `font` on paper, measured at a printer's resolution.
double paperWidth(const QFont& font, const QString& text);
// `text`, or as much of it as fits in `width` centimetres followed by "…".
QString elidedToFit(const QFont& font, const QString& text, double width);

// The household report over 户口表 and the person report over 人口表.
ReportLayout householdReportLayout();
ReportLayout personReportLayout();

// What a list shows, as a report on landscape A4: its caption as the title, one column a column, each
// as wide as its share of `weights` (the widths the list shows them in) of the printable width.
ReportLayout listReportLayout(const QString& caption, const QStringList& columns, const QList<double>& weights);

}  // namespace huji::output
