#include "output/reportlayout.h"

#include "shell/fonts.h"

namespace huji::output {

namespace {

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

}  // namespace

ReportLayout householdReportLayout() {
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
    return layout;
}

ReportLayout personReportLayout() {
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
    return layout;
}

}  // namespace huji::output
