/*
 * Writes reports to PDF with one painter and with more, and checks that the number of painters
 * doesn't show in the file and that a stopped or failed writing leaves nothing behind. init gives
 * each data row a new register and a new temporary folder, so an empty folder at the end also
 * rules out a part-written file under another name. The tests build the report windows directly
 * and hand writeReportPdf a renderer, a path, a callback asked page by page whether to go on, and
 * a number of painters.
 */
#include <QDir>
#include <QFile>
#include <QProcess>

#include "output/install.h"
#include "output/pdfpages.h"
#include "output/reportpdf.h"
#include "output/reportwindow.h"
#include "store/errors.h"
#include "store/paths.h"
#include "support/fixture.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;
using output::PaintOutcome;

namespace {

// The fonts of a PDF file as poppler's pdffonts lists them: name, type and whether embedded, one
// line a font; a null list when pdffonts fails.
QStringList pdfFonts(const QString& path) {
    QProcess pdffonts;
    pdffonts.start(QStringLiteral("pdffonts"), {path});
    // A program that can't be started also ends here, since waiting for it returns false.
    if (!pdffonts.waitForFinished(60000) || pdffonts.exitCode() != 0) {
        return {};
    }
    QStringList fonts;
    // Past the two heading lines; the object number at the end differs from file to file.
    for (const QString& line : QString::fromUtf8(pdffonts.readAllStandardOutput()).split(QLatin1Char('\n')).mid(2)) {
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() >= 5) {
            // Drops the object and generation numbers: from "F CID TrueType Identity-H yes no yes
            // 12 0" with nine fields the first seven stay.
            fonts << fields.mid(0, fields.size() - 2).join(QLatin1Char(' '));
        }
    }
    // One font held in several objects of the file gives equal lines, which would make the
    // comparison depend on how the file was put together.
    fonts.removeDuplicates();
    return fonts;
}

std::unique_ptr<output::ReportWindow> reportOf(const QString& name) {
    if (name == QLatin1String("DataReport1")) {
        return std::make_unique<output::DataReport1>();
    }
    return std::make_unique<output::DataReport2>();
}

}  // namespace

class ReportPdfTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<RegisterFixture> fixture;
    std::unique_ptr<QTemporaryDir> files;

    // Rows for nine pages or more of either report, so that three painters each have pages in turn.
    void seedRows() {
        // Every household gets a line in the household report, but only the first 330 have a
        // person. With 29 lines on the first page and 30 on each later one, 330 persons take 12
        // pages: 29, ten times 30 and a last line.
        for (int n = 0; n < 460; ++n) {
            const QString number = QStringLiteral("H-%1").arg(n);
            QList<store::PersonRecord> persons;
            if (n < 330) {
                persons << person(QStringLiteral("ID%1").arg(n), QStringLiteral("人%1").arg(n), number,
                                  QStringLiteral("户主"));
            }
            fixture->seedHousehold(household(number, QStringLiteral("户主%1").arg(n)), persons);
        }
    }

  private Q_SLOTS:
    void initTestCase() { output::install(); }
    void init() {
        fixture = std::make_unique<RegisterFixture>();
        fixture->login();
        files = std::make_unique<QTemporaryDir>();
    }
    void cleanup() {
        fixture.reset();
        files.reset();
    }

    void paintersTogetherWriteTheFileOnePainterWrites_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("painters");
        for (const QString& name : {QStringLiteral("DataReport1"), QStringLiteral("DataReport2")}) {
            for (int painters : {2, 3, 0}) {
                QTest::newRow(qPrintable(QStringLiteral("%1, %2 painters").arg(name).arg(painters)))
                    << name << painters;
            }
        }
    }

    void paintersTogetherWriteTheFileOnePainterWrites() {
        QFETCH(QString, name);
        QFETCH(int, painters);
        seedRows();
        const std::unique_ptr<output::ReportWindow> report = reportOf(name);
        const int pages = report->renderer().pageCount();
        QVERIFY(pages > 2 * 4);
        const QString alone = files->filePath(QStringLiteral("alone.pdf"));
        const QString together = files->filePath(QStringLiteral("together.pdf"));
        // With no callback nothing asks for a stop; the file of one painter is the measure for the
        // others.
        QCOMPARE(output::writeReportPdf(report->renderer(), alone, {}, 1), PaintOutcome::Painted);
        QCOMPARE(output::writeReportPdf(report->renderer(), together, {}, painters), PaintOutcome::Painted);
        QCOMPARE(pdfPages(together), pages);
        const QStringList lines = pdfTextLines(together);
        QVERIFY(!lines.isEmpty());
        // Every page whole and in its place: the first page's title, the rows in the table's order,
        // the totals on the last page.
        QCOMPARE(lines, pdfTextLines(alone));
        const QStringList fonts = pdfFonts(together);
        QCOMPARE(fonts, pdfFonts(alone));
        // pdffonts failing on both files would give two equal empty lists, so the comparison above
        // needs this check.
        QVERIFY(!fonts.isEmpty());
        for (const QString& font : fonts) {
            // The three words are pdffonts' columns for embedded, subset and Unicode map: the
            // whole font is in the file and its text can be read back.
            QVERIFY2(font.startsWith(QStringLiteral("HujiSerifCJKSC")) &&
                         font.endsWith(QStringLiteral("CID TrueType Identity-H yes no yes")),
                     qPrintable(font));
        }
    }

    void stoppedOrFailedLeavesNoFile_data() {
        QTest::addColumn<int>("painters");
        QTest::addColumn<int>("stopAt");  // the page `reached` says no at; 0 never
        QTest::addColumn<QString>("file");
        QTest::addColumn<PaintOutcome>("outcome");
        for (int painters : {1, 3}) {
            QTest::addRow("stopped at the first page, %d painters", painters)
                << painters << 1 << "report.pdf" << PaintOutcome::Stopped;
            QTest::addRow("stopped in the middle, %d painters", painters)
                << painters << 7 << "report.pdf" << PaintOutcome::Stopped;
            // -1 stands for the last page, whose number is known only once the report has been
            // made.
            QTest::addRow("stopped at the last page, %d painters", painters)
                << painters << -1 << "report.pdf" << PaintOutcome::Stopped;
            QTest::addRow("no such folder, %d painters", painters)
                << painters << 0 << "no/such/folder/report.pdf" << PaintOutcome::Failed;
        }
    }

    void stoppedOrFailedLeavesNoFile() {
        QFETCH(int, painters);
        QFETCH(int, stopAt);
        QFETCH(QString, file);
        QFETCH(PaintOutcome, outcome);
        seedRows();
        const output::DataReport2 report;
        const int pages = report.renderer().pageCount();
        const int refusal = stopAt < 0 ? pages : stopAt;
        QList<int> asked;
        // Notes each page asked about and says no at the refusal, or at any page where the count
        // is wrong. The list has no lock, so the writer must not call this from two threads at
        // once.
        const output::PagesReached reached = [&](int page, int count) {
            asked << page;
            return count == pages && page != refusal;
        };
        const QString path = files->filePath(file);
        QCOMPARE(output::writeReportPdf(report.renderer(), path, reached, painters), outcome);
        QVERIFY(!QFile::exists(path));
        QVERIFY(QDir(files->path()).isEmpty());
        if (outcome == PaintOutcome::Stopped) {
            // Pages are asked about in turn from 1: a refusal at page 7 leaves seven entries, the
            // last of them 7, and none after it, with three painters as well.
            QCOMPARE(asked.size(), refusal);
            QCOMPARE(asked.last(), refusal);
        }
        // Usable at once: the same report is written whole right after.
        const QString again = files->filePath(QStringLiteral("again.pdf"));
        QCOMPARE(output::writeReportPdf(report.renderer(), again, {}, painters), PaintOutcome::Painted);
        QCOMPARE(pdfPages(again), pages);
    }

    void rowsUnreadableMidwayLeaveNoFile_data() {
        QTest::addColumn<int>("painters");
        QTest::newRow("one painter") << 1;
        QTest::newRow("three painters") << 3;
    }

    void rowsUnreadableMidwayLeaveNoFile() {
        QFETCH(int, painters);
        if (RegisterFixture::onServer()) {
            QSKIP("a damaged file fails its reads; a server has no such state");
        }
        seedRows();
        const output::DataReport2 report;
        const QString path = files->filePath(QStringLiteral("report.pdf"));
        const output::PagesReached damageAtPageFive = [&](int page, int) {
            if (page == 5) {
                // The file object closes at the end of this block, so the bytes are written out
                // before the writer goes on to read further rows.
                QFile damaged(store::registerPath());
                damaged.open(QIODevice::WriteOnly | QIODevice::Truncate);
                damaged.write(QByteArray(4096, 'x'));
            }
            // Never stops the writing, so the only way for it to end early is the failed read.
            return true;
        };
        // The failed read has to come out of the call as an exception, not as
        // PaintOutcome::Failed.
        QVERIFY_THROWS_EXCEPTION(store::StoreError,
                                 output::writeReportPdf(report.renderer(), path, damageAtPageFive, painters));
        QVERIFY(!QFile::exists(path));
        QVERIFY(QDir(files->path()).isEmpty());
    }
};

HUJI_TEST_MAIN(ReportPdfTest)
#include "tst_reportpdf.moc"
