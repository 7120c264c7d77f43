#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace huji::import {

// One table of a file to import, every cell as text: texts as stored, numbers as written exactly,
// dates and times as "yyyy-MM-dd HH:mm:ss".
struct SourceTable {
    QString name;
    QStringList columns;
    // Per column: empty when it was read, else why it cannot be (its cells are then empty).
    QStringList unreadable;
    QList<QStringList> rows;
};

// A file that cannot be read, with the reason in plain Chinese for the clerk.
class ImportError : public std::runtime_error {
  public:
    explicit ImportError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

  private:
    QString message_;
};

}  // namespace huji::import
