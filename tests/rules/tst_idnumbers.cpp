/*
 * Tests the check on Chinese citizen identity numbers and the reading of dates, on numbers made
 * here and on written-out cases. A seeded Generator supplies the parts, and generatedClass()
 * stores with each number the lines the check has to return, known from how the number was built.
 * One test compares those lines; another sends 18-digit numbers to a Python process and compares
 * only whether a number is sound. The remaining tests are mostly tables, in which an empty list
 * means nothing to report and an invalid QDate means no date.
 */
#include <QProcess>
#include <QRandomGenerator>

#include "rules/areacodes.h"
#include "rules/birthdate.h"
#include "rules/idnumber.h"
#include "support/testmain.h"

using namespace huji;

namespace {

// Passed to the check as today and used as the limit in pastDate() and futureDate(), so the
// results do not move with the clock.
const QDate kToday(2026, 12, 22);
constexpr quint32 kSeed = 20261222;
const QString kPython = QStringLiteral("/usr/bin/python3");
// The codes src/rules/areacodes-extra.txt adds to the division list.
const QStringList kOurAdditions = {QStringLiteral("510102"), QStringLiteral("510103"), QStringLiteral("810000"),
                                   QStringLiteral("820000"), QStringLiteral("830000")};

// The check character by ISO 7064 MOD 11-2 as the standard writes it: weights 2^(18-i) mod 11 and
// the character whose value makes the weighted sum 1 mod 11.
QString checkCharacterOf(const QString& first17) {
    // For 11010119800507002 the weights from the right are 2, 4, 8, 5, 10, 9, 7, 3, 6, 1 and then
    // 2 again, and the weighted digits add up to 168.
    int sum = 0;
    int weight = 1;
    for (qsizetype i = first17.size() - 1; i >= 0; --i) {
        // Doubling before use gives the last of the 17 digits weight 2; weight 1 is left for the
        // check character. Reducing at each step does not change the sum mod 11.
        weight = weight * 2 % 11;
        sum += first17.at(i).digitValue() * weight;
    }
    // Solves sum + value = 1 mod 11. The sum 168 leaves 3, and 12 - 3 = 9 ends the number as
    // 110101198005070029. The outer % 11 is needed for remainders 0 and 1, where 12 and 11 must
    // become 1 and 0.
    const int value = (12 - sum % 11) % 11;
    return value == 10 ? QStringLiteral("X") : QString::number(value);
}

// Gives a number built around a wrong area or date the right check character, so that it has one
// fault and no second line to expect.
QString withCheck(const QString& first17) {
    return first17 + checkCharacterOf(first17);
}

QString dateDigits(const QDate& date) {
    return date.toString(QStringLiteral("yyyyMMdd"));
}

// Full-width forms of ASCII letters and digits, as a Chinese keyboard's full-width mode types them.
QString fullWidth(const QString& text) {
    QString wide;
    for (const QChar c : text) {
        // Printable ASCII and its full-width forms lie 0xFEE0 apart: 1 (U+0031) becomes U+FF11 and
        // X (U+0058) becomes U+FF38. The blank does not follow this offset, so the text passed in
        // must have none.
        wide += QChar(static_cast<char16_t>(c.unicode() + 0xFEE0));
    }
    return wide;
}

// One generated number and the lines the check must give for it, known by construction.
struct Generated {
    QString number;
    QStringList problems;
};

// Draws the parts of a number from one random stream. Each draw moves the stream on, so adding,
// dropping or reordering one changes the numbers that follow.
class Generator {
  public:
    Generator() : random_(kSeed) {}

