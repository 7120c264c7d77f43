#include "store/operations.h"

#include <functional>

#include "store/columns.h"
#include "store/errors.h"
#include "store/households.h"
#include "store/loganchors.h"
#include "store/movedout.h"
#include "store/passwords.h"
#include "store/persons.h"
#include "store/schema.h"
#include "store/serveraccounts.h"
#include "store/transaction.h"
#include "store/users.h"

namespace huji::store::operations {

namespace {

namespace kinds = oplog::kinds;

// Another workstation may win the same key or row more than once in a row; after that many the
// operator is told and may try again.
constexpr int kAttempts = 5;

// Runs the work in one write transaction, committed only when it took no key. When another
// workstation wrote first (a key its own row now holds, a change that cannot follow its own), all
// of it is rolled back and run again: its checks then see the other's rows and refuse as they would have.
Refusal inOneTransaction(Connection& db, const std::function<Refusal()>& work) {
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction transaction(db);
            const Refusal taken = work();
            if (taken == Refusal::None) {
                transaction.commit();
            }
            return taken;
        } catch (const ConflictError&) {
            if (attempt == kAttempts) {
                throw;
            }
        }
    }
}

void writeTogether(Connection& db, const std::function<void()>& work) {
    inOneTransaction(db, std::function<Refusal()>([&] {
                         work();
                         return Refusal::None;
                     }));
}

const QString kSeparator = QStringLiteral("；");

// What a row held, as the log tells it: the columns it was written with (never the moved-out flag,
// which no operator types).
template <typename Record>
QString held(const ColumnTable<Record>& table, const Record& row) {
    return oplog::values(table.writtenNames(), table.texts(row));
}

QString household(const HouseholdRecord& h) {
    return held(columns::households(), h);
}

QString person(const PersonRecord& p) {
    return held(columns::persons(), p);
}

QString movedOutHousehold(const MovedOutHousehold& r) {
    return held(columns::movedOutHouseholds(), r);
}

QString movedOutPerson(const MovedOutPerson& r) {
    return held(columns::movedOutPersons(), r);
}

// The correctable columns of a person's record as it stands.
PersonCorrection correctable(const PersonRecord& p) {
    return {.name = p.name,
            .idNumber = p.idNumber,
            .education = p.education,
            .maritalStatus = p.maritalStatus,
            .occupation = p.occupation,
            .employer = p.employer};
}

// "删除人口：张三（1101）、李四（1102）", or nothing when the list is empty.
template <typename Rows>
QString removedPersons(const QString& what, const Rows& rows) {
    QStringList names;
    for (const auto& row : rows) {
        // Both values go into one arg() call, so a name that itself contains a place marker such
        // as %2 is not filled in a second time.
        names << QStringLiteral("%1（%2）").arg(row.name, row.idNumber);
    }
    return names.isEmpty() ? QString() : QStringLiteral("%1：%2").arg(what, names.join(QStringLiteral("、")));
}

QString joined(const QStringList& parts) {
    QStringList given = parts;
    // Drops null and empty parts alike, so a missing record leaves no stray separator: {"a", "",
    // "b"} gives "a；b".
    given.removeAll(QString());
    return given.join(kSeparator);
}

QString noChange(const QString& changes) {
    return changes.isEmpty() ? QStringLiteral("没有改动") : changes;
}

// Empties the four tables and returns the sentence for the log, since the counts are known only
// from the deletes themselves.
QString removeRegisterRows(Connection& db) {
    const int households = households::removeAll(db);
    const int persons = persons::removeAll(db);
    const int movedOutHouseholds = movedOutHouseholds::removeAll(db);
    const int movedOutPersons = movedOutPersons::removeAll(db);
    return QStringLiteral("删除户口 %1 条、人口 %2 条、户迁出记录 %3 条、人迁出记录 %4 条")
        .arg(households)
        .arg(persons)
        .arg(movedOutHouseholds)
        .arg(movedOutPersons);
}

// What a person's move-out or cancellation depends on, in the order its verification screen checks
// it: not moved out (for a move-out), not a head, still there. The person's row stays locked until
// the transaction ends.
Refusal personRefusal(Connection& db, const QString& idNumber, bool movingOut) {
    const std::optional<PersonRecord> found = persons::findForChange(db, idNumber);
    if (movingOut && found && found->movedOut) {
        return Refusal::PersonMovedOut;
    }
    if (found && persons::isHead(db, idNumber)) {
        return Refusal::PersonIsHead;
    }
    return found ? Refusal::None : Refusal::NoPerson;
}

// The same for a household: its move-out not yet recorded (for a move-out), its row still there,
// locked until the transaction ends.
Refusal householdRefusal(Connection& db, const QString& number, bool movingOut) {
    const bool found = households::findForChange(db, number).has_value();
    if (movingOut && movedOutHouseholds::exists(db, number)) {
        return Refusal::HouseholdMovedOut;
    }
    return found ? Refusal::None : Refusal::NoHousehold;
}

