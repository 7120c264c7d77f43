/*
 * Runs the program's command-line handling inside the test process and checks what it answers:
 * exit code, output text and error text. Small helpers hand an argument list to one of two steps,
 * the one that answers options and the one that refuses what is left over, and collect the result
 * as an Answer. Tests that touch a register build a RegisterFixture first, then the guard that
 * clears the environment, and set the variables after that, because the environment and the umask
 * belong to the whole process.
 */
#include <sys/stat.h>
#include <QFile>
#include <QScopeGuard>

#include "app/commandline.h"
#include "shell/startup.h"
#include "store/backend.h"
#include "store/connection.h"
#include "store/paths.h"
#include "store/schema.h"
#include "store/settings.h"
#include "store/theregister.h"
#include "store/users.h"
#include "support/fixture.h"
#include "support/serverroles.h"
#include "support/testmain.h"

using namespace huji;
using namespace huji::app;
using huji::test::RegisterFixture;

namespace {

// exitCode stays empty when the step leaves the arguments to the rest of the program, which is a
// different result from 0.
struct Answer {
    std::optional<int> exitCode;
    QString out;
    QString err;
};

// The streams write straight into the strings of the Answer, so it has to be declared before them.
// Terminal can only refer to the streams, as a QTextStream cannot be copied; all of them live
// until the step has returned.
template <typename Step>
Answer run(Step step, const QStringList& arguments) {
    Answer answer;
    QTextStream out(&answer.out);
    QTextStream err(&answer.err);
    Terminal terminal{out, err};
    answer.exitCode = step(arguments, terminal);
    return answer;
}

// qOverload is needed because answerCommandLine also has a form taking argc and argv, which
// initialPasswordLeavesTheEnvironmentFirstOfAll calls; the bare name would be ambiguous as a
// template argument.
Answer answer(const QStringList& arguments) {
    return run(qOverload<const QStringList&, Terminal&>(&answerCommandLine), arguments);
}

Answer refuseLeftovers(const QStringList& arguments) {
    return run(qOverload<const QStringList&, Terminal&>(&refuseLeftoverArguments), arguments);
}

const char* const kPasswordVariable = "HUJI_INITIAL_ADMIN_PASSWORD";

// The program as installed: its own folder closed to it, the register in the folder it is told of.
void runAsInstalled(const RegisterFixture& fixture) {
    // The folder is asked for before setProgramDirectory runs, while the fixture's own arrangement
    // still holds. In the other order the answer could already be that of an installed program.
    qputenv("HUJI_DATA_DIR", store::dataDirectory().toUtf8());
    store::setProgramDirectory(fixture.programDirectory(), false);
}

// The caller must keep the guard in a named variable; a discarded one would clear the variables at
// once. A failed QVERIFY or QCOMPARE returns from the test early, and the guard's destructor still
// runs then, so no password or folder reaches the next test.
auto forgetEnvironment() {
    return qScopeGuard([] {
        qunsetenv(kPasswordVariable);
        qunsetenv("HUJI_DATA_DIR");
    });
}

// Looks at four bits only: mode 0660 passes, 0640 fails for want of group write and 0664 fails
// because others may read. Owner and execute bits are left out of the answer.
bool onlyTheGroupShares(const QString& path) {
    const QFile::Permissions made = QFile::permissions(path);
    return made.testFlag(QFile::ReadGroup) && made.testFlag(QFile::WriteGroup) && !made.testFlag(QFile::ReadOther) &&
           !made.testFlag(QFile::WriteOther);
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
        QCOMPARE(helpLine.size(), 1);
        QCOMPARE(versionLine.size(), 1);
        // Both prefixes are 14 characters long: 2 + 10 + 2 for -h, --help and 2 + 9 + 3 for
        // --version. They set a least width only, since a longer option name in the table pushes
        // the descriptions further right.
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
        // The misspelling is let through here without a complaint, just like an option of the
        // window system; whatTheWindowSystemLeftIsRefused shows the same word refused by the later
        // step.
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
        QVERIFY(!refuseLeftovers({}).exitCode.has_value());
    }

