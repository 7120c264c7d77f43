/*
 * Looks up the persons registered under one household number and cuts each record down to the
 * three columns the screens list.
 */
#include "store/members.h"

#include <QSqlQuery>

#include "store/backend.h"
#include "store/columns.h"

namespace huji::store::members {

QList<Member> ofHousehold(Connection& db, const QString& householdNumber) {
    // No other column is selected, so the loop below must not read further fields of the record.
    static const ColumnTable<PersonRecord> kMember =
        columns::persons().only({QStringLiteral("姓名"), QStringLiteral("身份证号"), QStringLiteral("与户主关系")});
    QList<Member> found;
    for (const PersonRecord& person :
         allFound(kMember,
                  db.run(kMember.select() + QStringLiteral(" WHERE 户号 = ? ORDER BY %1").arg(db.backend().rowKey()),
                         {householdNumber}))) {
        found << Member{person.name, person.idNumber, person.relation};
    }
    return found;
}

}  // namespace huji::store::members
