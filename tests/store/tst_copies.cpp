// The program's own copies of the register (daily, before a clearing, before a restore) while
// clerks write, and a copy that cannot be finished.
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlQuery>
#include <atomic>
#include <csignal>
#include <mutex>
#include <thread>
#include <vector>

#include "store/backups.h"
#include "store/connection.h"
#include "store/errors.h"
#include "store/households.h"
#include "store/operations.h"
#include "store/oplog.h"
#include "store/paths.h"
#include "store/persons.h"
#include "store/sqlitebackend.h"
#include "store/transaction.h"
#include "support/fixture.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::store;

namespace {

const QDateTime kMorning(QDate(2026, 12, 22), QTime(8, 0));

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Households of a head each, with addresses long enough that a few thousand fill megabytes.
void fillRegister(int count) {
    Connection db = OpenDatabase();
    Transaction transaction(db);
    const QString street = QStringLiteral("北京市东城区和平里街道").repeated(12);
    for (int n = 0; n < count; ++n) {
        const QString number = QStringLiteral("F-%1").arg(n);
        HouseholdRecord h = test::household(number, number);
        h.address = street + QString::number(n);
        households::insert(db, h);
        PersonRecord head = test::person(QStringLiteral("FID%1").arg(n), number, number);
        head.employer = street;
        persons::insert(db, head);
    }
    transaction.commit();
}

int countOf(Connection& db, const QString& statement) {
    QSqlQuery count = db.run(statement);
    return count.next() ? count.value(0).toInt() : -1;
}

// A disk that fills up after `bytes`: the process may write no file beyond that size while it lives.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &before_);
        // Told by a failed write, not by the signal that would end the test.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limited{bytes, before_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, SIG_DFL);
    }

  private:
    rlimit before_{};
};

}  // namespace

class RegisterCopiesTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<test::RegisterFixture> fixture;

  private Q_SLOTS:
    void init() { fixture = std::make_unique<test::RegisterFixture>(); }
    void cleanup() { fixture.reset(); }

    // Three clerks register households, add a member and move the member out, each operation one
    // transaction, while the automatic copies are written. Every copy is a sound register holding
    // whole operations only, at least as new as the moment it began.
    void copiesWhileClerksWriteAreWholeRegisters_data() {
        QTest::addColumn<int>("households");
        QTest::newRow("a small register") << 10;
        // Megabytes: the copy takes many steps, between which the clerks' commits come.
        QTest::newRow("a register of many pages") << 6000;
    }

    void copiesWhileClerksWriteAreWholeRegisters() {
        QFETCH(int, households);
        fillRegister(households);
        std::atomic<bool> stop = false;
        std::atomic<int> registered = 0;
        std::vector<std::thread> clerks;
        QStringList failures;
        std::mutex failuresGuard;
        for (int w = 0; w < 3; ++w) {
            clerks.emplace_back([&, w] {
                try {
                    Connection db = OpenDatabase();
                    for (int n = 0; !stop; ++n) {
                        const QString number = QStringLiteral("W%1-%2").arg(w).arg(n);
                        const QString member = QStringLiteral("M") + number;
                        operations::createHousehold(db, test::actor(), test::household(number, number),
                                                    test::person(QStringLiteral("H") + number, number, number));
                        ++registered;
                        operations::addPerson(db, test::actor(),
                                              test::person(member, member, number, QStringLiteral("子")), false, false);
                        operations::movePersonOut(
                            db, test::actor(),
                            {QStringLiteral("2026-12-22"), QStringLiteral("北京"), member, member, number});
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    }
                } catch (const StoreError& error) {
                    const std::lock_guard lock(failuresGuard);
                    failures << error.message();
                }
            });
        }
        const auto stopClerks = [&] {
            stop = true;
            for (std::thread& clerk : clerks) {
                clerk.join();
            }
            clerks.clear();
        };
        auto stopOnFailure = qScopeGuard(stopClerks);
        for (int copy = 0; copy < 6; ++copy) {
            const int registeredBefore = registered;
            const QString path = backups::writeCopy(backups::Kind::Daily, kMorning);
            Connection db(sqliteBackend(), path, true);
            QSqlQuery check = db.run(QStringLiteral("PRAGMA integrity_check"));
            QVERIFY(check.next());
            QCOMPARE(check.value(0).toString(), QStringLiteral("ok"));
            QCOMPARE(countOf(db, QStringLiteral("SELECT count(*) FROM 户口表 WHERE 户号 NOT IN "
                                                "(SELECT 户号 FROM 人口表 WHERE 与户主关系 = '户主')")),
                     0);
            QCOMPARE(countOf(db, QStringLiteral("SELECT count(*) FROM 人口表 WHERE 是否已迁出 = '是' AND 身份证号 "
                                                "NOT IN (SELECT 身份证号 FROM 人迁出表)")),
                     0);
            QCOMPARE(countOf(db, QStringLiteral("SELECT count(*) FROM 户口表 WHERE 户号 LIKE 'F-%'")), households);
            QVERIFY(countOf(db, QStringLiteral("SELECT count(*) FROM 户口表 WHERE 户号 LIKE 'W%'")) >=
                    registeredBefore);
            // Each operation's log row is in the copy exactly when the operation is.
            QCOMPARE(oplog::verify(db).outcome, oplog::Verdict::Outcome::Intact);
            QCOMPARE(countOf(db, QStringLiteral("SELECT count(*) FROM 操作日志 WHERE 操作 = '创建新户'")),
                     countOf(db, QStringLiteral("SELECT count(*) FROM 户口表 WHERE 户号 LIKE 'W%'")));
        }
        stopOnFailure.dismiss();
        stopClerks();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
        QVERIFY(registered > 0);
    }

    // The disk fills before the copy is whole: the clerk is told, no part of the copy stays beside
    // the older ones, and the register is as it was.
    void aCopyCutShortLeavesNoHalfFile_data() {
        QTest::addColumn<double>("share");
        QTest::newRow("nothing can be written") << 0.0;
        QTest::newRow("half of it is written") << 0.5;
    }

    void aCopyCutShortLeavesNoHalfFile() {
        QFETCH(double, share);
        fillRegister(600);
        const QString yesterday = backups::writeCopy(backups::Kind::Daily, kMorning.addDays(-1));
        const QByteArray yesterdaysBytes = bytesOf(yesterday);
        const QStringList before = QDir(backups::backupDirectory()).entryList(QDir::Files | QDir::Hidden);
        const QByteArray registerBefore = fixture->registerBytes();
        QString failure;
        {
            const FileSizeLimit full(static_cast<rlim_t>(share * static_cast<double>(yesterdaysBytes.size())));
            try {
                backups::writeCopy(backups::Kind::Daily, kMorning);
            } catch (const StoreError& error) {
                failure = error.message();
            }
        }
        QVERIFY2(failure.startsWith(QStringLiteral("备份数据库失败：")), qPrintable(failure));
        QCOMPARE(QDir(backups::backupDirectory()).entryList(QDir::Files | QDir::Hidden), before);
        QCOMPARE(bytesOf(yesterday), yesterdaysBytes);
        QCOMPARE(fixture->registerBytes(), registerBefore);
        // With room again, the day's copy is written.
        const QString today = backups::writeCopy(backups::Kind::Daily, kMorning);
        QCOMPARE(QFileInfo(today).fileName(), backups::copyName(backups::Kind::Daily, kMorning));
        QCOMPARE(fixture->registerRowsOf(today), fixture->registerRows());
    }
};

HUJI_TEST_MAIN(RegisterCopiesTest)
#include "tst_copies.moc"
