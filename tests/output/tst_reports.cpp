/*
 * Drives the two report windows as an operator would: opens them from the menu, turns pages,
 * exports, prints and closes. The tests seed the register, take the window from openReport and
 * examine the renderer's placed texts by section and control name, or read the written PDF back.
 * Answers for save and print dialogs are given to the fixture before the click that needs them.
 * Further tests change or damage the register while a report is open, to see when it reads its
 * rows again.
 */
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTimer>

#include "output/install.h"
#include "output/reportwindow.h"
#include "paperregister.h"
#include "pdfpages.h"
#include "shell/seams.h"
#include "store/connection.h"
#include "store/operations.h"
#include "store/paths.h"
#include "store/persons.h"
#include "support/fixture.h"
#include "support/operator.h"
#include "support/shots.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;
using output::PlacedText;
using output::ReportWindow;

namespace {

// Keeps the page's own order, which the tests rely on when they compare captions from left to
// right.
QList<PlacedText> inSection(const QList<PlacedText>& texts, const QString& section) {
    QList<PlacedText> found;
    for (const PlacedText& text : texts) {
        if (text.section == section) {
            found << text;
        }
    }
    return found;
}

// The text of the first control of that name on the page; a null text when the page has none.
QString textOf(const QList<PlacedText>& texts, const QString& control) {
    for (const PlacedText& text : texts) {
        if (text.control == control) {
            return text.text;
        }
    }
    // A null text equals an empty one in a comparison, so a check against "" cannot tell a missing
    // control from a blank one; the checks here compare with real text.
    return {};
}

// Takes one value for each row on the page, from the section that repeats by row. A blank cell
// gives an empty string and keeps its place, so position 1 in two columns belongs to the same row.
QStringList column(const QList<PlacedText>& texts, const QString& control) {
    QStringList values;
    for (const PlacedText& text : texts) {
        if (text.section == QLatin1String("Section1") && text.control == control) {
            values << text.text;
        }
    }
    return values;
}

// Cases over both reports: the menu entry that opens each and the report's name.
void bothReports() {
    // The column names must match the QFETCH names of each test that uses these rows.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("name");
    QTest::newRow("households") << "hbaobiao"
                                << "DataReport1";
    QTest::newRow("persons") << "pbaobiao"
                             << "DataReport2";
}

}  // namespace

