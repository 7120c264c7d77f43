/*
 * Finds people by exact name under a different identity card number, in two look-ups whose results
 * cannot overlap: one reads 人口表, the other takes from 人迁出表 only numbers that 人口表 lacks. Both run
 * on the caller's connection and return at most kMostRows rows in row-key order. The index
 * statements cover the columns both look-ups match by equality.
 */
#include "store/duplicates.h"

#include <QSqlQuery>

#include "store/backend.h"

namespace huji::store::duplicates {

namespace {
const QString kMovedOut = QStringLiteral("是");
}

std::vector<PossibleDuplicate> persons(Connection& db, const QString& name, const QString& birthDate,
                                       const QString& sex, const QString& idNumber) {
    // Values bind by position, so sex is passed twice: once for the empty test, once for the
    // comparison. A row whose 身份证号 is NULL never matches, because `<>` against NULL is not true.
    QSqlQuery rows = db.run(QStringLiteral("SELECT 姓名, 身份证号, 户号, 是否已迁出 FROM 人口表 "
                                           "WHERE 姓名 = ? AND 出生日期 = ? AND 身份证号 <> ? AND (? = '' OR 性别 = ?) "
                                           "ORDER BY %2 LIMIT %1")
                                .arg(kMostRows)
                                .arg(db.backend().rowKey()),
                            {name, birthDate, idNumber, sex, sex});
    std::vector<PossibleDuplicate> found;
    while (rows.next()) {
        // A missing 是否已迁出 reads as empty text and so counts as not moved out.
        found.push_back({rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString(),
                         rows.value(3).toString() == kMovedOut});
    }
    return found;
}

std::vector<PossibleDuplicate> movedOutWithoutRow(Connection& db, const QString& name, const QString& idNumber) {
    // Without DISTINCT, a number with two matching 人迁出表 rows comes back twice and uses two of the
    // 20 places.
    QSqlQuery rows = db.run(QStringLiteral("SELECT m.姓名, m.身份证号, m.户号 FROM 人迁出表 AS m "
                                           "WHERE m.姓名 = ? AND m.身份证号 <> ? AND NOT EXISTS "
                                           "(SELECT 1 FROM 人口表 AS p WHERE p.身份证号 = m.身份证号) "
                                           "ORDER BY m.%2 LIMIT %1")
                                .arg(kMostRows)
                                .arg(db.backend().rowKey()),
                            {name, idNumber});
    std::vector<PossibleDuplicate> found;
    while (rows.next()) {
        found.push_back({rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString(), true});
    }
    return found;
}

const QStringList& indexStatements() {
    static const QStringList statements = {
        QStringLiteral("CREATE INDEX IF NOT EXISTS 人口表_姓名_出生日期 ON 人口表 (姓名, 出生日期)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS 人迁出表_姓名 ON 人迁出表 (姓名)"),
    };
    return statements;
}

void ensureIndexes(Connection& db) {
    for (const QString& statement : indexStatements()) {
        // A failing statement throws, leaving the later indexes uncreated; calling again skips
        // those already there.
        db.run(statement);
    }
}

}  // namespace huji::store::duplicates
