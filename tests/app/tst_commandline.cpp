/*
 * Calls the command line code directly and checks what it answers. A test hands a list of
 * arguments to one of two stages through run, which points two text streams at strings and returns
 * the stage's exit code with what was written. The first stage answers the program's own options
 * and lets anything else through; the second refuses what is still left over. An empty exit code
 * means that the program goes on, so the tests check the code together with the two texts.
 */
#include "app/commandline.h"
#include "support/testmain.h"

using namespace huji::app;

namespace {

struct Answer {
    // Empty when the stage had nothing to answer; in the cases below 0 goes with an answer and 2
    // with a refusal.
    std::optional<int> exitCode;
    QString out;
    QString err;
};

template <typename Step>
Answer run(Step step, const QStringList& arguments) {
    Answer answer;
    // Both streams write into the strings of answer, so answer has to be declared before them.
    QTextStream out(&answer.out);
    QTextStream err(&answer.err);
    Terminal terminal{out, err};
    answer.exitCode = step(arguments, terminal);
    return answer;
}

Answer answer(const QStringList& arguments) {
    // Step could not be deduced from a name with several overloads, so qOverload spells out the
    // signature that is meant.
    return run(qOverload<const QStringList&, Terminal&>(&answerCommandLine), arguments);
}

Answer refuseLeftovers(const QStringList& arguments) {
    return run(qOverload<const QStringList&, Terminal&>(&refuseLeftoverArguments), arguments);
}

}  // namespace

class CommandLineTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void versionNamesTheProgramAndItsVersion() {
        const Answer version = answer({QStringLiteral("--version")});
        QCOMPARE(version.exitCode, std::optional<int>(0));
        QCOMPARE(version.out, QStringLiteral("户籍管理系统 (huji) %1\n").arg(QStringLiteral(HUJI_VERSION)));
        QVERIFY(version.err.isEmpty());
    }

    void helpListsEveryOptionInChineseWithTheEnglishInParentheses_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("long") << QStringLiteral("--help");
        QTest::newRow("short") << QStringLiteral("-h");
    }

    void helpListsEveryOptionInChineseWithTheEnglishInParentheses() {
        QFETCH(QString, name);
        const Answer help = answer({name});
        QCOMPARE(help.exitCode, std::optional<int>(0));
        QVERIFY(help.err.isEmpty());
        const QStringList lines = help.out.split(QLatin1Char('\n'));
        const QStringList helpLine = lines.filter(QStringLiteral("显示本说明 (show this help)"));
        const QStringList versionLine = lines.filter(QStringLiteral("显示版本号 (show the version)"));
        // filter keeps the lines that contain the text, so 1 means that the description occurs on
        // exactly one line. It also keeps the [0] below in range.
        QCOMPARE(helpLine.size(), 1);
        QCOMPARE(versionLine.size(), 1);
        // The names are padded to one width: "-h, --help" has 10 characters and gets two blanks,
        // "--version" has 9 and gets three, so both descriptions start at position 14.
        QVERIFY(helpLine[0].startsWith(QStringLiteral("  -h, --help  ")));
        QVERIFY(versionLine[0].startsWith(QStringLiteral("  --version   ")));
        // The descriptions line up in one column, after the longest option's names.
        QCOMPARE(helpLine[0].indexOf(QStringLiteral("显示")), versionLine[0].indexOf(QStringLiteral("显示")));
        // Whatever row the table gains is listed the same way.
        for (const CommandLineOption& option : commandLineOptions()) {
            const QString tail = QStringLiteral("%1 (%2)").arg(option.chinese, option.english);
            const bool listed = std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
                return line.startsWith(QStringLiteral("  ") + option.names.join(QStringLiteral(", "))) &&
                       line.endsWith(tail);
            });
            QVERIFY2(listed, qPrintable(option.names.first()));
        }
        QVERIFY(help.out.contains(QStringLiteral("HUJI_DATA_DIR")));
        QVERIFY(help.out.contains(QStringLiteral("/var/lib/huji")));
    }

    // Nothing of ours on the command line: the window system's options and the program's windows follow.
    void otherArgumentsAreLeftForTheWindowSystem_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("none") << QStringList{};
        QTest::newRow("window system's option") << QStringList{QStringLiteral("-platform"), QStringLiteral("xcb")};
        // A typing mistake passes this stage without a word, just like an option meant for the
        // window system; whatTheWindowSystemLeftIsRefused shows what becomes of it.
        QTest::newRow("mistyped option") << QStringList{QStringLiteral("--verison")};
    }

    void otherArgumentsAreLeftForTheWindowSystem() {
        QFETCH(QStringList, arguments);
        const Answer left = answer(arguments);
        QVERIFY(!left.exitCode.has_value());
        QVERIFY(left.out.isEmpty() && left.err.isEmpty());
    }

    void whatTheWindowSystemLeftIsRefused_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("complaint");
        QTest::newRow("mistyped option") << QStringList{QStringLiteral("--verison")}
                                         << QStringLiteral("huji: 未知的选项：--verison (unknown option)");
        QTest::newRow("stray argument") << QStringList{QStringLiteral("db.mdb")}
                                        << QStringLiteral("huji: 多余的参数：db.mdb (unexpected argument)");
    }

    void whatTheWindowSystemLeftIsRefused() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, complaint);
        const Answer refused = refuseLeftovers(arguments);
        QCOMPARE(refused.exitCode, std::optional<int>(2));
        QVERIFY(refused.out.isEmpty());
        QCOMPARE(refused.err,
                 complaint + QStringLiteral("\n用 huji --help 查看可用的选项 (see huji --help for the options)\n"));
        // With nothing left over there is no exit code, and the start goes on.
        QVERIFY(!refuseLeftovers({}).exitCode.has_value());
    }

    void anOptionThatAnswersAloneRefusesMore() {
        const Answer refused = answer({QStringLiteral("--version"), QStringLiteral("--help")});
        QCOMPARE(refused.exitCode, std::optional<int>(2));
        QVERIFY(refused.out.isEmpty());
        // The complaint is about the second option although --help is valid by itself. The empty
        // output shows that the version is not printed before the rest has been looked at.
        QVERIFY(refused.err.startsWith(QStringLiteral("huji: 未知的选项：--help (unknown option)\n")));
    }
};

HUJI_TEST_MAIN(CommandLineTest)
#include "tst_commandline.moc"
