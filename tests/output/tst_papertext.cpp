/*
 * Fills a register with generated households whose texts hold awkward characters, makes reports
 * and single sheets from it through the application's own screens, and compares the text read back
 * from the PDFs with the register's records. One PaperRegister serves both ends of a test: seed()
 * puts it into the fixture, and the expected lines are built from the same object, so nothing
 * rests on which names the seed happens to draw. Page breaks of a report are taken from its
 * renderer by rowsPerPage(), then checkPdf() has qpdf check the file's structure before the lines
 * are compared. The fixture and the temporary directory are made anew for each data row.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <algorithm>

#include "output/install.h"
#include "output/reportpdf.h"
#include "output/reportrenderer.h"
#include "output/reportwindow.h"
#include "pdfpages.h"
#include "store/dataenvironment.h"
#include "support/fixture.h"
#include "support/operator.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;

namespace {

// Names as residents carry them: rare surnames (乜 亓 禤), CJK Extension A (㛃) and B and beyond
// (𠀀 𠀁 𡈼 𪚥 𫠠 𠀋), next to common ones; and texts with characters the paper face shares with
// another code point (／ and ∕, ～, the ideographic space).
const QStringList kSurnames = {"乜", "亓", "禤", "㛃", "𠀀", "𡈼", "𪚥", "张", "王", "欧阳"};
// Characters beyond the basic plane take two QChars each: 𪚥𠀀 is two characters but four UTF-16
// units, so code that cuts or places text by QChar would split a pair.
const QStringList kGivenNames = {"𠀁", "𫠠", "𠀋", "㛃", "伟", "芳", "𪚥𠀀", "小明", "禤", "丽"};
const QStringList kStreets = {"𠀋街", "和平里", "𡈼巷", "人民路", "禤家村", "乜家庄"};
// The last entry holds an ideographic space (U+3000), while expected lines join their texts with
// an ordinary space; the two must stay distinct on the way through the PDF.
const QStringList kBuildings = {"3号／5号楼", "12号", "7∕8号", "甲1号～3号", "2号　东"};
// The person report shows education but neither address nor occupation, so the ／ in this pool is
// what brings a shared glyph to that report.
const QStringList kEducations = {"本科", "大专", "医生／护士", "高中"};

// The two lists run in parallel: heads[n] is the head of households[n], with the same name and
// household number. seed() and the sheet tests index both with one n, so they must keep equal
// length and order.
struct PaperRegister {
    QList<store::HouseholdRecord> households;
    QList<store::PersonRecord> heads;
};

// The generator is taken by reference so that each draw advances it; a copy would repeat the same
// draw. bounded() gives 0 to size - 1, so a pool must not be empty.
QString pick(QRandomGenerator& random, const QStringList& pool) {
    return pool.at(static_cast<int>(random.bounded(static_cast<quint32>(pool.size()))));
}

// `count` households, each with its head, drawn from the pools with a fixed seed.
PaperRegister generatedRegister(int count) {
    QRandomGenerator random(20270101);
    PaperRegister made;
    for (int n = 0; n < count; ++n) {
        // Counting from 1000 keeps the number at four digits for up to 9000 households: n = 3
        // gives H-1003, and the identity number below becomes 14 fixed digits plus 1003, 18 in all
        // and distinct for each head.
        const QString number = QStringLiteral("H-%1").arg(n + 1000);
        const QString name = pick(random, kSurnames) + pick(random, kGivenNames);
        // The qualified name is needed: the variable being declared is already in scope in its own
        // initialiser and hides the function household().
        store::HouseholdRecord household = huji::test::household(number, name);
        household.address = pick(random, kStreets) + pick(random, kBuildings);
        store::PersonRecord head = person(QStringLiteral("11010119800101%1").arg(n + 1000), name, number);
        head.education = pick(random, kEducations);
        // Fixed rather than drawn, so that a person sheet carries the ／ whatever the pools yield.
        head.occupation = QStringLiteral("医生／护士");
        head.employer = pick(random, kStreets) + QStringLiteral("医院");
        made.households << household;
        made.heads << head;
    }
    return made;
}

void seed(RegisterFixture& fixture, const PaperRegister& paper) {
    for (int n = 0; n < paper.households.size(); ++n) {
        fixture.seedHousehold(paper.households[n], {paper.heads[n]});
    }
}

// The rows each page of a report shows: the pages are the renderer's to cut, the texts the register's.
QList<int> rowsPerPage(const output::ReportRenderer& renderer) {
    QList<int> rows;
    const output::ReportLayout& layout = renderer.layout();
    for (int page = 0; page < renderer.pageCount(); ++page) {
        const QList<output::PlacedText> texts = renderer.pageContents(page);
        const auto fields = std::count_if(texts.cbegin(), texts.cend(), [&](const output::PlacedText& text) {
            return text.section == layout.detail.name;
        });
        // Texts of the detail section divided by the controls in one row: 120 texts with 6
        // controls make 20 rows. This relies on a row placing one text for each control, and on
        // the section having at least one control.
        rows << static_cast<int>(fields / layout.detail.controls.size());
    }
    return rows;
}

// What pdftotext reads of a report, line by line: the title, on each page the captions and its rows
// (the texts of a row apart, as the register holds them), the totals.
QStringList reportLines(const QString& title, const QString& captions, const QList<QStringList>& rows,
                        const QList<int>& perPage, const QString& totals) {
    QStringList lines = {title};
    // Runs on across pages, since a page takes up where the one before stopped. With perPage {2,
    // 1} the lines are title, captions, rows 0 and 1, captions, row 2, totals: seven in all.
    qsizetype row = 0;
    for (const int count : perPage) {
        lines << captions;
        for (int n = 0; n < count; ++n) {
            // value() gives an empty list past the end, so a page count larger than the register
            // leads to a blank expected line and a failed comparison, not a crash.
            lines << rows.value(row++).join(QLatin1Char(' '));
        }
    }
    lines << totals;
    return lines;
}

QStringList householdReportLines(const PaperRegister& paper, const QList<int>& perPage) {
    QList<QStringList> rows;
    for (const store::HouseholdRecord& h : paper.households) {
        // Five texts stand under six captions: the last column, 已迁出, adds no text to the expected
        // line.
        rows << QStringList{h.number, h.headName, h.category, h.registrationDate, h.address};
    }
    return reportLines(QStringLiteral("户口表中的数据"), QStringLiteral("户号 户主姓名 户别 登记日期 家庭住址 已迁出"),
                       rows, perPage, QStringLiteral("户口总数： %1 已迁出户口数： 0").arg(paper.households.size()));
}

QStringList personReportLines(const PaperRegister& paper, const QList<int>& perPage) {
    QList<QStringList> rows;
    for (const store::PersonRecord& p : paper.heads) {
        rows << QStringList{p.name, p.idNumber, p.sex, p.birthDate, p.education};
    }
    return reportLines(QStringLiteral("人口表中的数据"), QStringLiteral("姓名 身份证号 性别 出生日期 文化程度 已迁出"),
                       rows, perPage, QStringLiteral("人口总数： %1 已迁出人口数： 0").arg(paper.heads.size()));
}

// Returns an empty string when qpdf exits with 0, otherwise what it printed, so that QCOMPARE
// against an empty string shows the complaint itself. Warnings also give a non-zero exit code and
// count as failure.
QString qpdfCheck(const QString& path) {
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    // Also false when qpdf could not be started, so a machine without it ends here too.
    if (!qpdf.waitForFinished(60000)) {
        return QStringLiteral("qpdf did not finish");
    }
    return qpdf.exitCode() == 0 ? QString()
                                : QString::fromUtf8(qpdf.readAllStandardOutput() + qpdf.readAllStandardError());
}

enum class Paper { HouseholdReport, PersonReport };
// Exported and Printed go through the report window's buttons; ExportedByPainters calls
// writeReportPdf() directly to set the number of painters.
enum class Way { Exported, ExportedByPainters, Printed };

}  // namespace

// The macro specialises a Qt template and so must stand outside any namespace; the test data
// columns carry both enums as metatypes.
Q_DECLARE_METATYPE(Paper)
Q_DECLARE_METATYPE(Way)

// Every paper read back by poppler's pdftotext gives the register's texts exactly, whatever the
// characters: beyond the basic plane, or drawn with a glyph the face shares with another code point.
class PaperTextTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<RegisterFixture> fixture;
    std::unique_ptr<QTemporaryDir> files;

    void checkPdf(const QString& path, const QStringList& lines) {
        // A failing QCOMPARE leaves only this function, not the test that called it, so callers
        // keep checkPdf() as their last step.
        QCOMPARE(qpdfCheck(path), QString());
        const QStringList read = pdfTextLines(path);
        // Line by line first: the first that differs says most.
        for (int i = 0; i < std::min(read.size(), lines.size()); ++i) {
            QCOMPARE(read[i], lines[i]);
        }
        // The loop stops at the shorter list; this catches lines missing or left over after it.
        QCOMPARE(read.size(), lines.size());
    }

  private Q_SLOTS:
    void initTestCase() { output::install(); }
    void init() {
        fixture = std::make_unique<RegisterFixture>();
        files = std::make_unique<QTemporaryDir>();
    }
    void cleanup() {
        fixture.reset();
        files.reset();
    }

    void reportsGiveBackTheRegistersTexts_data() {
        QTest::addColumn<Paper>("paper");
        QTest::addColumn<Way>("way");
        QTest::addColumn<int>("households");
        QTest::newRow("household report, exported") << Paper::HouseholdReport << Way::Exported << 80;
        QTest::newRow("household report, printed to a file") << Paper::HouseholdReport << Way::Printed << 80;
        // Five pages and more: two painters take pages in turns, each marking its own.
        QTest::newRow("household report, two painters") << Paper::HouseholdReport << Way::ExportedByPainters << 300;
        QTest::newRow("person report, exported") << Paper::PersonReport << Way::Exported << 80;
        QTest::newRow("person report, printed to a file") << Paper::PersonReport << Way::Printed << 80;
    }

    void reportsGiveBackTheRegistersTexts() {
        QFETCH(Paper, paper);
        QFETCH(Way, way);
        QFETCH(int, households);
        const PaperRegister made = generatedRegister(households);
        seed(*fixture, made);
        fixture->login();
        const bool ofHouseholds = paper == Paper::HouseholdReport;
        QVERIFY(triggerAction(ofHouseholds ? QStringLiteral("hbaobiao") : QStringLiteral("pbaobiao")));
        auto* report =
            screen<output::ReportWindow>(ofHouseholds ? QStringLiteral("DataReport1") : QStringLiteral("DataReport2"));
        QVERIFY(report != nullptr);
        const QString path = files->filePath(QStringLiteral("report.pdf"));
        switch (way) {
            case Way::Exported:
                fixture->answerSaveFile(path);
                QVERIFY(click(report, QStringLiteral("exportButton")));
                break;
            case Way::Printed:
                fixture->printToPdf(path);
                fixture->answerPrintDialog(true);
                QVERIFY(click(report, QStringLiteral("printButton")));
                break;
            case Way::ExportedByPainters:
                // Fails if a changed layout lets 300 households fit on four pages, where the row
                // would no longer test what it is named for.
                QVERIFY(report->renderer().pageCount() > 4);
                QCOMPARE(output::writeReportPdf(report->renderer(), path, {}, 2), output::PaintOutcome::Painted);
                break;
        }
        QVERIFY(fixture->messages().isEmpty());
        // Read from the same renderer that made the paper, because the captions are expected again
        // at each page break.
        const QList<int> perPage = rowsPerPage(report->renderer());
        checkPdf(path, ofHouseholds ? householdReportLines(made, perPage) : personReportLines(made, perPage));
    }

    void sheetsGiveBackTheRegistersTexts_data() {
        QTest::addColumn<bool>("person");
        QTest::addColumn<bool>("printed");  // through the printer, or saved as PDF without one
        QTest::addColumn<int>("which");     // the generated household or head shown
        // Indexes into the register of eight made by the test, so they must stay below 8.
        for (int which : {0, 3, 7}) {
            QTest::addRow("household %d, printed", which) << false << true << which;
            QTest::addRow("household %d, saved", which) << false << false << which;
            QTest::addRow("person %d, printed", which) << true << true << which;
            QTest::addRow("person %d, saved", which) << true << false << which;
        }
    }

    void sheetsGiveBackTheRegistersTexts() {
        QFETCH(bool, person);
        QFETCH(bool, printed);
        QFETCH(int, which);
        const PaperRegister made = generatedRegister(8);
        seed(*fixture, made);
        fixture->login();
        const store::HouseholdRecord& h = made.households[which];
        const store::PersonRecord& p = made.heads[which];
        fixture->setPrinterState(printed ? PrinterState::Ready : PrinterState::NoPrinter);
        const QString path = files->filePath(QStringLiteral("sheet.pdf"));
        // Both answers name the same path, so the check reads one file whichever way the printer
        // state sends the sheet.
        fixture->printToPdf(path);
        fixture->answerSaveFile(path);
        QVERIFY(triggerAction(QStringLiteral("card")));
        QWidget* verification = screen(QStringLiteral("frmprint"));
        // The screen takes the household number in two fields: H-1003 is typed as H and 1003.
        const QStringList number = h.number.split(QLatin1Char('-'));
        // A person is looked up by identity number, a household by the halves of its number. The
        // && chain clicks only once the typing has succeeded.
        QVERIFY(person ? type(verification, QStringLiteral("Text3"), p.idNumber) &&
                             click(verification, QStringLiteral("Command2"))
                       : type(verification, QStringLiteral("Text1"), number[0]) &&
                             type(verification, QStringLiteral("Text2"), number[1]) &&
                             click(verification, QStringLiteral("Command1")));
        QVERIFY(click(screen(person ? QStringLiteral("frmpt2") : QStringLiteral("frmpt")), QStringLiteral("Command1")));
        const QStringList householdLines = {"户口信息",
                                            QStringLiteral("户号： %1 登记日期： %2").arg(h.number, h.registrationDate),
                                            QStringLiteral("户别： %1 户主姓名： %2").arg(h.category, h.headName),
                                            QStringLiteral("家庭住址： %1").arg(h.address),
                                            "迁入信息",
                                            "迁入日期： 自何地迁入：",
                                            "迁出信息",
                                            "迁出日期： 迁出到何地：",
                                            "承办人： 盖章："};
        // Sex, people, origin, birthplace, birth date and marital status are literals because
        // generatedRegister() leaves them as person() sets them; a change to those defaults has to
        // be repeated here. The date is expected with a padded month and an unpadded day.
        const QStringList personLines = {"基本信息",
                                         QStringLiteral("所属户号： %1 姓名： %2").arg(h.number, p.name),
                                         QStringLiteral("与户主关系： 户主 身份证号： %1").arg(p.idNumber),
                                         "性别： 男 民族： 汉族",
                                         "籍贯： 河北 出生日期： 1980 年 05 月 5 日",
                                         QStringLiteral("出生地： 北京 文化程度： %1").arg(p.education),
                                         QStringLiteral("婚姻状况： 已婚 职业： %1").arg(p.occupation),
                                         QStringLiteral("工作单位： %1").arg(p.employer),
                                         "迁入信息",
                                         "迁入日期： 自何地迁入：",
                                         "迁出信息",
                                         "迁出日期： 迁出到何地：",
                                         "承办人： 盖章："};
        checkPdf(path, person ? personLines : householdLines);
    }
};

HUJI_TEST_MAIN(PaperTextTest)
#include "tst_papertext.moc"