    // What the first start of a program run from its own folder asks for, the administrator of an
    // installed one gives on the command line, as root with the umask sudo leaves.
    void initializeMakesTheRegisterWithThePasswordGiven() {
        RegisterFixture fixture;
        const auto forget = forgetEnvironment();
        fixture.removeRegister();
        fixture.removeSettings();
        runAsInstalled(fixture);
        qputenv(kPasswordVariable, QStringLiteral("管理员口令 x'1").toUtf8());
        // S_IWGRP | S_IWOTH is 022. A file created with mode 0666 under it ends up as 0644,
        // without group write, so onlyTheGroupShares can hold below only if the program sets the
        // mode or the umask itself. umask returns the old value, which the guard puts back for
        // later tests.
        const mode_t umaskBefore = ::umask(S_IWGRP | S_IWOTH);
        const auto restoreUmask = qScopeGuard([&] { ::umask(umaskBefore); });

        const Answer made = answer({QStringLiteral("--initialize")});
        QCOMPARE(made.exitCode, std::optional<int>(0));
        QVERIFY2(made.err.isEmpty(), qPrintable(made.err));
        QCOMPARE(made.out, QStringLiteral("已建立户籍数据库 (register made)：%1\n").arg(store::registerDescription()));
        QVERIFY(!qEnvironmentVariableIsSet(kPasswordVariable));
        store::verifyRegister(store::registerLocation());
        store::Connection db = store::OpenDatabase();
        QVERIFY(store::users::passwordMatches(db, QStringLiteral("admin"), QStringLiteral("管理员口令 x'1")));
        QVERIFY(store::initialAdminPasswordHash().has_value());
        // A server's settings were there before, written by whoever named the server in them.
        if (!RegisterFixture::onServer()) {
            QVERIFY(onlyTheGroupShares(store::registerPath()));
            QVERIFY(onlyTheGroupShares(store::settingsPath()));
        }
    }

