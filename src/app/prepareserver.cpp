/*
 * Runs the command that readies a PostgreSQL server for the register, or prints the SQL for doing
 * so by hand. The arguments are judged first, then the initial password, then the settings; only
 * after these does the store layer work on the server. What it returns goes to a reporter that
 * tells the administrator the results. The exit code is 0 on success, 1 when the store fails and 2
 * when the request or the settings do not fit.
 */
#include "app/prepareserver.h"

#include "store/backend.h"
#include "store/backends.h"
#include "store/errors.h"
#include "store/serveraccounts.h"
#include "store/settings.h"
#include "store/theregister.h"

namespace huji::app {

namespace {

// Writes a script for psql and asks for no password. BEGIN and COMMIT make the statements one
// transaction, so if one fails none of them takes effect.
int printStatements(Terminal& terminal) {
    terminal.out << QStringLiteral(
        "-- huji --prepare-server 在户籍数据库上执行的语句（以数据库管理员身份，psql -d <数据库> -f 本文件）。\n"
        "-- 它们不为用户表中的账户建立登录角色：每个账户的角色是 <数据库>_u<行号>，用\n"
        "-- CREATE ROLE ... LOGIN PASSWORD '<SCRAM 验证码>' IN ROLE <数据库>_operators 建立（admin 的再加入 "
        "<数据库>_admins），\n"
        "-- 并为 <数据库>_gate 设定密码；huji --prepare-server 会做这些。\n"
        "BEGIN;\n\n");
    for (const QString& statement : store::serveraccounts::preparationStatements()) {
        terminal.out << statement.trimmed() << QStringLiteral(";\n\n");
    }
    terminal.out << QStringLiteral("COMMIT;\n");
    terminal.out.flush();
    return 0;
}

// Tells what this run did: an empty account list or an empty gate password leaves its paragraph
// out. The closing line about huji.ini is printed on every successful run.
void report(const store::serveraccounts::Preparation& done, Terminal& terminal) {
    if (done.madeRegister) {
        terminal.out << QStringLiteral("已建立户籍数据库 (register made)：%1\n").arg(store::registerDescription());
    }
    terminal.out << QStringLiteral("已准备好服务器上的角色与权限 (roles and rights prepared)：%1\n")
                        .arg(store::registerDescription());
    if (!done.accountsGivenRoles.isEmpty()) {
        terminal.out << QStringLiteral(
                            "以下用户的登录密码已设为 admin 的初始密码，请 admin 逐一修改"
                            " (these accounts got admin's initial password; have admin change each)：%1\n")
                            .arg(done.accountsGivenRoles.join(QStringLiteral("、")));
    }
    if (!done.gatePassword.isEmpty()) {
        terminal.out << QStringLiteral(
                            "登录前使用的角色 (the role used before the login)：%1\n"
                            "它的密码只显示这一次，请写入每个工作站的 ~/.pgpass"
                            " (its password is shown this once; put it in every workstation's ~/.pgpass)：%2\n")
                            .arg(done.gateRole, done.gatePassword);
    }
    terminal.out << QStringLiteral(
                        "每个工作站的 huji.ini 的 [register] 中写 user=%1"
                        " (every workstation's huji.ini [register] names user=%1)\n")
                        .arg(done.gateRole);
    terminal.out.flush();
}

}  // namespace

int prepareServerCommand(const QStringList& rest, Terminal& terminal) {
    // Matches --sql standing alone. With a role after it there are two arguments, and the next
    // test refuses them.
    if (rest == QStringList{QStringLiteral("--sql")}) {
        return printStatements(terminal);
    }
    if (rest.size() > 1) {
        return complain(terminal, QStringLiteral("只能指定一个角色 (one role at most)"), 2);
    }
    const std::optional<QString> password = initialPasswordGiven(terminal);
    if (!password) {
        return 2;
    }
    try {
        // A local value, so replacing its user below changes the role for this call alone. Without
        // an argument rest.value(0) is an empty string.
        store::RegisterSettings settings = store::registerSettings();
        if (settings.engine != store::RegisterSettings::Engine::Postgresql) {
            return complain(terminal,
                            QStringLiteral("设置文件的 [register] 没有指定 backend=postgresql，没有服务器可准备"
                                           " (huji.ini names no PostgreSQL server)"),
                            2);
        }
        // The server's administrator, not the workstations' role the settings name.
        settings.user = rest.value(0);
        // A StoreError from prepare() skips report(), so a failed run announces no roles or
        // passwords.
        report(store::serveraccounts::prepare(store::locationOf(settings), *password), terminal);
        return 0;
    } catch (const store::StoreError& error) {
        return complain(terminal,
                        QStringLiteral("服务器没有准备，什么也没有改动 (nothing changed)：%1").arg(error.message()), 1);
    }
}

}  // namespace huji::app
