/*
 * Drives the operator log's CSV export through the viewer's own menu action, button and file
 * dialog, then reads the file from disk. One test logs an entry that a spreadsheet could take for
 * a number and a formula, and checks the bytes written for it. The other repeats the export under
 * two umasks and compares the file's permissions. Each test gets a new fixture with the operator
 * logged in, and the dialog's answer must be set before the button is clicked.
 */
#include <sys/stat.h>

#include <QFile>

#include "admin/install.h"
#include "store/connection.h"
#include "store/oplog.h"
#include "support/filemodes.h"
#include "support/fixture.h"
#include "support/operator.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::test;

namespace {

// The empty third value leaves the related-object field blank, which the expected CSV row shows as
// two commas in a row.
void logChange(const QString& record, const QString& details) {
    store::Connection db = store::OpenDatabase();
    store::oplog::record(db, actor(), {store::oplog::kinds::kModifyHousehold, record, {}, details});
}

}  // namespace

class LogExportTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<RegisterFixture> fixture;

    // Exports the whole log from the viewer as the operator would; the viewer, or null.
    QWidget* exportLog(const QString& path) {
        if (!triggerAction(QStringLiteral("rizhi"))) {
            return nullptr;
        }
        // The answer has to be in place before the click, because the save dialog is asked for
        // while the click is handled.
        QWidget* viewer = screen(QStringLiteral("frmrizhi"));
        fixture->answerSaveFile(path);
        return click(viewer, QStringLiteral("Command2")) ? viewer : nullptr;
    }

    QString fileIn(const QString& name) const { return fixture->programDirectory() + QLatin1Char('/') + name; }

  private Q_SLOTS:
    void initTestCase() { admin::install(); }
    void init() {
        fixture = std::make_unique<RegisterFixture>();
        fixture->login();
    }
    void cleanup() { fixture.reset(); }

    // What was typed into the register reaches a spreadsheet as text, never as a formula.
    void formulaLookingEntriesStayTexts() {
        logChange(QStringLiteral("-1"), QStringLiteral("=HYPERLINK(\"http://x\",\"y\")"));
        const QString path = fileIn(QStringLiteral("日志.csv"));
        QVERIFY(exportLog(path) != nullptr);
        QCOMPARE(fixture->lastMessage().text, QStringLiteral("操作日志已导出到：%1").arg(path));
        // The export is itself in the log, with what it wrote and where.
        const QStringList logged = fixture->rows(store::RegisterTable::OperatorLog).last();
        QCOMPARE(logged[5], QStringLiteral("导出"));
        QVERIFY2(logged[8].startsWith(QStringLiteral("操作日志，共 ")) && logged[8].endsWith(path),
                 qPrintable(logged[8]));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Splitting at the line feed leaves the carriage return on each row, hence the \r in the
        // expected ending.
        const QList<QByteArray> lines = file.readAll().split('\n');
        QVERIFY2(lines.size() > 1, "the log export holds no row");
        // Both texts gain a leading apostrophe and quotation marks around them, and quotes inside
        // are doubled: "y" becomes ""y"". The entry just logged is expected directly after the
        // first line.
        QVERIFY2(lines[1].endsWith(",\"'-1\",,\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"\r"), lines[1].constData());
    }

    void exportFollowsTheUmask_data() {
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("mode");
        // A file asked for with 0666 loses the umask's bits: 0666 without 077 is 0600, and without
        // 022 it is 0644.
        QTest::newRow("077") << 077 << 0600;
        QTest::newRow("022") << 022 << 0644;
    }

    void exportFollowsTheUmask() {
        QFETCH(int, umask);
        QFETCH(int, mode);
        const QString path = fileIn(QStringLiteral("日志.csv"));
        {
            // The mask lives just for this block, so it covers the export and is gone before the
            // mode is compared.
            const UmaskFor mask(static_cast<mode_t>(umask));
            QVERIFY(exportLog(path) != nullptr);
        }
        QCOMPARE(fixture->lastMessage().title, QStringLiteral("提示"));
        QCOMPARE(modeOf(path), mode);
    }
};

HUJI_TEST_MAIN(LogExportTest)
#include "tst_logexport.moc"
