#include "output/reportlayout.h"

#include "output/characteradvances.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <algorithm>
#include <iterator>
#include <utility>

#include "shell/fonts.h"

namespace huji::output {

namespace {

constexpr double kCmPerInch = 2.54;
constexpr int kMeasuringDpi = 1200;
constexpr double kCmPerMetre = 100.0;
// Room between a field's widest text and the next column.
constexpr double kFieldRoom = 0.1;

QFontMetricsF paperMetrics(const QFont& font) {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
        const int dotsPerMetre = static_cast<int>(kMeasuringDpi * kCmPerMetre / kCmPerInch);
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        return image;
    }();
    // A report measures every field of every row in a handful of fonts: metrics made anew for each
    // would look their font's glyphs up anew each time.
    static QList<std::pair<QFont, QFontMetricsF>> known;
    for (const auto& [measured, metrics] : known) {
        if (measured == font) {
            return metrics;
        }
    }
    known.append({font, QFontMetricsF(font, &device)});
    return known.last().second;
}

// The widest of `candidates`, `count` times over: the widest text of that many such characters.
QString widest(const QFont& font, const QString& candidates, int count) {
    QChar chosen = candidates.front();
    for (const QChar c : candidates) {
        if (paperWidth(font, QString(c)) > paperWidth(font, QString(chosen))) {
            chosen = c;
        }
    }
    return QString(count, chosen);
}

// An identity card number: 17 digits and a check character, a digit or "X".
QString longestIdentityCardNumber(const QFont& font) {
    return widest(font, QStringLiteral("0123456789"), 17) + widest(font, QStringLiteral("0123456789X"), 1);
}

// The longest household number the program makes: a prefix of at most three characters of any
// kind, "-", and a generated serial of six digits (two random ones, one of the date, three of the
// time).
QString longestHouseholdNumber(const QFont& font) {
    return widest(font, QStringLiteral("国WM@"), 3) + QLatin1Char('-') + widest(font, QStringLiteral("0123456789"), 6);
}

// A total counts at most the rows of a register of millions.
QString largestTotal(const QFont& font) {
    return widest(font, QStringLiteral("0123456789"), 7);
}

QFont titleFont(double points) {
    return songFont(points, true);
}
QFont columnCaptionFont() {
    return songFont(10.5, true);
}
QFont totalCaptionFont() {
    return songFont(9, true);
}
QFont baseFont() {
    return songFont(9, false);
}

ReportControl caption(const QString& name, const QString& text, double left, double width, const QFont& font) {
    ReportControl control;
    control.name = name;
    control.kind = ReportControl::Kind::Caption;
    control.text = text;
    control.left = left;
    control.width = width;
    control.font = font;
    return control;
}

ReportControl field(const QString& name, const QString& column, double left, double width) {
    ReportControl control;
    control.name = name;
    control.kind = ReportControl::Kind::Field;
    control.column = column;
    control.left = left;
    control.width = width;
    control.font = baseFont();
    return control;
}

ReportControl total(const QString& name, const QString& column, double left) {
    ReportControl control;
    control.name = name;
    control.kind = ReportControl::Kind::Total;
    control.column = column;
    control.left = left;
    control.width = 1.0;
    control.font = baseFont();
    return control;
}

ReportControl title(const QString& text, double left, double points) {
    ReportControl control = caption(QStringLiteral("Label1"), text, left, 5.0, titleFont(points));
    control.height = 1.01;
    return control;
}

// The totals line sits 1.0 cm below the top of the report footer.
QList<ReportControl> totalsLine(const QString& countCaption, const QString& countLabel, const QString& countColumn,
                                const QString& movedCaption, const QString& movedLabel) {
    QList<ReportControl> line = {
        caption(countLabel, countCaption, 0.0, 2.0, totalCaptionFont()),
        total(QStringLiteral("Function1"), countColumn, 2.0),
        caption(movedLabel, movedCaption, 3.0, 3.0, totalCaptionFont()),
        total(QStringLiteral("Function2"), QStringLiteral("是否已迁出"), 6.0),
    };
    for (ReportControl& control : line) {
        control.top = 1.0;
    }
    return line;
}

ReportSection section(const QString& name, double height, const QList<ReportControl>& controls = {}) {
    return ReportSection{name, height, controls};
}

// One column of a report: its caption in the page header above its bound field in the detail band.
struct ColumnDesign {
    QString captionName;
    QString caption;
    double captionLeft;
    double captionWidth;
    QString fieldName;
    QString column;
    double fieldLeft;
    double fieldWidth;
};

struct TotalsDesign {
    QString countLabel;
    QString countCaption;
    QString countColumn;
    QString movedLabel;
    QString movedCaption;
};

struct ReportDesign {
    QString name;
    QString caption;
    QString title;
    double titleLeft;
    double titlePoints;
    double pageHeaderHeight;
    double detailHeight;
    double reportFooterHeight;
    QList<ColumnDesign> columns;
    TotalsDesign totals;
};

ReportLayout build(const ReportDesign& design) {
    ReportLayout layout;
    layout.name = design.name;
    layout.caption = design.caption;
    layout.reportHeader =
        section(QStringLiteral("Section4"), 1.01, {title(design.title, design.titleLeft, design.titlePoints)});
    QList<ReportControl> captions;
    QList<ReportControl> fields;
    for (const ColumnDesign& column : design.columns) {
        captions << caption(column.captionName, column.caption, column.captionLeft, column.captionWidth,
                            columnCaptionFont());
        fields << field(column.fieldName, column.column, column.fieldLeft, column.fieldWidth);
    }
    layout.pageHeader = section(QStringLiteral("Section2"), design.pageHeaderHeight, captions);
    layout.detail = section(QStringLiteral("Section1"), design.detailHeight, fields);
    layout.pageFooter = section(QStringLiteral("Section3"), 0.64);
    const TotalsDesign& totals = design.totals;
    layout.reportFooter = section(
        QStringLiteral("Section5"), design.reportFooterHeight,
        totalsLine(totals.countCaption, totals.countLabel, totals.countColumn, totals.movedCaption, totals.movedLabel));
    return layout;
}

double rightEdge(const ReportSection& section) {
    double right = 0;
    for (const ReportControl& control : section.controls) {
        right = std::max(right, control.left + control.width);
    }
    return right;
}

ReportControl& controlNamed(ReportSection& section, const QString& name) {
    return *std::find_if(section.controls.begin(), section.controls.end(),
                         [&](const ReportControl& c) { return c.name == name; });
}

// Widens the control `name` of `owner` by `extra` centimetres. The controls of `bands` that begin at
// or after its old right edge move right by as much; the report grows when they pass its right edge.
void widen(ReportLayout& layout, ReportSection& owner, const QString& name, double extra,
           const QList<ReportSection*>& bands) {
    if (extra <= 0) {
        return;
    }
    ReportControl* control = &controlNamed(owner, name);
    const double oldRight = control->left + control->width;
    control->width += extra;
    for (ReportSection* band : bands) {
        for (ReportControl& other : band->controls) {
            if (&other != control && other.left >= oldRight - 1e-9) {
                other.left += extra;
            }
        }
        layout.width = std::max(layout.width, rightEdge(*band));
    }
}

// Widens the control `name` of `owner` to hold `sample`, as `widen` does.
void widenToHold(ReportLayout& layout, ReportSection& owner, const QString& name, const QString& sample,
                 const QList<ReportSection*>& bands) {
    const ReportControl& control = controlNamed(owner, name);
    widen(layout, owner, name, paperWidth(control.font, sample) + kFieldRoom - control.width, bands);
}

// Identifiers and totals are never cut: their fields hold the longest value the register can have.
void holdLongestValues(ReportLayout& layout, const QString& identifierField, const QString& identifier) {
    widenToHold(layout, layout.detail, identifierField, identifier, {&layout.pageHeader, &layout.detail});
    for (const QString& total : {QStringLiteral("Function1"), QStringLiteral("Function2")}) {
        widenToHold(layout, layout.reportFooter, total, largestTotal(baseFont()), {&layout.reportFooter});
    }
}

}  // namespace

