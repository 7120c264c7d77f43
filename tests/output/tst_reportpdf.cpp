/*
 * Checks how a report is written to a PDF file by one painter or by several together. The tests
 * seed enough rows for many pages, call writeReportPdf with a page callback and a painter count,
 * and compare the outcome, the folder's contents and the PDF as read by qpdf and poppler. Painting
 * is also stopped by the callback, cut short by a file size limit and broken by damaging the
 * register midway; in those cases no file may remain. Rows are seeded before a limit or damage
 * begins, because both affect the register as well.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <csignal>

#include "output/install.h"
#include "output/pdfpages.h"
#include "output/reportpdf.h"
#include "output/reportwindow.h"
#include "store/errors.h"
#include "store/paths.h"
#include "support/fixture.h"
#include "support/operator.h"
#include "support/testmain.h"

#include <sys/resource.h>

using namespace huji;
using namespace huji::test;
using output::PaintOutcome;

namespace {

// The fonts of a PDF file as poppler's pdffonts lists them: name, type and whether embedded, one
// line a font; a null list when pdffonts fails.
QStringList pdfFonts(const QString& path) {
    QProcess pdffonts;
    pdffonts.start(QStringLiteral("pdffonts"), {path});
    if (!pdffonts.waitForFinished(60000) || pdffonts.exitCode() != 0) {
        return {};
    }
    QStringList fonts;
    // Past the two heading lines; the object number at the end differs from file to file.
    for (const QString& line : QString::fromUtf8(pdffonts.readAllStandardOutput()).split(QLatin1Char('\n')).mid(2)) {
        // The last two fields are the object's number and generation. A line ending "CID TrueType
        // Identity-H yes no yes 12 0" is kept up to the third yes or no, so that fonts from two
        // files can be compared.
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() >= 5) {
            fonts << fields.mid(0, fields.size() - 2).join(QLatin1Char(' '));
        }
    }
    // A font that the file holds as several objects is listed once, so the number of objects does
    // not affect the comparison.
    fonts.removeDuplicates();
    return fonts;
}

// What qpdf finds wrong with a PDF file; empty when it finds nothing.
QString qpdfCheck(const QString& path) {
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    // This is also where a qpdf that could not be started ends up, so a missing program shows as a
    // failure and not as a flawless file.
    if (!qpdf.waitForFinished(60000)) {
        return QStringLiteral("qpdf did not finish");
    }
    // qpdf exits nonzero for warnings as well as errors, so a file it merely warns about fails
    // too. Both output streams are joined because its findings may be on either.
    return qpdf.exitCode() == 0 ? QString()
                                : QString::fromUtf8(qpdf.readAllStandardOutput() + qpdf.readAllStandardError());
}

// While it lives no file of the process grows past a few KiB, as on a disk that is full: a write past
// that fails, where it would end the process.
class FullDisk {
  public:
    // The signal is ignored before the limit is lowered; the other way round, a write in between
    // could end the process. Only the soft limit changes, so the destructor can raise it again
    // without special rights.
    FullDisk() {
        getrlimit(RLIMIT_FSIZE, &before_);
        ignored_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit full{kRoom, before_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &full);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    // Undone in reverse: the limit is lifted first, while the signal is still ignored.
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, ignored_);
    }

  private:
    // Less than a page and its fonts take.
    static constexpr rlim_t kRoom = 4096;
    // The limit and the signal handler found at construction, put back by the destructor. This is
    // why the class cannot be copied: a second object would restore them twice.
    rlimit before_{};
    void (*ignored_)(int) = nullptr;
};

// Any name other than DataReport1 gives the persons' report, so a mistyped name in a data row
// would not be noticed here.
std::unique_ptr<output::ReportWindow> reportOf(const QString& name) {
    if (name == QLatin1String("DataReport1")) {
        return std::make_unique<output::DataReport1>();
    }
    return std::make_unique<output::DataReport2>();
}

}  // namespace

// Each test works in a temporary folder of its own, so whatever lies there afterwards was written
// by that test.
class ReportPdfTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<RegisterFixture> fixture;
    std::unique_ptr<QTemporaryDir> files;

    // Rows for nine pages or more of either report, so that three painters each have pages in turn;
    // with fewer households, a page or two.
    void seedRows(int households = 460) {
        // Persons stop at number 329 while households run to 459, so by default one report has 330
        // rows and the other 460. Those last rows are the names 人329 and 户主459 that the tests look
        // for.
        for (int n = 0; n < households; ++n) {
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
        QTest::addColumn<QString>("shownName");  // a name on one of its rows
        for (const auto& [name, shownName] : {std::pair{QStringLiteral("DataReport1"), QStringLiteral("户主459")},
                                              std::pair{QStringLiteral("DataReport2"), QStringLiteral("人329")}}) {
            // Two reports by three painter counts make six data rows.
            for (int painters : {2, 3, 0}) {
                QTest::newRow(qPrintable(QStringLiteral("%1, %2 painters").arg(name).arg(painters)))
                    << name << painters << shownName;
            }
        }
    }

    void paintersTogetherWriteTheFileOnePainterWrites() {
        QFETCH(QString, name);
        QFETCH(int, painters);
        QFETCH(QString, shownName);
        seedRows();
        const std::unique_ptr<output::ReportWindow> report = reportOf(name);
        const int pages = report->renderer().pageCount();
        // More than eight pages, so that even three painters get several each; a short report
        // could pass without their work having to be joined.
        QVERIFY(pages > 2 * 4);
        const QString alone = files->filePath(QStringLiteral("alone.pdf"));
        const QString together = files->filePath(QStringLiteral("together.pdf"));
        // One painter's file is the model for the other. The empty callback means that nobody is
        // asked whether to go on.
        QCOMPARE(output::writeReportPdf(report->renderer(), alone, {}, 1), PaintOutcome::Painted);
        QCOMPARE(output::writeReportPdf(report->renderer(), together, {}, painters), PaintOutcome::Painted);
        QCOMPARE(qpdfCheck(together), QString());
        QCOMPARE(pdfPages(together), pages);
        // The painters' own files are gone with them.
        QCOMPARE(QDir(files->path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("alone.pdf"), QStringLiteral("together.pdf")}));
        const QStringList lines = pdfTextLines(together);
        // Its characters that share their glyphs with others are read as themselves.
        QVERIFY2(lines.join(QLatin1Char('\n')).contains(shownName), qPrintable(lines.join(QLatin1Char('\n'))));
        // Every page whole and in its place: the first page's title, the rows in the table's order,
        // the totals on the last page.
        QCOMPARE(lines, pdfTextLines(alone));
        const QStringList fonts = pdfFonts(together);
        QCOMPARE(fonts, pdfFonts(alone));
        // Two failed runs of pdffonts would give equal empty lists, and the loop below would then
        // check nothing.
        QVERIFY(!fonts.isEmpty());
        // The endings say that the font is embedded, is not a subset and carries a map back to
        // Unicode, which is what lets text be read out of the file.
        for (const QString& font : fonts) {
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
        // Four cases for one painter and the same four for three, eight in all. A stop at -1
        // stands for the last page, whose number is known only once the report has been laid out.
        for (int painters : {1, 3}) {
            QTest::addRow("stopped at the first page, %d painters", painters)
                << painters << 1 << "report.pdf" << PaintOutcome::Stopped;
            QTest::addRow("stopped in the middle, %d painters", painters)
                << painters << 7 << "report.pdf" << PaintOutcome::Stopped;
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
        // Pages are counted from 1 here, so a refusal of 0 matches no page and the callback keeps
        // saying yes.
        const int refusal = stopAt < 0 ? pages : stopAt;
        QList<int> asked;
        // Says no as well when the page count passed in is wrong, so a false count shows up as a
        // stop at the wrong page.
        const output::PagesReached reached = [&](int page, int count) {
            asked << page;
            return count == pages && page != refusal;
        };
        const QString path = files->filePath(file);
        QCOMPARE(output::writeReportPdf(report.renderer(), path, reached, painters), outcome);
        QVERIFY(!QFile::exists(path));
        // The whole folder is looked at, so a part file left under another name fails the test
        // too.
        QVERIFY(QDir(files->path()).isEmpty());
        if (outcome == PaintOutcome::Stopped) {
            // Stopping at page 7 must take exactly seven calls, the last of them for page 7. With
            // three painters as with one, no page is reported twice or after the refusal.
            QCOMPARE(asked.size(), refusal);
            QCOMPARE(asked.last(), refusal);
        }
        // Usable at once: the same report is written whole right after.
        const QString again = files->filePath(QStringLiteral("again.pdf"));
        QCOMPARE(output::writeReportPdf(report.renderer(), again, {}, painters), PaintOutcome::Painted);
        QCOMPARE(pdfPages(again), pages);
    }

    void aFullDiskLeavesNoFile_data() {
        QTest::addColumn<int>("painters");
        QTest::newRow("one painter") << 1;
        QTest::newRow("three painters") << 3;
    }

    void aFullDiskLeavesNoFile() {
        QFETCH(int, painters);
        seedRows();
        const output::DataReport2 report;
        const QString path = files->filePath(QStringLiteral("report.pdf"));
        {
            // The limit holds for every file the process writes, so it covers just the writing of
            // the PDF and is gone before the checks.
            const FullDisk full;
            QCOMPARE(output::writeReportPdf(report.renderer(), path, {}, painters), PaintOutcome::Failed);
        }
        QVERIFY(!QFile::exists(path));
        QVERIFY(QDir(files->path()).isEmpty());
    }

    void aFullDiskIsToldToTheOperator() {
        // Forty households give forty persons, a page or two, which is still more than the 4096
        // bytes allowed.
        seedRows(40);
        output::DataReport2 report;
        report.show();
        const QString path = files->filePath(QStringLiteral("report.pdf"));
        // The answer to the save dialog has to be ready before the click, which runs the whole
        // export before it returns.
        fixture->answerSaveFile(path);
        {
            const FullDisk full;
            QVERIFY(click(&report, QStringLiteral("exportButton")));
        }
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("警告"));
        QCOMPARE(fixture->lastMessage().text, QStringLiteral("无法写入文件：%1").arg(path));
        QVERIFY(QDir(files->path()).isEmpty());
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
        // Replaces the register with 4096 bytes of 'x' once page 5 is reached. It goes on saying
        // yes, so the writing ends through the failed read and not as a stop. The file object
        // closes at the end of the block, which puts the bytes on disk before painting continues.
        const output::PagesReached damageAtPageFive = [&](int page, int) {
            if (page == 5) {
                QFile damaged(store::registerPath());
                damaged.open(QIODevice::WriteOnly | QIODevice::Truncate);
                damaged.write(QByteArray(4096, 'x'));
            }
            return true;
        };
        // The error has to reach the caller of writeReportPdf whatever the number of painters, and
        // the folder must be empty afterwards.
        QVERIFY_THROWS_EXCEPTION(store::StoreError,
                                 output::writeReportPdf(report.renderer(), path, damageAtPageFive, painters));
        QVERIFY(!QFile::exists(path));
        QVERIFY(QDir(files->path()).isEmpty());
    }
};

HUJI_TEST_MAIN(ReportPdfTest)
#include "tst_reportpdf.moc"
