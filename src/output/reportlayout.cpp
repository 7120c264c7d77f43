#include "output/reportlayout.h"

namespace huji::output {

namespace {

QFont songFont(double points, bool bold) {
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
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

}  // namespace

ReportLayout householdReportLayout() {
    ReportLayout layout;
    layout.name = QStringLiteral("DataReport1");
    layout.caption = QStringLiteral("显示户口表的报表");
    layout.width = 15.01;
    const QFont captions = columnCaptionFont();
    layout.reportHeader = section(QStringLiteral("Section4"), 1.01, {title(QStringLiteral("户口表中的数据"), 5.0, 15)});
    layout.pageHeader = section(QStringLiteral("Section2"), 0.42,
                                {caption(QStringLiteral("Label4"), QStringLiteral("户号"), 0.0, 2.0, captions),
                                 caption(QStringLiteral("Label3"), QStringLiteral("户主姓名"), 2.0, 2.0, captions),
                                 caption(QStringLiteral("Label2"), QStringLiteral("户别"), 4.0, 2.0, captions),
                                 caption(QStringLiteral("Label6"), QStringLiteral("登记日期"), 6.0, 2.0, captions),
                                 caption(QStringLiteral("Label5"), QStringLiteral("家庭住址"), 9.0, 3.0, captions),
                                 caption(QStringLiteral("Label9"), QStringLiteral("已迁出"), 13.0, 2.0, captions)});
    layout.detail = section(QStringLiteral("Section1"), 0.42,
                            {field(QStringLiteral("Text3"), QStringLiteral("户号"), 0.0, 2.0),
                             field(QStringLiteral("Text2"), QStringLiteral("户主姓名"), 2.0, 2.0),
                             field(QStringLiteral("Text1"), QStringLiteral("户别"), 4.0, 2.0),
                             field(QStringLiteral("Text5"), QStringLiteral("登记日期"), 6.0, 2.0),
                             field(QStringLiteral("Text4"), QStringLiteral("住址"), 8.0, 5.0),
                             field(QStringLiteral("Text8"), QStringLiteral("是否已迁出"), 13.0, 2.0)});
    layout.pageFooter = section(QStringLiteral("Section3"), 0.64);
    layout.reportFooter =
        section(QStringLiteral("Section5"), 1.69,
                totalsLine(QStringLiteral("户口总数："), QStringLiteral("Label7"), QStringLiteral("户号"),
                           QStringLiteral("已迁出户口数："), QStringLiteral("Label8")));
    return layout;
}

ReportLayout personReportLayout() {
    ReportLayout layout;
    layout.name = QStringLiteral("DataReport2");
    layout.caption = QStringLiteral("人口表中的数据");
    // No width of its own: the printable width of the page.
    layout.width = layout.paper.width() - 2 * layout.margin;
    const QFont captions = columnCaptionFont();
    layout.reportHeader =
        section(QStringLiteral("Section4"), 1.01, {title(QStringLiteral("人口表中的数据"), 4.0, 14.25)});
    layout.pageHeader = section(QStringLiteral("Section2"), 0.64,
                                {caption(QStringLiteral("Label2"), QStringLiteral("姓名"), 0.0, 2.0, captions),
                                 caption(QStringLiteral("Label3"), QStringLiteral("身份证号"), 2.0, 2.0, captions),
                                 caption(QStringLiteral("Label4"), QStringLiteral("性别"), 4.0, 2.0, captions),
                                 caption(QStringLiteral("Label5"), QStringLiteral("出生日期"), 6.0, 2.0, captions),
                                 caption(QStringLiteral("Label6"), QStringLiteral("文化程度"), 8.0, 2.0, captions),
                                 caption(QStringLiteral("Label7"), QStringLiteral("已迁出"), 10.0, 2.0, captions)});
    layout.detail = section(QStringLiteral("Section1"), 0.77,
                            {field(QStringLiteral("Text1"), QStringLiteral("姓名"), 0.0, 2.0),
                             field(QStringLiteral("Text2"), QStringLiteral("身份证号"), 2.0, 2.0),
                             field(QStringLiteral("Text3"), QStringLiteral("性别"), 4.0, 2.0),
                             field(QStringLiteral("Text4"), QStringLiteral("出生日期"), 6.0, 2.0),
                             field(QStringLiteral("Text5"), QStringLiteral("文化程度"), 8.0, 2.0),
                             field(QStringLiteral("Text6"), QStringLiteral("是否已迁出"), 10.0, 2.0)});
    layout.pageFooter = section(QStringLiteral("Section3"), 0.64);
    layout.reportFooter =
        section(QStringLiteral("Section5"), 1.83,
                totalsLine(QStringLiteral("人口总数："), QStringLiteral("Label8"), QStringLiteral("身份证号"),
                           QStringLiteral("已迁出人口数："), QStringLiteral("Label9")));
    return layout;
}

}  // namespace huji::output
