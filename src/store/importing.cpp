#include "store/importing.h"

#include <QSqlQuery>
#include <QStringList>
#include <utility>

#include "store/backend.h"
#include "store/errors.h"
#include "store/transaction.h"

namespace huji::store::importing {

namespace {

const QString kMovedOut = QStringLiteral("是");
// Rows a statement: a whole office is a hundred or so statements, and a clerk's 取消 is heard within
// a moment.
constexpr qsizetype kRowsPerStatement = 1000;

const QStringList kHouseholdColumns = {
    QStringLiteral("户别"),     QStringLiteral("户主姓名"), QStringLiteral("户号"),    QStringLiteral("住址"),
    QStringLiteral("登记日期"), QStringLiteral("迁入日期"), QStringLiteral("何地迁入")};
const QStringList kPersonColumns = {
    QStringLiteral("姓名"),     QStringLiteral("身份证号"), QStringLiteral("与户主关系"), QStringLiteral("性别"),
    QStringLiteral("出生地"),   QStringLiteral("民族"),     QStringLiteral("籍贯"),       QStringLiteral("出生日期"),
    QStringLiteral("文化程度"), QStringLiteral("婚姻状况"), QStringLiteral("工作单位"),   QStringLiteral("职业"),
    QStringLiteral("户号"),     QStringLiteral("迁入日期"), QStringLiteral("何地迁入")};
const QStringList kMovedOutHouseholdColumns = {QStringLiteral("迁出日期"), QStringLiteral("迁往何地"),
                                               QStringLiteral("户号"), QStringLiteral("户主姓名")};
const QStringList kMovedOutPersonColumns = {QStringLiteral("迁出日期"), QStringLiteral("迁往何地"),
                                            QStringLiteral("姓名"), QStringLiteral("身份证号"), QStringLiteral("户号")};

QVariantList values(const HouseholdRecord& h) {
    return {h.category, h.headName, h.number, h.address, h.registrationDate, h.moveInDate, h.moveInFrom};
}

QVariantList values(const PersonRecord& p) {
    return {p.name,        p.idNumber,    p.relation,        p.sex,        p.birthPlace,
            p.ethnicGroup, p.nativePlace, p.birthDate,       p.education,  p.maritalStatus,
            p.employer,    p.occupation,  p.householdNumber, p.moveInDate, p.moveInFrom};
}

QVariantList values(const MovedOutHousehold& r) {
    return {r.moveOutDate, r.destination, r.householdNumber, r.headName};
}

QVariantList values(const MovedOutPerson& r) {
    return {r.moveOutDate, r.destination, r.name, r.idNumber, r.householdNumber};
}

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
QString insertStatement(const Connection& db, const QString& table, const QStringList& columns) {
    QStringList taken;
    for (int c = 0; c < columns.size(); ++c) {
        taken << (db.backend().isServer() ? QStringLiteral("r.value->>%1").arg(c)
                                          : QStringLiteral("json_extract(r.value, '$[%1]')").arg(c));
    }
    const QString rows = db.backend().isServer()
                             ? QStringLiteral("json_array_elements(CAST(? AS json)) WITH ORDINALITY AS r(value, n)")
                             : QStringLiteral("json_each(?) AS r");
    return QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 ORDER BY %5")
        .arg(table, columns.join(QStringLiteral(", ")), taken.join(QStringLiteral(", ")), rows,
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

// Writes rows in statements of many rows each; the moved-out flag, when set, is one column more.
// The rows are taken from the batch as they are, never copied: a whole office's rows are held once.
class RowWriter {
  public:
    RowWriter(Connection& db, qsizetype total, const Progress& progress)
        : db_(db), total_(total), progress_(progress) {}

    template <typename Row>
    bool write(const QString& table, const QStringList& columns, const QList<Row>& rows, bool movedOut) {
        QStringList named = columns;
        if (movedOut) {
            named << QStringLiteral("是否已迁出");
        }
        const QString statement = insertStatement(db_, table, named);
        QString json;
        qsizetype count = 0;
        for (const Row& row : rows) {
            if (!flaggedAs(row, movedOut)) {
                continue;
            }
            json += count == 0 ? u'[' : u',';
            appendRow(json, values(row), movedOut);
            if (++count == kRowsPerStatement && !flush(statement, json, count)) {
                return false;
            }
        }
        return count == 0 || flush(statement, json, count);
    }

  private:
    static void appendRow(QString& json, const QVariantList& row, bool movedOut) {
        json += u'[';
        for (const QVariant& value : row) {
            appendJsonText(json, value.toString());
            json += u',';
        }
        if (movedOut) {
            appendJsonText(json, kMovedOut);
        } else {
            json.chop(1);
        }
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
    return writer.write(QStringLiteral("户口表"), kHouseholdColumns, batch.households, false) &&
           writer.write(QStringLiteral("户口表"), kHouseholdColumns, batch.households, true) &&
           writer.write(QStringLiteral("人口表"), kPersonColumns, batch.persons, false) &&
           writer.write(QStringLiteral("人口表"), kPersonColumns, batch.persons, true) &&
           writer.write(QStringLiteral("户迁出表"), kMovedOutHouseholdColumns, batch.movedOutHouseholds, false) &&
           writer.write(QStringLiteral("人迁出表"), kMovedOutPersonColumns, batch.movedOutPersons, false);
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
    RegisterKeys keys;
    QSqlQuery households = db.run(QStringLiteral("SELECT 户号, 是否已迁出 FROM 户口表"));
    while (households.next()) {
        const QString number = foldedKey(households.value(0).toString());
        keys.householdNumbers.insert(number);
        if (households.value(1).toString() == kMovedOut) {
            keys.movedOutHouseholdNumbers.insert(number);
        }
    }
    QSqlQuery persons = db.run(QStringLiteral("SELECT 身份证号, 户号, 姓名, 与户主关系 FROM 人口表"));
    while (persons.next()) {
        keys.idNumbers.insert(foldedKey(persons.value(0).toString()));
        keys.namesInHouseholds.insert(nameInHousehold(persons.value(1).toString(), persons.value(2).toString()));
        if (persons.value(3).toString() == QStringLiteral("户主")) {
            keys.householdsWithHead.insert(foldedKey(persons.value(1).toString()));
        }
    }
    QSqlQuery movedOutHouseholds = db.run(QStringLiteral("SELECT 户号 FROM 户迁出表"));
    while (movedOutHouseholds.next()) {
        keys.movedOutHouseholdRows.insert(foldedKey(movedOutHouseholds.value(0).toString()));
    }
    QSqlQuery movedOutPersons = db.run(QStringLiteral("SELECT 身份证号 FROM 人迁出表"));
    while (movedOutPersons.next()) {
        keys.movedOutPersonRows.insert(foldedKey(movedOutPersons.value(0).toString()));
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