double paperWidth(const QFont& font, const QString& text) {
    return paperMetrics(font).horizontalAdvance(text) / kMeasuringDpi * kCmPerInch;
}

namespace {

// Summing the remembered advances of single characters costs far less than shaping the text, and
// shaping these fonts never widens a run by anything near the room left here; so only a text close to
// its field's edge is measured exactly.
constexpr double kPlainFitShare = 0.9;

bool plainlyFits(const QFont& font, const QString& text, double width) {
    // Text outside the basic plane may be drawn by another font: measured exactly.
    if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSurrogate(); })) {
        return false;
    }
    static QList<CharacterAdvances> known;
    auto advances = std::find_if(known.begin(), known.end(), [&](const auto& kept) { return kept.font() == font; });
    if (advances == known.end()) {
        known.append(CharacterAdvances(font, paperMetrics(font)));
        advances = std::prev(known.end());
    }
    const double limit = width * kPlainFitShare / kCmPerInch * kMeasuringDpi;
    return advances->width(text, limit) <= limit;
}

}  // namespace

QString elidedToFit(const QFont& font, const QString& text, double width) {
    if (plainlyFits(font, text, width) || paperWidth(font, text) <= width) {
        return text;
    }
    return paperMetrics(font).elidedText(text, Qt::ElideRight, width / kCmPerInch * kMeasuringDpi);
}