QString recreatedAdmin(int removed) {
    return QStringLiteral("删除用户 %1 个，重建用户 admin").arg(removed);
}

}  // namespace

Refusal createHousehold(Connection& db, const Actor& actor, const HouseholdRecord& h, const PersonRecord& head) {
    return inOneTransaction(db, [&] {
        if (households::exists(db, h.number)) {
            return Refusal::HouseholdNumber;
        }
        if (persons::idExists(db, head.idNumber)) {
            return Refusal::IdNumber;
        }
        households::insert(db, h);
        persons::insert(db, head);
        oplog::append(db, actor,
                      {kinds::kCreateHousehold, h.number, head.idNumber,
                       joined({household(h), QStringLiteral("户主：") + person(head)})});
        return Refusal::None;
    });
}

Refusal addPerson(Connection& db, const Actor& actor, const PersonRecord& p, bool movedIn,
                  bool householdMovedOutWhenFound) {
    return inOneTransaction(db, [&] {
        const std::optional<HouseholdRecord> household = households::findForChange(db, p.householdNumber);
        if (!household) {
            return Refusal::NoHousehold;
        }
        if (household->movedOut && !householdMovedOutWhenFound) {
            return Refusal::HouseholdMovedOut;
        }
        if (persons::nameExistsInHousehold(db, p.householdNumber, p.name)) {
            return Refusal::NameInHousehold;
        }
        if (persons::idExists(db, p.idNumber)) {
            return Refusal::IdNumber;
        }
        persons::insert(db, p);
        oplog::append(db, actor,
                      {movedIn ? kinds::kMoveInPerson : kinds::kAddPerson, p.idNumber, p.householdNumber, person(p)});
        return Refusal::None;
    });
}

Refusal correctHousehold(Connection& db, const Actor& actor, const HouseholdRecord& shown, const QString& category,
                         const QString& address) {
    return inOneTransaction(db, [&] {
        // A household gone or renumbered is left to the update, which says the row is no longer as found.
        const HouseholdRecord before = households::findForChange(db, shown.number).value_or(shown);
        if (before.movedOut) {
            return Refusal::HouseholdMovedOut;
        }
        households::updateCategoryAndAddress(db, shown.number, shown.headName, category, address);
        const QString changes = oplog::changes({QStringLiteral("户别"), QStringLiteral("住址")},
                                               {before.category, before.address}, {category, address});
        oplog::append(db, actor, {kinds::kModifyHousehold, shown.number, QString(), noChange(changes)});
        return Refusal::None;
    });
}

Refusal correctPerson(Connection& db, const Actor& actor, const PersonRecord& shown, const PersonCorrection& c) {
    return inOneTransaction(db, [&] {
        // A person gone or renumbered is left to the correction, which says the row is no longer as found.
        const PersonRecord before = persons::findForChange(db, shown.idNumber).value_or(shown);
        if (before.movedOut) {
            return Refusal::PersonMovedOut;
        }
        if (c.name != shown.name && persons::nameExistsInHousehold(db, shown.householdNumber, c.name)) {
            return Refusal::NameInHousehold;
        }
        if (c.idNumber != shown.idNumber && persons::idExists(db, c.idNumber)) {
            return Refusal::IdNumber;
        }
        persons::correct(db, shown.name, shown.householdNumber, shown.idNumber, c);
        const ColumnTable<PersonCorrection>& corrected = columns::personCorrections();
        const QString changes =
            oplog::changes(corrected.writtenNames(), corrected.texts(correctable(before)), corrected.texts(c));
        // The number the person had before, so that the history follows a corrected number.
        oplog::append(db, actor, {kinds::kModifyPerson, c.idNumber, shown.idNumber, noChange(changes)});
        return Refusal::None;
    });
}

Refusal movePersonOut(Connection& db, const Actor& actor, const MovedOutPerson& row) {
    return inOneTransaction(db, [&] {
        const Refusal refusal = personRefusal(db, row.idNumber, true);
        if (refusal != Refusal::None) {
            return refusal;
        }
        movedOutPersons::insert(db, row);
        persons::markMovedOut(db, row.idNumber);
        oplog::append(db, actor, {kinds::kMovePersonOut, row.idNumber, row.householdNumber, movedOutPerson(row)});
        return Refusal::None;
    });
}

Refusal cancelPerson(Connection& db, const Actor& actor, const QString& idNumber) {
    return inOneTransaction(db, [&] {
        const Refusal refusal = personRefusal(db, idNumber, false);
        if (refusal != Refusal::None) {
            return refusal;
        }
        const std::optional<PersonRecord> removed = persons::find(db, idNumber);
        const std::optional<MovedOutPerson> movedOut = movedOutPersons::find(db, idNumber);
        persons::remove(db, idNumber);
        movedOutPersons::remove(db, idNumber);
        oplog::append(db, actor,
                      {kinds::kCancelPerson, idNumber, removed ? removed->householdNumber : QString(),
                       joined({removed ? person(*removed) : QString(),
                               movedOut ? QStringLiteral("迁出记录：") + movedOutPerson(*movedOut) : QString()})});
        return Refusal::None;
    });
}

