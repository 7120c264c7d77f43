#include "store/users.h"

#include <QSqlQuery>

#include "store/backend.h"
#include "store/columns.h"
#include "store/passwords.h"
#include "store/serveraccounts.h"
#include "store/serverlogin.h"

namespace huji::store::users {

namespace {
const ColumnTable<UserRecord>& passwordColumn() {
    static const ColumnTable<UserRecord> password = columns::users().only({QStringLiteral("密码")});
    return password;
}

// Row key of the first account of that name whose password verifies, or -1.
qint64 verifiedAccount(Connection& db, const QString& name, const QString& password) {
    QSqlQuery lookup = db.run(QStringLiteral("SELECT %1, %2 FROM 用户表 WHERE 用户名 = ?")
                                  .arg(db.backend().rowKey(), passwordColumn().list()),
                              {name});
    while (lookup.next()) {
        if (verifyPassword(passwordColumn().read(lookup, 1).passwordHash, password)) {
            return lookup.value(0).toLongLong();
        }
    }
    return -1;
}
}  // namespace

bool nameExists(Connection& db, const QString& name) {
    // Before the login a workstation may ask the server only this of its accounts.
    if (serveraccounts::rolesPerOperator(db)) {
        return serveraccounts::roleOf(db, name).has_value();
    }
    QSqlQuery lookup = db.run(QStringLiteral("SELECT 用户名 FROM 用户表 WHERE 用户名 = ?"), {name});
    return RecordExists(lookup);
}

// On a server whose accounts are its roles, the server judges the password.
bool serverAccepts(Connection& db, const QString& name, const QString& password) {
    const std::optional<QString> role = serveraccounts::roleOf(db, name);
    return role && serveraccounts::serverAccepts(db, *role, password);
}

bool passwordMatches(Connection& db, const QString& name, const QString& password) {
    if (serveraccounts::rolesPerOperator(db)) {
        return serverAccepts(db, name, password);
    }
    return verifiedAccount(db, name, password) >= 0;
}

namespace {
// Accepted by the server is logged in: every later connection of this process is the operator's own.
LoginAnswer checkServerLogin(Connection& db, const QString& name, const QString& password) {
    const std::optional<QString> role = serveraccounts::roleOf(db, name);
    if (!role) {
        return LoginAnswer::NoSuchUser;
    }
    if (!serveraccounts::serverAccepts(db, *role, password)) {
        return LoginAnswer::WrongPassword;
    }
    setServerLogin(ServerLogin{*role, password});
    return LoginAnswer::Accepted;
}
}  // namespace

LoginAnswer checkLogin(Connection& db, const QString& name, const QString& password) {
    if (serveraccounts::rolesPerOperator(db)) {
        return checkServerLogin(db, name, password);
    }
    // Made before the look-up, so that the first check of a run costs the same for either kind of name.
    const QString& noAccount = hashOfNoAccount();
    QSqlQuery lookup = db.run(passwordColumn().select() + QStringLiteral(" WHERE 用户名 = ?"), {name});
    bool found = false;
    while (lookup.next()) {
        found = true;
        if (verifyPassword(passwordColumn().read(lookup).passwordHash, password)) {
            return LoginAnswer::Accepted;
        }
    }
    if (!found) {
        // Only the time this takes matters, never its answer.
        verifyPassword(noAccount, password);
        return LoginAnswer::NoSuchUser;
    }
    return LoginAnswer::WrongPassword;
}

void insert(Connection& db, const QString& name, const QString& password) {
    if (serveraccounts::rolesPerOperator(db)) {
        serveraccounts::addAccount(db, name, password);
        return;
    }
    insertWithHash(db, name, hashPassword(password));
}

void insertWithHash(Connection& db, const QString& name, const QString& passwordHash) {
    db.run(columns::users().insert(), columns::users().values(UserRecord{name, passwordHash}));
}

void updatePassword(Connection& db, const QString& name, const QString& newPassword) {
    if (serveraccounts::rolesPerOperator(db)) {
        serveraccounts::changePassword(db, name, newPassword);
        return;
    }
    db.change(QStringLiteral("UPDATE 用户表 SET 密码 = ? WHERE 用户名 = ?"), {hashPassword(newPassword), name});
}

bool removeVerified(Connection& db, const QString& name, const QString& password) {
    if (serveraccounts::rolesPerOperator(db)) {
        if (!serverAccepts(db, name, password)) {
            return false;
        }
        serveraccounts::removeAccount(db, name);
        return true;
    }
    const qint64 account = verifiedAccount(db, name, password);
    if (account < 0) {
        return false;
    }
    db.change(QStringLiteral("DELETE FROM 用户表 WHERE %1 = ?").arg(db.backend().rowKey()), {account});
    return true;
}

int removeAll(Connection& db) {
    return db.run(QStringLiteral("DELETE FROM 用户表")).numRowsAffected();
}

int recreateAdmin(Connection& db, const QString& adminPasswordHash) {
    // The server's admin keeps its role and password: the initial password's hash is no SCRAM verifier.
    if (serveraccounts::rolesPerOperator(db)) {
        return serveraccounts::removeAllButAdmin(db);
    }
    const int removed = removeAll(db);
    insertWithHash(db, QStringLiteral("admin"), adminPasswordHash);
    return removed;
}

}  // namespace huji::store::users