    QString listedArea() {
        const std::span<const std::int32_t> table = rules::areaCodeTable();
        // The table must not be empty, and a number comes out at the right length only while each
        // code in it has six digits.
        return QString::number(table[random_.bounded(static_cast<quint32>(table.size()))]);
    }
    // Six digits that name no division: provinces and prefectures themselves, 00…, 99….
    QString unassignedArea() {
        switch (random_.bounded(3)) {
            case 0:
                return QStringLiteral("%1").arg(11 + random_.bounded(55), 2, 10, QLatin1Char('0')) + "0000";
            case 1: {
                // The list holds counties only, and the three regions' own codes.
                QString area;
                // Cutting a county to its prefecture turns 510103 into 510100. Codes starting with
                // 8 are drawn again because 810000 cut this way is still 810000, which is listed.
                do {
                    area = listedArea().left(4) + QStringLiteral("00");
                } while (area.startsWith(QLatin1Char('8')));
                return area;
            }
            default:
                return (random_.bounded(2) == 0 ? QStringLiteral("00") : QStringLiteral("99")) +
                       QStringLiteral("%1").arg(random_.bounded(10000), 4, 10, QLatin1Char('0'));
        }
    }
    // The + 1 makes kToday itself a possible draw, because bounded() leaves out its upper limit; a
    // birth today must still pass.
    QDate pastDate() { return QDate(1900, 1, 1).addDays(random_.bounded(QDate(1900, 1, 1).daysTo(kToday) + 1)); }
    QDate futureDate() { return kToday.addDays(1 + random_.bounded(30000)); }
    QString order() { return QStringLiteral("%1").arg(random_.bounded(1000), 3, 10, QLatin1Char('0')); }
    QString sound() { return withCheck(listedArea() + dateDigits(pastDate()) + order()); }
    // Returns 0 up to highest - 1; highest itself does not come out.
    int bounded(int highest) { return static_cast<int>(random_.bounded(highest)); }