    void initializeRefuses_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<bool>("registerThere");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("complaint");
        const QStringList initialize = {QStringLiteral("--initialize")};
        const QString noPassword =
            QStringLiteral("huji: 请在环境变量 HUJI_INITIAL_ADMIN_PASSWORD 中给出 admin 的初始密码");
        QTest::newRow("no password given") << initialize << QByteArray() << false << 2 << noPassword;
        // 21 letters are refused with the same words and code as no password, and the test then
        // finds no register, so a refused password leaves nothing half made.
        QTest::newRow("password too long") << initialize << QByteArray(21, 'a') << false << 2 << noPassword;
        // The password here is usable, so the register already there is the ground for refusal.
        // Its exit code is 1, while faults in what the command line or the environment gave end
        // with 2.
        QTest::newRow("register there already")
            << initialize << QByteArray("口令1") << true << 1 << QStringLiteral("huji: 户籍数据库已经存在，没有改动");
        QTest::newRow("stray argument") << (initialize + QStringList{QStringLiteral("db.mdb")}) << QByteArray("口令1")
                                        << false << 2 << QStringLiteral("huji: 多余的参数：db.mdb");
    }

    void initializeRefuses() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, password);
        QFETCH(bool, registerThere);
        QFETCH(int, exitCode);
        QFETCH(QString, complaint);
        RegisterFixture fixture;
        const auto forget = forgetEnvironment();
        if (!registerThere) {
            fixture.removeRegister();
        }
        runAsInstalled(fixture);
        if (!password.isEmpty()) {
            qputenv(kPasswordVariable, password);
        }
        const QByteArray before = registerThere ? fixture.registerBytes() : QByteArray();

        const Answer refused = answer(arguments);
        QCOMPARE(refused.exitCode, std::optional<int>(exitCode));
        QVERIFY(refused.out.isEmpty());
        QVERIFY2(refused.err.startsWith(complaint), qPrintable(refused.err));
        QCOMPARE(fixture.registerExists(), registerThere);
        if (registerThere) {
            QCOMPARE(fixture.registerBytes(), before);
        }
    }

    // The program's first step, before Qt starts anything that would inherit the environment.
    void initialPasswordLeavesTheEnvironmentFirstOfAll() {
        const auto forget = forgetEnvironment();
        qputenv(kPasswordVariable, QStringLiteral("口令1").toUtf8());
        char program[] = "huji";
        char* argv[] = {program, nullptr};
        QVERIFY(!answerCommandLine(1, argv).has_value());
        QVERIFY(!qEnvironmentVariableIsSet(kPasswordVariable));
        // The first call hands the password out and forgets it, so the second gets an empty
        // string. The variable was gone before either call, which shows that answerCommandLine had
        // kept the value in the process.
        QCOMPARE(takeInitialAdminPassword(), QStringLiteral("口令1"));
        QCOMPARE(takeInitialAdminPassword(), QString());
    }

    // Run twice, as an administrator may: the second run finds everything made and changes no password.
    void prepareServerMakesTheRolesOnceAndSaysWhatToSet() {
        if (!RegisterFixture::onServer()) {
            QSKIP("roles are a server's");
        }
        const auto forget = forgetEnvironment();
        // Declared outside the block because the name is needed after the fixture has gone.
        // PostgreSQL roles belong to the whole server, not to one database, so dropRolesOf has to
        // remove them separately, by the database's name.
        QString database;
        {
            RegisterFixture fixture;
            database = fixture.database();
            fixture.removeRegister();
            qputenv(kPasswordVariable, QStringLiteral("管理员口令1").toUtf8());
            const Answer first = answer({QStringLiteral("--prepare-server")});
            QCOMPARE(first.exitCode, std::optional<int>(0));
            QVERIFY2(first.err.isEmpty(), qPrintable(first.err));
            QVERIFY(first.out.startsWith(QStringLiteral("已建立户籍数据库 (register made)")));
            QVERIFY(first.out.contains(QStringLiteral("它的密码只显示这一次")));
            QVERIFY(first.out.contains(QStringLiteral("user=%1_gate").arg(database)));
            QVERIFY(!test::accountRole(QStringLiteral("admin")).isEmpty());
            // The variable is set again with another value. The outcome is judged by the output:
            // no register made, no password shown and no list of users, because the first run had
            // made them.
            qputenv(kPasswordVariable, QStringLiteral("另一个口令").toUtf8());
            const Answer again = answer({QStringLiteral("--prepare-server")});
            QVERIFY2(again.err.isEmpty(), qPrintable(again.err));
            QCOMPARE(again.exitCode, std::optional<int>(0));
            QVERIFY(!again.out.contains(QStringLiteral("已建立户籍数据库")));
            QVERIFY(!again.out.contains(QStringLiteral("它的密码只显示这一次")));
            QVERIFY(!again.out.contains(QStringLiteral("以下用户")));
        }
        test::dropRolesOf(database);
    }

    void prepareServerRefuses_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QString>("complaint");
        const QStringList prepare = {QStringLiteral("--prepare-server")};
        QTest::newRow("no password given")
            << prepare << QByteArray() << QStringLiteral("huji: 请在环境变量 HUJI_INITIAL_ADMIN_PASSWORD 中给出");
        // Plain words after this option are role names, so two of them are refused for their
        // number and not as stray arguments.
        QTest::newRow("two roles") << (prepare + QStringList{QStringLiteral("a"), QStringLiteral("b")})
                                   << QByteArray("口令1") << QStringLiteral("huji: 只能指定一个角色");
        // A server's settings name the backend, so this complaint can only come up with a register
        // file. The rows above get their own complaints with a file too, which shows that the
        // password and the number of roles are judged before the backend.
        if (!RegisterFixture::onServer()) {
            QTest::newRow("a register file")
                << prepare << QByteArray("口令1")
                << QStringLiteral("huji: 设置文件的 [register] 没有指定 backend=postgresql");
        }
    }

    void prepareServerRefuses() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, password);
        QFETCH(QString, complaint);
        RegisterFixture fixture;
        const auto forget = forgetEnvironment();
        if (!password.isEmpty()) {
            qputenv(kPasswordVariable, password);
        }
        const QByteArray before = fixture.registerBytes();
        const Answer refused = answer(arguments);
        // value_or(0) makes an unanswered command line fail here as well: a missing exit code
        // counts as 0, and 0 is not a refusal.
        QVERIFY(refused.exitCode.value_or(0) != 0);
        QVERIFY2(refused.err.startsWith(complaint), qPrintable(refused.err));
        QCOMPARE(fixture.registerBytes(), before);
    }

    void prepareServerPrintsItsStatementsForPsql() {
        // No fixture and no password are set up, so printing must do without either. BEGIN and the
        // closing COMMIT put the statements in one transaction: in psql, one that fails between
        // the two leaves none of the others in force.
        const Answer printed = answer({QStringLiteral("--prepare-server"), QStringLiteral("--sql")});
        QCOMPARE(printed.exitCode, std::optional<int>(0));
        QVERIFY(printed.out.contains(QStringLiteral("\nBEGIN;\n")));
        QVERIFY(printed.out.endsWith(QStringLiteral("COMMIT;\n")));
        QVERIFY(printed.out.contains(QStringLiteral("CREATE OR REPLACE FUNCTION 操作日志_担保()")));
    }

    void anOptionThatAnswersAloneRefusesMore() {
        // Although --version comes first and could be answered, nothing is printed for it: the
        // second argument makes the whole command line wrong.
        const Answer refused = answer({QStringLiteral("--version"), QStringLiteral("--help")});
        QCOMPARE(refused.exitCode, std::optional<int>(2));
        QVERIFY(refused.out.isEmpty());
        QVERIFY(refused.err.startsWith(QStringLiteral("huji: 未知的选项：--help (unknown option)\n")));
    }
};

HUJI_TEST_MAIN(CommandLineTest)
#include "tst_commandline.moc"
