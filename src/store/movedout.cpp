/*
 * Keeps the records of households and of persons that moved out, in two tables with parallel
 * functions. One household or ID number may have several rows; the row key tells their age, so
 * find() sorts by it downwards and takes the first. The removals take all rows of a number and go
 * through db.run(), so a number without rows is no error. Cancelling a household or person that
 * never moved out relies on that.
 */
#include "store/movedout.h"

#include <QSqlQuery>

#include "store/backend.h"

namespace huji::store::movedOutHouseholds {

bool exists(Connection& db, const QString& householdNumber) {
    QSqlQuery lookup = db.run(QStringLiteral("SELECT 户主姓名 FROM 户迁出表 WHERE 户号 = ?"), {householdNumber});
    return RecordExists(lookup);
}

std::optional<MovedOutHousehold> find(Connection& db, const QString& householdNumber) {
    // With rows of keys 3 and 8 for one household, the one with key 8 is returned.
    QSqlQuery lookup =
        db.run(QStringLiteral("SELECT 迁出日期, 迁往何地, 户号, 户主姓名 FROM 户迁出表 WHERE 户号 = ? ORDER BY %1 DESC")
                   .arg(db.backend().rowKey()),
               {householdNumber});
    if (!RecordExists(lookup)) {
        return std::nullopt;
    }
    return MovedOutHousehold{lookup.value(0).toString(), lookup.value(1).toString(), lookup.value(2).toString(),
                             lookup.value(3).toString()};
}

void insert(Connection& db, const MovedOutHousehold& r) {
    db.run(QStringLiteral("INSERT INTO 户迁出表 (迁出日期, 迁往何地, 户号, 户主姓名) VALUES (?, ?, ?, ?)"),
           {r.moveOutDate, r.destination, r.householdNumber, r.headName});
}

void remove(Connection& db, const QString& householdNumber) {
    db.run(QStringLiteral("DELETE FROM 户迁出表 WHERE 户号 = ?"), {householdNumber});
}

int removeAll(Connection& db) {
    return db.run(QStringLiteral("DELETE FROM 户迁出表")).numRowsAffected();
}

}  // namespace huji::store::movedOutHouseholds

namespace huji::store::movedOutPersons {

bool exists(Connection& db, const QString& idNumber) {
    QSqlQuery lookup = db.run(QStringLiteral("SELECT 姓名 FROM 人迁出表 WHERE 身份证号 = ?"), {idNumber});
    return RecordExists(lookup);
}

namespace {
// The positions follow the column order of rowsWhere(); change both together.
MovedOutPerson readRow(const QSqlQuery& lookup) {
    return MovedOutPerson{lookup.value(0).toString(), lookup.value(1).toString(), lookup.value(2).toString(),
                          lookup.value(3).toString(), lookup.value(4).toString()};
}

// The column and the direction become part of the SQL text, because names and keywords cannot be
// bound; callers pass fixed literals for them. Only the value comes from outside, and it is bound.
QSqlQuery rowsWhere(Connection& db, const QString& column, const QString& value, const char* order) {
    return db.run(QStringLiteral("SELECT 迁出日期, 迁往何地, 姓名, 身份证号, 户号 FROM 人迁出表 "
                                 "WHERE %1 = ? ORDER BY %2 %3")
                      .arg(column, db.backend().rowKey(), QLatin1String(order)),
                  {value});
}
}  // namespace

std::optional<MovedOutPerson> find(Connection& db, const QString& idNumber) {
    QSqlQuery lookup = rowsWhere(db, QStringLiteral("身份证号"), idNumber, "DESC");
    if (!RecordExists(lookup)) {
        return std::nullopt;
    }
    return readRow(lookup);
}

// Gives an empty list when no row has this household number.
QList<MovedOutPerson> ofHousehold(Connection& db, const QString& householdNumber) {
    QSqlQuery lookup = rowsWhere(db, QStringLiteral("户号"), householdNumber, "ASC");
    QList<MovedOutPerson> found;
    while (lookup.next()) {
        found << readRow(lookup);
    }
    return found;
}

void insert(Connection& db, const MovedOutPerson& r) {
    db.run(QStringLiteral("INSERT INTO 人迁出表 (迁出日期, 迁往何地, 姓名, 身份证号, 户号) VALUES (?, ?, ?, ?, ?)"),
           {r.moveOutDate, r.destination, r.name, r.idNumber, r.householdNumber});
}

void remove(Connection& db, const QString& idNumber) {
    db.run(QStringLiteral("DELETE FROM 人迁出表 WHERE 身份证号 = ?"), {idNumber});
}

// Matches the household number stored in the row when the person moved out, whatever the person's
// ID number.
void removeHousehold(Connection& db, const QString& householdNumber) {
    db.run(QStringLiteral("DELETE FROM 人迁出表 WHERE 户号 = ?"), {householdNumber});
}

int removeAll(Connection& db) {
    return db.run(QStringLiteral("DELETE FROM 人迁出表")).numRowsAffected();
}

}  // namespace huji::store::movedOutPersons