  private:
    QRandomGenerator random_;
};

QString wrongCheckLine(const QString& number) {
    return QStringLiteral("最后一位校验码应为“%1”，而不是“%2”").arg(checkCharacterOf(number.left(17)), number.right(1));
}

// Each class of numbers, 60 of it, with the lines they must give.
QList<Generated> generatedClass(const QString& kind) {
    // Starting from the seed on each call gives both tests the same 60 numbers for a kind. A kind
    // that matches no branch below would yield empty numbers with no lines expected, so these
    // names and those in kClasses must agree.
    Generator g;
    QList<Generated> numbers;
    // Month 13, 30 February, 29 February in a common year, 31 April, day 0 and year 0. The
    // bounded(6) below relies on there being six.
    const QString impossibleDates[] = {QStringLiteral("19801301"), QStringLiteral("19800230"),
                                       QStringLiteral("19810229"), QStringLiteral("19800431"),
                                       QStringLiteral("19800100"), QStringLiteral("00000101")};
    // The small x is among them because it may stand only as the check character; inside the
    // number it counts as a stray letter.
    const QString strayCharacters = QStringLiteral("ABRZx-./ ,");
    for (int i = 0; i < 60; ++i) {
        Generated n;
        if (kind == QLatin1String("sound")) {
            n.number = g.sound();
        } else if (kind == QLatin1String("small x")) {
            QString first17;
            do {
                first17 = g.listedArea() + dateDigits(g.pastDate()) + g.order();
            } while (checkCharacterOf(first17) != QLatin1String("X"));
            n.number = first17 + QStringLiteral("x");
        } else if (kind == QLatin1String("wrong check character")) {
            const QString sound = g.sound();
            // Moves 1 to 10 places round the eleven characters, so it cannot land on the right one
            // again. For a sound 9, a draw of 0 gives X and a draw of 9 gives (9 + 1 + 9) % 11 =
            // 8.
            const QString wrong =
                QStringLiteral("0123456789X")
                    .at((QStringLiteral("0123456789X").indexOf(sound.back()) + 1 + g.bounded(10)) % 11);
            n.number = sound.left(17) + wrong;
            n.problems << wrongCheckLine(n.number);
        } else if (kind == QLatin1String("unassigned area")) {
            const QString area = g.unassignedArea();
            n.number = withCheck(area + dateDigits(g.pastDate()) + g.order());
            n.problems << QStringLiteral("前6位地区码（%1）不是行政区划代码").arg(area);
        } else if (kind == QLatin1String("impossible date")) {
            const QString date = impossibleDates[g.bounded(6)];
            n.number = withCheck(g.listedArea() + date + g.order());
            n.problems << QStringLiteral("第7至14位的出生日期（%1）不是真实的日期").arg(date);
        } else if (kind == QLatin1String("born after today")) {
            const QString date = dateDigits(g.futureDate());
            n.number = withCheck(g.listedArea() + date + g.order());
            n.problems << QStringLiteral("第7至14位的出生日期（%1）晚于今天").arg(date);
        } else if (kind == QLatin1String("old 15 digits")) {
            const int year = g.bounded(100);
            const QDate day = g.pastDate();
            n.number = g.listedArea() + QStringLiteral("%1").arg(year, 2, 10, QLatin1Char('0')) +
                       dateDigits(day).mid(4) + g.order();
            // An old number's years are the 1900s: 29 February may fall in a common year.
            if (!QDate(1900 + year, day.month(), day.day()).isValid()) {
                n.problems << QStringLiteral("第7至12位的出生日期（%1）不是真实的日期").arg(n.number.mid(6, 6));
            }
        } else if (kind == QLatin1String("digits missing or too many")) {
            QString digits = g.sound().left(17);
            // 15 and 18 are missing because they are the allowed lengths and would not give this
            // line.
            const int length = QList<int>{14, 16, 17, 19, 20}[g.bounded(5)];
            while (digits.size() < length) {
                digits += QString::number(g.bounded(10));
            }
            n.number = digits.left(length);
            n.problems << QStringLiteral("号码共%1位，应为18位（旧号码为15位）").arg(length);
        } else if (kind == QLatin1String("letter or mark among the digits")) {
            QString number = g.sound();
            // Places are counted from 1. Place 1 is left out because a text that starts with
            // letters can be taken for another document, and place 18 because it has its own line,
            // which allows X.
            const int position = 2 + g.bounded(16);  // 2 to 17
            const QChar stray = strayCharacters.at(g.bounded(static_cast<int>(strayCharacters.size())));
            number[position - 1] = stray;
            n.number = number;
            n.problems << QStringLiteral("第%1位“%2”不是数字").arg(position).arg(stray);
        } else if (kind == QLatin1String("full-width")) {
            const QString sound = g.sound();
            // Every character, or the check character alone, typed full-width.
            const bool whole = g.bounded(2) == 0;
            n.number = whole ? fullWidth(sound) : sound.left(17) + fullWidth(sound.right(1));
            const qsizetype first = whole ? 1 : 18;
            n.problems << QStringLiteral("号码中有全角字符（如第%1位的“%2”），应改用半角的数字和字母X")
                              .arg(first)
                              .arg(n.number.at(first - 1));
        }
        numbers << n;
    }
    return numbers;
}

const QStringList kClasses = {QStringLiteral("sound"),
                              QStringLiteral("small x"),
                              QStringLiteral("wrong check character"),
                              QStringLiteral("unassigned area"),
                              QStringLiteral("impossible date"),
                              QStringLiteral("born after today"),
                              QStringLiteral("old 15 digits"),
                              QStringLiteral("digits missing or too many"),
                              QStringLiteral("letter or mark among the digits"),
                              QStringLiteral("full-width")};

// python3-stdnum's verdict on each number, one line each; empty when it cannot be asked.
std::optional<QList<bool>> stdnumVerdicts(const QStringList& numbers) {
    QProcess python;
    python.start(kPython,
                 {QStringLiteral("-c"), QStringLiteral("import sys\n"
                                                       "from stdnum.cn import ric\n"
                                                       "for line in sys.stdin:\n"
                                                       "    print(1 if ric.is_valid(line.rstrip('\\n')) else 0)\n")});
    if (!python.waitForStarted()) {
        return std::nullopt;
    }
    python.write(numbers.join(QLatin1Char('\n')).toUtf8() + '\n');
    // Python's loop over stdin ends only at end of file; without closing the channel it would wait
    // for more numbers and the process would not finish.
    python.closeWriteChannel();
    python.waitForFinished();
    if (python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        return std::nullopt;
    }
    QList<bool> verdicts;
    for (const QByteArray& line : python.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty()) {
            verdicts << (line == "1");
        }
    }
    return verdicts;
}

bool stdnumPresent() {
    QProcess python;
    python.start(kPython, {QStringLiteral("-c"), QStringLiteral("from stdnum.cn import ric")});
    return python.waitForFinished() && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
}

}  // namespace

class IdNumbersTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // The check against the standard's rules, class by class of generated numbers

    void generatedNumbersGetTheLinesOfTheirClass_data() {
        QTest::addColumn<QString>("kind");
        for (const QString& kind : kClasses) {
            QTest::newRow(kind.toUtf8()) << kind;
        }
    }

    void generatedNumbersGetTheLinesOfTheirClass() {
        QFETCH(QString, kind);
        for (const Generated& n : generatedClass(kind)) {
            // The two empty arguments stand where numberAgainstTheFormsDate() passes a form's
            // values, so the number is judged alone.
            QCOMPARE(rules::IdNumberProblems(n.number, {}, {}, kToday), n.problems);
        }
    }

    // python3-stdnum judges 18-digit numbers by the same list, knows no today and none of our
    // additions; on everything else the two agree.
    void pythonStdnumAgreesOnEighteenDigitNumbers() {
        if (!stdnumPresent()) {
            QSKIP("/usr/bin/python3 has no stdnum (package python3-stdnum)");
        }
        QStringList numbers;
        for (const QString& kind : kClasses) {
            for (const Generated& n : generatedClass(kind)) {
                if (n.number.size() == 18 && kind != QLatin1String("full-width") &&
                    kind != QLatin1String("letter or mark among the digits") &&
                    !kOurAdditions.contains(n.number.left(6))) {
                    numbers << n.number;
                }
            }
        }
        const std::optional<QList<bool>> verdicts = stdnumVerdicts(numbers);
        QVERIFY(verdicts);
        // Verdicts are matched to numbers by position alone, so one line more or less would set
        // later numbers beside another's verdict.
        QCOMPARE(verdicts->size(), numbers.size());
        for (qsizetype i = 0; i < numbers.size(); ++i) {
            // An invalid QDate is passed as today so that the numbers born after today, which stay
            // in the list, have to pass here as well.
            const bool sound = rules::IdNumberProblems(numbers[i], {}, {}, QDate()).isEmpty();
            QVERIFY2(sound == verdicts->at(i), qPrintable(numbers[i]));
        }
    }

    // Numbers a clerk meets

    void numbersAClerkMeets_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QStringList>("problems");
        QTest::newRow("sound") << "110101198005070029" << QStringList{};
        QTest::newRow("district abolished in 1990") << withCheck("51010219800507002") << QStringList{};
        QTest::newRow("district abolished in 2010") << withCheck("11010319800507002") << QStringList{};
        QTest::newRow("Hong Kong residence permit") << withCheck("81000019800507002") << QStringList{};
        QTest::newRow("Macao residence permit") << withCheck("82000019800507002") << QStringList{};
        QTest::newRow("Taiwan residence permit") << withCheck("83000019800507002") << QStringList{};
        for (const char* area : {"000000", "990000", "110100"}) {
            QTest::newRow(area) << withCheck(QString::fromLatin1(area) + "19800507002")
                                << QStringList{QStringLiteral("前6位地区码（%1）不是行政区划代码").arg(area)};
        }
        QTest::newRow("born 2087") << "320902208702234389" << QStringList{"第7至14位的出生日期（20870223）晚于今天"};
        QTest::newRow("born today") << withCheck("11010120261222002") << QStringList{};
        QTest::newRow("born tomorrow") << withCheck("11010120261223002")
                                       << QStringList{"第7至14位的出生日期（20261223）晚于今天"};
        QTest::newRow("16 digits") << "5326221981031388" << QStringList{"号码共16位，应为18位（旧号码为15位）"};
        QTest::newRow("14 digits") << "53262219810313" << QStringList{"号码共14位，应为18位（旧号码为15位）"};
        QTest::newRow("20 digits") << "53262219810313881234" << QStringList{"号码共20位，应为18位（旧号码为15位）"};
        // Outside 14 to 20 characters the text is not taken for an identity number, so it gets no
        // line instead of a length line.
        QTest::newRow("13 digits: no number meant") << "5326221981031" << QStringList{};
        QTest::newRow("21 digits: no number meant") << "532622198103138812345" << QStringList{};
        QTest::newRow("a letter inside") << "431103198608R19562" << QStringList{"第13位“R”不是数字"};
        QTest::newRow("X inside the area") << "11010X198005070029" << QStringList{"第6位“X”不是数字"};
        QTest::newRow("a letter for the check character")
            << "11010119800507002R" << QStringList{"第18位“R”应为数字或X"};
        // Two marks still count as a number, and the length includes them: 18 digits and 2 dashes
        // make 20. With three marks, in the next row, the text is let go.
        QTest::newRow("typed with dashes")
            << "110101-19800507-0029"
            << QStringList{"号码共20位，应为18位（旧号码为15位）", "第7位“-”不是数字", "第16位“-”不是数字"};
        QTest::newRow("three marks: no number meant") << "110101-1980-0507-00" << QStringList{};
        QTest::newRow("letters first: another document") << "AB0101198005070029" << QStringList{};
        QTest::newRow("a digit short and a letter inside")
            << "4311031986R19562" << QStringList{"号码共16位，应为18位（旧号码为15位）", "第11位“R”不是数字"};
        QTest::newRow("full-width digits") << fullWidth("110101198005070029")
                                           << QStringList{"号码中有全角字符（如第1位的“１”），应改用半角的数字和字母X"};
        QTest::newRow("full-width X") << QStringLiteral("11010119800507058Ｘ")
                                      << QStringList{"号码中有全角字符（如第18位的“Ｘ”），应改用半角的数字和字母X"};
        // After the full-width line the text is judged again as half-width, so further faults
        // follow it in the list: 9 is right for these 17 digits and 5 was typed.
        QTest::newRow("full-width and a wrong check character")
            << fullWidth("110101198005070025")
            << QStringList{"号码中有全角字符（如第1位的“１”），应改用半角的数字和字母X",
                           "最后一位校验码应为“9”，而不是“5”"};
        QTest::newRow("full-width, a digit short")
            << fullWidth("11010119800507002")
            << QStringList{"号码中有全角字符（如第1位的“１”），应改用半角的数字和字母X",
                           "号码共17位，应为18位（旧号码为15位）"};
        // QChar::isDigit() is true for this character and its digitValue() is 2, which would make
        // the number sound. The row expects only plain digits to count.
        QTest::newRow("Arabic-Indic digit inside")
            << QStringLiteral("1101011980050700٢9") << QStringList{"第17位“٢”不是数字"};
        // This character takes two UTF-16 units, so the QString has 19 units but 18 characters. No
        // length line is expected and the place is 16, so length and places must be counted in
        // characters, and the line must quote both halves.
        QTest::newRow("a character beyond the BMP inside")
            << QStringLiteral("110101198005070𠀀29") << QStringList{"第16位“𠀀”不是数字"};
    }

    void numbersAClerkMeets() {
        QFETCH(QString, number);
        QFETCH(QStringList, problems);
        QCOMPARE(rules::IdNumberProblems(number, {}, {}, kToday), problems);
    }

    void fullWidthNumberIsReadAsItsHalfWidthOne() {
        const rules::IdNumberReading reading =
            rules::readIdNumber(QStringLiteral("３７０１０２１９８００５０７００４Ｘ"));
        // Full-width text can be read here, although birthDateOfSoundNumber() gives no date for
        // it. The 17th digit, 4, is even, which stands for a woman.
        QVERIFY(reading.citizenNumber);
        QCOMPARE(reading.birthDate, QDate(1980, 5, 7));
        QCOMPARE(reading.sex, QStringLiteral("女"));
    }

    // The date a form may take from the number

    void birthDateOfASoundNumberOnly_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QDate>("born");  // invalid: none
        QTest::newRow("sound") << "110101198005070029" << QDate(1980, 5, 7);
        QTest::newRow("small x") << "11010119800507058x" << QDate(1980, 5, 7);
        QTest::newRow("29 February") << "110101198002290026" << QDate(1980, 2, 29);
        QTest::newRow("wrong check character") << "110101198005070025" << QDate();
        QTest::newRow("unassigned area") << withCheck("99000019800507002") << QDate();
        QTest::newRow("born after today") << "320902208702234389" << QDate();
        // This number and the full-width one below hold a readable birth date, yet none is handed
        // out: the date is expected only from an 18-place number in plain characters.
        QTest::newRow("old 15 digits") << "110101800507002" << QDate();
        QTest::newRow("full-width") << fullWidth("110101198005070029") << QDate();
    }

    void birthDateOfASoundNumberOnly() {
        QFETCH(QString, number);
        QFETCH(QDate, born);
        QCOMPARE(rules::birthDateOfSoundNumber(number, kToday).value_or(QDate()), born);
    }

    // Dates read only when the whole text is one

    void storedBirthDates_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QDate>("date");  // invalid: unreadable
        // Four digits of year, two of month and one or two of day: 1980011 is 1 January, and
        // 1980131 below is month 13, not 31 January.
        QTest::newRow("one-digit day") << "1980011" << QDate(1980, 1, 1);
        QTest::newRow("two-digit day") << "19800115" << QDate(1980, 1, 15);
        QTest::newRow("day with a leading zero") << "19800105" << QDate(1980, 1, 5);
        QTest::newRow("trailing line break") << "1980011\n" << QDate();
        QTest::newRow("trailing carriage return") << "1980011\r" << QDate();
        QTest::newRow("trailing blank") << "1980011 " << QDate();
        QTest::newRow("leading blank") << " 1980011" << QDate();
        // QString::toInt() would take +1 as 1, so the characters themselves have to be checked as
        // well.
        QTest::newRow("a sign in the day") << "198001+1" << QDate();
        QTest::newRow("full-width digits") << QStringLiteral("１９８００１１") << QDate();
        QTest::newRow("one digit too many") << "198001151" << QDate();
        QTest::newRow("month 13") << "1980131" << QDate();
        QTest::newRow("29 February of a common year") << "19810229" << QDate();
        QTest::newRow("short") << "19800" << QDate();
        QTest::newRow("empty") << "" << QDate();
    }

    void storedBirthDates() {
        QFETCH(QString, stored);
        QFETCH(QDate, date);
        QCOMPARE(rules::ReadBirthDate(stored).value_or(QDate()), date);
    }

    void writtenDates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");  // invalid: unreadable
        QTest::newRow("as written") << "2026-1-5" << QDate(2026, 1, 5);
        QTest::newRow("leading zeros") << "2026-01-05" << QDate(2026, 1, 5);
        QTest::newRow("last day") << "2026-12-31" << QDate(2026, 12, 31);
        QTest::newRow("trailing line break") << "2026-1-5\n" << QDate();
        QTest::newRow("leading line break") << "\n2026-1-5" << QDate();
        QTest::newRow("blank inside") << "2026-1- 5" << QDate();
        QTest::newRow("sign") << "2026-+1-5" << QDate();
        QTest::newRow("slashes") << "2026/1/5" << QDate();
        QTest::newRow("a part too many") << "2026-1-5-1" << QDate();
        QTest::newRow("three-digit day") << "2026-1-005" << QDate();
        QTest::newRow("two-digit year") << "26-1-5" << QDate();
        QTest::newRow("full-width digits") << QStringLiteral("２０２６-1-5") << QDate();
        QTest::newRow("30 February") << "2026-2-30" << QDate();
        QTest::newRow("empty") << "" << QDate();
    }

    void writtenDates() {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QCOMPARE(rules::readDateText(text).value_or(QDate()), date);
    }

    // Against the form

    void numberAgainstTheFormsDate_data() {
        QTest::addColumn<QString>("formDate");
        QTest::addColumn<QStringList>("problems");
        QTest::newRow("agrees") << "1980057" << QStringList{};
        QTest::newRow("disagrees") << "1980058"
                                   << QStringList{
                                          "号码中的出生日期（1980年5月7日）与所填的出生日期（1980年5月8日）不符"};
        // The day differs as in the row above, but a text that cannot be read as a date gives
        // nothing to compare, so no line is due.
        QTest::newRow("form date with a line break is not compared") << "1980058\n" << QStringList{};
    }

    void numberAgainstTheFormsDate() {
        QFETCH(QString, formDate);
        QFETCH(QStringList, problems);
        QCOMPARE(rules::IdNumberProblems(QStringLiteral("110101198005070029"), formDate, QStringLiteral("女"), kToday),
                 problems);
    }
};

HUJI_TEST_MAIN(IdNumbersTest)
#include "tst_idnumbers.moc"
