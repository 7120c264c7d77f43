#include "store/importing.h"

#include <QSqlQuery>
#include <QStringList>

#include "store/errors.h"
#include "store/transaction.h"

namespace huji::store::importing {

namespace {

const QString kMovedOut = QStringLiteral("是");
// Enough rows a statement that an import of a whole office is a few thousand statements, few enough
// that every engine takes their values.
constexpr qsizetype kRowsPerStatement = 50;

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

// Writes rows in statements of many rows each; the moved-out flag, when set, is one column more.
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
        const QString tuple =
            QLatin1Char('(') + QStringList(named.size(), QStringLiteral("?")).join(u',') + QLatin1Char(')');
        for (qsizetype first = 0; first < rows.size(); first += kRowsPerStatement) {
            const qsizetype count = std::min(kRowsPerStatement, rows.size() - first);
            QVariantList bound;
            for (qsizetype i = first; i < first + count; ++i) {
                bound << values(rows.at(i));
                if (movedOut) {
                    bound << kMovedOut;
                }
            }
            db_.run(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                        .arg(table, named.join(QStringLiteral(", ")), QStringList(count, tuple).join(u',')),
                    bound);
            written_ += count;
            if (progress_ && !progress_(written_, total_)) {
                return false;
            }
        }
        return true;
    }

  private:
    Connection& db_;
    qsizetype total_;
    const Progress& progress_;
    qsizetype written_ = 0;
};

template <typename Row>
QList<Row> flagged(const QList<Row>& rows, bool movedOut) {
    QList<Row> chosen;
    for (const Row& row : rows) {
        if (row.movedOut == movedOut) {
            chosen << row;
        }
    }
    return chosen;
}

bool writeAll(RowWriter& writer, const Batch& batch) {
    return writer.write(QStringLiteral("户口表"), kHouseholdColumns, flagged(batch.households, false), false) &&
           writer.write(QStringLiteral("户口表"), kHouseholdColumns, flagged(batch.households, true), true) &&
           writer.write(QStringLiteral("人口表"), kPersonColumns, flagged(batch.persons, false), false) &&
           writer.write(QStringLiteral("人口表"), kPersonColumns, flagged(batch.persons, true), true) &&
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
