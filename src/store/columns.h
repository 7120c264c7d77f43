#pragma once

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <variant>

#include "store/connection.h"
#include "store/oplog.h"
#include "store/records.h"

// Each record's table as one list of (column, member): the statements' column lists, the values they
// bind and the reading of a row are all made from it, so that a column is named in one place.
namespace huji::store {

// The moved-out flag's one value; a record not moved out leaves the column without any.
inline const QString kMovedOutFlag = QStringLiteral("是");

// One column and the member of the record that holds it: a text, a whole number, or the moved-out flag.
template <typename Record>
class Column {
  public:
    using Member = std::variant<QString Record::*, qint64 Record::*, bool Record::*>;

    Column(const QString& name, Member member) : name_(name), member_(member) {}

    const QString& name() const { return name_; }
    // The flag is never typed: a record is written without it and marked moved out later.
    bool isFlag() const { return std::holds_alternative<bool Record::*>(member_); }

    // As a statement binds it.
    QVariant value(const Record& record) const {
        if (const auto* number = std::get_if<qint64 Record::*>(&member_)) {
            return QVariant(record.*(*number));
        }
        return QVariant(text(record));
    }

    // As the log and the import's rows write it.
    QString text(const Record& record) const {
        if (const auto* text = std::get_if<QString Record::*>(&member_)) {
            return record.*(*text);
        }
        if (const auto* number = std::get_if<qint64 Record::*>(&member_)) {
            return QString::number(record.*(*number));
        }
        return record.*std::get<bool Record::*>(member_) ? kMovedOutFlag : QString();
    }

    // From the value a query read.
    void read(Record& record, const QVariant& stored) const {
        if (const auto* number = std::get_if<qint64 Record::*>(&member_)) {
            record.*(*number) = stored.toLongLong();
        } else {
            read(record, stored.toString());
        }
    }
    // From the text a file gave.
    void read(Record& record, const QString& stored) const {
        if (const auto* text = std::get_if<QString Record::*>(&member_)) {
            record.*(*text) = stored;
        } else if (const auto* number = std::get_if<qint64 Record::*>(&member_)) {
            record.*(*number) = stored.toLongLong();
        } else {
            record.*std::get<bool Record::*>(member_) = stored == kMovedOutFlag;
        }
    }

  private:
    QString name_;
    Member member_;
};

// A table's columns in the order the register documents them, or some of them. A new record is
// written with every column but the flag.
template <typename Record>
class ColumnTable {
  public:
    ColumnTable(const QString& table, const QList<Column<Record>>& columns) : table_(table), columns_(columns) {
        QStringList placeholders;
        QStringList assignments;
        for (const Column<Record>& column : columns_) {
            names_ << column.name();
            if (!column.isFlag()) {
                written_ << column;
                writtenNames_ << column.name();
                placeholders << QStringLiteral("?");
                assignments << column.name() + QStringLiteral(" = ?");
            }
        }
        list_ = names_.join(QStringLiteral(", "));
        select_ = QStringLiteral("SELECT %1 FROM %2").arg(list_, table_);
        insert_ = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table_, writtenNames_.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", ")));
        assignments_ = assignments.join(QStringLiteral(", "));
    }

    const QString& table() const { return table_; }
    const QList<Column<Record>>& columns() const { return columns_; }
    const QList<Column<Record>>& written() const { return written_; }
    const QStringList& names() const { return names_; }
    const QStringList& writtenNames() const { return writtenNames_; }
    bool hasFlag() const { return written_.size() != columns_.size(); }

    // "户别, 户主姓名, …": every column, as a SELECT lists them.
    const QString& list() const { return list_; }
    const QString& select() const { return select_; }
    // A new record's INSERT, bound with values().
    const QString& insert() const { return insert_; }
    // "户别 = ?, 住址 = ?": an UPDATE's changes of the written columns, bound with values().
    const QString& assignments() const { return assignments_; }

    QVariantList values(const Record& record) const {
        return ofWritten<QVariant>([&](const Column<Record>& column) { return column.value(record); });
    }
    QStringList texts(const Record& record) const {
        return ofWritten<QString>([&](const Column<Record>& column) { return column.text(record); });
    }

    // The current row of a query that selected list() from its column `first` on.
    Record read(const QSqlQuery& query, int first = 0) const {
        return readEach([&](int c) { return query.value(first + c); });
    }
    // A row given as texts in the table's order, the flag "是" or anything else.
    Record read(const QStringList& texts) const {
        return readEach([&](int c) { return texts.value(c); });
    }

    // The named columns alone, in the order named, for a statement that needs no more of the row.
    ColumnTable only(const QStringList& names) const {
        QList<Column<Record>> chosen;
        for (const QString& name : names) {
            const qsizetype at = names_.indexOf(name);
            Q_ASSERT(at >= 0);
            chosen << columns_.at(at);
        }
        return ColumnTable(table_, chosen);
    }

  private:
    template <typename Value, typename Take>
    QList<Value> ofWritten(Take take) const {
        QList<Value> taken;
        taken.reserve(written_.size());
        for (const Column<Record>& column : written_) {
            taken << take(column);
        }
        return taken;
    }

    template <typename Stored>
    Record readEach(Stored stored) const {
        Record record;
        for (int c = 0; c < columns_.size(); ++c) {
            columns_[c].read(record, stored(c));
        }
        return record;
    }

    QString table_;
    QList<Column<Record>> columns_;
    QList<Column<Record>> written_;
    QStringList names_;
    QStringList writtenNames_;
    QString list_;
    QString select_;
    QString insert_;
    QString assignments_;
};

// The first row a look-up found, read whole; none when it found none.
template <typename Record>
std::optional<Record> firstFound(const ColumnTable<Record>& table, QSqlQuery lookup) {
    if (!RecordExists(lookup)) {
        return std::nullopt;
    }
    return table.read(lookup);
}

// The first row whose key column holds the key, with the lock clause when given.
template <typename Record>
std::optional<Record> findByKey(Connection& db, const ColumnTable<Record>& table, const QString& keyColumn,
                                const QString& key, const QString& lock = QString()) {
    return firstFound(table, db.run(table.select() + QStringLiteral(" WHERE %1 = ?").arg(keyColumn) + lock, {key}));
}

// Every row a look-up found, in the order found.
template <typename Record>
QList<Record> allFound(const ColumnTable<Record>& table, QSqlQuery lookup) {
    QList<Record> found;
    while (lookup.next()) {
        found << table.read(lookup);
    }
    return found;
}

namespace columns {

const ColumnTable<HouseholdRecord>& households();
const ColumnTable<PersonRecord>& persons();
// The six columns a person's correction changes, in the order the log names them.
const ColumnTable<PersonCorrection>& personCorrections();
const ColumnTable<UserRecord>& users();
const ColumnTable<MovedOutHousehold>& movedOutHouseholds();
const ColumnTable<MovedOutPerson>& movedOutPersons();
// The log's columns; its row key, which is no column of the table, is read after them.
const ColumnTable<oplog::Row>& logRows();

}  // namespace columns

}  // namespace huji::store
