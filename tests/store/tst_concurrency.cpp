// Two workstations on one register, each with its own connection, doing their work at the same moment.
#include <QtTest>
#include <functional>
#include <latch>
#include <thread>

#include "store/connection.h"
#include "store/errors.h"
#include "store/households.h"
#include "store/operations.h"
#include "store/persons.h"
#include "support/fixture.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::store;
using operations::KeyTaken;

namespace {

// Repeating gives the threads more chances to interleave differently; the round number goes into
// the keys, so rounds do not collide with one another.
constexpr int kRounds = 25;

// What one workstation's work came to: the key it found taken, or the message of its failure.
struct Outcome {
    KeyTaken taken = KeyTaken::None;
    QString failure;
};

using Work = std::function<KeyTaken(Connection&)>;

// Runs both works at once, each on a connection of its own opened beforehand, released together.
std::pair<Outcome, Outcome> atOnce(const Work& first, const Work& second) {
    // Both threads must arrive before either goes on, so the time taken to open a connection does
    // not put the works one after the other.
    std::latch start(2);
    // Each thread writes its own element and the array is read after both joins, so no lock is
    // needed.
    Outcome outcomes[2];
    const Work works[2] = {first, second};
    std::thread workstations[2];
    for (int i = 0; i < 2; ++i) {
        // The index is captured by value because the loop changes it; the other locals may be
        // captured by reference because both threads are joined before they go out of scope.
        workstations[i] = std::thread([&, i] {
            try {
                Connection db = OpenDatabase();
                start.arrive_and_wait();
                outcomes[i].taken = works[i](db);
            } catch (const StoreError& error) {
                // The error is kept as text because an exception that leaves a thread's function
                // ends the whole program.
                outcomes[i].failure = error.message();
            }
        });
    }
    for (std::thread& workstation : workstations) {
        workstation.join();
    }
    return {outcomes[0], outcomes[1]};
}

}  // namespace

