#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <functional>

#include "store/connection.h"
#include "store/oplog.h"
#include "store/records.h"

// Rows brought in from another office system, written whole or not at all.
namespace huji::store::importing {

// A key as the register compares it: Latin letters without regard to case.
QString foldedKey(const QString& key);

// The keys the register holds, folded, for checking a file's rows before anything is written.
struct RegisterKeys {
    QSet<QString> householdNumbers;
    QSet<QString> movedOutHouseholdNumbers;  // 是否已迁出 = "是"
    QSet<QString> householdsWithHead;
    QSet<QString> idNumbers;
    // 户号 and 姓名 joined by a character no text holds: no two persons of a household share a name.
    QSet<QString> namesInHouseholds;
    QSet<QString> movedOutHouseholdRows;  // 户迁出表.户号
    QSet<QString> movedOutPersonRows;     // 人迁出表.身份证号
};
QString nameInHousehold(const QString& householdNumber, const QString& name);
// Throws StoreError.
RegisterKeys readKeys(Connection& db);

// Everything one import writes; persons and households carry their moved-out flag.
struct Batch {
    QList<HouseholdRecord> households;
    QList<PersonRecord> persons;
    QList<MovedOutHousehold> movedOutHouseholds;
    QList<MovedOutPerson> movedOutPersons;
    qsizetype size() const;
};

enum class Outcome { Written, Cancelled, KeyTaken };

// Told how many rows are written so far; false stops the import, and nothing of it stays.
using Progress = std::function<bool(qsizetype written, qsizetype total)>;

// Writes the batch and one operator-log row with the details given, in one transaction. The keys
// are checked again inside it: a key another workstation took since the check gives KeyTaken, with
// nothing written. Throws StoreError.
Outcome write(Connection& db, const oplog::Actor& actor, const Batch& batch, const QString& details,
              const Progress& progress);

}  // namespace huji::store::importing
