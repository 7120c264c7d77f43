/*
 * Tests how typed parts become a household number, how a serial is made from a random draw, a date
 * and a time, how a birth date is joined and split, and what the database lookups find for a
 * person or a head of household. The first groups call plain functions with tables of inputs. The
 * lookup tests put rows in through a RegisterFixture, open a connection and then ask the rule, so
 * the rows have to be seeded before the lookup.
 */
#include "rules/birthdate.h"
#include "rules/householdnumber.h"
#include "rules/lookups.h"
#include "store/connection.h"
#include "support/fixture.h"
#include "support/testmain.h"

using namespace huji;

class RulesTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<test::RegisterFixture> fixture;

    // The parameters stand in another order than the row's values, which begin with date and
    // destination. All three are QStrings, so swapped arguments would still compile.
    static store::MovedOutPerson moveOutRow(const QString& idNumber, const QString& date, const QString& destination) {
        return {date, destination, QStringLiteral("张三"), idNumber, QStringLiteral("A-1")};
    }

  private Q_SLOTS:
    // Qt Test calls init() and cleanup() around each data row, not once for each function, so a
    // row does not start with the fixture that the row before has seeded.
    void init() { fixture = std::make_unique<test::RegisterFixture>(); }
    void cleanup() { fixture.reset(); }

    // Household numbers

    void householdNumberFromItsTypedParts_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("number");
        QTest::newRow("plain") << "A"
                               << "123" << true << "A-123";
        QTest::newRow("each part trimmed, inner blanks kept") << " A "
                                                              << " 12 3 " << true << "A-12 3";
        QTest::newRow("blanks count as typed") << "  "
                                               << "9" << true << "-9";
        QTest::newRow("no prefix") << ""
                                   << "9" << false << "-9";
        QTest::newRow("no serial") << "A"
                                   << "" << false << "A-";
        QTest::newRow("neither") << ""
                                 << "" << false << "-";
    }

    void householdNumberFromItsTypedParts() {
        QFETCH(QString, prefix);
        QFETCH(QString, serial);
        QFETCH(bool, typed);
        QFETCH(QString, number);
        // Whether the parts are typed is asked of the raw text, while the number is built from
        // trimmed text. Two blanks as prefix therefore count as typed and still leave nothing
        // before the dash: -9.
        QCOMPARE(rules::householdNumberTyped(prefix, serial), typed);
        QCOMPARE(rules::AssembleHouseholdNumber(prefix, serial), number);
    }

    void serialFromDrawDateAndTime_data() {
        QTest::addColumn<double>("draw");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("serial");
        // The rows fit this make-up: the draw times 100 without its fraction, the last digit of
        // the date, the first character of the time and its last two. Here that is 70, 2, 9 and
        // 07.
        QTest::newRow("two-digit draw") << 0.70 << "2026-12-22"
                                        << "9:05:07"
                                        << "702907";
        // The draw is not padded to two digits, so the serial has five characters here and six
        // above.
        QTest::newRow("one-digit draw") << 0.07 << "2026-12-22"
                                        << "9:05:07"
                                        << "72907";
        QTest::newRow("draw zero") << 0.0 << "2026-1-5"
                                   << "9:05:07"
                                   << "05907";
        // 0.999 gives 99 and not 100, so the draw is cut and not rounded; of the hour 23 only the
        // 2 is used.
        QTest::newRow("highest draw, two-digit hour") << 0.999 << "2026-12-22"
                                                      << "23:59:58"
                                                      << "992258";
    }

    void serialFromDrawDateAndTime() {
        QFETCH(double, draw);
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(QString, serial);
        QCOMPARE(rules::householdSerialFrom(draw, date, time), serial);
    }

    // Birth dates

    void birthDateJoinsAndSplitsAgain_data() {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("stored");
        // The month keeps two digits even when the day has one. That is what lets 1980035 be split
        // again into 1980, 03 and 5, with the day as whatever is left.
        QTest::newRow("one-digit day") << "1980"
                                       << "03"
                                       << "5"
                                       << "1980035";
        QTest::newRow("two-digit day") << "1980"
                                       << "03"
                                       << "15"
                                       << "19800315";
        QTest::newRow("last day of the year") << "2050"
                                              << "12"
                                              << "31"
                                              << "20501231";
    }

    void birthDateJoinsAndSplitsAgain() {
        QFETCH(QString, year);
        QFETCH(QString, month);
        QFETCH(QString, day);
        QFETCH(QString, stored);
        QCOMPARE(rules::JoinBirthDate({year, month, day}), stored);
        const rules::BirthDate split = rules::splitBirthDate(stored);
        QCOMPARE(split.year, year);
        QCOMPARE(split.month, month);
        QCOMPARE(split.day, day);
    }

    void shortBirthDateLeavesMissingPartsEmpty() {
        // Splitting goes by place: four characters, then up to two, then the rest. Five characters
        // therefore leave a month of 0 and an empty day.
        const rules::BirthDate split = rules::splitBirthDate(QStringLiteral("19800"));
        QCOMPARE(split.year, QStringLiteral("1980"));
        QCOMPARE(split.month, QStringLiteral("0"));
        QCOMPARE(split.day, QString());
    }

    // A person and their move-out

    void moveOutRowIsReadOnlyWhenThePersonSaysMovedOut_data() {
        QTest::addColumn<bool>("oldRow");
        QTest::addColumn<bool>("movedOut");
        QTest::addColumn<QString>("destination");
        QTest::newRow("never moved out") << false << false << "";
        QTest::newRow("moved out") << false << true << "上海";
        QTest::newRow("registered again after an old move-out") << true << false << "";
        QTest::newRow("moved out again: the latest row") << true << true << "上海";
    }

    void moveOutRowIsReadOnlyWhenThePersonSaysMovedOut() {
        QFETCH(bool, oldRow);
        QFETCH(bool, movedOut);
        QFETCH(QString, destination);
        const QString id = QStringLiteral("110101198005050011");
        // The order of seeding matters: the old row goes in before the person is registered, and
        // that person is expected not to be moved out; a row added after the person is expected to
        // set movedOut.
        if (oldRow) {
            fixture->seedMovedOutPerson(moveOutRow(id, QStringLiteral("2020-1-1"), QStringLiteral("广州")));
        }
        fixture->seedHousehold(test::household(QStringLiteral("A-1"), QStringLiteral("张三")),
                               {test::person(id, QStringLiteral("张三"), QStringLiteral("A-1"))});
        if (movedOut) {
            fixture->seedMovedOutPerson(moveOutRow(id, QStringLiteral("2026-12-1"), QStringLiteral("上海")));
        }

        store::Connection db = store::OpenDatabase();
        const rules::PersonStanding found = rules::findPersonStanding(db, id);
        // QVERIFY leaves the function when it fails, so the person is not dereferenced below if
        // none was found.
        QVERIFY(found.person);
        QCOMPARE(found.person->movedOut, movedOut);
        QCOMPARE(found.moveOut.has_value(), movedOut);
        QCOMPARE(found.moveOut ? found.moveOut->destination : QString(), destination);
    }

    void nobodyFoundHasNoMoveOut() {
        // A move-out row alone, with no person of that number, must not be returned.
        fixture->seedMovedOutPerson(
            moveOutRow(QStringLiteral("9"), QStringLiteral("2020-1-1"), QStringLiteral("广州")));
        store::Connection db = store::OpenDatabase();
        const rules::PersonStanding found = rules::findPersonStanding(db, QStringLiteral("9"));
        QVERIFY(!found.person);
        QVERIFY(!found.moveOut);
    }

    // The head's household

    void householdOfHeadFromTheTypedNumber_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("number");
        QTest::newRow("a head") << "110101198005050011"
                                << "A-1";
        QTest::newRow("typed with blanks") << "  110101198005050011 "
                                           << "A-1";
        QTest::newRow("a member is no head") << "110101200001010022"
                                             << "";
        QTest::newRow("nobody") << "999"
                                << "";
    }

    void householdOfHeadFromTheTypedNumber() {
        QFETCH(QString, typed);
        QFETCH(QString, number);
        // The first person is given no relation and is expected to be the head; the second is
        // entered as 子, a child, so that number belongs to the household but must not find it.
        fixture->seedHousehold(
            test::household(QStringLiteral("A-1"), QStringLiteral("张三")),
            {test::person(QStringLiteral("110101198005050011"), QStringLiteral("张三"), QStringLiteral("A-1")),
             test::person(QStringLiteral("110101200001010022"), QStringLiteral("张小三"), QStringLiteral("A-1"),
                          QStringLiteral("子"))});
        store::Connection db = store::OpenDatabase();
        QCOMPARE(rules::householdOfHead(db, typed).value_or(QString()), number);
    }
};

HUJI_TEST_MAIN(RulesTest)
#include "tst_rules.moc"