// Report windows belong to the running program and not to this class; tests hold plain pointers to
// them, which are good only until the window is closed.
class ReportsTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<RegisterFixture> fixture;
    std::unique_ptr<QTemporaryDir> files;

    // Gives null when the menu entry could not be triggered or no such window appeared, so callers
    // check the result before they use it.
    ReportWindow* openReport(const QString& entry, const QString& name) {
        if (!triggerAction(entry)) {
            return nullptr;
        }
        return screen<ReportWindow>(name);
    }

    // Puts the persons ID0 to ID(count - 1) into the single household P-1, the first as its head
    // and the others as children. The household number is fixed, so a test calls this once.
    void seedPersons(int count) {
        fixture->seedHousehold(household(QStringLiteral("P-1"), QStringLiteral("人0")));
        for (int n = 0; n < count; ++n) {
            fixture->seedPerson(person(QStringLiteral("ID%1").arg(n), QStringLiteral("人%1").arg(n),
                                       QStringLiteral("P-1"),
                                       n == 0 ? QStringLiteral("户主") : QStringLiteral("子女")));
        }
    }

    // Two households of which B-2 has moved out: the smallest register in which the total, 2, and
    // the moved-out total, 1, differ.
    void seedTwoHouseholdsOneMovedOut() {
        fixture->seedHousehold(household(QStringLiteral("A-1"), QStringLiteral("张三")));
        fixture->seedHousehold(household(QStringLiteral("B-2"), QStringLiteral("李四")));
        fixture->seedMovedOutHousehold(
            {QStringLiteral("2026-12-21"), QStringLiteral("广州"), QStringLiteral("B-2"), QStringLiteral("李四")});
    }

  private Q_SLOTS:
    // Runs once before the first test, so the menu entries can open reports in all of them.
    void initTestCase() { output::install(); }
    void init() {
        fixture = std::make_unique<RegisterFixture>();
        fixture->login();
        files = std::make_unique<QTemporaryDir>();
    }
    // The register goes first and the folder with any written files after it; Qt Test calls this
    // even when a test has failed.
    void cleanup() {
        fixture.reset();
        files.reset();
    }

    void reportOpensInItsOwnWindowWithoutLocking_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("status");
        QTest::newRow("households") << "hbaobiao"
                                    << "DataReport1"
                                    << "显示户口表的报表"
                                    << "户口报表";
        QTest::newRow("persons") << "pbaobiao"
                                 << "DataReport2"
                                 << "人口表中的数据"
                                 << "人口报表";
    }

    void reportOpensInItsOwnWindowWithoutLocking() {
        QFETCH(QString, entry);
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, status);
        ReportWindow* report = openReport(entry, name);
        QVERIFY(report != nullptr);
        QVERIFY(report->isWindow() && report->isVisible());
        QCOMPARE(report->windowTitle(), caption);
        QCOMPARE(statusText(), status);
        // These entries of the main window must stay enabled while a report is open, which is what
        // not locking means here.
        for (const char* action : {"guanli", "chaxun", "tongji", "Command1", "Command5"}) {
            QVERIFY2(actionEnabled(QLatin1String(action)), action);
        }
        // Chosen again while open: the same window, no second one.
        QVERIFY(openReport(entry, name) == report);
        // Counted among the program's top-level widgets, because a second window of the same name
        // would not show in the pointer comparison alone.
        int windows = 0;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            windows += top->objectName() == name ? 1 : 0;
        }
        QCOMPARE(windows, 1);
        report->close();
        // Looked up again only after events have been handled, as a closed window may be deleted
        // later than the call to close.
        settle();
        QVERIFY(screen(name) == nullptr);
        // Closing the window leaves the status text as opening it had set it.
        QCOMPARE(statusText(), status);
    }

    void emptyRegisterGivesTitleCaptionsAndZeroTotals_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("households") << "hbaobiao"
                                    << "DataReport1"
                                    << "户口表中的数据"
                                    << QStringList{"户号", "户主姓名", "户别", "登记日期", "家庭住址", "已迁出"};
        QTest::newRow("persons") << "pbaobiao"
                                 << "DataReport2"
                                 << "人口表中的数据"
                                 << QStringList{"姓名", "身份证号", "性别", "出生日期", "文化程度", "已迁出"};
    }

    void emptyRegisterGivesTitleCaptionsAndZeroTotals() {
        QFETCH(QString, entry);
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(QStringList, captions);
        ReportWindow* report = openReport(entry, name);
        QVERIFY(report != nullptr);
        // Without any rows there is still one page, which carries the title, the captions and the
        // totals.
        QCOMPARE(report->renderer().pageCount(), 1);
        const QList<PlacedText> page = report->renderer().pageContents(0);
        QCOMPARE(textOf(page, QStringLiteral("Label1")), title);
        // The captions are compared as a list, so a missing, extra or misplaced one fails.
        QStringList shownCaptions;
        for (const PlacedText& text : inSection(page, QStringLiteral("Section2"))) {
            shownCaptions << text.text;
        }
        QCOMPARE(shownCaptions, captions);
        QVERIFY(inSection(page, QStringLiteral("Section1")).isEmpty());
        // A total over no rows must read "0" and not be left blank.
        QCOMPARE(textOf(page, QStringLiteral("Function1")), QStringLiteral("0"));
        QCOMPARE(textOf(page, QStringLiteral("Function2")), QStringLiteral("0"));
    }

    void householdReportCountsHouseholdsAndMovedOutOnes() {
        seedTwoHouseholdsOneMovedOut();
        ReportWindow* report = openReport(QStringLiteral("hbaobiao"), QStringLiteral("DataReport1"));
        QVERIFY(report != nullptr);
        const QList<PlacedText> page = report->renderer().pageContents(0);
        // The household that moved out keeps its row. Its mark stands in Text8, which is blank for
        // A-1 and 是 for B-2.
        QCOMPARE(column(page, QStringLiteral("Text3")), (QStringList{"A-1", "B-2"}));
        QCOMPARE(column(page, QStringLiteral("Text2")), (QStringList{"张三", "李四"}));
        QCOMPARE(column(page, QStringLiteral("Text8")), (QStringList{"", "是"}));
        QCOMPARE(column(page, QStringLiteral("Text5")), (QStringList{"2026-12-1", "2026-12-1"}));
        QCOMPARE(textOf(page, QStringLiteral("Label7")), QStringLiteral("户口总数："));
        // The total counts both households, including the one that left; the second total counts
        // just the marked one.
        QCOMPARE(textOf(page, QStringLiteral("Function1")), QStringLiteral("2"));
        QCOMPARE(textOf(page, QStringLiteral("Label8")), QStringLiteral("已迁出户口数："));
        QCOMPARE(textOf(page, QStringLiteral("Function2")), QStringLiteral("1"));
    }

    void personReportKeepsPersonsMovedOutAloneAndDropsMovedOutHouseholds() {
        // Three persons in two households. ID2 will move out alone and ID3 will leave with the
        // whole household B-2, so the two ways of leaving can be compared in one report.
        fixture->seedHousehold(
            household(QStringLiteral("A-1"), QStringLiteral("张三")),
            {person(QStringLiteral("ID1"), QStringLiteral("张三"), QStringLiteral("A-1")),
             person(QStringLiteral("ID2"), QStringLiteral("张小"), QStringLiteral("A-1"), QStringLiteral("子女"))});
        fixture->seedHousehold(household(QStringLiteral("B-2"), QStringLiteral("李四")),
                               {person(QStringLiteral("ID3"), QStringLiteral("李四"), QStringLiteral("B-2"))});
        fixture->seedMovedOutPerson({QStringLiteral("2026-12-20"), QStringLiteral("上海"), QStringLiteral("张小"),
                                     QStringLiteral("ID2"), QStringLiteral("A-1")});
        {
            // The household leaves through the register's own operation, which also deals with its
            // persons; the connection's scope ends before the report is opened.
            store::Connection db = store::OpenDatabase();
            store::operations::moveHouseholdOut(
                db, test::actor(),
                {QStringLiteral("2026-12-21"), QStringLiteral("广州"), QStringLiteral("B-2"), QStringLiteral("李四")});
        }
        ReportWindow* report = openReport(QStringLiteral("pbaobiao"), QStringLiteral("DataReport2"));
        QVERIFY(report != nullptr);
        const QList<PlacedText> page = report->renderer().pageContents(0);
        // ID3 has gone with its household, while ID2 stays with a mark. That makes a total of 2,
        // of which 1 has moved out.
        QCOMPARE(column(page, QStringLiteral("Text2")), (QStringList{"ID1", "ID2"}));
        QCOMPARE(column(page, QStringLiteral("Text6")), (QStringList{"", "是"}));
        QCOMPARE(column(page, QStringLiteral("Text4")), (QStringList{"1980055", "1980055"}));
        QCOMPARE(textOf(page, QStringLiteral("Label8")), QStringLiteral("人口总数："));
        QCOMPARE(textOf(page, QStringLiteral("Function1")), QStringLiteral("2"));
        QCOMPARE(textOf(page, QStringLiteral("Label9")), QStringLiteral("已迁出人口数："));
        QCOMPARE(textOf(page, QStringLiteral("Function2")), QStringLiteral("1"));
    }

    // Each rectangle gives the designed place. The columns after and rightEnd tell the test how to
    // correct it for fields that are wider than designed, so no measured width is written down
    // here.
    void controlsSitWhereTheLayoutPutsThem_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QRectF>("rect");    // as designed, in cm on the paper: margins of 2.54 cm
        QTest::addColumn<QString>("after");  // the widened field whose growth moves the control right
        QTest::addColumn<double>("points");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<double>("rightEnd");  // where a control given the page's free width ends; 0: as designed
        // Added to each position because the design counts from the margins while the page counts
        // from the paper's edge. The title's left edge, for example, is 2.54 + 5 = 7.54 cm.
        const double m = 2.54;
        // The household report's address takes the width the page has left: the moved-out column
        // ends at the printable width's right edge.
        const double printableRight = 21.0 - m;
        QTest::newRow("title 1") << "hbaobiao"
                                 << "DataReport1"
                                 << "Label1" << QRectF(m + 5, m, 5, 1.01) << "" << 15.0 << true << 0.0;
        QTest::newRow("household number caption")
            << "hbaobiao"
            << "DataReport1"
            << "Label4" << QRectF(m, m + 1.01, 2, 0.42) << "" << 10.5 << true << 0.0;
        QTest::newRow("address caption") << "hbaobiao"
                                         << "DataReport1"
                                         << "Label5" << QRectF(m + 9, m + 1.01, 3, 0.42) << "Text3" << 10.5 << true
                                         << 0.0;
        // The printable width ends at 21.0 - 2.54 = 18.46 cm and the column is 2 cm wide, so it
        // starts at 16.46 cm whatever the fields before it need.
        QTest::newRow("moved-out caption 1")
            << "hbaobiao"
            << "DataReport1"
            << "Label9" << QRectF(printableRight - 2, m + 1.01, 2, 0.42) << "" << 10.5 << true << 0.0;
        // Its left edge moves with Text3 but its right edge stays at 16.46 cm. If Text3 grows by
        // 0.5 cm, the field runs from 11.04 to 16.46 cm.
        QTest::newRow("address field") << "hbaobiao"
                                       << "DataReport1"
                                       << "Text4" << QRectF(m + 8, m + 1.43, 5, 0.42) << "Text3" << 9.0 << false
                                       << printableRight - 2;
        // The 1.85 cm are the title's 1.01 and two lines of 0.42, the captions and the single row.
        // With the further 1.0 cm and the margin the total's caption sits at 5.39 cm.
        QTest::newRow("households total caption")
            << "hbaobiao"
            << "DataReport1"
            << "Label7" << QRectF(m, m + 1.85 + 1.0, 2, 0.42) << "" << 9.0 << true << 0.0;
        QTest::newRow("moved-out total caption 1")
            << "hbaobiao"
            << "DataReport1"
            << "Label8" << QRectF(m + 3, m + 1.85 + 1.0, 3, 0.42) << "Function1" << 9.0 << true << 0.0;
        // The persons' report has measurements of its own: its title starts 1 cm further left and
        // is set in 14.25 points, not 15.
        QTest::newRow("title 2") << "pbaobiao"
                                 << "DataReport2"
                                 << "Label1" << QRectF(m + 4, m, 5, 1.01) << "" << 14.25 << true << 0.0;
        QTest::newRow("name field") << "pbaobiao"
                                    << "DataReport2"
                                    << "Text1" << QRectF(m, m + 1.65, 2, 0.42) << "" << 9.0 << false << 0.0;
        QTest::newRow("education caption")
            << "pbaobiao"
            << "DataReport2"
            << "Label6" << QRectF(m + 8, m + 1.01, 2, 0.42) << "Text2" << 10.5 << true << 0.0;
        QTest::newRow("moved-out field 2")
            << "pbaobiao"
            << "DataReport2"
            << "Text6" << QRectF(m + 10, m + 1.65, 2, 0.42) << "Text2" << 9.0 << false << 0.0;
        // Here a row takes 0.77 cm and starts 1.65 cm below the margin, so the totals come at 2.54
        // + 1.65 + 0.77 + 1.0 = 5.96 cm.
        QTest::newRow("moved-out total caption 2")
            << "pbaobiao"
            << "DataReport2"
            << "Label9" << QRectF(m + 3, m + 1.65 + 0.77 + 1.0, 3, 0.42) << "Function1" << 9.0 << true << 0.0;
    }

    void controlsSitWhereTheLayoutPutsThem() {
        QFETCH(QString, entry);
        QFETCH(QString, name);
        QFETCH(QString, control);
        QFETCH(QRectF, rect);
        QFETCH(QString, after);
        QFETCH(double, points);
        QFETCH(bool, bold);
        QFETCH(double, rightEnd);
        // Exactly one row, since the positions expected for the totals allow for a single line
        // above them.
        fixture->seedHousehold(household(QStringLiteral("A-1"), QStringLiteral("张三")),
                               {person(QStringLiteral("ID1"), QStringLiteral("张三"), QStringLiteral("A-1"))});
        ReportWindow* report = openReport(entry, name);
        QVERIFY(report != nullptr);
        const QList<PlacedText> page = report->renderer().pageContents(0);
        // Widths in cm as designed, for the fields named in the column after. A field added to
        // that column needs an entry here, or its whole width would count as growth.
        const QHash<QString, double> designedWidths = {{"Text3", 2.0}, {"Text2", 2.0}, {"Function1", 1.0}};
        // A first pass finds the widened field and moves the expected rectangle right by its
        // growth. With a width of 2.5 cm where 2.0 were designed, the address caption is expected
        // at 12.04 and not at 11.54 cm.
        for (const PlacedText& text : page) {
            if (!after.isEmpty() && text.control == after) {
                // The field must really have grown, or the case would no longer test the shift.
                QVERIFY(text.rect.width() > designedWidths.value(after));
                rect.translate(text.rect.width() - designedWidths.value(after), 0);
            }
        }
        // Done after the shift, because it fixes the right edge alone and takes the left edge as
        // the shift left it.
        if (rightEnd > 0) {
            rect.setRight(rightEnd);
        }
        for (const PlacedText& text : page) {
            if (text.control != control) {
                continue;
            }
            // Positions are sums of fractions of a centimetre, so they are compared with a small
            // tolerance and not for equality.
            QVERIFY2(std::abs(text.rect.left() - rect.left()) < 1e-9, qPrintable(QString::number(text.rect.left())));
            QVERIFY2(std::abs(text.rect.top() - rect.top()) < 1e-9, qPrintable(QString::number(text.rect.top())));
            QVERIFY(std::abs(text.rect.width() - rect.width()) < 1e-9);
            QVERIFY(std::abs(text.rect.height() - rect.height()) < 1e-9);
            QCOMPARE(text.font.family(), QStringLiteral("宋体"));
            QCOMPARE(text.font.pointSizeF(), points);
            QCOMPARE(text.font.bold(), bold);
            // The first control of the name decides. Reaching the end of the loop means that the
            // control was not on the page, which is a failure of its own.
            return;
        }
        QFAIL("control not on the first page");
    }

    void everyTextFitsItsFieldWithinThePrintableWidth_data() { bothReports(); }

    void everyTextFitsItsFieldWithinThePrintableWidth() {
        QFETCH(QString, entry);
        QFETCH(QString, name);
        seedPaperRegister(*fixture);
        ReportWindow* report = openReport(entry, name);
        QVERIFY(report != nullptr);
        const QList<PlacedText> page = report->renderer().pageContents(0);
        for (const PlacedText& text : page) {
            const QString what = text.control + QStringLiteral(" ") + text.text;
            // The width is measured in the text's own font on paper, so a text that would spill
            // over its field fails by name.
            QVERIFY2(output::paperWidth(text.font, text.text) <= text.rect.width(), qPrintable(what));
            QVERIFY2(text.rect.right() <= 21.0 - 2.54 + 1e-9, qPrintable(what));
            // Compares each text with the others on its line, which is known by the same section
            // and the same top edge. Two fields may touch but not overlap; the address comparison
            // keeps a text from being checked against itself.
            for (const PlacedText& other : page) {
                const bool sameLine = &other != &text && other.section == text.section &&
                                      std::abs(other.rect.top() - text.rect.top()) < 1e-9;
                const bool apart =
                    other.rect.left() >= text.rect.right() - 1e-9 || other.rect.right() <= text.rect.left() + 1e-9;
                QVERIFY2(!sameLine || apart, qPrintable(what + QStringLiteral(" / ") + other.control));
            }
        }
        // The identifying column has to appear in full. An address may be shortened to fit, but a
        // household or identity number that was cut would name something else.
        const bool households = name == QLatin1String("DataReport1");
        const QStringList identifiers = households ? QStringList{"ABC-82621", "东城区-552622"}
                                                   : QStringList{"11010119820315262X", "110101198203152611"};
        QCOMPARE(column(page, households ? QStringLiteral("Text3") : QStringLiteral("Text2")), identifiers);
    }

    void longRegisterRepeatsThePageHeaderAndShowsTheReportHeaderOnce() {
        // 29 person lines fit under the headers of the first page, 30 on every later page.
        seedPersons(100);
        ReportWindow* report = openReport(QStringLiteral("pbaobiao"), QStringLiteral("DataReport2"));
        QVERIFY(report != nullptr);
        const output::ReportRenderer& renderer = report->renderer();
        QCOMPARE(renderer.pageCount(), 4);
        QStringList ids;
        // 29 + 30 + 30 + 11 = 100. The first page holds one line fewer because it also carries the
        // report's title.
        const QList<int> linesPerPage = {29, 30, 30, 11};
        for (int page = 0; page < renderer.pageCount(); ++page) {
            const QList<PlacedText> texts = renderer.pageContents(page);
            // The title's section appears on the first page alone, while the captions checked next
            // are on every page.
            QCOMPARE(inSection(texts, QStringLiteral("Section4")).size(), page == 0 ? 1 : 0);
            QCOMPARE(textOf(texts, QStringLiteral("Label3")), QStringLiteral("身份证号"));
            // Collected over all pages, so that a row lost or repeated at a page break shows up in
            // the comparison at the end.
            const QStringList pageIds = column(texts, QStringLiteral("Text2"));
            QCOMPARE(pageIds.size(), linesPerPage[page]);
            ids << pageIds;
            const bool last = page == renderer.pageCount() - 1;
            // The totals stand on the last page and on no other.
            QCOMPARE(inSection(texts, QStringLiteral("Section5")).isEmpty(), !last);
            // Nothing runs into the bottom margin and page footer.
            for (const PlacedText& text : texts) {
                QVERIFY(text.rect.bottom() <= 29.7 - 2.54 + 1e-9);
            }
        }
        // The rows come in the order they were entered, ID2 before ID10, where sorting the numbers
        // as text would put ID10 first.
        QStringList expected;
        for (int n = 0; n < 100; ++n) {
            expected << QStringLiteral("ID%1").arg(n);
        }
        QCOMPARE(ids, expected);
        QCOMPARE(textOf(renderer.pageContents(3), QStringLiteral("Function1")), QStringLiteral("100"));
    }

    void totalsThatNoLongerFitGoOnAPageOfTheirOwn() {
        // 29 lines fill the first page: the totals follow on a second page under the column captions.
        seedPersons(29);
        ReportWindow* report = openReport(QStringLiteral("pbaobiao"), QStringLiteral("DataReport2"));
        QVERIFY(report != nullptr);
        // The page count has to include the page that holds no rows, or the totals could not be
        // reached.
        QCOMPARE(report->renderer().pageCount(), 2);
        const QList<PlacedText> second = report->renderer().pageContents(1);
        // No row is repeated to accompany the totals; the captions are there because each page has
        // them.
        QVERIFY(column(second, QStringLiteral("Text1")).isEmpty());
        QCOMPARE(textOf(second, QStringLiteral("Label2")), QStringLiteral("姓名"));
        QCOMPARE(textOf(second, QStringLiteral("Function1")), QStringLiteral("29"));
    }

    // A report opens on its first page; the rows after it are counted once it is painted. 29 lines fit
    // on the first page and 30 on each later one; a first reading of 31 rows says there are more.
    void theRowsAfterTheFirstPageAreCountedOnceItIsPainted_data() {
        QTest::addColumn<int>("persons");
        QTest::addColumn<QString>("atOnce");
        QTest::addColumn<QString>("painted");
        // Thirty rows are fewer than the 31 asked for, so the end is known at once: 29 lines and
        // then 1 make two pages.
        QTest::newRow("fewer than a first reading") << 30 << "/ 共 2 页"
                                                    << "/ 共 2 页";
        // With 31 rows the first reading comes back full and cannot tell whether more follow, so
        // the label shows a gap, although two pages turn out to be enough.
        QTest::newRow("a full first reading") << 31 << "/ 共 … 页"
                                              << "/ 共 2 页";
        QTest::newRow("many pages") << 100 << "/ 共 … 页"
                                    << "/ 共 4 页";
    }

    void theRowsAfterTheFirstPageAreCountedOnceItIsPainted() {
        QFETCH(int, persons);
        QFETCH(QString, atOnce);
        QFETCH(QString, painted);
        seedPersons(persons);
        // Made directly and not from the menu, so that the label can be read before the window has
        // been shown or painted.
        output::DataReport2 report;
        QCOMPARE(text(&report, QStringLiteral("pageLabel")), atOnce);
        report.show();
        // Grabbing the window paints it, which is what sets the counting off; the check after it
        // waits, as the count comes later through the event loop.
        report.grab();
        QTRY_COMPARE(text(&report, QStringLiteral("pageLabel")), painted);
        const QList<PlacedText> last = report.renderer().pageContents(report.renderer().pageCount() - 1);
        QCOMPARE(textOf(last, QStringLiteral("Function1")), QString::number(persons));
        // The late counting must not bring up a message of any kind.
        QVERIFY(fixture->messages().isEmpty());
    }

    void aChangeBeforeTheRestWereCountedIsReadWhole() {
        // Forty rows are more than the 31 of the first reading, so the report still has rows to
        // count when the register changes.
        seedPersons(40);
        output::DataReport2 report;
        {
            store::Connection db = store::OpenDatabase();
            store::persons::remove(db, QStringLiteral("ID0"));
        }
        // Leaves 40 - 1 + 35 = 74 persons, which fill three pages with 29, 30 and 15 lines.
        for (int n = 40; n < 75; ++n) {
            fixture->seedPerson(person(QStringLiteral("ID%1").arg(n), QStringLiteral("人%1").arg(n),
                                       QStringLiteral("P-1"), QStringLiteral("子女")));
        }
        const output::ReportRenderer& renderer = report.renderer();
        QCOMPARE(renderer.pageCount(), 3);
        // ID0 was among the rows first read. A page that starts with ID1 shows that they were read
        // again and not merely added to.
        QCOMPARE(column(renderer.pageContents(0), QStringLiteral("Text2")).value(0), QStringLiteral("ID1"));
        QCOMPARE(textOf(renderer.pageContents(2), QStringLiteral("Function1")), QStringLiteral("74"));
        QCOMPARE(text(&report, QStringLiteral("pageLabel")), QStringLiteral("/ 共 3 页"));
    }

    void previewPagesThroughTheReport() {
        seedPersons(100);
        ReportWindow* report = openReport(QStringLiteral("pbaobiao"), QStringLiteral("DataReport2"));
        QVERIFY(report != nullptr);
        // The window counts pages from 0, while its label and the progress dialog speak of them
        // from 1.
        QCOMPARE(report->currentPage(), 0);
        QVERIFY(!control<QPushButton>(report, QStringLiteral("previousPage"))->isEnabled());
        QVERIFY(click(report, QStringLiteral("nextPage")));
        QCOMPARE(report->currentPage(), 1);
        QVERIFY(click(report, QStringLiteral("lastPage")));
        QCOMPARE(report->currentPage(), 3);
        // The buttons that lead nowhere are disabled at both ends, so no click can go past the
        // last of the four pages.
        QVERIFY(!control<QPushButton>(report, QStringLiteral("nextPage"))->isEnabled());
        QCOMPARE(text(report, QStringLiteral("pageLabel")), QStringLiteral("/ 共 4 页"));
        QVERIFY(click(report, QStringLiteral("firstPage")));
        QCOMPARE(report->currentPage(), 0);
        auto* page = control<QWidget>(report, QStringLiteral("reportPage"));
        const QSize atFull = page->size();
        // The page opens at full size, so half of its first width is expected; the integer
        // division allows for an odd number of pixels.
        control<QComboBox>(report, QStringLiteral("zoomBox"))->setCurrentText(QStringLiteral("50%"));
        QCOMPARE(page->width(), atFull.width() / 2);
    }

    void exportWritesEveryPageToPdf() {
        seedPersons(100);
        ReportWindow* report = openReport(QStringLiteral("pbaobiao"), QStringLiteral("DataReport2"));
        QVERIFY(report != nullptr);
        // Given without an ending on purpose: the export has to add .pdf itself, and the file is
        // looked for under that name.
        const QString path = files->filePath(QStringLiteral("persons"));
        fixture->answerSaveFile(path);
        QVERIFY(click(report, QStringLiteral("exportButton")));
        QCOMPARE(pdfPages(path + QStringLiteral(".pdf")), 4);
        QVERIFY(fixture->messages().isEmpty());
    }

    void exportCancelledWritesNothing() {
        ReportWindow* report = openReport(QStringLiteral("hbaobiao"), QStringLiteral("DataReport1"));
        QVERIFY(report != nullptr);
        // The fixture has been given no file name, which stands for an operator who cancels the
        // dialog. The single request shows that the dialog did come up.
        QVERIFY(click(report, QStringLiteral("exportButton")));
        QCOMPARE(fixture->saveRequests().size(), 1);
        QVERIFY(QDir(files->path()).isEmpty());
    }

    void exportToAnUnwritablePlaceSaysSo() {
        ReportWindow* report = openReport(QStringLiteral("hbaobiao"), QStringLiteral("DataReport1"));
        QVERIFY(report != nullptr);
        // The folder does not exist and must not be created by the export.
        fixture->answerSaveFile(files->filePath(QStringLiteral("no/such/folder/report.pdf")));
        QVERIFY(click(report, QStringLiteral("exportButton")));
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        QVERIFY(fixture->lastMessage().text.startsWith(QStringLiteral("无法写入文件")));
    }

    void printingGoesThroughThePrinterDialog_data() {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }

    void printingGoesThroughThePrinterDialog() {
        QFETCH(bool, accepted);
        seedTwoHouseholdsOneMovedOut();
        ReportWindow* report = openReport(QStringLiteral("hbaobiao"), QStringLiteral("DataReport1"));
        QVERIFY(report != nullptr);
        const QString path = files->filePath(QStringLiteral("printed.pdf"));
        // Sends what would go to the printer into a file, so the printed pages can be counted.
        fixture->printToPdf(path);
        fixture->answerPrintDialog(accepted);
        QVERIFY(click(report, QStringLiteral("printButton")));
        QCOMPARE(fixture->printDialogs(), 1);
        // A cancelled dialog leaves no file, for which pdfPages gives -1; the confirmed one prints
        // the single page of two households.
        QCOMPARE(pdfPages(path), accepted ? 1 : -1);
    }

    // Both states lead to the same offer to save a PDF but explain it differently, so the operator
    // knows whether a printer or the service is lacking.
    void withoutAPrinterTheReportIsSavedAsPdf_data() {
        QTest::addColumn<PrinterState>("state");
        QTest::addColumn<QString>("message");
        QTest::newRow("no printer") << PrinterState::NoPrinter << "没有安装打印机。\n可以将报表导出为 PDF 文件。";
        QTest::newRow("print service stopped")
            << PrinterState::ServiceStopped << "打印服务没有运行，无法打印。\n可以将报表导出为 PDF 文件。";
    }

    void withoutAPrinterTheReportIsSavedAsPdf() {
        QFETCH(PrinterState, state);
        QFETCH(QString, message);
        seedTwoHouseholdsOneMovedOut();
        fixture->setPrinterState(state);
        ReportWindow* report = openReport(QStringLiteral("hbaobiao"), QStringLiteral("DataReport1"));
        QVERIFY(report != nullptr);
        const QString path = files->filePath(QStringLiteral("households.pdf"));
        // The print button ends in the save dialog here, so it is that dialog whose answer is
        // prepared.
        fixture->answerSaveFile(path);
        QVERIFY(click(report, QStringLiteral("printButton")));
        // The printer dialog is passed over altogether, since it would have no printer to offer.
        QCOMPARE(fixture->printDialogs(), 0);
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("提示"));
        QCOMPARE(fixture->lastMessage().text, message);
        QCOMPARE(pdfPages(path), 1);
    }

    // Each row names the button to press; everything else in the test is the same for both.
    void cancellingThePageProgressLeavesNoFileAndTheReportUsable_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("export") << "exportButton";
        QTest::newRow("print") << "printButton";
    }

    void cancellingThePageProgressLeavesNoFileAndTheReportUsable() {
        QFETCH(QString, way);
        seedPersons(100);
        ReportWindow* report = openReport(QStringLiteral("pbaobiao"), QStringLiteral("DataReport2"));
        QVERIFY(report != nullptr);
        // Both ways write to the same path, and the answers for both are prepared, so one body can
        // check either for leftovers.
        const QString path = files->filePath(QStringLiteral("persons.pdf"));
        fixture->answerSaveFile(path);
        fixture->printToPdf(path);
        fixture->answerPrintDialog(true);
        // Every look at the clock finds another second gone: the dialog is due at the first page.
        const QDateTime start = QDateTime::currentDateTime();
        // Raised by each look at the clock, so the dialog's delay passes without any real waiting.
        int seconds = 0;
        seams().now = [&] { return start.addSecs(seconds++); };
        QStringList shown;
        QTimer operatorHand;
        // Plays the operator from inside the export: the click below does not return until the
        // export ends, so the cancel button can be pressed only from an event handled meanwhile.
        // Once the texts have been noted, later ticks do nothing, so the button is pressed once.
        connect(&operatorHand, &QTimer::timeout, this, [&] {
            for (QProgressDialog* dialog : report->findChildren<QProgressDialog*>()) {
                if (dialog->isVisible() && shown.isEmpty()) {
                    shown << dialog->windowTitle() << dialog->labelText();
                    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                        if (button->text() == QStringLiteral("取消")) {
                            button->click();
                        }
                    }
                }
            }
        });
        // An interval of 0 fires whenever events are handled, so the dialog is met the first time
        // it shows.
        operatorHand.start(0);
        QVERIFY(click(report, way));
        operatorHand.stop();
        // An empty list here would mean that the dialog never appeared. The label proves that it
        // was cancelled at the first of four pages.
        QCOMPARE(shown, (QStringList{QStringLiteral("人口表中的数据"), QStringLiteral("第 1 页，共 4 页")}));
        QVERIFY(!QFile::exists(path));
        QVERIFY(QDir(files->path()).isEmpty());
        // Cancelling is the operator's own choice, so no warning follows it.
        QVERIFY(fixture->messages().isEmpty());
        // A progress dialog left open would block the window, which the page turn below checks
        // from the operator's side.
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY(click(report, QStringLiteral("nextPage")));
        QCOMPARE(report->currentPage(), 1);
    }

    void reportOpenedAgainAfterClosingShowsFreshRows() {
        ReportWindow* report = openReport(QStringLiteral("hbaobiao"), QStringLiteral("DataReport1"));
        QVERIFY(report != nullptr);
        QCOMPARE(report->renderer().rowCount(), 0);
        report->close();
        // The old window has to be gone before the entry is chosen again, or the open one would
        // simply be brought back. The old pointer is not used after this.
        settle();
        seedTwoHouseholdsOneMovedOut();
        report = openReport(QStringLiteral("hbaobiao"), QStringLiteral("DataReport1"));
        QVERIFY(report != nullptr);
        QCOMPARE(report->renderer().rowCount(), 2);
    }

    void aReportLeftOpenReadsTheRegisterAgainAfterAChange_data() {
        QTest::addColumn<QString>("way");  // how the operator comes back to the open report
        QTest::newRow("turns a page") << "nextPage";
        QTest::newRow("chooses the entry again") << "pbaobiao";
        // Exporting counts as coming back too: a file written from the old rows would no longer
        // agree with the register.
        QTest::newRow("exports it") << "exportButton";
    }

    void aReportLeftOpenReadsTheRegisterAgainAfterAChange() {
        QFETCH(QString, way);
        // Enough rows that those changed below, from ID260 on, lie many pages behind the first one
        // shown.
        seedPersons(300);
        ReportWindow* report = openReport(QStringLiteral("pbaobiao"), QStringLiteral("DataReport2"));
        QVERIFY(report != nullptr);
        {
            // Persons beyond the rows read so far leave; one more moves out alone.
            store::Connection db = store::OpenDatabase();
            for (int n = 260; n < 265; ++n) {
                store::operations::cancelPerson(db, test::actor(), QStringLiteral("ID%1").arg(n));
            }
        }
        fixture->seedMovedOutPerson({QStringLiteral("2026-12-20"), QStringLiteral("上海"), QStringLiteral("人270"),
                                     QStringLiteral("ID270"), QStringLiteral("P-1")});
        // Choosing the entry again must bring back the same window with new rows, and not open
        // another. The save answer is needed for the export alone and is harmless when a page is
        // turned.
        if (way == QLatin1String("pbaobiao")) {
            QVERIFY(openReport(way, QStringLiteral("DataReport2")) == report);
        } else {
            fixture->answerSaveFile(files->filePath(QStringLiteral("persons.pdf")));
            QVERIFY(click(report, way));
        }
        const output::ReportRenderer& renderer = report->renderer();
        // Gathers the rows of all pages, since the changes lie far from the page in view.
        QStringList ids;
        QStringList moved;
        for (int page = 0; page < renderer.pageCount(); ++page) {
            const QList<PlacedText> texts = renderer.pageContents(page);
            ids << column(texts, QStringLiteral("Text2"));
            moved << column(texts, QStringLiteral("Text6"));
        }
        QStringList expected;
        // Numbers 260 to 264 were cancelled, which leaves 300 - 5 = 295 rows. ID270 stays in the
        // list because it moved out alone.
        for (int n = 0; n < 300; ++n) {
            if (n < 260 || n >= 265) {
                expected << QStringLiteral("ID%1").arg(n);
            }
        }
        QCOMPARE(ids, expected);
        // Exactly one mark, so a mark that spread to other rows or got lost would be seen.
        QCOMPARE(moved.count(QStringLiteral("是")), 1);
        const QList<PlacedText> last = renderer.pageContents(renderer.pageCount() - 1);
        QCOMPARE(textOf(last, QStringLiteral("Function1")), QStringLiteral("295"));
        QCOMPARE(textOf(last, QStringLiteral("Function2")), QStringLiteral("1"));
        // The label must agree with the new count, which shows that the window was updated along
        // with its rows.
        QCOMPARE(text(report, QStringLiteral("pageLabel")), QStringLiteral("/ 共 %1 页").arg(renderer.pageCount()));
    }

    void aFailedReadingAgainIsReportedOnceAndKeepsTheRowsShown() {
        if (RegisterFixture::onServer()) {
            QSKIP("a damaged file moves its change stamp and fails its reads; a server has no such state");
        }
        seedTwoHouseholdsOneMovedOut();
        ReportWindow* report = openReport(QStringLiteral("hbaobiao"), QStringLiteral("DataReport1"));
        QVERIFY(report != nullptr);
        // The file is emptied and filled with 4096 bytes of 'x', and closed before the refresh so
        // that the bytes are on disk by then.
        QFile damaged(store::registerPath());
        QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write(QByteArray(4096, 'x'));
        damaged.close();
        // The second call meets the same damage and must stay silent, or an operator would get the
        // warning each time the window looked at the register.
        report->refreshIfChanged();
        report->refreshIfChanged();
        QCOMPARE(fixture->messages().size(), 1);
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        // The rows read before the damage stay on the page, so a failed reading does not blank the
        // report.
        QCOMPARE(column(report->renderer().pageContents(0), QStringLiteral("Text3")), (QStringList{"A-1", "B-2"}));
    }

    void pdfTextSaysWhatTheRegisterSays_data() { bothReports(); }

    void pdfTextSaysWhatTheRegisterSays() {
        QFETCH(QString, entry);
        QFETCH(QString, name);
        seedPaperRegister(*fixture);
        ReportWindow* report = openReport(entry, name);
        QVERIFY(report != nullptr);
        const QString path = files->filePath(QStringLiteral("report.pdf"));
        fixture->answerSaveFile(path);
        QVERIFY(click(report, QStringLiteral("exportButton")));
        if (name == QLatin1String("DataReport1")) {
            // The address too long for its field is shown as far as it fits.
            const QString address = column(report->renderer().pageContents(0), QStringLiteral("Text4")).value(1);
            // Without its last character, the ellipsis, the shown text must be the beginning of
            // the full address. The text as shown is then handed to the expected lines, so the PDF
            // has to cut the address at the same place as the preview.
            QVERIFY(address.endsWith(QStringLiteral("…")) && kLongAddress.startsWith(address.chopped(1)));
            QCOMPARE(pdfTextLines(path), householdReportLines(address));
        } else {
            QCOMPARE(pdfTextLines(path), personReportLines());
        }
    }

    void shots_data() { bothReports(); }

    void shots() {
        HUJI_SHOTS_ONLY();
        QFETCH(QString, entry);
        QFETCH(QString, name);
        // This household has moved out, so the picture of the first page has a row with its mark.
        fixture->seedHousehold(household(QStringLiteral("A-1"), QStringLiteral("张三")));
        fixture->seedMovedOutHousehold(
            {QStringLiteral("2026-12-21"), QStringLiteral("广州"), QStringLiteral("A-1"), QStringLiteral("张三")});
        // With A-1 and the P-1 that seedPersons adds, the household report has 72 rows; the
        // persons' report has 70, on pages of 29, 30 and 11 lines.
        for (int n = 0; n < 70; ++n) {
            fixture->seedHousehold(household(QStringLiteral("H-%1").arg(n), QStringLiteral("户主%1").arg(n)));
        }
        seedPersons(70);
        ReportWindow* report = openReport(entry, name);
        QVERIFY(report != nullptr);
        // A fixed size keeps pictures from different runs comparable.
        report->resize(900, 1000);
        shoot(report, name + QStringLiteral("-first"));
        // The last page is taken as well because the totals stand only there.
        QVERIFY(click(report, QStringLiteral("lastPage")));
        shoot(report, name + QStringLiteral("-last"));
    }
};

HUJI_TEST_MAIN(ReportsTest)
#include "tst_reports.moc"
