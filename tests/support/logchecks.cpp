/*
 * Checks the operator log after a restore, first by its rows and then by its chain.
 */
#include "support/logchecks.h"

#include "store/connection.h"
#include "store/oplog.h"

namespace huji::test {

namespace {
constexpr int kKindColumn = 5;
}

bool logKeptThenRestoreRow(const RegisterFixture& fixture, const QList<QStringList>& before) {
    const QList<QStringList> after = fixture.rows(store::RegisterTable::OperatorLog);
    // The size is compared first, so last() is not reached on an empty list.
    if (after.size() != before.size() + 1 || after.mid(0, before.size()) != before ||
        after.last().value(kKindColumn) != store::oplog::kinds::kRestore) {
        return false;
    }
    store::Connection db = store::OpenDatabase();
    return store::oplog::verify(db).outcome == store::oplog::Verdict::Outcome::Intact;
}

}  // namespace huji::test
