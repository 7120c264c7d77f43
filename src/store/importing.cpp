#include "store/importing.h"

#include <QSqlQuery>
#include <QStringList>
#include <utility>

#include "store/backend.h"
#include "store/columns.h"
#include "store/errors.h"
#include "store/transaction.h"

namespace huji::store::importing {

namespace {

// Rows a statement: a whole office is a hundred or so statements, and a clerk's 取消 is heard within
// a moment.
constexpr qsizetype kRowsPerStatement = 1000;

// A row of a table with the moved-out flag goes with the others that share its flag.
template <typename Row>
bool flaggedAs(const Row& row, bool movedOut) {
    if constexpr (requires { row.movedOut; }) {
        return row.movedOut == movedOut;
    } else {
        return !movedOut;
    }
}

// A statement's rows travel as one bound value, a JSON array of each row's texts: a placeholder a
// value would have each statement parsed and bound placeholder by placeholder, which costs more
// than the writing itself.
template <typename Row>
QString insertStatement(const Connection& db, const QString& table, const QList<Column<Row>>& columns) {
    QStringList named;
    QStringList taken;
    for (int c = 0; c < columns.size(); ++c) {
        named << columns.at(c).name();
        taken << (db.backend().isServer() ? QStringLiteral("r.value->>%1").arg(c)
                                          : QStringLiteral("json_extract(r.value, '$[%1]')").arg(c));
    }
    const QString rows = db.backend().isServer()
                             ? QStringLiteral("json_array_elements(CAST(? AS json)) WITH ORDINALITY AS r(value, n)")
                             : QStringLiteral("json_each(?) AS r");
    return QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 ORDER BY %5")
        .arg(table, named.join(QStringLiteral(", ")), taken.join(QStringLiteral(", ")), rows,
             db.backend().isServer() ? QStringLiteral("r.n") : QStringLiteral("r.key"));
}

void appendJsonText(QString& json, const QString& text) {
    json += u'"';
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\') {
            json += u'\\';
            json += c;
        } else if (c.unicode() < 0x20) {
            json += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            json += c;
        }
    }
    json += u'"';
}

// Writes rows in statements of many rows each, with the columns a new record is written with; the
// moved-out flag, when set, is one column more. The rows are taken from the batch as they are, never
// copied: a whole office's rows are held once.
class RowWriter {
  public:
    RowWriter(Connection& db, qsizetype total, const Progress& progress)
        : db_(db), total_(total), progress_(progress) {}

    // Every row of a table with the flag: those not moved out, then those that have.
    template <typename Row>
    bool write(const ColumnTable<Row>& table, const QList<Row>& rows) {
        return write(table, rows, false) && (!table.hasFlag() || write(table, rows, true));
    }

  private:
    template <typename Row>
    bool write(const ColumnTable<Row>& table, const QList<Row>& rows, bool movedOut) {
        const QList<Column<Row>>& columns = movedOut ? table.columns() : table.written();
        const QString statement = insertStatement(db_, table.table(), columns);
        QString json;
        qsizetype count = 0;
        for (const Row& row : rows) {
            if (!flaggedAs(row, movedOut)) {
                continue;
            }
            json += count == 0 ? u'[' : u',';
            appendRow(json, columns, row);
            if (++count == kRowsPerStatement && !flush(statement, json, count)) {
                return false;
            }
        }
        return count == 0 || flush(statement, json, count);
    }

    template <typename Row>
    static void appendRow(QString& json, const QList<Column<Row>>& columns, const Row& row) {
        json += u'[';
        for (const Column<Row>& column : columns) {
            appendJsonText(json, column.text(row));
            json += u',';
        }
        json.chop(1);
        json += u']';
    }

    bool flush(const QString& statement, QString& json, qsizetype& count) {
        json += u']';
        db_.run(statement, {json});
        json.resize(0);
        written_ += std::exchange(count, 0);
        return !progress_ || progress_(written_, total_);
    }

    Connection& db_;
    qsizetype total_;
    const Progress& progress_;
    qsizetype written_ = 0;
};

bool writeAll(RowWriter& writer, const Batch& batch) {
    return writer.write(columns::households(), batch.households) && writer.write(columns::persons(), batch.persons) &&
           writer.write(columns::movedOutHouseholds(), batch.movedOutHouseholds) &&
           writer.write(columns::movedOutPersons(), batch.movedOutPersons);
}