Refusal moveHouseholdOut(Connection& db, const Actor& actor, const MovedOutHousehold& row) {
    return inOneTransaction(db, [&] {
        const Refusal refusal = householdRefusal(db, row.householdNumber, true);
        if (refusal != Refusal::None) {
            return refusal;
        }
        const QList<PersonRecord> members = persons::ofHousehold(db, row.householdNumber);
        persons::removeHousehold(db, row.householdNumber);
        movedOutHouseholds::insert(db, row);
        households::markMovedOut(db, row.householdNumber);
        oplog::append(db, actor,
                      {kinds::kMoveHouseholdOut, row.householdNumber, QString(),
                       joined({movedOutHousehold(row), removedPersons(QStringLiteral("删除人口"), members)})});
        return Refusal::None;
    });
}

Refusal cancelHousehold(Connection& db, const Actor& actor, const QString& householdNumber) {
    return inOneTransaction(db, [&] {
        const Refusal refusal = householdRefusal(db, householdNumber, false);
        if (refusal != Refusal::None) {
            return refusal;
        }
        const std::optional<HouseholdRecord> removed = households::find(db, householdNumber);
        const QList<PersonRecord> members = persons::ofHousehold(db, householdNumber);
        const QList<MovedOutPerson> movedOutMembers = movedOutPersons::ofHousehold(db, householdNumber);
        const std::optional<MovedOutHousehold> movedOut = movedOutHouseholds::find(db, householdNumber);
        persons::removeHousehold(db, householdNumber);
        movedOutPersons::removeHousehold(db, householdNumber);
        households::remove(db, householdNumber);
        movedOutHouseholds::remove(db, householdNumber);
        oplog::append(db, actor,
                      {kinds::kCancelHousehold, householdNumber, QString(),
                       joined({removed ? household(*removed) : QString(),
                               movedOut ? QStringLiteral("迁出记录：") + movedOutHousehold(*movedOut) : QString(),
                               removedPersons(QStringLiteral("删除人口"), members),
                               removedPersons(QStringLiteral("删除人迁出记录"), movedOutMembers)})});
        return Refusal::None;
    });
}

// Once a clearing has committed, the head of the log it leaves is anchored outside the register.
void clearUsers(Connection& db, const Actor& actor, const QString& adminPasswordHash) {
    writeTogether(db, [&] {
        const int removed = users::recreateAdmin(db, adminPasswordHash);
        oplog::append(db, actor, {kinds::kClearUsers, QString(), QString(), recreatedAdmin(removed)});
    });
    loganchors::anchorHead(db, kinds::kClearUsers);
}

void clearRegister(Connection& db, const Actor& actor) {
    writeTogether(db, [&] {
        const QString removed = removeRegisterRows(db);
        oplog::append(db, actor, {kinds::kClearRegister, QString(), QString(), removed});
    });
    loganchors::anchorHead(db, kinds::kClearRegister);
}

void clearAll(Connection& db, const Actor& actor, const QString& adminPasswordHash) {
    writeTogether(db, [&] {
        const int users = users::recreateAdmin(db, adminPasswordHash);
        const QString removed = removeRegisterRows(db);
        oplog::append(db, actor, {kinds::kClearAll, QString(), QString(), joined({recreatedAdmin(users), removed})});
    });
    loganchors::anchorHead(db, kinds::kClearAll);
}

bool addUser(Connection& db, const Actor& actor, const QString& name, const QString& password) {
    // Hashed before the transaction: Argon2id is slow on purpose and must not hold the write. A server
    // whose accounts are its roles keeps a SCRAM verifier instead, made from the password in the work.
    const std::optional<QString> hash =
        serveraccounts::rolesPerOperator(db) ? std::nullopt : std::optional<QString>(hashPassword(password));
    return inOneTransaction(db, [&] {
               if (users::nameExists(db, name)) {
                   return Refusal::UserName;
               }
               if (hash) {
                   users::insertWithHash(db, name, *hash);
               } else {
                   users::insert(db, name, password);
               }
               oplog::append(db, actor, {kinds::kAddUser, name, QString(), QString()});
               return Refusal::None;
           }) == Refusal::None;
}

void changePassword(Connection& db, const Actor& actor, const QString& name, const QString& newPassword) {
    writeTogether(db, [&] {
        users::updatePassword(db, name, newPassword);
        // The details stay empty: the log tells whose password changed and nothing about the
        // password.
        oplog::append(db, actor, {kinds::kChangePassword, name, QString(), QString()});
    });
}

bool removeUser(Connection& db, const Actor& actor, const QString& name, const QString& password) {
    bool removed = false;
    writeTogether(db, [&] {
        // Assigned on every run, so after a conflict the result is that of the run that was
        // committed. A false result commits a transaction without a deletion or a log row.
        removed = users::removeVerified(db, name, password);
        if (removed) {
            oplog::append(db, actor, {kinds::kDeleteUser, name, QString(), QString()});
        }
    });
    return removed;
}

}  // namespace huji::store::operations
