// Two workstations, or a whole office, on one register at the same moment: each looks its record up
// as its screen does, then acts on what it found. Every operation checks again inside its own
// transaction, so the register keeps its rules however the work interleaves.
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QtTest>
#include <functional>
#include <latch>
#include <thread>

#include "store/connection.h"
#include "store/errors.h"
#include "store/households.h"
#include "store/movedout.h"
#include "store/operations.h"
#include "store/oplog.h"
#include "store/paths.h"
#include "store/persons.h"
#include "support/fixture.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::store;
using operations::Refusal;

namespace {

constexpr int kRounds = 20;
constexpr int kStormWorkers = 6;
constexpr int kStormSeconds = 5;
constexpr int kStormHouseholds = 200;
const char* const kStormWorkerVariable = "HUJI_STORM_WORKER";
const QString kRowChanged = QStringLiteral("没有找到要改动的记录");

// A clerk's operation once its screen has looked the record up.
using Act = std::function<Refusal(Connection&)>;
// The screen's look-up, which hands over the operation it leads to.
using LookUp = std::function<Act(Connection&)>;

struct Outcome {
    Refusal refusal = Refusal::None;
    QString failure;
    bool succeeded() const { return refusal == Refusal::None && failure.isEmpty(); }
};

// Both clerks look up first, each on a connection of its own, then act at the same moment.
std::pair<Outcome, Outcome> atOnce(const LookUp& first, const LookUp& second) {
    std::latch lookedUp(2);
    Outcome outcomes[2];
    const LookUp lookUps[2] = {first, second};
    std::thread clerks[2];
    for (int i = 0; i < 2; ++i) {
        clerks[i] = std::thread([&, i] {
            std::optional<Connection> db;
            Act act;
            try {
                db.emplace(OpenDatabase());
                act = lookUps[i](*db);
            } catch (const StoreError& error) {
                outcomes[i].failure = QStringLiteral("look-up: ") + error.message();
            }
            lookedUp.arrive_and_wait();
            if (!act) {
                return;
            }
            try {
                outcomes[i].refusal = act(*db);
            } catch (const StoreError& error) {
                outcomes[i].failure = error.message();
            }
        });
    }
    for (std::thread& clerk : clerks) {
        clerk.join();
    }
    return {outcomes[0], outcomes[1]};
}

MovedOutHousehold householdMoveOut(const HouseholdRecord& h) {
    return {QStringLiteral("2026-12-22"), QStringLiteral("上海"), h.number, h.headName};
}

// The look-ups and operations of the screens, on one record each.

LookUp addPerson(const QString& number, const QString& idNumber, const QString& name) {
    return [=](Connection& db) -> Act {
        const std::optional<HouseholdRecord> found = households::find(db, number);
        if (!found) {
            return {};
        }
        return [=](Connection& db) {
            return operations::addPerson(db, test::actor(), test::person(idNumber, name, number, QStringLiteral("子")),
                                         false, found->movedOut);
        };
    };
}

// The storm's clerks add only to households they find registered: a moved-out household may still
// receive persons, but then it holds persons by the clerk's choice, not by a race.
LookUp addPersonToRegistered(const QString& number, const QString& idNumber, const QString& name) {
    return [=](Connection& db) -> Act {
        const std::optional<HouseholdRecord> found = households::find(db, number);
        return found && !found->movedOut ? addPerson(number, idNumber, name)(db) : Act();
    };
}

// Work that needs no look-up of its own, such as a new household's registration.
LookUp without(const Act& act) {
    return [=](Connection&) { return act; };
}

LookUp moveHouseholdOut(const QString& number) {
    return [=](Connection& db) -> Act {
        const std::optional<HouseholdRecord> found = households::find(db, number);
        if (!found || movedOutHouseholds::exists(db, number)) {
            return {};
        }
        return
            [=](Connection& db) { return operations::moveHouseholdOut(db, test::actor(), householdMoveOut(*found)); };
    };
}

LookUp cancelHousehold(const QString& number) {
    return [=](Connection& db) -> Act {
        if (!households::find(db, number)) {
            return {};
        }
        return [=](Connection& db) { return operations::cancelHousehold(db, test::actor(), number); };
    };
}

LookUp correctHousehold(const QString& number, const QString& address) {
    return [=](Connection& db) -> Act {
        const std::optional<HouseholdRecord> found = households::find(db, number);
        if (!found || found->movedOut) {
            return {};
        }
        return [=](Connection& db) {
            return operations::correctHousehold(db, test::actor(), *found, found->category, address);
        };
    };
}

LookUp correctPerson(const QString& idNumber, const QString& newName) {
    return [=](Connection& db) -> Act {
        const std::optional<PersonRecord> found = persons::find(db, idNumber);
        if (!found || found->movedOut) {
            return {};
        }
        const PersonCorrection correction{newName,           found->idNumber, found->education, found->maritalStatus,
                                          found->occupation, found->employer};
        return [=](Connection& db) { return operations::correctPerson(db, test::actor(), *found, correction); };
    };
}

LookUp movePersonOut(const QString& idNumber) {
    return [=](Connection& db) -> Act {
        const std::optional<PersonRecord> found = persons::find(db, idNumber);
        if (!found || found->movedOut) {
            return {};
        }
        const MovedOutPerson row{QStringLiteral("2026-12-22"), QStringLiteral("北京"), found->name, found->idNumber,
                                 found->householdNumber};
        return [=](Connection& db) { return operations::movePersonOut(db, test::actor(), row); };
    };
}

LookUp cancelPerson(const QString& idNumber) {
    return [=](Connection& db) -> Act {
        if (!persons::find(db, idNumber)) {
            return {};
        }
        return [=](Connection& db) { return operations::cancelPerson(db, test::actor(), idNumber); };
    };
}

// Every rule the register keeps, whatever its clerks did: the broken ones, in words.
QStringList brokenRules(const test::RegisterFixture& fixture) {
    QStringList broken;
    const auto keyOf = [](const QString& key) { return key.toCaseFolded(); };
    QHash<QString, bool> movedOutHousehold;
    for (const QStringList& h : fixture.rows(RegisterTable::Households)) {
        if (movedOutHousehold.contains(keyOf(h[2]))) {
            broken << QStringLiteral("household %1 twice").arg(h[2]);
        }
        movedOutHousehold.insert(keyOf(h[2]), h[7] == QStringLiteral("是"));
    }
    QHash<QString, int> heads;
    QSet<QString> ids;
    for (const QStringList& p : fixture.rows(RegisterTable::Persons)) {
        if (ids.contains(keyOf(p[1]))) {
            broken << QStringLiteral("identity number %1 twice").arg(p[1]);
        }
        ids.insert(keyOf(p[1]));
        if (!movedOutHousehold.contains(keyOf(p[12]))) {
            broken << QStringLiteral("person %1 of no household (%2)").arg(p[1], p[12]);
        } else if (movedOutHousehold.value(keyOf(p[12]))) {
            broken << QStringLiteral("person %1 in moved-out household %2").arg(p[1], p[12]);
        }
        heads[keyOf(p[12])] += p[2] == QStringLiteral("户主") ? 1 : 0;
    }
    QHash<QString, int> moveOutRows;
    for (const QStringList& m : fixture.rows(RegisterTable::MovedOutHouseholds)) {
        ++moveOutRows[keyOf(m[2])];
    }
    for (auto h = movedOutHousehold.cbegin(); h != movedOutHousehold.cend(); ++h) {
        if (!h.value() && heads.value(h.key()) != 1) {
            broken << QStringLiteral("registered household %1 with %2 heads").arg(h.key()).arg(heads.value(h.key()));
        }
        if (moveOutRows.value(h.key()) != (h.value() ? 1 : 0)) {
            broken << QStringLiteral("household %1 with %2 户迁出表 rows").arg(h.key()).arg(moveOutRows.value(h.key()));
        }
    }
    for (auto m = moveOutRows.cbegin(); m != moveOutRows.cend(); ++m) {
        if (!movedOutHousehold.contains(m.key())) {
            broken << QStringLiteral("户迁出表 row of no household %1").arg(m.key());
        }
    }
    return broken;
}

qint64 logRows() {
    Connection db = OpenDatabase();
    return oplog::verify(db).rows;
}

// One workstation of the storm: the random mix of the registration screens' work, for a while.
// Prints how many operations it committed and how many failed.
int runStormWorker(quint32 seed) {
    QRandomGenerator random(seed);
    int committed = 0;
    QStringList failures;
    QElapsedTimer clock;
    clock.start();
    for (int n = 0; clock.elapsed() < kStormSeconds * 1000LL; ++n) {
        const QString number = QStringLiteral("H-%1").arg(random.bounded(kStormHouseholds));
        const QString id = QStringLiteral("W%1-%2").arg(seed).arg(n);
        try {
            Connection db = OpenDatabase();
            Act act;
            switch (random.bounded(4)) {
                case 0: {
                    const QString created = QStringLiteral("N%1-%2").arg(seed).arg(n);
                    act = without([=](Connection& db) {
                        return operations::createHousehold(db, test::actor(), test::household(created, id),
                                                           test::person(id, id, created));
                    })(db);
                    break;
                }
                case 1:
                    act = addPersonToRegistered(number, id, id)(db);
                    break;
                case 2:
                    act = moveHouseholdOut(number)(db);
                    break;
                default:
                    act = cancelHousehold(number)(db);
                    break;
            }
            committed += act && act(db) == Refusal::None ? 1 : 0;
        } catch (const StoreError& error) {
            failures << error.message();
        }
    }
    std::printf("%d %d\n", committed, static_cast<int>(failures.size()));
    for (const QString& failure : failures) {
        std::fprintf(stderr, "%s\n", qPrintable(failure));
    }
    return 0;
}

}  // namespace

