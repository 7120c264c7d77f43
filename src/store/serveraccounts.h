#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "store/connection.h"
#include "store/pgprogramcode.h"

// A server register on which the server, not the workstation, guards the register: an owner role
// (no login) owns every table and function; operators and administrators are group roles; each
// account of 用户表 logs in as a role of its own, whose SCRAM verifier only the server holds; a gate
// role, all that a workstation holds before its login, may only ask whether a name has an account,
// read that name's recent logins and record a refused one. The log's user, time and number are the
// server's.
namespace huji::store::serveraccounts {

// Whether the register's accounts are the server's roles (it was prepared by --prepare-server).
// Always false for the SQLite file. Throws StoreError.
bool rolesPerOperator(Connection& db);
// The role an account's name logs in as; empty when the name has no account. Throws StoreError.
std::optional<QString> roleOf(Connection& db, const QString& name);
// Whether the server accepts the password for the account's role. Throws StoreError when the server
// cannot be asked.
bool serverAccepts(Connection& db, const QString& role, const QString& password);
// The SCRAM-SHA-256 verifier of a password, made on this workstation so that the password itself
// never reaches the server. Throws StoreError.
QString verifierOf(Connection& db, const QString& password);

// Administrators' account work, done by the owner's functions. Each throws StoreError.
void addAccount(Connection& db, const QString& name, const QString& password);
void changePassword(Connection& db, const QString& name, const QString& password);
void removeAccount(Connection& db, const QString& name);
// Removes every account but admin's, which keeps its role and password; the number removed.
int removeAllButAdmin(Connection& db);

// The rows 近来登录 and the chain's end the gate may read, for the login and the log.
struct ChainEnd {
    qint64 sequence = 0;
    QString hash;
    // The server's time of the transaction, yyyy-MM-dd HH:mm:ss in the register's time zone.
    QString now;
};
ChainEnd chainEnd(Connection& db);

// What preparing a server did, for the administrator who ran it.
struct Preparation {
    bool madeRegister = false;
    QStringList accountsGivenRoles;
    // The gate role's password when the gate was made now (every workstation's .pgpass needs it).
    QString gatePassword;
    QString gateRole;
};
// Makes the roles, hands every object of the register to the owner, grants each group what its
// screens need and nothing more, and gives every account a role of its own (those without one get
// the initial password). Run as the database server's administrator, on the register's database,
// in one transaction. Throws StoreError.
Preparation prepare(const RegisterLocation& location, const QString& initialPassword);
// The functions and the trigger a prepared register holds besides those of every register.
const pg::ServerCode& preparedCode();
// The statements preparing runs, in order, for an administrator who prefers psql.
QStringList preparationStatements();

}  // namespace huji::store::serveraccounts
