#pragma once

#include <QString>

#include "store/connection.h"

// 用户表. Names compare without regard to Latin letter case; passwords are verified exactly. Changing
// one account's password throws StoreError when the account is not there.
namespace huji::store::users {

bool nameExists(Connection& db, const QString& name);
// True when an account of that name has exactly this password.
bool passwordMatches(Connection& db, const QString& name, const QString& password);

enum class LoginAnswer { Accepted, NoSuchUser, WrongPassword };
// The login's check. A name without an account costs one verification too, so that the time the
// answer takes does not tell which names exist.
LoginAnswer checkLogin(Connection& db, const QString& name, const QString& password);
void insert(Connection& db, const QString& name, const QString& password);
void insertWithHash(Connection& db, const QString& name, const QString& passwordHash);
void updatePassword(Connection& db, const QString& name, const QString& newPassword);
// Deletes the account of that name whose password verifies; false when there is none.
bool removeVerified(Connection& db, const QString& name, const QString& password);
// The number of rows removed.
int removeAll(Connection& db);
// Leaves admin's account alone, with the initial password (on a server whose accounts are its roles,
// admin keeps its own); the number of accounts removed before.
int recreateAdmin(Connection& db, const QString& adminPasswordHash);

}  // namespace huji::store::users