namespace {

ReportLayout measuredHouseholdReportLayout() {
    ReportLayout layout = build({QStringLiteral("DataReport1"),
                                 QStringLiteral("显示户口表的报表"),
                                 QStringLiteral("户口表中的数据"),
                                 5.0,
                                 15,
                                 0.42,
                                 0.42,
                                 1.69,
                                 {{"Label4", "户号", 0.0, 2.0, "Text3", "户号", 0.0, 2.0},
                                  {"Label3", "户主姓名", 2.0, 2.0, "Text2", "户主姓名", 2.0, 2.0},
                                  {"Label2", "户别", 4.0, 2.0, "Text1", "户别", 4.0, 2.0},
                                  {"Label6", "登记日期", 6.0, 2.0, "Text5", "登记日期", 6.0, 2.0},
                                  {"Label5", "家庭住址", 9.0, 3.0, "Text4", "住址", 8.0, 5.0},
                                  {"Label9", "已迁出", 13.0, 2.0, "Text8", "是否已迁出", 13.0, 2.0}},
                                 {"Label7", "户口总数：", "户号", "Label8", "已迁出户口数："}});
    layout.width = 15.01;
    holdLongestValues(layout, QStringLiteral("Text3"), longestHouseholdNumber(baseFont()));
    // An address is the one long free text of a household: it takes what the page has left, so that
    // less of it is cut.
    widen(layout, layout.detail, QStringLiteral("Text4"),
          layout.paper.width() - 2 * layout.margin - rightEdge(layout.detail), {&layout.pageHeader, &layout.detail});
    return layout;
}

ReportLayout measuredPersonReportLayout() {
    ReportLayout layout = build({QStringLiteral("DataReport2"),
                                 QStringLiteral("人口表中的数据"),
                                 QStringLiteral("人口表中的数据"),
                                 4.0,
                                 14.25,
                                 0.64,
                                 0.77,
                                 1.83,
                                 {{"Label2", "姓名", 0.0, 2.0, "Text1", "姓名", 0.0, 2.0},
                                  {"Label3", "身份证号", 2.0, 2.0, "Text2", "身份证号", 2.0, 2.0},
                                  {"Label4", "性别", 4.0, 2.0, "Text3", "性别", 4.0, 2.0},
                                  {"Label5", "出生日期", 6.0, 2.0, "Text4", "出生日期", 6.0, 2.0},
                                  {"Label6", "文化程度", 8.0, 2.0, "Text5", "文化程度", 8.0, 2.0},
                                  {"Label7", "已迁出", 10.0, 2.0, "Text6", "是否已迁出", 10.0, 2.0}},
                                 {"Label8", "人口总数：", "身份证号", "Label9", "已迁出人口数："}});
    // No width of its own: the printable width of the page.
    layout.width = layout.paper.width() - 2 * layout.margin;
    holdLongestValues(layout, QStringLiteral("Text2"), longestIdentityCardNumber(baseFont()));
    return layout;
}

}  // namespace

// Measured once: the paper fonts do not change while the program runs.
ReportLayout householdReportLayout() {
    static const ReportLayout measured = measuredHouseholdReportLayout();
    return measured;
}

ReportLayout personReportLayout() {
    static const ReportLayout measured = measuredPersonReportLayout();
    return measured;
}

ReportLayout listReportLayout(const QString& listCaption, const QStringList& columns, const QList<double>& weights) {
    ReportLayout layout;
    layout.name = QStringLiteral("list");
    layout.caption = listCaption;
    layout.paper = QSizeF(29.7, 21.0);
    layout.margin = 1.5;
    layout.width = layout.paper.width() - 2 * layout.margin;
    layout.reportHeader = {QStringLiteral("Section4"), 1.4, {title(listCaption, 0, 15)}};
    layout.pageHeader.name = QStringLiteral("Section2");
    layout.pageHeader.height = 0.7;
    layout.detail.name = QStringLiteral("Section1");
    layout.detail.height = 0.55;
    layout.pageFooter.name = QStringLiteral("Section3");
    layout.reportFooter.name = QStringLiteral("Section5");
    double sum = 0;
    for (double weight : weights) {
        sum += weight;
    }
    double left = 0;
    for (int column = 0; column < columns.size(); ++column) {
        const double share = sum > 0 ? weights.value(column) / sum : 1.0 / static_cast<double>(columns.size());
        const double width = share * layout.width;
        layout.pageHeader.controls << caption(QStringLiteral("Label%1").arg(column + 2), columns[column], left, width,
                                              columnCaptionFont());
        layout.detail.controls << field(QStringLiteral("Text%1").arg(column + 1), columns[column], left, width);
        left += width;
    }
    return layout;
}

}  // namespace huji::output
