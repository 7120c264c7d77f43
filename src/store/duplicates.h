#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "store/connection.h"

// Look-ups for persons who may be registered twice under different identity card numbers.
namespace huji::store::duplicates {

struct PossibleDuplicate {
    QString name;
    QString idNumber;
    QString householdNumber;
    bool movedOut = false;
};

// The most rows one look-up hands back: enough to show the clerk, bounded however common a name is.
constexpr int kMostRows = 20;

// 人口表 rows, moved out or not, with this name and birth date (and this sex unless it is empty)
// under another identity card number.
std::vector<PossibleDuplicate> persons(Connection& db, const QString& name, const QString& birthDate,
                                       const QString& sex, const QString& idNumber);

// 人迁出表 rows with this name under another identity card number whose 人口表 row is gone (the
// household moved out as a whole later). They keep no birth date or sex of their own.
std::vector<PossibleDuplicate> movedOutWithoutRow(Connection& db, const QString& name, const QString& idNumber);

// The indexes these look-ups need. Each statement creates its index only where it is missing.
const QStringList& indexStatements();
void ensureIndexes(Connection& db);

}  // namespace huji::store::duplicates