// Whether another workstation has taken one of the batch's keys since they were checked.
bool keyTaken(const RegisterKeys& keys, const Batch& batch) {
    for (const HouseholdRecord& h : batch.households) {
        if (keys.householdNumbers.contains(foldedKey(h.number))) {
            return true;
        }
    }
    for (const PersonRecord& p : batch.persons) {
        if (keys.idNumbers.contains(foldedKey(p.idNumber)) ||
            keys.namesInHouseholds.contains(nameInHousehold(p.householdNumber, p.name))) {
            return true;
        }
    }
    return false;
}

}  // namespace

QString foldedKey(const QString& key) {
    QString folded = key;
    for (QChar& c : folded) {
        if (c.unicode() < 0x80) {
            c = c.toLower();
        }
    }
    return folded;
}

QString nameInHousehold(const QString& householdNumber, const QString& name) {
    return foldedKey(householdNumber) + QChar(0x1f) + foldedKey(name);
}

RegisterKeys readKeys(Connection& db) {
    static const ColumnTable<HouseholdRecord> kHouseholdKeys =
        columns::households().only({QStringLiteral("户号"), QStringLiteral("是否已迁出")});
    static const ColumnTable<PersonRecord> kPersonKeys = columns::persons().only(
        {QStringLiteral("身份证号"), QStringLiteral("户号"), QStringLiteral("姓名"), QStringLiteral("与户主关系")});
    static const ColumnTable<MovedOutHousehold> kMovedOutHouseholdKeys =
        columns::movedOutHouseholds().only({QStringLiteral("户号")});
    static const ColumnTable<MovedOutPerson> kMovedOutPersonKeys =
        columns::movedOutPersons().only({QStringLiteral("身份证号")});
    RegisterKeys keys;
    QSqlQuery households = db.run(kHouseholdKeys.select());
    while (households.next()) {
        const HouseholdRecord household = kHouseholdKeys.read(households);
        const QString number = foldedKey(household.number);
        keys.householdNumbers.insert(number);
        if (household.movedOut) {
            keys.movedOutHouseholdNumbers.insert(number);
        }
    }
    QSqlQuery persons = db.run(kPersonKeys.select());
    while (persons.next()) {
        const PersonRecord person = kPersonKeys.read(persons);
        keys.idNumbers.insert(foldedKey(person.idNumber));
        keys.namesInHouseholds.insert(nameInHousehold(person.householdNumber, person.name));
        if (person.relation == QStringLiteral("户主")) {
            keys.householdsWithHead.insert(foldedKey(person.householdNumber));
        }
    }
    QSqlQuery movedOutHouseholds = db.run(kMovedOutHouseholdKeys.select());
    while (movedOutHouseholds.next()) {
        keys.movedOutHouseholdRows.insert(foldedKey(kMovedOutHouseholdKeys.read(movedOutHouseholds).householdNumber));
    }
    QSqlQuery movedOutPersons = db.run(kMovedOutPersonKeys.select());
    while (movedOutPersons.next()) {
        keys.movedOutPersonRows.insert(foldedKey(kMovedOutPersonKeys.read(movedOutPersons).idNumber));
    }
    return keys;
}

qsizetype Batch::size() const {
    return households.size() + persons.size() + movedOutHouseholds.size() + movedOutPersons.size();
}

Outcome write(Connection& db, const oplog::Actor& actor, const Batch& batch, const QString& details,
              const Progress& progress) {
    try {
        Transaction transaction(db);
        if (keyTaken(readKeys(db), batch)) {
            return Outcome::KeyTaken;
        }
        RowWriter writer(db, batch.size(), progress);
        if (!writeAll(writer, batch)) {
            return Outcome::Cancelled;
        }
        oplog::append(db, actor, {oplog::kinds::kImport, QString(), QString(), details});
        transaction.commit();
        return Outcome::Written;
    } catch (const ConflictError& conflict) {
        // The server's unique indexes are the last guard against a key taken meanwhile.
        if (conflict.duplicateKey()) {
            return Outcome::KeyTaken;
        }
        throw;
    }
}

}  // namespace huji::store::importing
