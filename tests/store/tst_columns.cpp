#include <QHash>
#include <QSqlQuery>
#include <functional>

#include "store/columns.h"
#include "store/connection.h"
#include "store/households.h"
#include "store/importing.h"
#include "store/movedout.h"
#include "store/oplog.h"
#include "store/passwords.h"
#include "store/persons.h"
#include "store/schema.h"
#include "store/users.h"
#include "support/fixture.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::store;

namespace {

// Records whose every member holds the name of the column it belongs in, followed by a mark, so that
// a member written to or read from another column shows at once.
HouseholdRecord householdMarked(const QString& mark, bool movedOut = false) {
    return {.category = QStringLiteral("户别") + mark,
            .headName = QStringLiteral("户主姓名") + mark,
            .number = QStringLiteral("户号") + mark,
            .address = QStringLiteral("住址") + mark,
            .registrationDate = QStringLiteral("登记日期") + mark,
            .moveInDate = QStringLiteral("迁入日期") + mark,
            .moveInFrom = QStringLiteral("何地迁入") + mark,
            .movedOut = movedOut};
}

PersonRecord personMarked(const QString& mark, bool movedOut = false) {
    return {.name = QStringLiteral("姓名") + mark,
            .idNumber = QStringLiteral("身份证号") + mark,
            .relation = QStringLiteral("与户主关系") + mark,
            .sex = QStringLiteral("性别") + mark,
            .birthPlace = QStringLiteral("出生地") + mark,
            .ethnicGroup = QStringLiteral("民族") + mark,
            .nativePlace = QStringLiteral("籍贯") + mark,
            .birthDate = QStringLiteral("出生日期") + mark,
            .education = QStringLiteral("文化程度") + mark,
            .maritalStatus = QStringLiteral("婚姻状况") + mark,
            .employer = QStringLiteral("工作单位") + mark,
            .occupation = QStringLiteral("职业") + mark,
            .householdNumber = QStringLiteral("户号") + mark,
            .moveInDate = QStringLiteral("迁入日期") + mark,
            .moveInFrom = QStringLiteral("何地迁入") + mark,
            .movedOut = movedOut};
}

MovedOutHousehold movedOutHouseholdMarked(const QString& mark) {
    return {.moveOutDate = QStringLiteral("迁出日期") + mark,
            .destination = QStringLiteral("迁往何地") + mark,
            .householdNumber = QStringLiteral("户号") + mark,
            .headName = QStringLiteral("户主姓名") + mark};
}

MovedOutPerson movedOutPersonMarked(const QString& mark) {
    return {.moveOutDate = QStringLiteral("迁出日期") + mark,
            .destination = QStringLiteral("迁往何地") + mark,
            .name = QStringLiteral("姓名") + mark,
            .idNumber = QStringLiteral("身份证号") + mark,
            .householdNumber = QStringLiteral("户号") + mark};
}

// Each member of a record read back, by the column it belongs in.
using Members = QHash<QString, QString>;

Members membersOf(const HouseholdRecord& h) {
    return {{QStringLiteral("户别"), h.category},
            {QStringLiteral("户主姓名"), h.headName},
            {QStringLiteral("户号"), h.number},
            {QStringLiteral("住址"), h.address},
            {QStringLiteral("登记日期"), h.registrationDate},
            {QStringLiteral("迁入日期"), h.moveInDate},
            {QStringLiteral("何地迁入"), h.moveInFrom}};
}

Members membersOf(const PersonRecord& p) {
    return {{QStringLiteral("姓名"), p.name},
            {QStringLiteral("身份证号"), p.idNumber},
            {QStringLiteral("与户主关系"), p.relation},
            {QStringLiteral("性别"), p.sex},
            {QStringLiteral("出生地"), p.birthPlace},
            {QStringLiteral("民族"), p.ethnicGroup},
            {QStringLiteral("籍贯"), p.nativePlace},
            {QStringLiteral("出生日期"), p.birthDate},
            {QStringLiteral("文化程度"), p.education},
            {QStringLiteral("婚姻状况"), p.maritalStatus},
            {QStringLiteral("工作单位"), p.employer},
            {QStringLiteral("职业"), p.occupation},
            {QStringLiteral("户号"), p.householdNumber},
            {QStringLiteral("迁入日期"), p.moveInDate},
            {QStringLiteral("何地迁入"), p.moveInFrom}};
}

Members membersOf(const MovedOutHousehold& r) {
    return {{QStringLiteral("迁出日期"), r.moveOutDate},
            {QStringLiteral("迁往何地"), r.destination},
            {QStringLiteral("户号"), r.householdNumber},
            {QStringLiteral("户主姓名"), r.headName}};
}

Members membersOf(const MovedOutPerson& r) {
    return {{QStringLiteral("迁出日期"), r.moveOutDate},
            {QStringLiteral("迁往何地"), r.destination},
            {QStringLiteral("姓名"), r.name},
            {QStringLiteral("身份证号"), r.idNumber},
            {QStringLiteral("户号"), r.householdNumber}};
}

const QString kFlag = QStringLiteral("是否已迁出");

// How a case writes the record with the mark, and what the register's look-up reads back of it: its
// members by column, and its flag.
struct RoundTrip {
    RegisterTable table;
    QString keyColumn;
    std::function<void(Connection&, const QString& mark, bool movedOut)> write;
    std::function<std::pair<Members, bool>(Connection&, const QString& key)> readBack;
};

template <typename Record>
std::pair<Members, bool> found(const std::optional<Record>& record) {
    if (!record) {
        return {};
    }
    if constexpr (requires { record->movedOut; }) {
        return {membersOf(*record), record->movedOut};
    } else {
        return {membersOf(*record), false};
    }
}

void imported(Connection& db, const importing::Batch& batch) {
    QCOMPARE(importing::write(db, test::actor(), batch, QStringLiteral("导入"), {}), importing::Outcome::Written);
}

RoundTrip roundTrip(RegisterTable table, bool byImport) {
    switch (table) {
        case RegisterTable::Households:
            return {table, QStringLiteral("户号"),
                    [byImport](Connection& db, const QString& mark, bool movedOut) {
                        if (byImport) {
                            importing::Batch batch;
                            batch.households << householdMarked(mark, movedOut);
                            imported(db, batch);
                        } else {
                            households::insert(db, householdMarked(mark));
                        }
                    },
                    [](Connection& db, const QString& key) { return found(households::find(db, key)); }};
        case RegisterTable::Persons:
            return {table, QStringLiteral("身份证号"),
                    [byImport](Connection& db, const QString& mark, bool movedOut) {
                        if (byImport) {
                            importing::Batch batch;
                            batch.persons << personMarked(mark, movedOut);
                            imported(db, batch);
                        } else {
                            persons::insert(db, personMarked(mark));
                        }
                    },
                    [](Connection& db, const QString& key) { return found(persons::find(db, key)); }};
        case RegisterTable::MovedOutHouseholds:
            return {table, QStringLiteral("户号"),
                    [byImport](Connection& db, const QString& mark, bool) {
                        if (byImport) {
                            importing::Batch batch;
                            batch.movedOutHouseholds << movedOutHouseholdMarked(mark);
                            imported(db, batch);
                        } else {
                            movedOutHouseholds::insert(db, movedOutHouseholdMarked(mark));
                        }
                    },
                    [](Connection& db, const QString& key) { return found(movedOutHouseholds::find(db, key)); }};
        default:
            return {table, QStringLiteral("身份证号"),
                    [byImport](Connection& db, const QString& mark, bool) {
                        if (byImport) {
                            importing::Batch batch;
                            batch.movedOutPersons << movedOutPersonMarked(mark);
                            imported(db, batch);
                        } else {
                            movedOutPersons::insert(db, movedOutPersonMarked(mark));
                        }
                    },
                    [](Connection& db, const QString& key) { return found(movedOutPersons::find(db, key)); }};
    }
}

}  // namespace

class ColumnsTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<test::RegisterFixture> fixture;

  private Q_SLOTS:
    void init() { fixture = std::make_unique<test::RegisterFixture>(); }
    void cleanup() { fixture.reset(); }

    // The statements' columns are the ones the register's tables are made with, in their order.
    void everyRecordNamesItsTablesColumnsInOrder_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QString>("expectedTable");
        QTest::addColumn<QStringList>("expected");
        const auto row = [](const auto& columns, RegisterTable table) {
            QTest::newRow(qPrintable(tableName(table)))
                << columns.table() << columns.names() << tableName(table) << tableColumns(table);
        };
        row(columns::households(), RegisterTable::Households);
        row(columns::persons(), RegisterTable::Persons);
        row(columns::users(), RegisterTable::Users);
        row(columns::movedOutHouseholds(), RegisterTable::MovedOutHouseholds);
        row(columns::movedOutPersons(), RegisterTable::MovedOutPersons);
        row(columns::logRows(), RegisterTable::OperatorLog);
    }
    void everyRecordNamesItsTablesColumnsInOrder() {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        QFETCH(QString, expectedTable);
        QFETCH(QStringList, expected);
        QCOMPARE(table, expectedTable);
        QCOMPARE(columns, expected);
    }

    // Written one record at a time as the screens do, or by the import, every member lands in its own
    // column and comes back whole; the flag is left without a value unless the import brings it set.
    void recordIsWrittenAndReadBackWhole_data() {
        QTest::addColumn<int>("table");
        QTest::addColumn<bool>("byImport");
        QTest::addColumn<bool>("movedOut");
        for (RegisterTable table : {RegisterTable::Households, RegisterTable::Persons,
                                    RegisterTable::MovedOutHouseholds, RegisterTable::MovedOutPersons}) {
            const QByteArray name = tableName(table).toUtf8();
            QTest::newRow(name + " one") << int(table) << false << false;
            QTest::newRow(name + " imported") << int(table) << true << false;
        }
        QTest::newRow("户口表 imported moved out") << int(RegisterTable::Households) << true << true;
        QTest::newRow("人口表 imported moved out") << int(RegisterTable::Persons) << true << true;
    }
    void recordIsWrittenAndReadBackWhole() {
        QFETCH(int, table);
        QFETCH(bool, byImport);
        QFETCH(bool, movedOut);
        const RoundTrip trip = roundTrip(RegisterTable(table), byImport);
        const QString mark = QStringLiteral("·甲'\"");
        Connection db = OpenDatabase();
        trip.write(db, mark, movedOut);
        if (QTest::currentTestFailed()) {
            return;
        }
        // Read by the schema's own column names, not through the record's table.
        const QStringList columns = tableColumns(RegisterTable(table));
        QSqlQuery stored =
            db.run(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                       .arg(columns.join(QStringLiteral(", ")), tableName(RegisterTable(table)), trip.keyColumn),
                   {trip.keyColumn + mark});
        QVERIFY(stored.next());
        const auto [members, flag] = trip.readBack(db, trip.keyColumn + mark);
        for (int c = 0; c < columns.size(); ++c) {
            const QString& column = columns.at(c);
            if (column == kFlag) {
                QCOMPARE(stored.value(c).isNull(), !movedOut);
                QCOMPARE(stored.value(c).toString(), movedOut ? QStringLiteral("是") : QString());
                QCOMPARE(flag, movedOut);
                continue;
            }
            QCOMPARE(stored.value(c).toString(), column + mark);
            QCOMPARE(members.value(column), column + mark);
        }
    }

    // A correction changes its six columns of the row and nothing else.
    void correctionChangesItsColumnsOnly() {
        Connection db = OpenDatabase();
        persons::insert(db, personMarked(QStringLiteral("旧")));
        const PersonCorrection correction{.name = QStringLiteral("姓名新"),
                                          .idNumber = QStringLiteral("身份证号新"),
                                          .education = QStringLiteral("文化程度新"),
                                          .maritalStatus = QStringLiteral("婚姻状况新"),
                                          .occupation = QStringLiteral("职业新"),
                                          .employer = QStringLiteral("工作单位新")};
        persons::correct(db, QStringLiteral("姓名旧"), QStringLiteral("户号旧"), QStringLiteral("身份证号旧"),
                         correction);
        const std::optional<PersonRecord> corrected = persons::find(db, QStringLiteral("身份证号新"));
        QVERIFY(corrected.has_value());
        const QStringList changed = {QStringLiteral("姓名"),     QStringLiteral("身份证号"),
                                     QStringLiteral("文化程度"), QStringLiteral("婚姻状况"),
                                     QStringLiteral("职业"),     QStringLiteral("工作单位")};
        const Members members = membersOf(*corrected);
        for (auto it = members.cbegin(); it != members.cend(); ++it) {
            QCOMPARE(it.value(), it.key() + (changed.contains(it.key()) ? QStringLiteral("新") : QStringLiteral("旧")));
        }
    }

    // An account's name and hash land in their columns, and the hash read back verifies.
    void accountIsWrittenAndItsHashReadBack() {
        Connection db = OpenDatabase();
        const QString hash = hashPassword(QStringLiteral("口令 1"));
        users::insertWithHash(db, QStringLiteral("用户甲"), hash);
        QSqlQuery stored =
            db.run(QStringLiteral("SELECT 用户名, 密码 FROM 用户表 WHERE 用户名 = ?"), {QStringLiteral("用户甲")});
        QVERIFY(stored.next());
        QCOMPARE(stored.value(0).toString(), QStringLiteral("用户甲"));
        QCOMPARE(stored.value(1).toString(), hash);
        QVERIFY(users::passwordMatches(db, QStringLiteral("用户甲"), QStringLiteral("口令 1")));
        QCOMPARE(users::checkLogin(db, QStringLiteral("用户甲"), QStringLiteral("口令 2")),
                 users::LoginAnswer::WrongPassword);
    }

    // The log's row comes back whole as the viewer reads it, with the hash the chain holds.
    void logRowIsWrittenAndReadBackWhole() {
        Connection db = OpenDatabase();
        const oplog::Actor actor{QStringLiteral("用户甲"), QStringLiteral("工作站甲"),
                                 QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))};
        oplog::record(db, actor,
                      {QStringLiteral("操作甲"), QStringLiteral("对象甲"), QStringLiteral("相关对象甲"),
                       QStringLiteral("详情甲")});
        const QList<oplog::Row> rows = oplog::newestFirst(db, {}, std::nullopt, 1);
        QVERIFY(!rows.isEmpty());
        const oplog::Row& row = rows.first();
        QSqlQuery stored = db.run(QStringLiteral("SELECT 序号, 哈希 FROM 操作日志 ORDER BY 序号 DESC LIMIT 1"));
        QVERIFY(stored.next());
        QCOMPARE(row.sequence, stored.value(0).toLongLong());
        QCOMPARE(row.hash, stored.value(1).toString());
        QCOMPARE(row.time, QStringLiteral("2026-3-4 5:06:07"));
        QCOMPARE(row.sortableTime, QStringLiteral("2026-03-04 05:06:07"));
        QCOMPARE(row.user, QStringLiteral("用户甲"));
        QCOMPARE(row.workstation, QStringLiteral("工作站甲"));
        QCOMPARE(row.kind, QStringLiteral("操作甲"));
        QCOMPARE(row.record, QStringLiteral("对象甲"));
        QCOMPARE(row.related, QStringLiteral("相关对象甲"));
        QCOMPARE(row.details, QStringLiteral("详情甲"));
        QVERIFY(row.position > 0);
        QCOMPARE(oplog::verify(db).outcome, oplog::Verdict::Outcome::Intact);
    }
};

HUJI_TEST_MAIN(ColumnsTest)
#include "tst_columns.moc"