// Each test races two operations through atOnce, then reads the tables through the fixture to see
// that one consistent result was stored, whichever thread came first.
class ConcurrencyTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<test::RegisterFixture> fixture;

    int count(RegisterTable table, int column, const QString& value) const {
        int found = 0;
        for (const QStringList& row : fixture->rows(table)) {
            // Case is ignored so that a number stored with a small x is counted together with one
            // stored with a capital X. A row too short for the column yields an empty string.
            found += row.value(column).compare(value, Qt::CaseInsensitive) == 0 ? 1 : 0;
        }
        return found;
    }

    // Exactly one of the two wrote; the other found the key taken, as its check would have; neither failed.
    static void expectOneWinner(const std::pair<Outcome, Outcome>& outcomes, KeyTaken key) {
        QVERIFY2(outcomes.first.failure.isEmpty(), qPrintable(outcomes.first.failure));
        QVERIFY2(outcomes.second.failure.isEmpty(), qPrintable(outcomes.second.failure));
        const QList<KeyTaken> taken = {outcomes.first.taken, outcomes.second.taken};
        // Two successful writes would give a count of 2 here and two refusals a count of 0, so
        // both kinds of wrong result are caught.
        QCOMPARE(taken.count(KeyTaken::None), 1);
        QCOMPARE(taken.count(key), 1);
    }

  private Q_SLOTS:
    void init() { fixture = std::make_unique<test::RegisterFixture>(); }
    void cleanup() { fixture.reset(); }

    void sameIdNumberAddedAtOnceIsWrittenOnce() {
        fixture->seedHousehold(test::household(QStringLiteral("A-1"), QStringLiteral("甲")),
                               {test::person(QStringLiteral("HEAD"), QStringLiteral("甲"), QStringLiteral("A-1"))});
        for (int round = 0; round < kRounds; ++round) {
            // The round is padded to four digits: round 7 gives 110101198001010007X.
            const QString id = QStringLiteral("11010119800101%1X").arg(round, 4, 10, QLatin1Char('0'));
            // The second workstation types the same number with a small x.
            const auto add = [&](const QString& typed, const QString& name) {
                // Captured by copy, because the returned function runs after the references typed
                // and name have gone out of scope.
                return [=](Connection& db) {
                    return operations::addPerson(db, test::actor(),
                                                 test::person(typed, name, QStringLiteral("A-1"), QStringLiteral("子")),
                                                 false);
                };
            };
            expectOneWinner(atOnce(add(id, QStringLiteral("乙")), add(id.toLower(), QStringLiteral("丙"))),
                            KeyTaken::IdNumber);
            QCOMPARE(count(RegisterTable::Persons, 1, id), 1);
        }
        // One person is added per round, and the head seeded at the start makes the extra one: 25
        // + 1 = 26.
        QCOMPARE(fixture->rows(RegisterTable::Persons).size(), kRounds + 1);
    }

    void householdsWhoseSerialsCollideAreRegisteredOnce() {
        for (int round = 0; round < kRounds; ++round) {
            const QString number = QStringLiteral("B-9:05:%1").arg(round);
            const auto create = [&](const QString& head, const QString& id) {
                return [=](Connection& db) {
                    return operations::createHousehold(db, test::actor(), test::household(number, head),
                                                       test::person(id, head, number));
                };
            };
            // The heads have different numbers, such as H3a and H3b in round 3, so the household
            // number is the one key on which the two can collide.
            expectOneWinner(atOnce(create(QStringLiteral("甲"), QStringLiteral("H%1a").arg(round)),
                                   create(QStringLiteral("乙"), QStringLiteral("H%1b").arg(round))),
                            KeyTaken::HouseholdNumber);
            QCOMPARE(count(RegisterTable::Households, 2, number), 1);
            // A second person here would mean that the refused creation had left its head behind.
            QCOMPARE(count(RegisterTable::Persons, 12, number), 1);
        }
    }

    // However the two fall, the household leaves with every person, and no half-corrected row stays behind.
    void correctionWhileTheHouseholdMovesOutLeavesNoPerson() {
        for (int round = 0; round < kRounds; ++round) {
            const QString number = QStringLiteral("C-%1").arg(round);
            const QString member = QStringLiteral("M%1").arg(round);
            fixture->seedHousehold(test::household(number, QStringLiteral("户主")),
                                   {test::person(QStringLiteral("H%1").arg(round), QStringLiteral("户主"), number),
                                    test::person(member, QStringLiteral("成员"), number, QStringLiteral("子"))});
            // Equal to the member just seeded: the record as the correcting workstation had it on
            // screen before the household moved.
            const PersonRecord shown = test::person(member, QStringLiteral("成员"), number, QStringLiteral("子"));
            const Work correct = [&](Connection& db) {
                return operations::correctPerson(
                    db, test::actor(), shown,
                    {QStringLiteral("新名"), QStringLiteral("N%1").arg(round), shown.education, shown.maritalStatus,
                     shown.occupation, shown.employer});
            };
            // The move-out reports no taken key, so None is returned just to fit Work; its success
            // is judged by the empty failure below.
            const Work moveOut = [&](Connection& db) {
                operations::moveHouseholdOut(
                    db, test::actor(),
                    {QStringLiteral("2026-12-22"), QStringLiteral("上海"), number, QStringLiteral("户主")});
                return KeyTaken::None;
            };
            // Two orders are allowed: the correction succeeds and the corrected person then leaves
            // with the household, or the move-out comes first and the correction fails with the
            // message tested below.
            const auto [corrected, moved] = atOnce(correct, moveOut);
            // A correction after the move-out finds no row to change, says so, and changes nothing.
            QVERIFY2(corrected.failure.isEmpty() || corrected.failure.contains(QStringLiteral("没有找到要改动的记录")),
                     qPrintable(corrected.failure));
            QVERIFY2(moved.failure.isEmpty(), qPrintable(moved.failure));
            QCOMPARE(corrected.taken, KeyTaken::None);
            // Counted by household number and not by identity number, so a leftover row is found
            // whether it still has M or already has N.
            QCOMPARE(count(RegisterTable::Persons, 12, number), 0);
            QCOMPARE(count(RegisterTable::MovedOutHouseholds, 2, number), 1);
            Connection db = OpenDatabase();
            // The household's own row stays in the register, marked as moved out, while its
            // persons are gone.
            QVERIFY(households::find(db, number)->movedOut);
        }
    }
};

HUJI_TEST_MAIN(ConcurrencyTest)
#include "tst_concurrency.moc"
