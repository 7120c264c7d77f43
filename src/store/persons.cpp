/*
 * Each function here builds one SQL statement on 人口表, binds its values to ? marks and runs it on
 * the caller's connection. Whole-record reads and inserts take their column list from
 * columns::persons(), so the text and the values follow one order. Changes to a single person go
 * through db.change, which throws when no row matches; household and full deletions use db.run,
 * where no match is normal. A check and the write that relies on it need a transaction around
 * both, begun by the caller.
 */
#include "store/persons.h"

#include <QSqlQuery>

#include "store/backend.h"
#include "store/columns.h"

namespace huji::store::persons {

namespace {
const QString kHead = QStringLiteral("户主");

// The household number of the first person the condition finds.
std::optional<QString> householdWhere(Connection& db, const QString& condition, const QVariantList& bound) {
    // Just 户号 is selected, so householdNumber is the one field of the found record to rely on. The
    // condition is spliced into the SQL as text: pass fixed text with ? marks and put the values
    // in bound, in the same order.
    static const ColumnTable<PersonRecord> kHousehold = columns::persons().only({QStringLiteral("户号")});
    const std::optional<PersonRecord> found =
        firstFound(kHousehold, db.run(kHousehold.select() + QStringLiteral(" WHERE ") + condition, bound));
    return found ? std::optional<QString>(found->householdNumber) : std::nullopt;
}
}  // namespace

bool idExists(Connection& db, const QString& idNumber) {
    QSqlQuery lookup = db.run(QStringLiteral("SELECT 身份证号 FROM 人口表 WHERE 身份证号 = ?"), {idNumber});
    return RecordExists(lookup);
}

bool nameExistsInHousehold(Connection& db, const QString& householdNumber, const QString& name) {
    QSqlQuery lookup =
        db.run(QStringLiteral("SELECT 姓名 FROM 人口表 WHERE 户号 = ? AND 姓名 = ?"), {householdNumber, name});
    return RecordExists(lookup);
}

// An idExists that answered false beforehand does not reserve the number; on the server a unique
// index stops a second workstation's insert.
void insert(Connection& db, const PersonRecord& person) {
    db.run(columns::persons().insert(), columns::persons().values(person));
}

std::optional<QString> householdOfHead(Connection& db, const QString& idNumber) {
    return householdWhere(db, QStringLiteral("身份证号 = ? AND 与户主关系 = ?"), {idNumber, kHead});
}

std::optional<QString> householdOf(Connection& db, const QString& idNumber) {
    return householdWhere(db, QStringLiteral("身份证号 = ?"), {idNumber});
}

bool isHead(Connection& db, const QString& idNumber) {
    QSqlQuery lookup =
        db.run(QStringLiteral("SELECT 姓名 FROM 人口表 WHERE 身份证号 = ? AND 与户主关系 = ?"), {idNumber, kHead});
    return RecordExists(lookup);
}

std::optional<PersonRecord> find(Connection& db, const QString& idNumber) {
    return findByKey(db, columns::persons(), QStringLiteral("身份证号"), idNumber);
}

std::optional<PersonRecord> findForChange(Connection& db, const QString& idNumber) {
    return findByKey(db, columns::persons(), QStringLiteral("身份证号"), idNumber, db.backend().rowLockClause());
}

QList<PersonRecord> ofHousehold(Connection& db, const QString& householdNumber) {
    // The row key grows with each insert, which gives the order of registration; without ORDER BY
    // a server may return rows in any order.
    return allFound(
        columns::persons(),
        db.run(columns::persons().select() + QStringLiteral(" WHERE 户号 = ? ORDER BY %1").arg(db.backend().rowKey()),
               {householdNumber}));
}

void correct(Connection& db, const QString& oldName, const QString& householdNumber, const QString& oldIdNumber,
             const PersonCorrection& correction) {
    const ColumnTable<PersonCorrection>& corrected = columns::personCorrections();
    // The placeholders of SET come before those of WHERE, so the new values must precede the three
    // old ones. If the name, household or number has changed since it was read, no row matches and
    // the change throws.
    db.change(QStringLiteral("UPDATE 人口表 SET %1 WHERE 姓名 = ? AND 户号 = ? AND 身份证号 = ?")
                  .arg(corrected.assignments()),
              corrected.values(correction) + QVariantList{oldName, householdNumber, oldIdNumber});
}

// The row stays, so idExists, isHead and ofHousehold still find a person who has moved out.
void markMovedOut(Connection& db, const QString& idNumber) {
    db.change(QStringLiteral("UPDATE 人口表 SET 是否已迁出 = ? WHERE 身份证号 = ?"), {kMovedOutFlag, idNumber});
}

void remove(Connection& db, const QString& idNumber) {
    db.change(QStringLiteral("DELETE FROM 人口表 WHERE 身份证号 = ?"), {idNumber});
}

void removeHousehold(Connection& db, const QString& householdNumber) {
    db.run(QStringLiteral("DELETE FROM 人口表 WHERE 户号 = ?"), {householdNumber});
}

int removeAll(Connection& db) {
    return db.run(QStringLiteral("DELETE FROM 人口表")).numRowsAffected();
}

}  // namespace huji::store::persons
