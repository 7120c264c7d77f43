/*
 * Prints four papers through a CUPS queue set up for the test and compares each spooled document
 * with the register's text. initTestCase sets up the queue once; init gives each data row a new
 * fixture, seeded and logged in. printPaper works the windows, and the scheduler's page log then
 * yields the job number by which the spooled document is found. The log goes on from row to row,
 * so a count taken before printing tells the new job from earlier ones. Qt Test runs the slots in
 * the order they are declared, which the last test relies on.
 */
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QThread>

#include "output/install.h"
#include "output/reportwindow.h"
#include "paperregister.h"
#include "pdfpages.h"
#include "shell/seams.h"
#include "support/fixture.h"
#include "support/operator.h"
#include "support/printqueue.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;

namespace {

// What the program itself finds, past the recorder that the fixture puts in its place.
PrinterState programsPrinterState() {
    // The whole set is copied first and assigned back last, so that the fixture's recorders answer
    // again once this one reading is done.
    const Seams recorded = seams();
    resetSeams();
    const PrinterState state = seams().printerState();
    seams() = recorded;
    return state;
}

}  // namespace

// Each paper printed through a real CUPS queue: the job reaches it with its pages, and the
// document spooled there says what the register says.
class PrintQueueTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<PrintQueue> queue;
    std::unique_ptr<RegisterFixture> fixture;

    // The pages that the scheduler logged for the job after the `known` jobs already there; 0 when
    // none came within half a minute.
    int waitForLoggedJob(int known, int& job) {
        // In a line such as "q u 7 [d] total 1" the first group takes the job number 7 and the
        // second the page count 1. Without the multiline option ^ would match at the start of the
        // log alone.
        static const QRegularExpression line(QStringLiteral("^\\S+ \\S+ (\\d+) \\[[^]]*\\] total (\\d+)"),
                                             QRegularExpression::MultilineOption);
        for (int attempt = 0; attempt < 300; ++attempt) {
            QList<QRegularExpressionMatch> jobs;
            for (const QRegularExpressionMatch& match : line.globalMatch(queue->pageLog())) {
                jobs << match;
            }
            if (jobs.size() > known) {
                job = jobs.last().captured(1).toInt();
                return jobs.last().captured(2).toInt();
            }
            QThread::msleep(100);
        }
        return 0;
    }

    // Counts line ends, while waitForLoggedJob counts matching lines; the two compare only as long
    // as each line of the log is such a total.
    int loggedJobs() const { return static_cast<int>(queue->pageLog().count(QLatin1Char('\n'))); }

    bool printPaper(const QString& paper) {
        if (paper.startsWith(QLatin1String("DataReport"))) {
            if (!triggerAction(paper == QLatin1String("DataReport1") ? QStringLiteral("hbaobiao")
                                                                     : QStringLiteral("pbaobiao"))) {
                return false;
            }
            // The dialog's answer has to be waiting before the click that opens the dialog.
            fixture->answerPrintDialog(true);
            return click(screen(paper), QStringLiteral("printButton"));
        }
        if (!triggerAction(QStringLiteral("card"))) {
            return false;
        }
        QWidget* verification = screen(QStringLiteral("frmprint"));
        // Any name but frmpren takes the household path, so frmphu ends at the window frmpt.
        const bool person = paper == QLatin1String("frmpren");
        const bool asked = person ? type(verification, QStringLiteral("Text3"), kPaperIdNumber) &&
                                        click(verification, QStringLiteral("Command2"))
                                  : type(verification, QStringLiteral("Text1"), kPaperPrefix) &&
                                        type(verification, QStringLiteral("Text2"), kPaperSerial) &&
                                        click(verification, QStringLiteral("Command1"));
        fixture->answerPrintDialog(true);
        return asked &&
               click(screen(person ? QStringLiteral("frmpt2") : QStringLiteral("frmpt")), QStringLiteral("Command1"));
    }

  private Q_SLOTS:
    void initTestCase() {
        const QString unavailable = PrintQueue::unavailableBecause();
        if (!unavailable.isEmpty()) {
            QSKIP(qPrintable(unavailable));
        }
        output::install();
        queue = std::make_unique<PrintQueue>();
        QString error;
        QVERIFY2(queue->start(error), qPrintable(error));
        QVERIFY2(queue->addDefaultQueue(error), qPrintable(error));
        QCOMPARE(QPrinterInfo::defaultPrinterName(), PrintQueue::kQueue);
    }
    // Runs after a skipped initTestCase too; resetting a pointer that was never filled does
    // nothing.
    void cleanupTestCase() { queue.reset(); }
    void init() {
        fixture = std::make_unique<RegisterFixture>();
        seedPaperRegister(*fixture);
        fixture->login();
    }
    void cleanup() { fixture.reset(); }

    void eachPaperReachesTheQueueWithItsPagesAndText_data() {
        QTest::addColumn<QString>("paper");
        QTest::addColumn<QStringList>("lines");
        // Left empty here: the text depends on how much of the long address fits, which is known
        // only once the report is open.
        QTest::newRow("household report") << "DataReport1" << QStringList();
        QTest::newRow("person report") << "DataReport2" << personReportLines();
        QTest::newRow("household sheet") << "frmphu" << householdSheetLines();
        QTest::newRow("person sheet") << "frmpren" << personSheetLines();
    }

    void eachPaperReachesTheQueueWithItsPagesAndText() {
        QFETCH(QString, paper);
        QFETCH(QStringList, lines);
        QCOMPARE(programsPrinterState(), PrinterState::Ready);
        // Has to be read before printing, or the new job would be counted as an old one and the
        // wait would run out.
        const int known = loggedJobs();
        QVERIFY(printPaper(paper));
        QVERIFY(fixture->messages().isEmpty());
        int job = 0;
        // A wait that ran out gives 0 and fails here, before a job number that is still 0 is used.
        QCOMPARE(waitForLoggedJob(known, job), 1);
        queue->removePrintedOutput(job);
        const QString spooled = queue->spooledDocument(job);
        QCOMPARE(pdfPages(spooled), 1);
        if (paper == QLatin1String("DataReport1")) {
            // The long address, as far as it fits, is on the report's last line of households.
            QString shownAddress;
            for (const output::PlacedText& text : screen<output::ReportWindow>(paper)->renderer().pageContents(0)) {
                shownAddress = text.control == QLatin1String("Text4") ? text.text : shownAddress;
            }
            lines = householdReportLines(shownAddress);
        }
        QCOMPARE(pdfTextLines(spooled), lines);
    }

    // Last: it takes the queue away and stops the scheduler.
    void printerStateFollowsTheScheduler() {
        QString error;
        QVERIFY2(queue->removeQueue(error), qPrintable(error));
        // The scheduler still runs here, so the missing queue alone gives NoPrinter; stopping it
        // first would leave no way to see this state.
        QCOMPARE(programsPrinterState(), PrinterState::NoPrinter);
        queue->stop();
        QCOMPARE(programsPrinterState(), PrinterState::ServiceStopped);
    }
};

HUJI_TEST_MAIN(PrintQueueTest)
#include "tst_printqueue.moc"
