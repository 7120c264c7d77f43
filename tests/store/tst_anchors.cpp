// The chain heads the program writes to the system's journal: after every copy of the register, a
// restore and each clearing, one line naming the register and the head its log has then.
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <functional>

#include "store/backend.h"
#include "store/backups.h"
#include "store/connection.h"
#include "store/loganchors.h"
#include "store/operations.h"
#include "store/oplog.h"
#include "store/passwords.h"
#include "store/paths.h"
#include "store/schema.h"
#include "store/sqlitebackend.h"
#include "store/theregister.h"
#include "support/fixture.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::store;
namespace kinds = huji::store::oplog::kinds;

namespace {

using Work = std::function<void()>;

const QDateTime kAt(QDate(2026, 12, 22), QTime(9, 5, 7));

// The line as an auditor's script reads it back: fixed words, the register, the head, why.
QString expectedLine(const QStringList& lastRow, const QString& reason) {
    const QString name =
        test::RegisterFixture::onServer() ? registerDescription() : QFileInfo(registerPath()).canonicalFilePath();
    return QStringLiteral("操作日志链头 register=%1 序号=%2 哈希=%3 缘由=%4").arg(name, lastRow[0], lastRow[9], reason);
}

}  // namespace

Q_DECLARE_METATYPE(Work)

class LogAnchorsTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<test::RegisterFixture> fixture;
    QStringList journal;
    QMutex journalLock;
    loganchors::Sink syslog;

  private Q_SLOTS:
    void init() {
        fixture = std::make_unique<test::RegisterFixture>();
        journal.clear();
        syslog = loganchors::replaceSink([this](const QString& line) {
            const QMutexLocker locked(&journalLock);
            journal << line;
        });
    }
    void cleanup() {
        loganchors::replaceSink(syslog);
        fixture.reset();
    }

    // Each line names the head the log has once the work is done: the copy's own, the restored
    // register's, the clearing's row.
    void eachCopyRestoreAndClearingAnchorsTheHead_data() {
        QTest::addColumn<Work>("work");
        QTest::addColumn<QStringList>("reasons");
        const QString hash = hashPassword(QStringLiteral("新口令"));
        QTest::newRow("daily copy") << Work([] { backups::writeCopy(backups::Kind::Daily, kAt); })
                                    << QStringList{loganchors::reasons::kDailyCopy};
        QTest::newRow("copy before a clearing") << Work([] { backups::writeCopy(backups::Kind::BeforeClearing, kAt); })
                                                << QStringList{loganchors::reasons::kBeforeClearing};
        QTest::newRow("backup to a file of the clerk's")
            << Work([] { backups::snapshotCopy(registerPath(), programDirectory() + QStringLiteral("/备份.mdb")); })
            << QStringList{loganchors::reasons::kBackup};
        QTest::newRow("clear register") << Work([] {
            Connection db = OpenDatabase();
            operations::clearRegister(db, test::actor());
        }) << QStringList{kinds::kClearRegister};
        QTest::newRow("clear users") << Work([hash] {
            Connection db = OpenDatabase();
            operations::clearUsers(db, test::actor(), hash);
        }) << QStringList{kinds::kClearUsers};
        QTest::newRow("clear all") << Work([hash] {
            Connection db = OpenDatabase();
            operations::clearAll(db, test::actor(), hash);
        }) << QStringList{kinds::kClearAll};
        if (!test::RegisterFixture::onServer()) {
            // The register saved first, then the restored one, whose log is the current one kept.
            QTest::newRow("restore") << Work([] {
                const QString copy = backups::writeCopy(backups::Kind::Daily, kAt.addDays(-1));
                backups::restore(copy, kAt);
            })
                                     << QStringList{loganchors::reasons::kDailyCopy,
                                                    loganchors::reasons::kBeforeRestore, loganchors::reasons::kRestore};
        }
    }

    void eachCopyRestoreAndClearingAnchorsTheHead() {
        QFETCH(Work, work);
        QFETCH(QStringList, reasons);
        {
            Connection db = OpenDatabase();
            oplog::record(db, test::actor(), {kinds::kLogin, QStringLiteral("admin"), {}, {}});
            operations::addUser(db, test::actor(), QStringLiteral("wang"), QStringLiteral("口令"));
        }
        work();
        const QStringList head = fixture->rows(RegisterTable::OperatorLog).last();
        QStringList expected;
        for (const QString& reason : reasons) {
            expected << expectedLine(head, reason);
        }
        QCOMPARE(journal, expected);
    }

    // A log with no rows has no head to anchor.
    void anEmptyLogAnchorsNothing() {
        backups::writeCopy(backups::Kind::Daily, kAt);
        QCOMPARE(journal, QStringList());
    }

    // The work an anchor follows is done: a head that cannot be read then is told to the journal in
    // the anchor's place, and the work is not reported as failed.
    void aHeadThatCannotBeReadIsToldInItsPlace() {
        QTemporaryDir folder;
        const QString missing = folder.filePath(QStringLiteral("不在.mdb"));
        loganchors::anchorRegister(sqliteBackend(), missing, loganchors::reasons::kRestore);
        QCOMPARE(journal.size(), 1);
        QVERIFY2(journal.first().startsWith(
                     QStringLiteral("操作日志链头未能读出 register=%1 缘由=恢复数据库 原因=").arg(missing)),
                 qPrintable(journal.first()));
    }
};

HUJI_TEST_MAIN(LogAnchorsTest)
#include "tst_anchors.moc"
