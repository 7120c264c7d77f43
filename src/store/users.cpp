#include "store/users.h"

#include <QSqlQuery>

#include "store/backend.h"
#include "store/passwords.h"

namespace huji::store::users {

namespace {
// Row key of the first account of that name whose password verifies, or -1.
qint64 verifiedAccount(Connection& db, const QString& name, const QString& password) {
    QSqlQuery lookup =
        db.run(QStringLiteral("SELECT %1, 密码 FROM 用户表 WHERE 用户名 = ?").arg(db.backend().rowKey()), {name});
    while (lookup.next()) {
        if (verifyPassword(lookup.value(1).toString(), password)) {
            return lookup.value(0).toLongLong();
        }
    }
    return -1;
}
}  // namespace

bool nameExists(Connection& db, const QString& name) {
    QSqlQuery lookup = db.run(QStringLiteral("SELECT 用户名 FROM 用户表 WHERE 用户名 = ?"), {name});
    return RecordExists(lookup);
}

bool passwordMatches(Connection& db, const QString& name, const QString& password) {
    return verifiedAccount(db, name, password) >= 0;
}

LoginAnswer checkLogin(Connection& db, const QString& name, const QString& password) {
    // Made before the look-up, so that the first check of a run costs the same for either kind of name.
    const QString& noAccount = hashOfNoAccount();
    QSqlQuery lookup = db.run(QStringLiteral("SELECT 密码 FROM 用户表 WHERE 用户名 = ?"), {name});
    bool found = false;
    while (lookup.next()) {
        found = true;
        if (verifyPassword(lookup.value(0).toString(), password)) {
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
    insertWithHash(db, name, hashPassword(password));
}

void insertWithHash(Connection& db, const QString& name, const QString& passwordHash) {
    db.run(QStringLiteral("INSERT INTO 用户表 (用户名, 密码) VALUES (?, ?)"), {name, passwordHash});
}

void updatePassword(Connection& db, const QString& name, const QString& newPassword) {
    db.change(QStringLiteral("UPDATE 用户表 SET 密码 = ? WHERE 用户名 = ?"), {hashPassword(newPassword), name});
}

bool removeVerified(Connection& db, const QString& name, const QString& password) {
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

}  // namespace huji::store::users
