/*
 * Prints one certificate through a CUPS scheduler that the test starts, then reads back the
 * document from its spool. The queue is started once for the whole run and made the default
 * printer, while each test gets its own register, clock and office name. The test drives the
 * screen, waits for the scheduler's page log to name the job, and uses that job number to find the
 * spooled PDF.
 */
#include <QFile>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QThread>

#include "certificates/install.h"
#include "output/pdfpages.h"
#include "store/paths.h"
#include "support/fixture.h"
#include "support/operator.h"
#include "support/printqueue.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;

// A certificate printed through a real CUPS queue: the job reaches it as one page that says what
// the register says.
class CertificateQueueTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<PrintQueue> queue;
    std::unique_ptr<RegisterFixture> fixture;

    // The pages the scheduler logged for the first job; 0 when none came within half a minute.
    int waitForLoggedJob(int& job) {
        // For a line such as office clerk 7 [01/Jan/2027:09:30:00 +0800] total 1 the first group
        // gives job 7 and the second 1 page. MultilineOption lets ^ match at the start of each
        // line of the log, not just at its beginning.
        static const QRegularExpression line(QStringLiteral("^\\S+ \\S+ (\\d+) \\[[^]]*\\] total (\\d+)"),
                                             QRegularExpression::MultilineOption);
        for (int attempt = 0; attempt < 300; ++attempt) {
            const QRegularExpressionMatch match = line.match(queue->pageLog());
            if (match.hasMatch()) {
                job = match.captured(1).toInt();
                return match.captured(2).toInt();
            }
            QThread::msleep(100);
        }
        return 0;
    }

  private Q_SLOTS:
    void initTestCase() {
        const QString unavailable = PrintQueue::unavailableBecause();
        if (!unavailable.isEmpty()) {
            QSKIP(qPrintable(unavailable));
        }
        certificates::install();
        queue = std::make_unique<PrintQueue>();
        QString error;
        QVERIFY2(queue->start(error), qPrintable(error));
        QVERIFY2(queue->addDefaultQueue(error), qPrintable(error));
        // Qt has to see the new queue as the default as well, or the page could go to another
        // printer of the machine.
        QCOMPARE(QPrinterInfo::defaultPrinterName(), PrintQueue::kQueue);
    }
    void cleanupTestCase() { queue.reset(); }
    void init() {
        fixture = std::make_unique<RegisterFixture>();
        fixture->setNow(QDateTime(QDate(2027, 1, 1), QTime(9, 30, 0)));
        store::HouseholdRecord home = household(QStringLiteral("ABC-82621"), QStringLiteral("户口人"));
        home.address = QStringLiteral("人民路日非巷1号");
        fixture->seedHousehold(home,
                               {person(QStringLiteral("11010119820315262X"), QStringLiteral("户口人"), home.number)});
        QFile settings(store::settingsPath());
        QVERIFY(settings.open(QIODevice::Append));
        // The leading newline starts a new line even if the file's last one is unfinished. Closing
        // writes out QFile's buffer before the certificate needs the name.
        settings.write("\n[Office]\nname=东城区派出所\n");
        settings.close();
        fixture->login();
    }
    void cleanup() { fixture.reset(); }

    void certificateReachesTheQueueWithItsText() {
        QVERIFY(triggerAction(QStringLiteral("zhengming")));
        QWidget* making = screen(QStringLiteral("frmzhengming"));
        QVERIFY(choose(making, QStringLiteral("kindBox"), QStringLiteral("户籍证明（家庭）")));
        QVERIFY(type(making, QStringLiteral("subjectEdit"), QStringLiteral("ABC-82621")));
        QVERIFY(click(making, QStringLiteral("previewButton")));
        // The answer is laid ready first, because the dialog comes up during the click.
        fixture->answerPrintDialog(true);
        QVERIFY(click(making, QStringLiteral("printButton")));
        QVERIFY(fixture->messages().isEmpty());
        int job = 0;
        // A timeout gives 0 pages and fails here, so job is not used unless waitForLoggedJob has
        // set it.
        QCOMPARE(waitForLoggedJob(job), 1);
        queue->removePrintedOutput(job);
        const QString spooled = queue->spooledDocument(job);
        QCOMPARE(pdfPages(spooled), 1);
        const QStringList lines = pdfTextLines(spooled);
        QCOMPARE(lines.mid(0, 2), QStringList({"东城区派出所", "户籍证明"}));
        QVERIFY2(lines.contains(QStringLiteral("户号：ABC-82621")), qPrintable(lines.join(QLatin1Char('\n'))));
        QVERIFY(lines.contains(QStringLiteral("户主姓名：户口人")));
        QCOMPARE(lines.mid(lines.indexOf(QStringLiteral("承办人： 盖章："))),
                 QStringList({"承办人： 盖章：", "开具日期：2027年1月1日", "凭编号和校验码可在本处核验此证明"}));
    }
};

HUJI_TEST_MAIN(CertificateQueueTest)
#include "tst_certificatequeue.moc"
