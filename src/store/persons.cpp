#include "store/persons.h"

#include <QSqlQuery>

#include "store/backend.h"

namespace huji::store::persons {

namespace {
const QString kHead = QStringLiteral("户主");
const QString kMovedOut = QStringLiteral("是");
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

void insert(Connection& db, const PersonRecord& p) {
    db.run(QStringLiteral("INSERT INTO 人口表 (姓名, 身份证号, 与户主关系, 性别, 出生地, 民族, 籍贯, 出生日期, "
                          "文化程度, 婚姻状况, 工作单位, 职业, 户号, 迁入日期, 何地迁入) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           {p.name, p.idNumber, p.relation, p.sex, p.birthPlace, p.ethnicGroup, p.nativePlace, p.birthDate, p.education,
            p.maritalStatus, p.employer, p.occupation, p.householdNumber, p.moveInDate, p.moveInFrom});
}

std::optional<QString> householdOfHead(Connection& db, const QString& idNumber) {
    QSqlQuery lookup =
        db.run(QStringLiteral("SELECT 户号 FROM 人口表 WHERE 身份证号 = ? AND 与户主关系 = ?"), {idNumber, kHead});
    if (!RecordExists(lookup)) {
        return std::nullopt;
    }
    return lookup.value(0).toString();
}

std::optional<QString> householdOf(Connection& db, const QString& idNumber) {
    QSqlQuery lookup = db.run(QStringLiteral("SELECT 户号 FROM 人口表 WHERE 身份证号 = ?"), {idNumber});
    if (!RecordExists(lookup)) {
        return std::nullopt;
    }
    return lookup.value(0).toString();
}

bool isHead(Connection& db, const QString& idNumber) {
    QSqlQuery lookup =
        db.run(QStringLiteral("SELECT 姓名 FROM 人口表 WHERE 身份证号 = ? AND 与户主关系 = ?"), {idNumber, kHead});
    return RecordExists(lookup);
}

namespace {
const QString kAllColumns = QStringLiteral(
    "SELECT 姓名, 身份证号, 与户主关系, 性别, 出生地, 民族, 籍贯, 出生日期, 文化程度, 婚姻状况, 工作单位, 职业, 户号, "
    "迁入日期, 何地迁入, 是否已迁出 FROM 人口表");

PersonRecord readPerson(const QSqlQuery& lookup) {
    PersonRecord p;
    p.name = lookup.value(0).toString();
    p.idNumber = lookup.value(1).toString();
    p.relation = lookup.value(2).toString();
    p.sex = lookup.value(3).toString();
    p.birthPlace = lookup.value(4).toString();
    p.ethnicGroup = lookup.value(5).toString();
    p.nativePlace = lookup.value(6).toString();
    p.birthDate = lookup.value(7).toString();
    p.education = lookup.value(8).toString();
    p.maritalStatus = lookup.value(9).toString();
    p.employer = lookup.value(10).toString();
    p.occupation = lookup.value(11).toString();
    p.householdNumber = lookup.value(12).toString();
    p.moveInDate = lookup.value(13).toString();
    p.moveInFrom = lookup.value(14).toString();
    p.movedOut = lookup.value(15).toString() == kMovedOut;
    return p;
}
}  // namespace

namespace {
std::optional<PersonRecord> findWith(Connection& db, const QString& idNumber, const QString& lock) {
    QSqlQuery lookup = db.run(kAllColumns + QStringLiteral(" WHERE 身份证号 = ?") + lock, {idNumber});
    if (!RecordExists(lookup)) {
        return std::nullopt;
    }
    return readPerson(lookup);
}
}  // namespace

std::optional<PersonRecord> find(Connection& db, const QString& idNumber) {
    return findWith(db, idNumber, QString());
}

std::optional<PersonRecord> findForChange(Connection& db, const QString& idNumber) {
    return findWith(db, idNumber, db.backend().rowLockClause());
}

QList<PersonRecord> ofHousehold(Connection& db, const QString& householdNumber) {
    QSqlQuery lookup = db.run(kAllColumns + QStringLiteral(" WHERE 户号 = ? ORDER BY %1").arg(db.backend().rowKey()),
                              {householdNumber});
    QList<PersonRecord> found;
    while (lookup.next()) {
        found << readPerson(lookup);
    }
    return found;
}

void correct(Connection& db, const QString& oldName, const QString& householdNumber, const QString& oldIdNumber,
             const PersonCorrection& c) {
    db.change(
        QStringLiteral("UPDATE 人口表 SET 姓名 = ?, 身份证号 = ?, 文化程度 = ?, 婚姻状况 = ?, 职业 = ?, 工作单位 = ? "
                       "WHERE 姓名 = ? AND 户号 = ? AND 身份证号 = ?"),
        {c.name, c.idNumber, c.education, c.maritalStatus, c.occupation, c.employer, oldName, householdNumber,
         oldIdNumber});
}

void markMovedOut(Connection& db, const QString& idNumber) {
    db.change(QStringLiteral("UPDATE 人口表 SET 是否已迁出 = ? WHERE 身份证号 = ?"), {kMovedOut, idNumber});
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
