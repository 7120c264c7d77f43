/*
 * Answers the program's command line from one table of options, whose rows hold the names, the
 * help texts and the function to run. The work has two stages. Before the application object
 * exists, the first argument is looked up, and a known option runs under a QCoreApplication of its
 * own. Once the window system has taken its options, the remaining arguments are looked up again
 * and anything unknown is refused. In both stages an empty result tells the caller to go on, while
 * a number is the exit code to leave with.
 */
#include "app/commandline.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>

#include "app/checkcertificate.h"
#include "app/copytoserver.h"
#include "app/installed.h"
#include "app/prepareserver.h"
#include "app/verifylog.h"
#include "import/importcommand.h"
#include "shell/startup.h"
#include "store/backend.h"
#include "store/errors.h"
#include "store/passwords.h"
#include "store/paths.h"
#include "store/schema.h"
#include "store/settings.h"
#include "store/theregister.h"

namespace huji::app {

namespace {

const QString kProgramName = QStringLiteral("huji");

// The leading dash only picks the wording: "--foo" is called an unknown option, "foo" an
// unexpected argument. The exit code is 2 for both.
int refuseArgument(Terminal& terminal, const QString& argument) {
    const QString what = argument.startsWith(QLatin1Char('-'))
                             ? QStringLiteral("未知的选项：%1 (unknown option)").arg(argument)
                             : QStringLiteral("多余的参数：%1 (unexpected argument)").arg(argument);
    terminal.err << kProgramName << QStringLiteral(": ") << what << '\n'
                 << QStringLiteral("用 huji --help 查看可用的选项 (see huji --help for the options)") << '\n';
    terminal.err.flush();
    return 2;
}

// --help and --version answer alone; anything after them is a mistake worth saying.
std::function<int(const QStringList&, Terminal&)> answerWith(QString (*text)()) {
    // The text function is kept as a pointer and called only when the option runs. Calling
    // helpText() while the table is being built would enter the table's own initialization again,
    // since the help is made from the table.
    return [text](const QStringList& rest, Terminal& terminal) {
        if (!rest.isEmpty()) {
            return refuseArgument(terminal, rest.first());
        }
        terminal.out << text();
        terminal.out.flush();
        return 0;
    };
}

QString namesOf(const CommandLineOption& option) {
    return option.names.join(QStringLiteral(", "));
}

// The program's own standard output and error.
struct StandardStreams {
    // Members are initialized in the order they are declared, so both streams must stand before
    // terminal, which refers to them.
    QTextStream out{stdout};
    QTextStream err{stderr};
    Terminal terminal{out, err};
};

// A name must match in full, so "--import=a.csv" finds nothing. The pointer leads into the static
// table and stays valid after the call.
const CommandLineOption* optionNamed(const QString& name) {
    const QList<CommandLineOption>& options = commandLineOptions();
    const auto found = std::find_if(options.begin(), options.end(),
                                    [&](const CommandLineOption& option) { return option.names.contains(name); });
    return found == options.end() ? nullptr : &*found;
}

// huji --initialize: what the first start of a program in a folder of its own does, for an installed
// one, whose shared register its administrator makes (as root, with the folder's group sharing it).
int initializeRegister(const QStringList& rest, Terminal& terminal) {
    if (!rest.isEmpty()) {
        return refuseArgument(terminal, rest.first());
    }
    // The password is settled before the register is touched. The complaint has already been
    // written when it is missing, so only the exit code is left to give.
    const std::optional<QString> password = initialPasswordGiven(terminal);
    if (!password) {
        return 2;
    }
    // This must come before createRegister(), because a file mask affects only files made after it
    // is set.
    shareNewFilesWithTheGroup();
    try {
        // An existing register ends the command with code 1, so running it twice cannot replace
        // the data or admin's password.
        if (!store::registerMissing()) {
            return complain(terminal,
                            QStringLiteral("户籍数据库已经存在，没有改动 (the register exists already, left as it "
                                           "is)：%1")
                                .arg(store::registerDescription()),
                            1);
        }
        // Hashed once, so the register and the setting receive the same value. The setting is
        // written last and is not reached when createRegister() throws.
        const QString hash = store::hashPassword(*password);
        store::createRegister(store::registerLocation(), hash);
        store::setInitialAdminPasswordHash(hash);
        terminal.out << QStringLiteral("已建立户籍数据库 (register made)：%1\n").arg(store::registerDescription());
        terminal.out.flush();
        return 0;
    } catch (const store::StoreError& error) {
        return complain(terminal, QStringLiteral("户籍数据库没有建立 (no register made)：%1").arg(error.message()), 1);
    }
}

}  // namespace

// The exit code is handed straight back so that a caller can complain and return in one statement.
int complain(Terminal& terminal, const QString& complaint, int exitCode) {
    terminal.err << kProgramName << QStringLiteral(": ") << complaint << '\n';
    terminal.err.flush();
    return exitCode;
}

std::optional<QString> initialPasswordGiven(Terminal& terminal) {
    const QString password = takeInitialAdminPassword();
    // The length limits are also written out in the message below, so a change to the rule needs a
    // change there too.
    if (!usableInitialPassword(password)) {
        complain(terminal,
                 QStringLiteral("请在环境变量 HUJI_INITIAL_ADMIN_PASSWORD 中给出 admin 的初始密码（1至20个字符）"
                                " (give admin's initial password, 1 to 20 characters, in HUJI_INITIAL_ADMIN_PASSWORD)"),
                 2);
        return std::nullopt;
    }
    return password;
}

int importCommand(const QStringList& rest, Terminal& terminal) {
    const QString goodRowsOnly = QStringLiteral("--good-rows-only");
    // The flag may stand before or after the file: "--good-rows-only a.csv" and "a.csv
    // --good-rows-only" both leave just "a.csv". No file, or two, fails the size check.
    QStringList files = rest;
    files.removeAll(goodRowsOnly);
    if (files.size() != 1) {
        return complain(terminal, QStringLiteral("请给出要导入的一个文件 (name the one file to import)"), 2);
    }
    return import::importFromCommandLine(files.first(), rest.contains(goodRowsOnly), terminal.out, terminal.err);
}

const QList<CommandLineOption>& commandLineOptions() {
    // Built at the first call and kept for the program's run, which optionNamed() depends on when
    // it returns a pointer to a row. The help lists the rows in this order.
    static const QList<CommandLineOption> options = {
        {{QStringLiteral("-h"), QStringLiteral("--help")},
         QStringLiteral("显示本说明"),
         QStringLiteral("show this help"),
         answerWith(&helpText)},
        {{QStringLiteral("--version")},
         QStringLiteral("显示版本号"),
         QStringLiteral("show the version"),
         answerWith(&versionText)},
        {{QStringLiteral("--verify-log")},
         QStringLiteral("检查操作日志的哈希链是否完好；可指定户籍数据库文件"),
         QStringLiteral("check the operator log's hash chain; a register file may be named"),
         [](const QStringList& rest, Terminal& terminal) {
             // One file at most may follow, so rest[1] is the first argument too many and the one
             // to name.
             if (rest.size() > 1) {
                 return refuseArgument(terminal, rest[1]);
             }
             return verifyLog(rest, terminal.out);
         }},
        {{QStringLiteral("--copy-register-to-server")},
         QStringLiteral("把户籍数据库文件（默认 data/db.mdb）复制到 data/huji.ini 指定的 PostgreSQL 空数据库"),
         QStringLiteral("copy the register file (data/db.mdb unless named) into the empty PostgreSQL database "
                        "data/huji.ini names"),
         &copyRegisterToServerCommand},
        {{QStringLiteral("--import")},
         QStringLiteral("把 Access 文件或 CSV 文件中的户籍导入户籍数据库；有不能导入的行时什么也不写入，"
                        "--good-rows-only 只导入其余的行"),
         QStringLiteral("import the register held in an Access or CSV file; with rows that cannot be imported "
                        "nothing is written, unless --good-rows-only imports the rest"),
         &importCommand},
        {{QStringLiteral("--initialize")},
         QStringLiteral("建立户籍数据库，admin 的初始密码取自环境变量 HUJI_INITIAL_ADMIN_PASSWORD"),
         QStringLiteral("make the register, with admin's initial password from HUJI_INITIAL_ADMIN_PASSWORD"),
         &initializeRegister},
        {{QStringLiteral("--prepare-server")},
         QStringLiteral(
             "由数据库管理员运行一次：在服务器上建立属主、操作员、管理员角色，为每个用户建立登录角色并授予最小权限；"
             "可指定以哪个角色连接；--sql 只显示要执行的语句"),
         QStringLiteral("run once by the database's administrator: make the owner, operator and administrator roles, "
                        "a login role per account and the least rights; a role to connect as may be named; --sql "
                        "prints the statements"),
         &prepareServerCommand},
        {{QStringLiteral("--check-certificate")},
         QStringLiteral("核验本处开具的证明：给出编号和校验码，显示证明内容、是否撤回、今日登记是否相符"),
         QStringLiteral("check a certificate made out here by its serial and check code: what it said, whether it was "
                        "withdrawn, whether the register still says the same"),
         &checkCertificateCommand},
    };
    return options;
}

QString versionText() {
    return QStringLiteral("户籍管理系统 (huji) %1\n").arg(QStringLiteral(HUJI_VERSION));
}

QString helpText() {
    // The first pass finds the widest names column so that the descriptions line up.
    // "--copy-register-to-server" sets it at 25 characters, so "-h, --help", with 10, is padded
    // with 15 spaces.
    qsizetype width = 0;
    for (const CommandLineOption& option : commandLineOptions()) {
        width = std::max(width, namesOf(option).size());
    }
    QString text = QStringLiteral(
        "用法 (usage)：huji [选项 (option)]\n"
        "不带选项时启动户籍管理系统，先显示登录窗口。(Without an option the program starts at its login window.)\n"
        "\n"
        "选项 (options)：\n");
    for (const CommandLineOption& option : commandLineOptions()) {
        // Giving all three texts to one arg() call fills the places in a single pass, so a "%1"
        // inside a description would not be taken for a place to fill.
        text +=
            QStringLiteral("  %1  %2 (%3)\n").arg(namesOf(option).leftJustified(width), option.chinese, option.english);
    }
    text += QStringLiteral(
                "\n"
                "户籍数据库 (register)：\n"
                "  程序所在的目录可以写入时，在程序旁的 data/ 目录中；\n"
                "  (beside the program, in data/, when the program's folder is writable;)\n"
                "  否则在环境变量 HUJI_DATA_DIR 指定的目录中，未指定时在 %1 中。\n"
                "  (otherwise in the folder named by HUJI_DATA_DIR, or else in %1.)\n"
                "  huji.ini 的 [register] 一节写 backend=postgresql 时，在它指定的 PostgreSQL 服务器上。\n"
                "  (on the PostgreSQL server named by huji.ini's [register] group with backend=postgresql.)\n")
                .arg(store::kSharedDataDirectory);
    return text;
}

std::optional<int> answerCommandLine(const QStringList& arguments, Terminal& terminal) {
    if (arguments.isEmpty()) {
        return std::nullopt;
    }
    const CommandLineOption* option = optionNamed(arguments.first());
    if (option == nullptr) {
        return std::nullopt;
    }
    // The option's own name is dropped: for "--verify-log a.mdb" the function receives only
    // "a.mdb".
    return option->run(arguments.mid(1), terminal);
}

std::optional<int> refuseLeftoverArguments(const QStringList& arguments, Terminal& terminal) {
    if (arguments.isEmpty()) {
        return std::nullopt;
    }
    // Only the first leftover is named, even when several remain.
    return refuseArgument(terminal, arguments.first());
}

std::optional<int> answerCommandLine(int argc, char* argv[]) {
    // Before Qt starts anything that would inherit the environment with the password in it.
    keepInitialAdminPasswordOutOfTheEnvironment();
    QStringList arguments;
    // Starts at 1 because argv[0] is the program's name.
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    // Leaving here, before any application object is made, matters: a process can have only one at
    // a time, and the windows need a graphical one.
    if (arguments.isEmpty() || optionNamed(arguments.first()) == nullptr) {
        return std::nullopt;
    }
    // Options may need the program's folder (and so the register), never a window.
    QCoreApplication application(argc, argv);
    // The application object above stays alive until the option has finished, as both are local to
    // this function.
    StandardStreams streams;
    return answerCommandLine(arguments, streams.terminal);
}

std::optional<int> answerWhatTheWindowSystemLeft() {
    // Qt has already removed the options it recognized from this list, and mid(1) drops the
    // program's name. With nothing left, both steps below return empty and the program goes on to
    // its windows.
    const QStringList left = QCoreApplication::arguments().mid(1);
    StandardStreams streams;
    // An option of ours may follow the window system's own ("-platform offscreen --version").
    if (const std::optional<int> answered = answerCommandLine(left, streams.terminal)) {
        return answered;
    }
    return refuseLeftoverArguments(left, streams.terminal);
}

}  // namespace huji::app
