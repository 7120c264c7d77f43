#include "store/households.h"

#include <QSqlQuery>

#include "store/backend.h"

namespace huji::store::households {

namespace {
const QString kMovedOut = QStringLiteral("是");
}

bool exists(Connection& db, const QString& number) {
    QSqlQuery lookup = db.run(QStringLiteral("SELECT 户主姓名 FROM 户口表 WHERE 户号 = ?"), {number});
    return RecordExists(lookup);
}

void insert(Connection& db, const HouseholdRecord& h) {
    db.run(QStringLiteral("INSERT INTO 户口表 (户别, 户主姓名, 户号, 住址, 登记日期, 迁入日期, 何地迁入) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?)"),
           {h.category, h.headName, h.number, h.address, h.registrationDate, h.moveInDate, h.moveInFrom});
}

std::optional<QString> address(Connection& db, const QString& number) {
    QSqlQuery lookup = db.run(QStringLiteral("SELECT 住址 FROM 户口表 WHERE 户号 = ?"), {number});
    if (!RecordExists(lookup)) {
        return std::nullopt;
    }
    return lookup.value(0).toString();
}

namespace {
std::optional<HouseholdRecord> findWith(Connection& db, const QString& number, const QString& lock) {
    QSqlQuery lookup =
        db.run(QStringLiteral("SELECT 户别, 户主姓名, 户号, 住址, 登记日期, 迁入日期, 何地迁入, 是否已迁出 "
                              "FROM 户口表 WHERE 户号 = ?") +
                   lock,
               {number});
    if (!RecordExists(lookup)) {
        return std::nullopt;
    }
    HouseholdRecord h;
    h.category = lookup.value(0).toString();
    h.headName = lookup.value(1).toString();
    h.number = lookup.value(2).toString();
    h.address = lookup.value(3).toString();
    h.registrationDate = lookup.value(4).toString();
    h.moveInDate = lookup.value(5).toString();
    h.moveInFrom = lookup.value(6).toString();
    h.movedOut = lookup.value(7).toString() == kMovedOut;
    return h;
}
}  // namespace

std::optional<HouseholdRecord> find(Connection& db, const QString& number) {
    return findWith(db, number, QString());
}

std::optional<HouseholdRecord> findForChange(Connection& db, const QString& number) {
    return findWith(db, number, db.backend().rowLockClause());
}

void updateCategoryAndAddress(Connection& db, const QString& number, const QString& headName, const QString& category,
                              const QString& address) {
    db.change(QStringLiteral("UPDATE 户口表 SET 户别 = ?, 住址 = ? WHERE 户号 = ? AND 户主姓名 = ?"),
              {category, address, number, headName});
}

void markMovedOut(Connection& db, const QString& number) {
    db.change(QStringLiteral("UPDATE 户口表 SET 是否已迁出 = ? WHERE 户号 = ?"), {kMovedOut, number});
}

void remove(Connection& db, const QString& number) {
    db.change(QStringLiteral("DELETE FROM 户口表 WHERE 户号 = ?"), {number});
}

int removeAll(Connection& db) {
    return db.run(QStringLiteral("DELETE FROM 户口表")).numRowsAffected();
}

}  // namespace huji::store::households
