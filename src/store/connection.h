#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

class QSqlDatabase;
class QSqlQuery;
class QSqlError;

namespace huji::store {

// One connection to the register, owned by one handler. Move-only; closing removes the
// connection's name from Qt's registry only after the last query on it is gone.
class Connection {
  public:
    explicit Connection(const QString& path, bool readOnly = false);
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    // Prepares the statement, binds the values in order, executes it. Throws StoreError.
    QSqlQuery run(const QString& statement, const QVariantList& values = {});
    QString path() const { return path_; }

  private:
    void close();
    QSqlDatabase database() const;

    QString name_;
    QString path_;
};

// Opens the register beside the program. Throws StoreError when the file is missing or cannot be opened.
Connection OpenDatabase();

// True exactly when the look-up returned a row; positions the query on that first row.
bool RecordExists(QSqlQuery& lookup);

// Plain-Chinese description of a failed database call.
QString describeFailure(const QString& what, const QSqlError& error);

}  // namespace huji::store