using Pairing = std::function<LookUp(const QString&)>;
using Operation = Act;
Q_DECLARE_METATYPE(Pairing)
Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(Refusal)

class ConcurrencyTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<test::RegisterFixture> fixture;

    // A household with its head and one more person, registered.
    void seedFamily(const QString& number) {
        fixture->seedHousehold(
            test::household(number, QStringLiteral("户主")),
            {test::person(QStringLiteral("H") + number, QStringLiteral("户主"), number),
             test::person(QStringLiteral("M") + number, QStringLiteral("成员"), number, QStringLiteral("子"))});
    }

    int personsOf(const QString& number) const {
        int found = 0;
        for (const QStringList& p : fixture->rows(RegisterTable::Persons)) {
            found += p[12] == number ? 1 : 0;
        }
        return found;
    }

  private Q_SLOTS:
    void init() { fixture = std::make_unique<test::RegisterFixture>(); }
    void cleanup() { fixture.reset(); }

    // Each pair on one family, again and again; afterwards the household is whole and every clerk
    // that was refused was told what its screen would have said.
    void pairsLeaveTheHouseholdWhole_data() {
        QTest::addColumn<Pairing>("first");
        QTest::addColumn<Pairing>("second");
        // The outcomes either order may give, as "first/second" with ok, a refusal's name or "changed".
        QTest::addColumn<QStringList>("allowed");
        QTest::addColumn<int>("personsLeft");
        const auto add = [](const QString& n) { return addPerson(n, QStringLiteral("A") + n, QStringLiteral("新人")); };
        const auto addOther = [](const QString& n) {
            return addPerson(n, QStringLiteral("A") + n, QStringLiteral("另一人"));
        };
        const auto moveOut = [](const QString& n) { return moveHouseholdOut(n); };
        const auto cancel = [](const QString& n) { return cancelHousehold(n); };
        const auto member = [](const QString& n) { return QStringLiteral("M") + n; };
        QTest::newRow("add a person + move the household out")
            << Pairing(add) << Pairing(moveOut) << QStringList{"ok/ok", "HouseholdMovedOut/ok"} << 0;
        QTest::newRow("add a person + cancel the household")
            << Pairing(add) << Pairing(cancel) << QStringList{"ok/ok", "NoHousehold/ok"} << 0;
        QTest::newRow("move the household out twice")
            << Pairing(moveOut) << Pairing(moveOut) << QStringList{"ok/HouseholdMovedOut", "HouseholdMovedOut/ok"} << 0;
        QTest::newRow("move the household out + cancel it")
            << Pairing(moveOut) << Pairing(cancel) << QStringList{"ok/ok", "NoHousehold/ok"} << 0;
        QTest::newRow("add the same identity number twice")
            << Pairing(add) << Pairing(addOther) << QStringList{"ok/IdNumber", "IdNumber/ok"} << 3;
        QTest::newRow("correct the household + move it out")
            << Pairing([](const QString& n) { return correctHousehold(n, QStringLiteral("新址")); }) << Pairing(moveOut)
            << QStringList{"ok/ok", "HouseholdMovedOut/ok"} << 0;
        QTest::newRow("correct a person + cancel the person")
            << Pairing([=](const QString& n) { return correctPerson(member(n), QStringLiteral("改名")); })
            << Pairing([=](const QString& n) { return cancelPerson(member(n)); }) << QStringList{"ok/ok", "changed/ok"}
            << 1;
        QTest::newRow("move a person out + cancel the person")
            << Pairing([=](const QString& n) { return movePersonOut(member(n)); })
            << Pairing([=](const QString& n) { return cancelPerson(member(n)); }) << QStringList{"ok/ok", "NoPerson/ok"}
            << 1;
        QTest::newRow("move a person out twice") << Pairing([=](const QString& n) { return movePersonOut(member(n)); })
                                                 << Pairing([=](const QString& n) { return movePersonOut(member(n)); })
                                                 << QStringList{"ok/PersonMovedOut", "PersonMovedOut/ok"} << 2;
        QTest::newRow("correct a person + move the household out")
            << Pairing([=](const QString& n) { return correctPerson(member(n), QStringLiteral("改名")); })
            << Pairing(moveOut) << QStringList{"ok/ok", "changed/ok"} << 0;
        QTest::newRow("two saves of one person")
            << Pairing([=](const QString& n) { return correctPerson(member(n), QStringLiteral("甲名")); })
            << Pairing([=](const QString& n) { return correctPerson(member(n), QStringLiteral("乙名")); })
            << QStringList{"ok/changed", "changed/ok"} << 2;
    }

    void pairsLeaveTheHouseholdWhole() {
        QFETCH(Pairing, first);
        QFETCH(Pairing, second);
        QFETCH(QStringList, allowed);
        QFETCH(int, personsLeft);
        const QHash<Refusal, QString> names = {{Refusal::None, QStringLiteral("ok")},
                                               {Refusal::IdNumber, QStringLiteral("IdNumber")},
                                               {Refusal::NoHousehold, QStringLiteral("NoHousehold")},
                                               {Refusal::HouseholdMovedOut, QStringLiteral("HouseholdMovedOut")},
                                               {Refusal::NoPerson, QStringLiteral("NoPerson")},
                                               {Refusal::PersonMovedOut, QStringLiteral("PersonMovedOut")}};
        const auto said = [&](const Outcome& o) {
            if (!o.failure.isEmpty()) {
                return o.failure.contains(kRowChanged) ? QStringLiteral("changed") : o.failure;
            }
            return names.value(o.refusal, QStringLiteral("other refusal"));
        };
        QSet<QString> seen;
        for (int round = 0; round < kRounds; ++round) {
            const QString number = QStringLiteral("P-%1").arg(round);
            seedFamily(number);
            const auto [one, other] = atOnce(first(number), second(number));
            const QString pair = said(one) + QLatin1Char('/') + said(other);
            QVERIFY2(allowed.contains(pair), qPrintable(pair));
            seen.insert(pair);
            QCOMPARE(personsOf(number), personsLeft);
        }
        QVERIFY2(brokenRules(*fixture).isEmpty(), qPrintable(brokenRules(*fixture).join(QLatin1Char('\n'))));
        qInfo() << "outcomes seen:" << seen.values();
    }

    // The same identity number typed at two workstations (one with a small x) is registered once.
    void sameIdNumberAddedAtOnceIsWrittenOnce() {
        seedFamily(QStringLiteral("A-1"));
        for (int round = 0; round < kRounds; ++round) {
            const QString id = QStringLiteral("11010119800101%1X").arg(round, 4, 10, QLatin1Char('0'));
            const auto [one, other] =
                atOnce(addPerson(QStringLiteral("A-1"), id, QStringLiteral("乙%1").arg(round)),
                       addPerson(QStringLiteral("A-1"), id.toLower(), QStringLiteral("丙%1").arg(round)));
            QVERIFY2(one.failure.isEmpty() && other.failure.isEmpty(), qPrintable(one.failure + other.failure));
            QCOMPARE(QSet<Refusal>({one.refusal, other.refusal}), QSet<Refusal>({Refusal::None, Refusal::IdNumber}));
        }
        QCOMPARE(personsOf(QStringLiteral("A-1")), kRounds + 2);
    }

    // Two households whose generated numbers collide: one is registered, the other told the number is taken.
    void householdsWhoseSerialsCollideAreRegisteredOnce() {
        for (int round = 0; round < kRounds; ++round) {
            const QString number = QStringLiteral("B-9:05:%1").arg(round);
            const auto create = [&](const QString& head, const QString& id) {
                return without([=](Connection& db) {
                    return operations::createHousehold(db, test::actor(), test::household(number, head),
                                                       test::person(id, head, number));
                });
            };
            const auto [one, other] = atOnce(create(QStringLiteral("甲"), QStringLiteral("H%1a").arg(round)),
                                             create(QStringLiteral("乙"), QStringLiteral("H%1b").arg(round)));
            QVERIFY2(one.failure.isEmpty() && other.failure.isEmpty(), qPrintable(one.failure + other.failure));
            QCOMPARE(QSet<Refusal>({one.refusal, other.refusal}),
                     QSet<Refusal>({Refusal::None, Refusal::HouseholdNumber}));
            QCOMPARE(personsOf(number), 1);
        }
        QVERIFY2(brokenRules(*fixture).isEmpty(), qPrintable(brokenRules(*fixture).join(QLatin1Char('\n'))));
    }

    // A refusal inside the operation leaves everything, the log included, as it was.
    void refusedOperationWritesNothing_data() {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<Refusal>("refusal");
        const MovedOutHousehold gone{QStringLiteral("2026-12-22"), QStringLiteral("北京"), QStringLiteral("9-9"),
                                     QStringLiteral("某")};
        QTest::newRow("moving out a household that is not there")
            << Operation([=](Connection& db) { return operations::moveHouseholdOut(db, test::actor(), gone); })
            << Refusal::NoHousehold;
        QTest::newRow("moving out a household again") << Operation([](Connection& db) {
            return operations::moveHouseholdOut(
                db, test::actor(),
                {QStringLiteral("2026-12-23"), QStringLiteral("北京"), QStringLiteral("O-1"), QStringLiteral("户主")});
        }) << Refusal::HouseholdMovedOut;
        QTest::newRow("cancelling a household that is not there") << Operation([](Connection& db) {
            return operations::cancelHousehold(db, test::actor(), QStringLiteral("9-9"));
        }) << Refusal::NoHousehold;
        QTest::newRow("adding to a household that is not there") << Operation([](Connection& db) {
            return operations::addPerson(
                db, test::actor(),
                test::person(QStringLiteral("N1"), QStringLiteral("新"), QStringLiteral("9-9"), QStringLiteral("子")),
                false, false);
        }) << Refusal::NoHousehold;
        QTest::newRow("adding to a household that moved out after it was found") << Operation([](Connection& db) {
            return operations::addPerson(
                db, test::actor(),
                test::person(QStringLiteral("N1"), QStringLiteral("新"), QStringLiteral("O-1"), QStringLiteral("子")),
                true, false);
        }) << Refusal::HouseholdMovedOut;
        QTest::newRow("a second person of the same name") << Operation([](Connection& db) {
            return operations::addPerson(
                db, test::actor(),
                test::person(QStringLiteral("N1"), QStringLiteral("成员"), QStringLiteral("R-1"), QStringLiteral("子")),
                false, false);
        }) << Refusal::NameInHousehold;
        QTest::newRow("correcting a household that moved out") << Operation([](Connection& db) {
            HouseholdRecord shown = test::household(QStringLiteral("O-1"), QStringLiteral("户主"));
            return operations::correctHousehold(db, test::actor(), shown, shown.category, QStringLiteral("新址"));
        }) << Refusal::HouseholdMovedOut;
        QTest::newRow("correcting a person who moved out") << Operation([](Connection& db) {
            const PersonRecord shown = *persons::find(db, QStringLiteral("OUT"));
            return operations::correctPerson(db, test::actor(), shown,
                                             {QStringLiteral("新名"), shown.idNumber, shown.education,
                                              shown.maritalStatus, shown.occupation, shown.employer});
        }) << Refusal::PersonMovedOut;
        QTest::newRow("moving out a person again") << Operation([](Connection& db) {
            return operations::movePersonOut(db, test::actor(),
                                             {QStringLiteral("2026-12-23"), QStringLiteral("北京"),
                                              QStringLiteral("走了"), QStringLiteral("OUT"), QStringLiteral("R-1")});
        }) << Refusal::PersonMovedOut;
        for (const bool movingOut : {true, false}) {
            QTest::newRow(movingOut ? "moving out a head" : "cancelling a head") << Operation([=](Connection& db) {
                return movingOut ? operations::movePersonOut(
                                       db, test::actor(),
                                       {QStringLiteral("2026-12-23"), QStringLiteral("北京"), QStringLiteral("户主"),
                                        QStringLiteral("HR-1"), QStringLiteral("R-1")})
                                 : operations::cancelPerson(db, test::actor(), QStringLiteral("HR-1"));
            }) << Refusal::PersonIsHead;
        }
        QTest::newRow("cancelling a person who is not there") << Operation([](Connection& db) {
            return operations::cancelPerson(db, test::actor(), QStringLiteral("none"));
        }) << Refusal::NoPerson;
    }

    void refusedOperationWritesNothing() {
        QFETCH(Operation, operation);
        QFETCH(Refusal, refusal);
        seedFamily(QStringLiteral("R-1"));
        PersonRecord out =
            test::person(QStringLiteral("OUT"), QStringLiteral("走了"), QStringLiteral("R-1"), QStringLiteral("女"));
        out.movedOut = true;
        fixture->seedPerson(out);
        fixture->seedMovedOutPerson(
            {QStringLiteral("2026-12-1"), QStringLiteral("北京"), out.name, out.idNumber, out.householdNumber});
        HouseholdRecord left = test::household(QStringLiteral("O-1"), QStringLiteral("户主"));
        left.movedOut = true;
        fixture->seedHousehold(left);
        fixture->seedMovedOutHousehold(
            {QStringLiteral("2026-12-1"), QStringLiteral("南京"), QStringLiteral("O-1"), QStringLiteral("户主")});
        const QByteArray before = fixture->registerBytes();
        Connection db = OpenDatabase();
        QCOMPARE(operation(db), refusal);
        QCOMPARE(fixture->registerBytes(), before);
    }

    // Several workstations running the random mix on one register for a while: afterwards every rule
    // holds, and the log has one row for each operation a workstation was told had been done.
    void stormKeepsEveryRule() {
        for (int n = 0; n < kStormHouseholds; ++n) {
            seedFamily(QStringLiteral("H-%1").arg(n));
        }
        const qint64 rowsBefore = logRows();
        std::vector<std::unique_ptr<QProcess>> workers;
        for (int w = 0; w < kStormWorkers; ++w) {
            auto worker = std::make_unique<QProcess>();
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(kStormWorkerVariable), QString::number(w + 1));
            environment.insert(QStringLiteral("HUJI_STORM_DIRECTORY"), fixture->programDirectory());
            worker->setProcessEnvironment(environment);
            worker->start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(worker->waitForStarted());
            workers.push_back(std::move(worker));
        }
        int committed = 0;
        for (const auto& worker : workers) {
            QVERIFY(worker->waitForFinished((kStormSeconds + 60) * 1000));
            const QStringList counts = QString::fromLatin1(worker->readAllStandardOutput()).split(QLatin1Char(' '));
            QCOMPARE(worker->exitCode(), 0);
            QVERIFY2(counts.size() == 2 && counts[1].trimmed() == QLatin1String("0"),
                     qPrintable(QString::fromUtf8(worker->readAllStandardError())));
            committed += counts[0].toInt();
        }
        qInfo() << "operations committed:" << committed;
        QVERIFY(committed > kStormWorkers);
        QVERIFY2(brokenRules(*fixture).isEmpty(), qPrintable(brokenRules(*fixture).join(QLatin1Char('\n'))));
        Connection db = OpenDatabase();
        const oplog::Verdict verdict = oplog::verify(db);
        QCOMPARE(verdict.outcome, oplog::Verdict::Outcome::Intact);
        QCOMPARE(verdict.rows, rowsBefore + committed);
    }
};

int main(int argc, char** argv) {
    huji::test::prepareEnvironment();
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kStormWorkerVariable)) {
        store::setProgramDirectory(qEnvironmentVariable("HUJI_STORM_DIRECTORY"));
        return runStormWorker(qEnvironmentVariableIntValue(kStormWorkerVariable));
    }
    ConcurrencyTest testObject;
    return QTest::qExec(&testObject, argc, argv);
}

#include "tst_concurrency.moc"
