#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

#include "store/keptconnections.h"
#include "store/registerlocation.h"

class QSqlDatabase;
class QSqlError;
class QSqlQuery;

namespace huji::store {

class Backend;

// One connection to the register, owned by one handler. Move-only; closing removes the
// connection's name from Qt's registry only after the last query on it is gone. Its backend, chosen
// when it opens, gives the statements on it the words that are its engine's own.
class Connection {
  public:
    // Opens the register at the location through the backend. Throws StoreError.
    Connection(const Backend& backend, const RegisterLocation& location, bool readOnly = false);
    // Opens a server's register as the role given, whatever this process logged in as: the server
    // judges the password. Throws StoreError.
    Connection(const Backend& backend, const RegisterLocation& location, bool readOnly, const ServerLogin& as);
    // Opens the register at the location through the register's backend (made where the register
    // is known, theregister.cpp). Throws StoreError.
    explicit Connection(const RegisterLocation& location, bool readOnly = false);
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    // Prepares the statement, binds the values in order, executes it. Throws StoreError.
    QSqlQuery run(const QString& statement, const QVariantList& values = {});
    // Runs an update or delete that the operation means to change at least one row: changing none is
    // a failure (the row is no longer there as it was found). Throws StoreError.
    void change(const QString& statement, const QVariantList& values = {});
    // Where the connection was opened.
    const RegisterLocation& where() const { return location_; }
    // The engine's own handle of the open connection (for PostgreSQL, libpq's PGconn).
    void* driverHandle() const;
    // Whether the server went away under this connection (a server restarted, a primary lost).
    bool lost() const;
    // An answer about the register that holds while the connection lives, asked of it only once
    // (a handler's statements ask the same many times).
    bool answerOnce(const QString& question, const std::function<bool()>& ask);
    const Backend& backend() const { return *backend_; }

  private:
    Connection(const Backend& backend, const RegisterLocation& location, bool readOnly, const ServerLogin* as);
    void close();
    QSqlDatabase database() const;
    [[noreturn]] void fail(const QString& what, QSqlQuery& query);
    QSqlQuery prepared(const QString& statement, const QString& what);

    struct Statements;

    const Backend* backend_;
    QString name_;
    // Set for a server's connection that goes back to this thread's kept ones when it closes.
    std::optional<kept::Key> keptKey_;
    RegisterLocation location_;
    std::shared_ptr<QSqlQuery> failed_;
    QHash<QString, bool> answers_;
    // A kept connection's prepared statements: those it holds, and those handed out to this handler.
    std::unique_ptr<Statements> statements_;
};

// Opens the program's register (the file beside the program, or the server data/huji.ini names):
// made where the register is known, theregister.cpp. Throws StoreError when it is missing or cannot
// be opened.
Connection OpenDatabase();

// True exactly when the look-up returned a row; positions the query on that first row.
bool RecordExists(QSqlQuery& lookup);

}  // namespace huji::store
